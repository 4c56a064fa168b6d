/*
 * Checks how stored receiver profiles and the current connection are read, taken over, written and
 * switched, using ini files in a temporary folder and a fake keyring. ReadConfiguration plays the
 * program start: it fills a Config and makes sure that profiles are stored. ReadStoredProfiles and
 * WriteStoredProfiles then handle the numbered rows, and ApplyProfile copies one row into the
 * Config and the current values. Passwords go to the keyring, with a marker left in the ini. A
 * store that stays open must be synced before its file is read by other means.
 */
#include <gtest/gtest.h>

#include "Config.h"
#include "SettingsStore.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

class ProfilesTest : public ::testing::Test {
  protected:
    QString file() const { return Q(dir.path() / "Kestrova" / "Kestrova.ini"); }
    // The same file name in a sibling folder; read() passes this path along as the place to take
    // old profiles from.
    QString predecessor() const { return Q(dir.path() / "Quillmoor" / "Kestrova.ini"); }
    // Makes the two folders but no files, so a test starts without settings unless it writes some.
    void SetUp() override {
        std::filesystem::create_directory(dir.path() / "Kestrova");
        std::filesystem::create_directory(dir.path() / "Quillmoor");
    }
    // Stands for one program start. The store is local and closed on return, so a test that opens
    // its own afterwards finds what was written.
    void read(Config& c) {
        SettingsStore s(file());
        ReadConfiguration(s, *secrets, c, predecessor());
    }
    TempDir dir;
    FakeSecrets secrets;
};

// Port 8080 and user "admin" differ from the defaults 80 and "root", so a value lost between
// writing and reading shows up in a comparison of whole profiles. An empty dataFolder means the
// profile has no data folder of its own.
ReceiverProfile Profile(const QString& name, const QString& ip, const QString& dataFolder) {
    ReceiverProfile p;
    p.prName = name;
    p.prIPAddress = ip;
    p.prHTTPPort = "8080";
    p.prFTPPort = "2121";
    p.prUsername = "admin";
    p.prPassword = "pw-" + name;
    p.prFTPPassive = false;
    p.prSSL = true;
    p.prPathServices = "/etc/enigma2/";
    p.prPathUserbouquets = "/etc/enigma2/";
    p.prPathSatellites = "/etc/tuxbox/";
    p.prRemotePathPicons = "/picons/";
    p.prLocalPathPicons = "/home/u/picons";
    p.prLocalPathData = dataFolder;
    p.prPIDCacheFormat = "1";
    return p;
}

// The predecessor's file: two profiles (the second without its SSL, FTP SSL and IPV6 values and
// with an empty PID cache format), plain-text passwords and a few current connection values.
const char* const kPredecessor =
    "[General]\n"
    "Profiles=2\n"
    "Profiles%20Name%200=Living room\nProfiles%20IP%20Address%200=192.168.1.10\n"
    "Profiles%20HTTP%20Port%200=80\nProfiles%20FTP%20Port%200=21\nProfiles%20Username%200=root\n"
    "Profiles%20Password%200=alpha\nProfiles%20FTP%20Type%20Passive%200=1\nProfiles%20SSL%200=1\n"
    "Profiles%20FTP%20SSL%200=0\nProfiles%20IPV6%200=0\nProfiles%20Path%20Services%200=/etc/enigma2/\n"
    "Profiles%20Path%20Userbouquets%200=/etc/enigma2/\nProfiles%20Path%20Satellites%200=/etc/tuxbox/\n"
    "Profiles%20Remote%20Path%20Picons%200=/media/hdd/picon/\nProfiles%20Local%20Path%20Picons%200=\n"
    "Profiles%20Local%20Path%20Data%200=/data/living\nProfiles%20PID%20Cache%20Format%200=1\n"
    "Profiles%20Name%201=Bedroom\nProfiles%20IP%20Address%201=192.168.1.11\n"
    "Profiles%20HTTP%20Port%201=80\nProfiles%20FTP%20Port%201=21\nProfiles%20Username%201=root\n"
    "Profiles%20Password%201=beta\nProfiles%20FTP%20Type%20Passive%201=0\n"
    "Profiles%20Path%20Services%201=/etc/enigma2/\nProfiles%20PID%20Cache%20Format%201=\n"
    "Profiles%20Name=Living room\nDreambox%20IP%20Address=192.168.1.10\nDreambox%20Password=alpha\n"
    "Profile%20PID%20Cache%20Format=\n";

