// The options dialog's model: field checks, the switches that follow other fields, the default
// buttons, what the showing reads, and how Save maps the dialog's values onto fields and settings.
#include <gtest/gtest.h>

#include "Config.h"
#include "OptionsModel.h"
#include "SettingsStore.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Four dot-separated numbers are judged as an IPv4 address, so 256 in the last place is refused,
// while leading zeros as in 000.005 pass. Blanks around the text are ignored, but text that is
// nothing but blanks fails. A colon is accepted as part of an IPv6 address and not as a port
// separator, which is why dreambox:80 is refused.
TEST(OptionsChecks, Addresses) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"192.168.0.5", true},
        {"10.0.0.255", true},
        {"192.168.000.005", true},
        {"192.168.0.256", false},  // one number above 255
        {"1.2.3.4.5", false},
        {"box1.2.3.4", false},  // four numbers inside a name must be an address
        {"1.2.3", true},        // not four numbers: taken as a host name
        {"dreambox", true},
        {"my-box.local", true},
        {"  dreambox ", true},
        {"", false},
        {"   ", false},
        {"::1", true},
        {"fe80::1:2", true},
        {"2001:db8::8a2e:370:7334", true},
        {"1::2::3", false},
        {"dreambox:80", false},
        {":", false},
    };
    // The text is printed between quotes because several cases differ just by blanks, and an
    // unquoted failure message could not tell them apart.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidAddressText(c.text), c.valid) << '"' << c.text << '"';
}

// A port must be plain decimal digits from 1 to 65535. Unlike an address it is not trimmed first,
// so " 80" and "80 " both fail. 99999999999 does not fit in 32 bits, so a conversion that wrapped
// round instead of reporting failure could let it through.
TEST(OptionsChecks, Ports) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"80", true},   {"1", true},  {"65535", true},  {"8080", true},         {"", false},
        {"  ", false},  {"0", false}, {"65536", false}, {"99999999999", false}, {"8o", false},
        {"-1", false},  {"-", false}, {" 80", false},   {"80 ", false},         {"8.0", false},
        {"0x50", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsValidPortText(c.text), c.valid) << '"' << c.text << '"';
}

// Six fields are broken at once, then the loop repairs just the field that was reported. The next
// call must therefore name the next field in the order, and a wrong priority shows up at the step
// where it occurs.
TEST(OptionsChecks, TheFirstFailedRuleInTheirFixedOrder) {
    Config v;
    // A default Config has to pass, or the failures below could come from a field the test did not
    // touch.
    EXPECT_EQ(FirstFailedCheck(v), std::nullopt);
    // The fields are broken in the reverse of the reporting order, so the sequence of these
    // assignments cannot produce the expected one by chance.
    v.ProfilesName = " ";
    v.PathSatellites = "";
    v.DBUsername = "\t";
    v.DBFTPPort = "21x";
    v.DBHTTPPort = "";
    v.DBIP = "300.1.1.1";
    const OptionsField order[] = {OptionsField::Address,        OptionsField::HTTPPort,
                                  OptionsField::FTPPort,        OptionsField::Username,
                                  OptionsField::PathSatellites, OptionsField::ProfileName};
    for (OptionsField expected : order) {
        std::optional<OptionsField> failed = FirstFailedCheck(v);
        // This has to stop the test: the switch repairs the expected field, so after a mismatch
        // the field really reported would stay broken and the later rounds would fail for no new
        // reason.
        ASSERT_EQ(failed, expected);
        switch (expected) {
            case OptionsField::Address:
                EXPECT_STREQ(CheckMessage(expected), kAddressMessage);
                v.DBIP = "dreambox";
                break;
            case OptionsField::HTTPPort:
                EXPECT_STREQ(CheckMessage(expected), "HTTP Port must be a numeric value (default is 80)");
                v.DBHTTPPort = "80";
                break;
            case OptionsField::FTPPort:
                EXPECT_STREQ(CheckMessage(expected), "FTP Port must be a numeric value (default is 21)");
                v.DBFTPPort = "21";
                break;
            // The text fields share one message, so it cannot tell which of them failed. The field
            // value does, and the three conditions repair just the matching one, leaving the
            // others broken for their own rounds.
            default:
                EXPECT_STREQ(CheckMessage(expected), "All fields must be filled");
                if (expected == OptionsField::Username) v.DBUsername = "root";
                if (expected == OptionsField::PathSatellites) v.PathSatellites = "/etc/tuxbox/";
                if (expected == OptionsField::ProfileName) v.ProfilesName = "Box";
        }
    }
    EXPECT_EQ(FirstFailedCheck(v), std::nullopt);
    // These two folders are tried apart from the list above. PathServices gets a value again
    // before PathUserBouquets is blanked, so each failure stands alone and nothing here fixes
    // which of the two is reported first.
    v.PathServices = "";
    EXPECT_EQ(FirstFailedCheck(v), OptionsField::PathServices);
    v.PathServices = "/x/";
    v.PathUserBouquets = " ";
    EXPECT_EQ(FirstFailedCheck(v), OptionsField::PathUserBouquets);
}

