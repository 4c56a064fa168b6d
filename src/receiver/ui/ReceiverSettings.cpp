#include "ReceiverSettings.h"

#include "Profiles.h"
#include "SettingsStore.h"

namespace kestrova {

namespace {
std::string S(const QString& s) {
    return s.toStdString();
}
}  // namespace

QString ProfileFingerprintName(int index) {
    return ProfileValueName("Profiles FTP TLS Fingerprint ", index);
}

std::string PinnedFingerprint(SettingsStore& store, const Config& config) {
    int index = FindStoredProfile(store, config.ProfilesName);
    QString name = index >= 0 ? ProfileFingerprintName(index) : QString(kCurrentFingerprintName);
    return NormalizeFingerprint(S(store.readString(name, QString(), false)));
}

void StorePinnedFingerprint(SettingsStore& store, const Config& config, const std::string& sha256) {
    QString pin = QString::fromStdString(NormalizeFingerprint(sha256));
    if (pin.isEmpty()) return;
    store.writeString(kCurrentFingerprintName, pin);
    int index = FindStoredProfile(store, config.ProfilesName);
    if (index >= 0) store.writeString(ProfileFingerprintName(index), pin);
    store.sync();
}

FtpSettings FtpSettingsFromConfig(const Config& c, SettingsStore& store) {
    FtpSettings s;
    s.host = S(c.DBIP);
    s.port = S(c.DBFTPPort);
    s.user = S(c.DBUsername);
    s.password = S(c.DBPassword);
    s.passive = c.FTPPassive;
    s.tls = c.FTPSSL;
    s.ipv6 = c.IPV6;
    s.pathServices = S(c.PathServices);
    s.pathUserBouquets = S(c.PathUserBouquets);
    s.pathSatellites = S(c.PathSatellites);
    s.remotePathPicons = S(c.RemotePathPicons);
    s.trust.pinnedSha256 = PinnedFingerprint(store, c);
    return s;
}

WebSettings WebSettingsFromConfig(const Config& c, SettingsStore& store) {
    WebSettings s;
    s.host = S(c.DBIP);
    s.httpPort = S(c.DBHTTPPort);
    s.user = S(c.DBUsername);
    s.password = S(c.DBPassword);
    s.ssl = c.SSL;
    s.ipv6 = c.IPV6;
    s.trust.pinnedSha256 = PinnedFingerprint(store, c);
    return s;
}

}  // namespace kestrova