TEST_F(ProfilesTest, ThePredecessorsProfilesAreTakenOverOnce) {
    WriteFile(dir.path() / "Quillmoor" / "Kestrova.ini", kPredecessor);
    Config c;
    read(c);

    SettingsStore s(file());
    std::vector<ReceiverProfile> rows = ReadStoredProfiles(s, *secrets);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].prName, "Living room");
    EXPECT_TRUE(rows[0].prSSL);
    EXPECT_EQ(rows[0].prPassword, "alpha");
    EXPECT_EQ(rows[0].prLocalPathData, "/data/living");
    EXPECT_EQ(rows[1].prName, "Bedroom");
    EXPECT_FALSE(rows[1].prFTPPassive);
    EXPECT_FALSE(rows[1].prSSL);
    EXPECT_FALSE(rows[1].prFTPSSL);
    EXPECT_FALSE(rows[1].prIPV6);
    EXPECT_EQ(rows[1].prPIDCacheFormat, "0");
    EXPECT_EQ(rows[1].prPassword, "beta");
    // A missing path stays empty, unlike the missing switches and the empty cache format above,
    // which become off and "0".
    EXPECT_EQ(rows[1].prPathSatellites, "");

    // The current values it had; the rest got their defaults.
    EXPECT_EQ(c.ProfilesName, "Living room");
    EXPECT_EQ(c.DBIP, "192.168.1.10");
    EXPECT_EQ(c.DBPassword, "alpha");
    // The current cache format is present but empty in the old file, and it is turned into "0"
    // just as it is for a row.
    EXPECT_EQ(c.PIDCacheFormat, "0");
    EXPECT_EQ(c.DBHTTPPort, "80");
    EXPECT_EQ(c.DBUsername, "root");

    // Passwords went to the keyring; the predecessor's file was only read.
    const std::map<QString, QString> raw = RawIni(file());
    EXPECT_EQ(raw.at("Profiles Password 0"), "<keyring>");
    EXPECT_EQ(raw.at("Profiles Password 1"), "<keyring>");
    EXPECT_EQ(raw.at("Dreambox Password"), "<keyring>");
    EXPECT_EQ(secrets.fake->entries.at("profiles password 1"), "beta");
    // The whole text is compared, so even a reordered or re-encoded line in the old file would
    // fail.
    EXPECT_EQ(ReadFile(dir.path() / "Quillmoor" / "Kestrova.ini"), kPredecessor);

    // Once: a profile added later is not overwritten at the next start.
    std::vector<ReceiverProfile> more = rows;
    more.push_back(Profile("Office", "10.0.0.9", ""));
    WriteStoredProfiles(s, *secrets, more);
    // The store stays open, so the three rows must reach the file before read() opens a second
    // store on it. Taking over the old profiles again would bring the list back to two.
    s.sync();
    Config again;
    read(again);
    EXPECT_EQ(StoredProfileNames(s), (QStringList{"Living room", "Bedroom", "Office"}));
}

TEST_F(ProfilesTest, NoPredecessorMeansOneDefaultProfile) {
    // The two rounds are an absent old file and one that lists zero profiles. The cast gives both
    // entries the type const char*, without which the braced list has no single type to loop over.
    for (const char* content : {static_cast<const char*>(nullptr), "[General]\nProfiles=0\n"}) {
        // Clears what the round before stored; otherwise the second start would find a profile
        // already there. Removing a file that does not exist is no error.
        std::filesystem::remove(dir.path() / "Kestrova" / "Kestrova.ini");
        if (content) WriteFile(dir.path() / "Quillmoor" / "Kestrova.ini", content);
        Config c;
        read(c);
        SettingsStore s(file());
        EXPECT_EQ(StoredProfileNames(s), QStringList{"(Default)"});
        EXPECT_EQ(ReadStoredProfile(s, *secrets, 0), CurrentProfile(c));
    }
}

