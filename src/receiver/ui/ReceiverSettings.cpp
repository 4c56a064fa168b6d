/*
 * Builds the FTP and web connection settings from the configuration and looks after the
 * certificate fingerprints that go with them. FTP and web share ReadPin and WritePin, which are
 * told by parameters which value names and which Config field to use. Reading prefers the stored
 * profile's value, and writing updates both places, so the two stay in step. The settings
 * functions read the pin at the time of the call, so a pin stored later needs newly built
 * settings.
 */
#include "ReceiverSettings.h"

#include "Profiles.h"
#include "QtText.h"
#include "SettingsStore.h"

namespace kestrova {

using ui::ToBytes;

QString ProfileFingerprintName(int index) {
    return ProfileValueName("Profiles FTP TLS Fingerprint ", index);
}

QString ProfileWebFingerprintName(int index) {
    return ProfileValueName("Profiles Web TLS Fingerprint ", index);
}

namespace {

std::string ReadPin(SettingsStore& store, const Config& config, QString (*profileName)(int),
                    const char* currentName) {
    int index = FindStoredProfile(store, config.ProfilesName);
    // A stored profile's value decides alone, even when it is empty: there is no fall back to the
    // current connection's pin, so trust given to another receiver is not carried over.
    QString name = index >= 0 ? profileName(index) : QString(currentName);
    return NormalizeFingerprint(ToBytes(store.readString(name, QString(), false)));
}

void WritePin(SettingsStore& store, Config& config, QString Config::*field, const std::string& sha256,
              QString (*profileName)(int), const char* currentName) {
    QString pin = QString::fromStdString(NormalizeFingerprint(sha256));
    // Input that normalises to nothing is ignored, so this path cannot erase an existing pin.
    if (pin.isEmpty()) return;
    // The member pointer selects the field, FTPTLSFingerprint or WebTLSFingerprint, so one
    // function serves both kinds.
    config.*field = pin;
    store.writeString(currentName, pin);
    int index = FindStoredProfile(store, config.ProfilesName);
    // ReadPin looks here first for a stored profile; without this write it would go on returning
    // the old pin.
    if (index >= 0) store.writeString(profileName(index), pin);
    store.sync();
}

}  // namespace

std::string PinnedFingerprint(SettingsStore& store, const Config& config) {
    return ReadPin(store, config, &ProfileFingerprintName, kCurrentFingerprintName);
}

void StorePinnedFingerprint(SettingsStore& store, Config& config, const std::string& sha256) {
    WritePin(store, config, &Config::FTPTLSFingerprint, sha256, &ProfileFingerprintName,
             kCurrentFingerprintName);
}

std::string PinnedWebFingerprint(SettingsStore& store, const Config& config) {
    return ReadPin(store, config, &ProfileWebFingerprintName, kCurrentWebFingerprintName);
}

void StorePinnedWebFingerprint(SettingsStore& store, Config& config, const std::string& sha256) {
    WritePin(store, config, &Config::WebTLSFingerprint, sha256, &ProfileWebFingerprintName,
             kCurrentWebFingerprintName);
}

FtpSettings FtpSettingsFromConfig(const Config& c, SettingsStore& store) {
    FtpSettings s;
    s.host = ToBytes(c.DBIP);
    s.port = ToBytes(c.DBFTPPort);
    s.user = ToBytes(c.DBUsername);
    s.password = ToBytes(c.DBPassword.value());
    s.passive = c.FTPPassive;
    s.tls = c.FTPSSL;
    s.ipv6 = c.IPV6;
    // The paths are copied from the given configuration, so folders changed there by a version
    // switch count for settings built afterwards.
    s.pathServices = ToBytes(c.PathServices);
    s.pathUserBouquets = ToBytes(c.PathUserBouquets);
    s.pathSatellites = ToBytes(c.PathSatellites);
    s.remotePathPicons = ToBytes(c.RemotePathPicons);
    s.trust.pinnedSha256 = PinnedFingerprint(store, c);
    return s;
}

WebSettings WebSettingsFromConfig(const Config& c, SettingsStore& store) {
    WebSettings s;
    s.host = ToBytes(c.DBIP);
    s.httpPort = ToBytes(c.DBHTTPPort);
    s.user = ToBytes(c.DBUsername);
    s.password = ToBytes(c.DBPassword.value());
    s.ssl = c.SSL;
    s.ipv6 = c.IPV6;
    // The web pin has its own value names, so trusting the FTP certificate has no effect here.
    s.trust.pinnedSha256 = PinnedWebFingerprint(store, c);
    return s;
}

}  // namespace kestrova