// The address decides both whether the switch can be used and what it shows. A valid numeric
// address settles the matter, so the switch is locked at off for IPv4 and on for IPv6. With a host
// name it is left free, and an empty checked means that no state is imposed. An empty address
// locks the switch without imposing a state.
TEST(OptionsSwitches, IPv6FollowsTheAddress) {
    struct Case {
        const char* address;
        bool enabled;
        std::optional<bool> checked;
    };
    const Case cases[] = {
        {"", false, std::nullopt},
        {"192.168.0.5", false, false},
        {"::1", false, true},
        {"fe80::1", false, true},
        {"dreambox", true, std::nullopt},
        {"300.1.1.1", true, std::nullopt},  // refused on leaving; meanwhile the switch stays free
        {"1::2::3", true, std::nullopt},
    };
    for (const Case& c : cases) {
        IPv6SwitchState s = IPv6SwitchFor(c.address);
        EXPECT_EQ(s.enabled, c.enabled) << c.address;
        EXPECT_EQ(s.checked, c.checked) << c.address;
    }
}

// The port changes when it is the standard one for the opposite state: 80 becomes 443 as SSL goes
// on, and 443 becomes 80 as it goes off. A port that already suits the new state, a custom one
// such as 8080, and an empty text come back unchanged.
TEST(OptionsSwitches, TheSSLClickSwapsOnlyTheStandardPorts) {
    struct Case {
        const char* port;
        bool ssl;
        const char* after;
    };
    const Case cases[] = {{"80", true, "443"},     {"443", false, "80"}, {"8080", true, "8080"},
                          {"8443", false, "8443"}, {"443", true, "443"}, {"80", false, "80"},
                          {"", true, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(PortAfterSSLClick(c.port, c.ssl), c.after) << c.port << c.ssl;
}

// The three older kinds share the services and satellites folders and differ in the user bouquets
// folder, where cable and terrestrial have a subfolder of their own. Those two also give version
// 0, while satellite gives 2 and Enigma2 gives 4.
TEST(OptionsDefaults, ReceiverPaths) {
    struct Case {
        ReceiverKind kind;
        const char* services;
        const char* userBouquets;
        const char* satellites;
        int version;
    };
    const Case cases[] = {
        {ReceiverKind::Satellite, "/var/tuxbox/config/enigma/", "/var/tuxbox/config/enigma/", "/var/etc/", 2},
        {ReceiverKind::Cable, "/var/tuxbox/config/enigma/", "/var/tuxbox/config/enigma/cable/", "/var/etc/",
         0},
        {ReceiverKind::Terrestrial, "/var/tuxbox/config/enigma/", "/var/tuxbox/config/enigma/terrestrial/",
         "/var/etc/", 0},
        {ReceiverKind::Enigma2, "/etc/enigma2/", "/etc/enigma2/", "/etc/tuxbox/", 4},
    };
    for (const Case& c : cases) {
        ReceiverPathDefaults d = PathDefaultsFor(c.kind);
        EXPECT_EQ(d.services, c.services);
        EXPECT_EQ(d.userBouquets, c.userBouquets);
        EXPECT_EQ(d.satellites, c.satellites);
        EXPECT_EQ(d.version, c.version);
    }
    // Which buttons mark a loaded set changed.
    for (ReceiverKind k : {ReceiverKind::Satellite, ReceiverKind::Cable, ReceiverKind::Terrestrial}) {
        // The middle argument is the version of the loaded set and the last one tells whether a
        // set is loaded. For the three older kinds version 2 marks the set, while 3 and 4 do not.
        EXPECT_TRUE(PathDefaultsMarkChanged(k, 2, true));
        EXPECT_FALSE(PathDefaultsMarkChanged(k, 3, true));
        EXPECT_FALSE(PathDefaultsMarkChanged(k, 4, true));
        EXPECT_FALSE(PathDefaultsMarkChanged(k, 2, false));
    }
    // Enigma2 marks versions 2 and 3 but not 4, which is the version its own defaults carry in the
    // table above.
    EXPECT_TRUE(PathDefaultsMarkChanged(ReceiverKind::Enigma2, 2, true));
    EXPECT_TRUE(PathDefaultsMarkChanged(ReceiverKind::Enigma2, 3, true));
    EXPECT_FALSE(PathDefaultsMarkChanged(ReceiverKind::Enigma2, 4, true));
    // Nothing loaded: nothing marked.
    EXPECT_FALSE(PathDefaultsMarkChanged(ReceiverKind::Enigma2, 3, false));
}

// The expected values come from the settings schema and are not repeated here, so a default
// changed in the schema must also be what the reset functions set. A value added to either button
// needs its setting name in the matching list to be covered.
TEST(OptionsDefaults, ConnectionAndGeneralDefaultsAreTheTablesDefaults) {
    // Every value the two reset buttons set, moved off its default first.
    const char* const connection[] = {"Dreambox IP Address",
                                      "Dreambox HTTP Port Number",
                                      "Dreambox FTP Port Number",
                                      "Dreambox Username",
                                      "Dreambox Password",
                                      "FTP Type Passive",
                                      "SSL",
                                      "FTP SSL",
                                      "IPV6"};
    const char* const general[] = {"PiconActivate",
                                   "PiconDim",
                                   "DeleteBackup",
                                   "Transliteration",
                                   "OldStyleSelDir",
                                   "EnableVLC",
                                   "ConfirmBeforeDelete",
                                   "ConfirmBeforeSort",
                                   "ShowResultMessages",
                                   "AutoloadAtStart",
                                   "Enable ZAP function",
                                   "ZAP Streaming",
                                   "Disable ZAP Error Checking",
                                   "Save TV and Radio Checkbox",
                                   "AllowDuplicates",
                                   "AllowFastscan",
                                   "Show Reboot Option",
                                   "SortUseServicename",
                                   "Show Details Hint",
                                   "Show Active Service",
                                   "Show Signal Strength",
                                   "AutoCheckVersion",
                                   "NewSatXMLBottom",
                                   "ZAP Key",
                                   "Font Size",
                                   "HidePassword"};
    const std::vector<SettingDef> schema = ConfigSchema();
    // A field is a pointer to a bool, int or QString member, and get_if gives null for the types
    // it does not hold, so one of the three lines acts. The change starts from the current value,
    // so a switch named twice in the lists would be flipped back to where it began.
    auto flip = [](Config& c, const SettingDef& d) {
        if (auto b = std::get_if<bool Config::*>(&d.field)) c.*(*b) = !(c.*(*b));
        if (auto i = std::get_if<int Config::*>(&d.field)) c.*(*i) += 7;
        if (auto s = std::get_if<QString Config::*>(&d.field)) c.*(*s) += "x";
    };
    // The same dispatch by type as in flip, now reading the member and converting the schema's
    // default to that type. The trace adds the setting's name, since the comparison alone would
    // not say which one failed.
    auto check = [](const Config& c, const SettingDef& d) {
        SCOPED_TRACE(d.name.toStdString());
        if (auto b = std::get_if<bool Config::*>(&d.field)) {
            EXPECT_EQ(c.*(*b), d.defaultValue.toBool());
        } else if (auto i = std::get_if<int Config::*>(&d.field)) {
            EXPECT_EQ(c.*(*i), d.defaultValue.toInt());
        } else if (auto s = std::get_if<QString Config::*>(&d.field)) {
            EXPECT_EQ(c.*(*s), d.defaultValue.toString());
        }
    };
    Config c;
    // The result of FindSetting is dereferenced without a test for null, so the names in both
    // lists must match the schema.
    for (const char* n : connection)
        flip(c, *FindSetting(schema, n));
    for (const char* n : general)
        flip(c, *FindSetting(schema, n));
    // Taken after both groups are changed and before the first reset, so it holds the altered
    // general values that the connection reset must not touch.
    const Config flipped = c;
    ResetConnectionDefaults(c);
    for (const char* n : connection)
        check(c, *FindSetting(schema, n));
    EXPECT_EQ(c.PiconDim, flipped.PiconDim);  // the other page is left alone
    ResetGeneralDefaults(c);
    for (const char* n : general)
        check(c, *FindSetting(schema, n));
}

// The special services 130, 133 and 211 are appended after the default TV types. Adding them a
// second time changes nothing, so pressing the button repeatedly does not pile up duplicates.
TEST(OptionsDefaults, TypeListsAndSpecialServices) {
    EXPECT_EQ(TrimmedLines(DefaultTVTypesText()), (QStringList{"1", "4", "17", "22", "25"}));
    EXPECT_EQ(TrimmedLines(DefaultRDTypesText()), (QStringList{"2", "10"}));
    QString once = AddSpecialServices(DefaultTVTypesText());
    EXPECT_EQ(TrimmedLines(once), (QStringList{"1", "4", "17", "22", "25", "130", "133", "211"}));
    EXPECT_EQ(AddSpecialServices(once), once);
    // Any line reading 211, blanks around it, counts.
    EXPECT_EQ(AddSpecialServices("1\n 211 \n"), "1\n 211 \n");
}

// The argument is the version of the set. Column 3 is 45 wide for version 2 and has width 0 for
// version 4. The complete list of 24 is compared for version 4, so a width shifted by one column
// is caught there.
TEST(OptionsDefaults, ServiceColumnWidths) {
    const std::array<int, 24> v2 = DefaultServiceColumnWidths(2);
    const std::array<int, 24> v4 = DefaultServiceColumnWidths(4);
    EXPECT_EQ(v2[3], 45);
    EXPECT_EQ(v4[3], 0);
    const std::array<int, 24> expected{125, 125, 40, 0,  90, 40, 30, 45, 35, 50, 50, 40,
                                       35,  35,  35, 35, 35, 36, 35, 35, 35, 75, 55, 0};
    EXPECT_EQ(v4, expected);
}

// Folders are trimmed and given a slash at both ends, as etc/enigma2 becomes /etc/enigma2/. The
// kinds of folder part ways on blank and root input: a blank services folder falls back to its
// default while a blank picon folder stays empty, and a lone slash is kept for services but
// replaced by the default folder for picons.
TEST(OptionsSave, ReceiverFoldersAreNormalised) {
    struct Case {
        const char* typed;
        const char* services;  // as a services folder
        const char* picons;    // as the receiver picon folder
    };
    const Case cases[] = {
        {"etc/enigma2", "/etc/enigma2/", "/etc/enigma2/"},
        {" /etc/enigma2/ ", "/etc/enigma2/", "/etc/enigma2/"},
        {"/media/hdd", "/media/hdd/", "/media/hdd/"},
        {"", "/etc/enigma2/", ""},
        {"   ", "/etc/enigma2/", ""},
        {"/", "/", "/media/usb/picons/"},
    };
    for (const Case& c : cases) {
        ReceiverProfile p;
        p.prPathServices = c.typed;
        p.prPathUserbouquets = c.typed;
        p.prPathSatellites = c.typed;
        p.prRemotePathPicons = c.typed;
        NormalizeReceiverFolders(p);
        EXPECT_EQ(p.prPathServices, c.services) << '"' << c.typed << '"';
        EXPECT_EQ(p.prPathUserbouquets, c.services);
        // The satellites folder has its own fallback for blank text, /etc/tuxbox/. For the other
        // inputs it follows the services column, so a lone slash is kept here too.
        EXPECT_EQ(p.prPathSatellites, QString(c.typed).trimmed().isEmpty() ? "/etc/tuxbox/" : c.services);
        EXPECT_EQ(p.prRemotePathPicons, c.picons) << '"' << c.typed << '"';
    }
}

// Gives a test its own folder, settings file and secret store, with fields standing for the
// configuration the running program holds. A test loads a form from the file and fields, edits it,
// saves it, then looks at three places: fields, the raw file, and a second Config read back from
// the file.
class OptionsSaveTest : public ::testing::Test {
  protected:
    QString file() const { return Q(dir.path() / "Kestrova.ini"); }
    // Fills fields from the still missing settings file, so tests start from what the reading
    // gives when nothing is stored. The last path names a second file that the fixture does not
    // create either.
    void SetUp() override {
        SettingsStore s(file());
        ReadConfiguration(s, *secrets, fields, Q(dir.path() / "none.ini"));
    }
    // Save updates both the file and fields. The store is local to this function, so it is gone
    // before the caller opens the file again or reads it raw.
    void save(const OptionsForm& form) {
        SettingsStore s(file());
        SaveOptions(s, *secrets, form, fields);
    }
    // Saves the form into the file and reads the configuration back as the next start would.
    Config saveAndReread(const OptionsForm& form) {
        save(form);
        // A separate Config, so values that Save put into fields but not into the file cannot hide
        // here. The secret store is the same one, because the password comes back from there.
        Config again;
        SettingsStore s(file());
        ReadConfiguration(s, *secrets, again, Q(dir.path() / "none.ini"));
        return again;
    }
    TempDir dir;
    // Shared by the reads and saves of one test, as the keyring would be between two starts.
    FakeSecrets secrets;
    Config fields;
};

// Every value the dialog edits, set off its default: Save puts each into its field and its value,
// so the next start reads it back.
TEST_F(OptionsSaveTest, EveryEditedValueReachesItsFieldAndTheFile) {
    const char* const edited[] = {"Profiles Name",
                                  "Dreambox IP Address",
                                  "Dreambox HTTP Port Number",
                                  "Dreambox FTP Port Number",
                                  "Dreambox Username",
                                  "Dreambox Password",
                                  "FTP Type Passive",
                                  "SSL",
                                  "FTP SSL",
                                  "IPV6",
                                  "Profile Local Path Picons",
                                  "Profile Local Path Data",
                                  "Profile PID Cache Format",
                                  "Local Path Picons",
                                  "Global Path Data",
                                  "VLCPath",
                                  "Local Path Snapshots",
                                  "User Telnet Command",
                                  "Dreambox Command Prompt",
                                  "QuickFTP Enabled",
                                  "DeleteBackup",
                                  "Transliteration",
                                  "OldStyleSelDir",
                                  "EnableVLC",
                                  "ConfirmBeforeDelete",
                                  "ConfirmBeforeSort",
                                  "PiconActivate",
                                  "ShowResultMessages",
                                  "AutoloadAtStart",
                                  "Enable ZAP function",
                                  "ZAP Streaming",
                                  "Disable ZAP Error Checking",
                                  "QuickFTP Reload",
                                  "QuickFTP Reboot",
                                  "QuickFTP Custom Command",
                                  "QuickFTP Nothing",
                                  "Save TV and Radio Checkbox",
                                  "AllowDuplicates",
                                  "AllowFastscan",
                                  "Show Reboot Option",
                                  "SortUseServicename",
                                  "Show Details Hint",
                                  "Show Active Service",
                                  "Show Signal Strength",
                                  "NewSatXMLBottom",
                                  "HidePassword",
                                  "AutoCheckVersion",
                                  "MainRowColor",
                                  "PiconBackColor",
                                  "PiconDim",
                                  "SnapshotFormat",
                                  "ZAP Key",
                                  "Font Size",
                                  "AutoCheckDays"};
    const std::vector<SettingDef> schema = ConfigSchema();
    // The temporary store lives until the end of this statement, which closes it before the save
    // opens the same file.
    OptionsForm form = LoadOptionsForm(*std::make_unique<SettingsStore>(file()), fields);
    Config& v = form.values;
    // Counts through the list so that numbers and texts differ from one another, which exposes two
    // settings stored under each other's name. The first name gets "v1" and Font Size, the 53rd,
    // its default plus 53. Switches can just be inverted. Texts like "v3" for the HTTP port would
    // fail the dialog's field checks, so Save stores what it is given without running them.
    int k = 0;
    for (const char* name : edited) {
        const SettingDef* d = FindSetting(schema, name);
        // Stops at a name the schema does not know, before the pointer is used below.
        ASSERT_NE(d, nullptr) << name;
        ++k;
        if (auto b = std::get_if<bool Config::*>(&d->field)) v.*(*b) = !d->defaultValue.toBool();
        if (auto i = std::get_if<int Config::*>(&d->field)) v.*(*i) = d->defaultValue.toInt() + k;
        if (auto s = std::get_if<QString Config::*>(&d->field)) v.*(*s) = "v" + QString::number(k);
    }
    // Receiver folders are stored normalised.
    v.PathServices = "srv";
    v.PathUserBouquets = "/ub";
    v.PathSatellites = "sat/";
    v.RemotePathPicons = "/";
    // Set after the loop, so it takes the place of the generated text.
    v.PIDCacheFormat = "1";
    // The skin values belong to the form and not to Config, so they are checked in the raw file
    // further down. The negative saturation shows that the sign survives.
    form.skinHue = 200;
    form.skinSaturation = -40;
    form.skinBrightness = 15;

    const Config again = saveAndReread(form);
    // Copied once the edits are complete. The four receiver folders are then replaced by their
    // normalised forms, since Save is expected to change those and to keep the rest as entered.
    Config expected = v;
    expected.PathServices = "/srv/";
    expected.PathUserBouquets = "/ub/";
    expected.PathSatellites = "/sat/";
    expected.RemotePathPicons = "/media/usb/picons/";
    for (const char* name : edited) {
        const SettingDef* d = FindSetting(schema, name);
        SCOPED_TRACE(name);
        if (auto b = std::get_if<bool Config::*>(&d->field)) {
            // The two comparisons fail for different reasons: the first when Save did not update
            // the running configuration, the second when the value did not survive the file.
            EXPECT_EQ(fields.*(*b), expected.*(*b));
            EXPECT_EQ(again.*(*b), expected.*(*b));
        }
        if (auto i = std::get_if<int Config::*>(&d->field)) {
            EXPECT_EQ(fields.*(*i), expected.*(*i));
            EXPECT_EQ(again.*(*i), expected.*(*i));
        }
        if (auto s = std::get_if<QString Config::*>(&d->field)) {
            EXPECT_EQ(fields.*(*s), expected.*(*s));
            EXPECT_EQ(again.*(*s), expected.*(*s));
        }
    }
    // The receiver folders are not in the list of names, so comparing the whole profile is what
    // covers their normalised values after rereading.
    EXPECT_EQ(CurrentProfile(again), CurrentProfile(expected));
    const auto raw = RawIni(file());
    EXPECT_EQ(raw.at("SkinHue"), "200");
    EXPECT_EQ(raw.at("SkinSaturation"), "-40");
    EXPECT_EQ(raw.at("SkinBrightness"), "15");
    // The password is in the keyring only.
    EXPECT_EQ(raw.at("Dreambox Password"), SecretStore::Marker());
    EXPECT_EQ(secrets.fake->entries.at("dreambox password"), v.DBPassword);
    // One value in the file for each name, whatever its spelling in the list.
    EXPECT_EQ(raw.count("Show details Hint"), 0u);
    // Switches are stored as the digits 1 and 0, so the raw text is compared and not a bool.
    EXPECT_EQ(raw.at("Show Details Hint"), expected.ShowDetHint ? "1" : "0");
}

TEST_F(OptionsSaveTest, ValuesTheDialogDoesNotEditStayAsStored) {
    {
        // The values are written in a block of their own so that this store is closed before the
        // form is loaded from the file.
        SettingsStore s(file());
        s.writeString("Language", "Deutsch");
        s.writeString("LastUsedDirectory", "/data/set");
        s.writeInteger("TV and Radio Services Selection", 2);
        s.writeBool("Toolbar Enabled", false);
        s.writeBool("NoSearchInfo", true);
    }
    OptionsForm form = LoadOptionsForm(*std::make_unique<SettingsStore>(file()), fields);
    // Fields that other parts keep differ from the file; Save must not write them.
    form.values.Language = "Français";
    fields.Language = "Français";
    fields.Dir = "/elsewhere";
    fields.ToolbarEnabled = true;
    fields.NoSearchInfo = false;
    fields.TVRadioSelection = 1;
    save(form);
    const auto raw = RawIni(file());
    EXPECT_EQ(raw.at("Language"), "Deutsch");
    EXPECT_EQ(raw.at("LastUsedDirectory"), "/data/set");
    EXPECT_EQ(raw.at("TV and Radio Services Selection"), "2");
    EXPECT_EQ(raw.at("Toolbar Enabled"), "0");
    EXPECT_EQ(raw.at("NoSearchInfo"), "1");
    // Save must not work backwards either: the stored directory is /data/set, and the one in
    // fields stays as the program last set it.
    EXPECT_EQ(fields.Dir, "/elsewhere");
}

TEST_F(OptionsSaveTest, WordListKeepsTheLinesThatAreNotBlank) {
    {
        SettingsStore s(file());
        // Five old entries are stored so that the shorter list saved below leaves numbers 2 to 4
        // behind unless Save removes them.
        s.writeInteger("FormatWordsListCount", 5);
        for (int i = 0; i < 5; ++i)
            s.writeString("FormatWordsList" + QString::number(i), "old");
    }
    OptionsForm form = LoadOptionsForm(*std::make_unique<SettingsStore>(file()), fields);
    // Five lines with two words among them: the empty line and the one made of blanks are dropped,
    // and ITV HD moves up from the fourth line to index 1. The blank inside it is kept.
    form.wordList = "BBC\n\n   \nITV HD\n";
    Config again = saveAndReread(form);
    const auto raw = RawIni(file());
    EXPECT_EQ(raw.at("FormatWordsListCount"), "2");
    EXPECT_EQ(raw.at("FormatWordsList0"), "BBC");
    EXPECT_EQ(raw.at("FormatWordsList1"), "ITV HD");
    // Entries past the new count must be gone from the file and not merely ignored by the reader.
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(raw.count("FormatWordsList" + QString::number(i)), 0u) << i;
    EXPECT_EQ(fields.FormatWordsList, (QStringList{"BBC", "ITV HD"}));
    EXPECT_EQ(again.FormatWordsList, (QStringList{"BBC", "ITV HD"}));
}

TEST_F(OptionsSaveTest, TypeListsAreTrimmedAndTheFieldsSorted) {
    OptionsForm form = LoadOptionsForm(*std::make_unique<SettingsStore>(file()), fields);
    // The form shows the lists in text order, not by number, so 4 comes after 25 and 10 before 2.
    EXPECT_EQ(form.tvTypes, "1\n17\n22\n25\n4");
    EXPECT_EQ(form.rdTypes, "10\n2");
    // One input covers blanks around a number, an empty line, a repeated 1 and a missing final
    // line break. The radio list below uses CR LF line ends, which must not leave a stray CR in
    // the values.
    form.tvTypes = " 4 \n1\n\n17\n1";
    form.rdTypes = "2\r\n10\r\n";
    Config again = saveAndReread(form);
    const auto raw = RawIni(file());
    // The file keeps the lines as typed apart from trimming: same order, the empty line and the
    // second 1 included, with a line end added after the last. The doubled backslashes stand for
    // the escapes \r and \n as they are written in the INI text.
    EXPECT_EQ(raw.at("TVServiceTypes"), "4\\r\\n1\\r\\n\\r\\n17\\r\\n1\\r\\n");
    EXPECT_EQ(raw.at("RDServiceTypes"), "2\\r\\n10\\r\\n");
    // The list in memory is stricter than the stored text: the empty line and the repeated 1 are
    // dropped and the rest is sorted as text.
    EXPECT_EQ(fields.TVTypes, (QStringList{"1", "17", "4"}));
    EXPECT_EQ(fields.RDTypes, (QStringList{"10", "2"}));
    // The next start reads the stored lines; the empty one matches no service type.
    EXPECT_EQ(again.TVTypes, (QStringList{"", "1", "17", "4"}));
    // What the file-set code counts as TV follows at once.
    EXPECT_EQ(fields.fileSetOptions().TVTypes, (std::vector<std::string>{"1", "17", "4"}));
}

TEST_F(OptionsSaveTest, TheShowingReadsSwitchesFromTheFileAndTheConnectionFromTheFields) {
    {
        // These values are written to the file after SetUp has read it, so fields still holds the
        // earlier ones. Whatever the form shows of them must have come from the file.
        SettingsStore s(file());
        s.writeInteger("PiconBackColor", 0x123456);
        s.writeInteger("MainRowColor", 0x654321);
        s.writeBool("Show Active Service", true);
        s.writeInteger("ZAP Key", 99);
        s.writeInteger("Font Size", 20);
        s.writeInteger("SkinHue", 90);
        s.writeBool("QuickFTP Reboot", true);
    }
    // A choice that took effect at once and was cancelled: the field differs from the file.
    fields.PiconBackColor = 0xABCDEF;
    // The opposite direction: the address and the day count are changed in fields alone, so the
    // form can take them from nowhere else.
    fields.DBIP = "10.1.1.1";
    fields.AutoCheckDays = 40;
    SettingsStore s(file());
    const OptionsForm form = LoadOptionsForm(s, fields);
    EXPECT_EQ(form.values.PiconBackColor, 0x123456);
    EXPECT_EQ(form.values.RowColor, 0x654321);
    EXPECT_TRUE(form.values.ShowActiveService);
    EXPECT_EQ(form.values.ZAPKey, 0);  // anything but Ctrl+Z and the space bar is the double click
    EXPECT_EQ(form.values.FontSize, 9);
    EXPECT_EQ(form.skinHue, 90);
    // No saturation was stored, so it falls back to 0 although the hue beside it was.
    EXPECT_EQ(form.skinSaturation, 0);
    EXPECT_TRUE(form.values.QuickFTPReboot);
    EXPECT_EQ(form.values.DBIP, "10.1.1.1");
    // The day count is limited on its way into the form: the 40 in fields comes up as 31.
    EXPECT_EQ(form.values.AutoCheckDays, 31);
}

// One form is saved four times in a row, so the cases build on each other: FTP fingerprint set,
// then cleared, web fingerprint set, then cleared. An empty fingerprint must remove its key from
// the file, not leave it there with an empty value.
TEST_F(OptionsSaveTest, ATrustedCertificateIsKeptOnlyWhileSet) {
    OptionsForm form = LoadOptionsForm(*std::make_unique<SettingsStore>(file()), fields);
    form.values.FTPTLSFingerprint = QString(64, 'a');
    Config again = saveAndReread(form);
    EXPECT_EQ(again.FTPTLSFingerprint, QString(64, 'a'));
    EXPECT_EQ(RawIni(file()).at("FTP TLS Fingerprint"), QString(64, 'a'));
    form.values.FTPTLSFingerprint.clear();
    again = saveAndReread(form);
    EXPECT_TRUE(again.FTPTLSFingerprint.isEmpty());
    EXPECT_EQ(RawIni(file()).count("FTP TLS Fingerprint"), 0u);
    // The web interface's pin is a value of its own.
    form.values.WebTLSFingerprint = QString(64, 'b');
    again = saveAndReread(form);
    EXPECT_EQ(again.WebTLSFingerprint, QString(64, 'b'));
    EXPECT_EQ(RawIni(file()).at("Web TLS Fingerprint"), QString(64, 'b'));
    // The FTP fingerprint was cleared two saves ago, and storing the web one must not bring its
    // key back.
    EXPECT_EQ(RawIni(file()).count("FTP TLS Fingerprint"), 0u);
    form.values.WebTLSFingerprint.clear();
    again = saveAndReread(form);
    EXPECT_TRUE(again.WebTLSFingerprint.isEmpty());
    EXPECT_EQ(RawIni(file()).count("Web TLS Fingerprint"), 0u);
}

}  // namespace