TEST_F(ProfilesTest, AMissingCurrentNameNeverReplacesStoredProfiles) {
    {
        SettingsStore s(file());
        // Two profiles are stored but no current name is, so the start has to fall back to
        // "(Default)", which matches neither row.
        WriteStoredProfiles(s, *secrets,
                            {Profile("Home", "10.0.0.1", ""), Profile("Office", "10.0.0.2", "")});
    }
    Config c;
    read(c);
    SettingsStore s(file());
    EXPECT_EQ(c.ProfilesName, "(Default)");
    EXPECT_EQ(StoredProfileNames(s), (QStringList{"Home", "Office"}));
    EXPECT_EQ(ReadStoredProfile(s, *secrets, 0), Profile("Home", "10.0.0.1", ""));
}

TEST_F(ProfilesTest, ApplyingAProfileMakesItTheCurrentConnection) {
    Config c;
    read(c);
    // Set in memory as the fallback for Dir. "Office" has no data folder and so gets /global/data,
    // while "Home" brings /data/home and overrides it.
    c.GlobalPathData = "/global/data";
    {
        SettingsStore s(file());
        WriteStoredProfiles(s, *secrets,
                            {Profile("Home", "10.0.0.1", "/data/home"), Profile("Office", "10.0.0.2", "")});
    }
    SettingsStore s(file());
    ASSERT_TRUE(ApplyProfile(s, *secrets, c, "office"));  // names compare ignoring case
    ReceiverProfile expected = Profile("Office", "10.0.0.2", "");
    expected.prName = "office";  // the chosen text
    EXPECT_EQ(CurrentProfile(c), expected);
    EXPECT_EQ(c.Dir, "/global/data");
    s.sync();
    Config back;
    read(back);
    EXPECT_EQ(CurrentProfile(back), expected);
    EXPECT_EQ(RawIni(file()).at("Dreambox Password"), "<keyring>");
    // The current connection has a keyring entry of its own, apart from the numbered ones, and a
    // switch copies the profile's password into it.
    EXPECT_EQ(secrets.fake->entries.at("dreambox password"), "pw-Office");

    ASSERT_TRUE(ApplyProfile(s, *secrets, c, "Home"));
    EXPECT_EQ(c.Dir, "/data/home");
    EXPECT_EQ(c.DBIP, "10.0.0.1");

    const Config before = c;
    // Writes out what applying "Home" changed before the file is captured. Without it, the sync
    // after the refused switch could write those changes and make the texts differ.
    s.sync();
    // From here on this name hides the fixture's file() method, so the path is spelled out below.
    const std::string file = ReadFile(dir.path() / "Kestrova" / "Kestrova.ini");
    // An unknown name must change neither the Config nor the file, so both are compared with the
    // state captured before.
    EXPECT_FALSE(ApplyProfile(s, *secrets, c, "Garage"));
    s.sync();
    EXPECT_EQ(CurrentProfile(c), CurrentProfile(before));
    EXPECT_EQ(c.Dir, before.Dir);
    EXPECT_EQ(ReadFile(dir.path() / "Kestrova" / "Kestrova.ini"), file);
}

TEST_F(ProfilesTest, FewerProfilesRemoveTheValuesAndPasswordsOfTheRest) {
    SettingsStore s(file());
    WriteStoredProfiles(
        s, *secrets, {Profile("A", "1.1.1.1", ""), Profile("B", "2.2.2.2", ""), Profile("C", "3.3.3.3", "")});
    // "C" goes from place 2 to place 0, where the password of "A" was. Its entry there must become
    // "pw-C", and places 1 and 2 must be emptied in the settings and in the keyring.
    WriteStoredProfiles(s, *secrets, {Profile("C", "3.3.3.3", "")});
    s.sync();
    EXPECT_EQ(StoredProfileNames(s), QStringList{"C"});
    EXPECT_EQ(ReadStoredProfile(s, *secrets, 0).prPassword, "pw-C");
    // Asks the open store for its names instead of reading the file, and finds leftovers by the
    // place number at the end.
    for (const QString& name : s.names()) {
        EXPECT_FALSE(name.endsWith(" 1") || name.endsWith(" 2")) << name.toStdString();
    }
    EXPECT_EQ(secrets.fake->entries.count("profiles password 1"), 0u);
    EXPECT_EQ(secrets.fake->entries.count("profiles password 2"), 0u);
}

}  // namespace
