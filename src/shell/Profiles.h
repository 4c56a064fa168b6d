#pragma once
// Stored receiver profiles: "Profiles" (the count) and, per profile i, the values
// "Profiles Name " + i … "Profiles PID Cache Format " + i.
#include <QString>
#include <QStringList>
#include <vector>

#include "LazyPassword.h"

namespace kestrova {

class SettingsStore;
class SecretStore;
struct Config;

struct ReceiverProfile {
    QString prName;
    QString prIPAddress;
    QString prHTTPPort;
    QString prFTPPort;
    QString prUsername;
    LazyPassword prPassword;
    bool prFTPPassive = true;
    bool prSSL = false;
    bool prFTPSSL = false;
    bool prIPV6 = false;
    QString prPathServices;
    QString prPathUserbouquets;
    QString prPathSatellites;
    QString prRemotePathPicons;
    QString prLocalPathPicons;
    QString prLocalPathData;
    QString prPIDCacheFormat = QStringLiteral("0");
    // The SHA-256 fingerprint (lower-case hex) of the receiver's FTP TLS certificate that the user
    // chose to trust; empty: the system's certificate authorities decide. Stored only when set.
    QString prFTPTLSFingerprint;
    // The same for the certificate of its web interface (HTTPS), trusted on its own.
    QString prWebTLSFingerprint;

    bool operator==(const ReceiverProfile&) const = default;
};

// The value name of one field of stored profile `index`, e.g. ProfileValueName("Profiles Name ", 2).
QString ProfileValueName(const char* prefix, int index);

// "Profiles", 0 when missing.
int StoredProfileCount(SettingsStore& store);
// Missing texts are empty, missing switches false ("FTP Type Passive" true), an empty PID cache
// format "0". Plain-text passwords found are moved into the keyring.
ReceiverProfile ReadStoredProfile(SettingsStore& store, SecretStore& secrets, int index);
std::vector<ReceiverProfile> ReadStoredProfiles(SettingsStore& store, SecretStore& secrets);
QStringList StoredProfileNames(SettingsStore& store);
// The first stored profile whose name equals `name` ignoring case; -1 when none.
int FindStoredProfile(SettingsStore& store, const QString& name);

void WriteStoredProfile(SettingsStore& store, SecretStore& secrets, int index,
                        const ReceiverProfile& profile);
// Writes the profiles at indexes 0 … n-1 and "Profiles" = n; values and passwords of former profiles
// beyond n are removed.
void WriteStoredProfiles(SettingsStore& store, SecretStore& secrets,
                         const std::vector<ReceiverProfile>& profiles);

// The current connection values of the configuration as a profile, and back.
ReceiverProfile CurrentProfile(const Config& config);
void SetCurrentProfile(Config& config, const ReceiverProfile& profile);
// Writes the current connection values ("Profiles Name" … "Profile PID Cache Format").
void WriteCurrentProfile(SettingsStore& store, SecretStore& secrets, const Config& config);

// Takes over the predecessor's receiver profiles, once: only while "Profiles" is missing and the
// predecessor's file holds "Profiles" > 0. Copies its stored profiles and the connection values it has
// into `store`; the predecessor's file is only read. Returns the number of profiles taken over.
int MigrateProfiles(SettingsStore& store, SecretStore& secrets, const QString& predecessorPath);

// The profile switch: makes the stored profile named `profileName` (ignoring case) the current one,
// in the settings and in `config`, and sets config.Dir to its data folder, else the global one.
// The caller moves Dir to the open set and updates the caption. False (nothing changed) when no stored
// profile has that name.
bool ApplyProfile(SettingsStore& store, SecretStore& secrets, Config& config, const QString& profileName);

}  // namespace kestrova
