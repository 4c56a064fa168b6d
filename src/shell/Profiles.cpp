/*
 * Converts receiver profiles between three forms: the numbered values of the settings file, the
 * unnumbered values of the current connection, and the fields of Config. Tables of member pointers
 * drive the reading, writing and removing of settings values, while the copying to and from Config
 * is spelled out field by field, so a new field needs an entry in both places. Passwords stay out
 * of the tables and go through SecretStore. Switching a profile runs through all three forms:
 * numbered values to Config, then Config to the current values.
 */
#include "Profiles.h"

#include <QFileInfo>
#include <algorithm>

#include "Config.h"
#include "Secrets.h"
#include "SettingsStore.h"

namespace kestrova {

namespace {

const QString kProfiles = QStringLiteral("Profiles");
const QString kCurrentName = QStringLiteral("Profiles Name");
// The passwords have names of their own instead of table entries, because a plain writeString
// would put them into the settings file as text.
const QString kCurrentPassword = QStringLiteral("Dreambox Password");
constexpr const char* kPasswordPrefix = "Profiles Password ";

// Ties one string member to its two value names, so that the loops below reach it as p.*f.field.
// The prefix gets a profile index appended; the current name is used as it stands.
struct TextField {
    const char* prefix;   // stored profile value, ends in a blank
    const char* current;  // the current connection value
    QString ReceiverProfile::*field;
};
struct SwitchField {
    const char* prefix;
    const char* current;
    bool ReceiverProfile::*field;
    bool missing;  // the value of a missing one
};

// Every field but the password, in the order of the stored values.
const TextField kTextFields[] = {
    {"Profiles Name ", "Profiles Name", &ReceiverProfile::prName},
    {"Profiles IP Address ", "Dreambox IP Address", &ReceiverProfile::prIPAddress},
    {"Profiles HTTP Port ", "Dreambox HTTP Port Number", &ReceiverProfile::prHTTPPort},
    {"Profiles FTP Port ", "Dreambox FTP Port Number", &ReceiverProfile::prFTPPort},
    {"Profiles Username ", "Dreambox Username", &ReceiverProfile::prUsername},
    {"Profiles Path Services ", "Path Services", &ReceiverProfile::prPathServices},
    {"Profiles Path Userbouquets ", "Path UserBouquets", &ReceiverProfile::prPathUserbouquets},
    {"Profiles Path Satellites ", "Path Satellites", &ReceiverProfile::prPathSatellites},
    {"Profiles Remote Path Picons ", "Remote Path Picons", &ReceiverProfile::prRemotePathPicons},
    {"Profiles Local Path Picons ", "Profile Local Path Picons", &ReceiverProfile::prLocalPathPicons},
    {"Profiles Local Path Data ", "Profile Local Path Data", &ReceiverProfile::prLocalPathData},
    {"Profiles PID Cache Format ", "Profile PID Cache Format", &ReceiverProfile::prPIDCacheFormat},
};
// Kept only while set: a profile without one has no value.
const TextField kOptionalFields[] = {
    {"Profiles FTP TLS Fingerprint ", "FTP TLS Fingerprint", &ReceiverProfile::prFTPTLSFingerprint},
    {"Profiles Web TLS Fingerprint ", "Web TLS Fingerprint", &ReceiverProfile::prWebTLSFingerprint},
};
// Passive FTP is the one switch that counts as on when its value is missing. These values agree
// with the member defaults of ReceiverProfile and have to change together with them.
const SwitchField kSwitchFields[] = {
    {"Profiles FTP Type Passive ", "FTP Type Passive", &ReceiverProfile::prFTPPassive, true},
    {"Profiles SSL ", "SSL", &ReceiverProfile::prSSL, false},
    {"Profiles FTP SSL ", "FTP SSL", &ReceiverProfile::prFTPSSL, false},
    {"Profiles IPV6 ", "IPV6", &ReceiverProfile::prIPV6, false},
};

// Blanks count as empty here, and other texts are kept as they are. ProfileList::storeSelected is
// stricter and turns everything but "1" into "0".
void FixPidFormat(ReceiverProfile& p) {
    if (p.prPIDCacheFormat.trimmed().isEmpty()) p.prPIDCacheFormat = QStringLiteral("0");
}

// peek: the file is only read (the predecessor's), so plain-text passwords stay where they are.
ReceiverProfile ReadProfileAt(SettingsStore& store, SecretStore& secrets, int index, bool peek) {
    ReceiverProfile p;
    for (const TextField& f : kTextFields) {
        p.*f.field = store.readString(ProfileValueName(f.prefix, index), QString(), false);
    }
    for (const TextField& f : kOptionalFields) {
        p.*f.field = store.readString(ProfileValueName(f.prefix, index), QString(), false);
    }
    for (const SwitchField& f : kSwitchFields) {
        p.*f.field = store.readBool(ProfileValueName(f.prefix, index), f.missing, false);
    }
    // With peek the password is fetched right now. Otherwise a marker in the file is followed at
    // the first use, so listing many profiles does not ask the keyring for each of them.
    const QString pw = ProfileValueName(kPasswordPrefix, index);
    p.prPassword = peek ? LazyPassword(secrets.peekPassword(store, pw, QString()))
                        : secrets.lazyPassword(store, pw, QString(), false);
    FixPidFormat(p);
    return p;
}

// Walks the same tables as the reading does, so a field added to a table is also cleaned up here.
// The password takes its keyring entry with it.
void RemoveProfileAt(SettingsStore& store, SecretStore& secrets, int index) {
    for (const TextField& f : kTextFields)
        store.remove(ProfileValueName(f.prefix, index));
    for (const TextField& f : kOptionalFields)
        store.remove(ProfileValueName(f.prefix, index));
    for (const SwitchField& f : kSwitchFields)
        store.remove(ProfileValueName(f.prefix, index));
    secrets.removePassword(store, ProfileValueName(kPasswordPrefix, index));
}

// An empty value removes the entry rather than leaving the old one, so a fingerprint that was
// cleared does not come back at the next reading.
void WriteOptional(SettingsStore& store, const QString& name, const QString& value) {
    if (value.isEmpty())
        store.remove(name);
    else
        store.writeString(name, value);
}

}  // namespace

QString ProfileValueName(const char* prefix, int index) {
    // Nothing is put between the two parts: a prefix without its trailing blank would give
    // "Profiles Name2" and miss the stored "Profiles Name 2".
    return QLatin1String(prefix) + QString::number(index);
}

int StoredProfileCount(SettingsStore& store) {
    // A negative count in the file, say -3, is taken as 0, so the loops that run up to it do
    // nothing.
    return std::max(0, store.readInteger(kProfiles, 0, false));
}

ReceiverProfile ReadStoredProfile(SettingsStore& store, SecretStore& secrets, int index) {
    return ReadProfileAt(store, secrets, index, false);
}

std::vector<ReceiverProfile> ReadStoredProfiles(SettingsStore& store, SecretStore& secrets) {
    std::vector<ReceiverProfile> out;
    const int n = StoredProfileCount(store);
    for (int i = 0; i < n; ++i)
        out.push_back(ReadStoredProfile(store, secrets, i));
    return out;
}

// Reads the names alone and leaves the passwords untouched, so looking up a profile by name cannot
// cause a keyring prompt.
QStringList StoredProfileNames(SettingsStore& store) {
    QStringList names;
    const int n = StoredProfileCount(store);
    for (int i = 0; i < n; ++i)
        names.append(store.readString(ProfileValueName("Profiles Name ", i), QString(), false));
    return names;
}

// The position in the name list is the stored index, because StoredProfileNames adds an entry for
// each index, even for a profile without a name.
int FindStoredProfile(SettingsStore& store, const QString& name) {
    const QStringList names = StoredProfileNames(store);
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

void WriteStoredProfile(SettingsStore& store, SecretStore& secrets, int index,
                        const ReceiverProfile& profile) {
    // The PID format is filled in on a copy, so the caller's profile stays as it was.
    ReceiverProfile p = profile;
    FixPidFormat(p);
    for (const TextField& f : kTextFields)
        store.writeString(ProfileValueName(f.prefix, index), p.*f.field);
    for (const TextField& f : kOptionalFields)
        WriteOptional(store, ProfileValueName(f.prefix, index), p.*f.field);
    for (const SwitchField& f : kSwitchFields)
        store.writeBool(ProfileValueName(f.prefix, index), p.*f.field);
    // A password that is still the unchanged value of this very index is neither read nor written.
    secrets.writeChangedPassword(store, ProfileValueName(kPasswordPrefix, index), p.prPassword);
}

void WriteStoredProfiles(SettingsStore& store, SecretStore& secrets,
                         const std::vector<ReceiverProfile>& profiles) {
    // The old count has to be taken before the new one replaces it at the end; it tells which
    // former profiles to remove.
    const int before = StoredProfileCount(store);
    const int n = static_cast<int>(profiles.size());
    // A row that moved is read from where it was before any row is written over it.
    for (int i = 0; i < n; ++i) {
        // value() is called for its effect of fetching the password now. When profiles 0 and 1 are
        // swapped, row 0 carries the password stored under index 1 and the other way round;
        // without this pass, writing row 0 would overwrite the entry that row 1 still has to read.
        const LazyPassword& pw = profiles[static_cast<size_t>(i)].prPassword;
        if (!pw.isStoredAs(ProfileValueName(kPasswordPrefix, i))) pw.value();
    }
    for (int i = 0; i < n; ++i)
        WriteStoredProfile(store, secrets, i, profiles[static_cast<size_t>(i)]);
    // Runs after the passwords were fetched, since a kept row may come from an index removed here.
    // If the first of three profiles was deleted, the others move to 0 and 1, and index 2, where
    // the last one came from, is removed.
    for (int i = n; i < before; ++i)
        RemoveProfileAt(store, secrets, i);
    // An empty list is stored as 0 and not left out. "Profiles" then still exists, which keeps
    // MigrateProfiles from running again.
    store.writeInteger(kProfiles, n);
}

// The counterpart of SetCurrentProfile. WriteCurrentProfile starts from this result, so a field
// left out here would be stored with its default instead of its configured value.
ReceiverProfile CurrentProfile(const Config& c) {
    ReceiverProfile p;
    p.prName = c.ProfilesName;
    p.prIPAddress = c.DBIP;
    p.prHTTPPort = c.DBHTTPPort;
    p.prFTPPort = c.DBFTPPort;
    p.prUsername = c.DBUsername;
    p.prPassword = c.DBPassword;
    p.prFTPPassive = c.FTPPassive;
    p.prSSL = c.SSL;
    p.prFTPSSL = c.FTPSSL;
    p.prIPV6 = c.IPV6;
    p.prPathServices = c.PathServices;
    p.prPathUserbouquets = c.PathUserBouquets;
    p.prPathSatellites = c.PathSatellites;
    p.prRemotePathPicons = c.RemotePathPicons;
    p.prLocalPathPicons = c.ProfilePathPicons;
    p.prLocalPathData = c.ProfilePathData;
    p.prPIDCacheFormat = c.PIDCacheFormat;
    p.prFTPTLSFingerprint = c.FTPTLSFingerprint;
    p.prWebTLSFingerprint = c.WebTLSFingerprint;
    return p;
}

// Has to cover the same fields as CurrentProfile: a field missing here would keep the former
// receiver's value after a profile switch and be stored with it.
void SetCurrentProfile(Config& c, const ReceiverProfile& p) {
    c.ProfilesName = p.prName;
    c.DBIP = p.prIPAddress;
    c.DBHTTPPort = p.prHTTPPort;
    c.DBFTPPort = p.prFTPPort;
    c.DBUsername = p.prUsername;
    c.DBPassword = p.prPassword;
    c.FTPPassive = p.prFTPPassive;
    c.SSL = p.prSSL;
    c.FTPSSL = p.prFTPSSL;
    c.IPV6 = p.prIPV6;
    c.PathServices = p.prPathServices;
    c.PathUserBouquets = p.prPathUserbouquets;
    c.PathSatellites = p.prPathSatellites;
    c.RemotePathPicons = p.prRemotePathPicons;
    c.ProfilePathPicons = p.prLocalPathPicons;
    c.ProfilePathData = p.prLocalPathData;
    c.PIDCacheFormat = p.prPIDCacheFormat;
    c.FTPTLSFingerprint = p.prFTPTLSFingerprint;
    c.WebTLSFingerprint = p.prWebTLSFingerprint;
}

void WriteCurrentProfile(SettingsStore& store, SecretStore& secrets, const Config& config) {
    const ReceiverProfile p = CurrentProfile(config);
    for (const TextField& f : kTextFields)
        store.writeString(QLatin1String(f.current), p.*f.field);
    // An empty fingerprint removes the current value, so a receiver without one does not inherit
    // that of the receiver used before.
    for (const TextField& f : kOptionalFields)
        WriteOptional(store, QLatin1String(f.current), p.*f.field);
    for (const SwitchField& f : kSwitchFields)
        store.writeBool(QLatin1String(f.current), p.*f.field);
    secrets.writeChangedPassword(store, kCurrentPassword, p.prPassword);
}

int MigrateProfiles(SettingsStore& store, SecretStore& secrets, const QString& predecessorPath) {
    // The presence of the value decides, not its number: a stored count of 0 also ends the
    // migration here.
    if (store.contains(kProfiles)) return 0;
    if (predecessorPath.isEmpty() || !QFileInfo(predecessorPath).isFile()) return 0;
    SettingsStore old(predecessorPath);
    const int n = StoredProfileCount(old);
    if (n <= 0) return 0;

    std::vector<ReceiverProfile> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(ReadProfileAt(old, secrets, i, true));

    // The connection values it has; missing ones get their defaults when the configuration is read.
    for (const TextField& f : kTextFields) {
        const QString name = QLatin1String(f.current);
        // Values the old file lacks are skipped instead of being written as empty texts, which
        // would hide their later defaults.
        if (old.contains(name)) store.writeString(name, old.readString(name, QString(), false));
    }
    for (const SwitchField& f : kSwitchFields) {
        const QString name = QLatin1String(f.current);
        // A missing switch is written as false, except one whose missing value is true: without
        // "FTP Type Passive" in the old file nothing is written for it, while a missing "SSL" is
        // stored as false.
        if (old.contains(name) || !f.missing) store.writeBool(name, old.readBool(name, f.missing, false));
    }
    const QString pid = QStringLiteral("Profile PID Cache Format");
    // Looks at what the copying above left in the new store, so it covers a format that was
    // missing as well as one that was blank.
    if (store.readString(pid, QString(), false).trimmed().isEmpty())
        store.writeString(pid, QStringLiteral("0"));
    if (old.contains(kCurrentPassword)) {
        // The password is peeked from the old file, which stays unchanged, and written through
        // SecretStore, so the new file does not receive it as fresh plain text.
        secrets.writePassword(store, kCurrentPassword,
                              secrets.peekPassword(old, kCurrentPassword, QString()));
    }

    // Comes last because it writes "Profiles", the value that marks the migration as done. A run
    // that ends before this point starts over the next time.
    WriteStoredProfiles(store, secrets, rows);
    return n;
}

bool ApplyProfile(SettingsStore& store, SecretStore& secrets, Config& config, const QString& profileName) {
    const int i = FindStoredProfile(store, profileName);
    if (i < 0) return false;
    ReceiverProfile p = ReadStoredProfile(store, secrets, i);
    // The caller's spelling wins: asked for "home" with "Home" stored, the configuration and the
    // current values get "home", while the stored profile keeps its own name.
    p.prName = profileName;
    // The configuration is set first because WriteCurrentProfile takes its values from there, and
    // the data folder below is chosen from the path set here.
    SetCurrentProfile(config, p);
    WriteCurrentProfile(store, secrets, config);
    config.Dir = config.ProfilePathData.isEmpty() ? config.GlobalPathData : config.ProfilePathData;
    return true;
}

}  // namespace kestrova
