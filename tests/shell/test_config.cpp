/*
 * Checks how options travel between the ini file, the keyring and a Config, along with rules
 * beside them such as version comparison and when an update check is due. The helpers work row by
 * row on the ConfigSchema() table, so a new row joins the table-driven tests by itself: Store puts
 * a value in the file, FieldValue takes it back out of the Config, and OnDisk gives the raw text
 * to expect. A typical ConfigTest case prepares the file through a short-lived SettingsStore,
 * calls read(), then compares the Config, the raw file and the fake keyring's entries.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "Config.h"
#include "SettingsStore.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "Version.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// A row whose variant holds monostate has no Config member behind it, so the table-driven
// comparisons skip it.
bool HasField(const SettingDef& d) {
    return !std::holds_alternative<std::monostate>(d.field);
}

// The field of row d as a QVariant of the row's value type.
QVariant FieldValue(const Config& c, const SettingDef& d) {
    // get_if gives a pointer to the member pointer, or null when the row holds another kind, hence
    // the double star. A field type added to the variant needs its own line here, or its rows
    // compare as invalid QVariants.
    if (auto p = std::get_if<bool Config::*>(&d.field)) return c.*(*p);
    if (auto p = std::get_if<int Config::*>(&d.field)) return c.*(*p);
    if (auto p = std::get_if<QString Config::*>(&d.field)) return c.*(*p);
    if (auto p = std::get_if<QStringList Config::*>(&d.field)) return c.*(*p);
    if (auto p = std::get_if<double Config::*>(&d.field)) return c.*(*p);
    // The password is compared as text, so it has to be fetched through value() first.
    if (auto p = std::get_if<LazyPassword Config::*>(&d.field)) return (c.*(*p)).value();
    return {};
}

// How a value of the row's type looks in the file.
QString OnDisk(const SettingDef& d, const QVariant& v) {
    // Must agree with what RawIni returns, which is the text as it stands in the file, with
    // escapes not decoded.
    switch (d.type) {
        case SettingType::Boolean:
            return v.toBool() ? "1" : "0";
        case SettingType::Integer:
        case SettingType::Colour:
            return QString::number(v.toInt());
        case SettingType::Password:
            // The value itself is ignored: whatever the password is, the file holds just the
            // marker.
            return SecretStore::Marker();
        case SettingType::NumberList: {
            // Each entry is followed by the four characters \r\n as written out in the file, not
            // by a real line break. The list 1, 17 becomes 1\r\n17\r\n, and an empty list becomes
            // an empty string.
            QString s;
            for (const QString& l : v.toStringList())
                s += l + "\\r\\n";
            return s;
        }
        default:
            return v.toString();
    }
}

// A value of the row's type that differs from its default.
QVariant OtherValue(const SettingDef& d) {
    // The result has to survive a round trip unchanged, since the tests compare it directly with
    // the field that was read.
    switch (d.type) {
        case SettingType::Boolean:
            return !d.defaultValue.toBool();
        case SettingType::Integer:
        case SettingType::Colour:
            return d.defaultValue.toInt() + 1234;
        case SettingType::NumberList:
            // Already in text order and free of duplicates ("195" sorts before "3"), so the
            // sorting done on reading leaves it as it is.
            return QStringList{"195", "3"};
        case SettingType::Date:
            return 45000.5;
        default:
            // Built from the row's name, so two text rows get different values and a field filled
            // from the wrong row is noticed. Password rows come here too.
            return QString("x-" + d.name);
    }
}

// Writes through the typed call that fits the row, so the file looks as if the program had stored
// the value.
void Store(SettingsStore& s, const SettingDef& d, const QVariant& v) {
    switch (d.type) {
        case SettingType::Boolean:
            s.writeBool(d.name, v.toBool());
            break;
        case SettingType::Integer:
        case SettingType::Colour:
            s.writeInteger(d.name, v.toInt());
            break;
        case SettingType::NumberList:
            s.writeList(d.name, v.toStringList());
            break;
        case SettingType::Date:
            s.writeDate(d.name, v.toDouble());
            break;
        default:
            s.writeString(d.name, v.toString());
            break;  // passwords as old plain text
    }
}

// Each test gets its own folder and its own fake keyring, so nothing carries over from one test to
// the next. Within a test both stay, which lets two read() calls stand for two program starts.
class ConfigTest : public ::testing::Test {
  protected:
    QString file() const { return Q(dir.path() / "Kestrova.ini"); }
    // Nothing creates this file, so reading finds no earlier settings to take over.
    QString noPredecessor() const { return Q(dir.path() / "none.ini"); }
    void read(Config& c) {
        // A new store for each read, so the values come from the file and not from an object the
        // test wrote through.
        SettingsStore s(file());
        ReadConfiguration(s, *secrets, c, noPredecessor());
    }
    TempDir dir;
    FakeSecrets secrets;
};

// Guards against a member initialiser in Config and the table's default drifting apart, which
// would make an unread Config differ from one read from an empty file.
TEST(ConfigSchemaTest, FieldDefaultsMatchTheTable) {
    const Config c;
    for (const SettingDef& d : ConfigSchema()) {
        if (!HasField(d) || !d.defaultValue.isValid()) continue;
        EXPECT_EQ(FieldValue(c, d), d.defaultValue) << d.name.toStdString();
    }
    // An array is not among the field kinds FieldValue knows, so these defaults are checked by
    // hand.
    EXPECT_EQ(c.lvDetWidths, (std::array<int, 4>{38, 160, 40, 46}));
}

// Comparing addresses proves two things at once: the lookup ignores case, and no two names differ
// by case alone. With such a pair, both lookups would give the same row and one address would not
// match. The schema is kept in one vector because the pointers lead into it.
TEST(ConfigSchemaTest, NamesAreUniqueAndFoundInAnyCase) {
    const std::vector<SettingDef> schema = ConfigSchema();
    for (const SettingDef& d : schema) {
        EXPECT_EQ(FindSetting(schema, d.name.toUpper()), &d) << d.name.toStdString();
    }
    const SettingDef* noDev = FindSetting(schema, "NoDevInfo" + AppVersionText());
    ASSERT_NE(noDev, nullptr);
    EXPECT_EQ(noDev->type, SettingType::Boolean);
    EXPECT_EQ(FindSetting(schema, "Dreambox Password")->defaultValue, QVariant(QString("velkotin")));
}

// A first start. Rows marked as written must appear in the file with their defaults, and the
// others must be absent.
TEST_F(ConfigTest, AnEmptyFileGetsEveryOptionWrittenAndNoLayout) {
    Config c;
    read(c);
    const std::map<QString, QString> raw = RawIni(file());
    // Counts the table rows found in the file, for the exact total further down.
    size_t expected = 0;
    for (const SettingDef& d : ConfigSchema()) {
        SCOPED_TRACE(d.name.toStdString());
        auto it = raw.find(d.name);
        EXPECT_EQ(it != raw.end(), d.written);
        if (it != raw.end()) {
            ++expected;
            EXPECT_EQ(it->second, OnDisk(d, d.defaultValue));
        }
        if (HasField(d) && d.defaultValue.isValid()) {
            EXPECT_EQ(FieldValue(c, d), d.defaultValue);
        }
    }
    // Besides the table: the first stored profile, made from the defaults.
    EXPECT_EQ(raw.at("Profiles"), "1");
    EXPECT_EQ(raw.at("Profiles Name 0"), "(Default)");
    EXPECT_EQ(raw.at("Profiles IP Address 0"), "192.168.0.5");
    EXPECT_EQ(raw.at("Profiles FTP Type Passive 0"), "1");
    EXPECT_EQ(raw.at("Profiles Password 0"), "<keyring>");
    // An exact total catches stray values that no lookup here names: whatever is in the file
    // beyond the counted table rows must come to 18.
    EXPECT_EQ(raw.size(), expected + 1 + 17);
    // Keyring entries carry the value's name in lower case. The default password is stored twice,
    // for the current connection and for profile 0.
    EXPECT_EQ(secrets.fake->entries.at("dreambox password"), "velkotin");
    EXPECT_EQ(secrets.fake->entries.at("profiles password 0"), "velkotin");

    EXPECT_TRUE(c.AutoCheckVersionMissing);
    EXPECT_TRUE(c.Dir.isEmpty());
    EXPECT_TRUE(c.lvServWidths.empty());
    // The date is taken from the clock during read(), a little before this line runs. The
    // tolerance of 0.01 days is about 14 minutes.
    EXPECT_NEAR(c.AutoCheckLastDate, DateTimeToDays(QDateTime::currentDateTime()), 0.01);
}

TEST_F(ConfigTest, ASecondStartReadsWhatTheFirstWroteAndChangesNothing) {
    Config first, second;
    read(first);
    // The whole file is compared as text, so even a reordered or rewritten line counts as a
    // change.
    const std::string before = ReadFile(dir.path() / "Kestrova.ini");
    read(second);
    EXPECT_EQ(ReadFile(dir.path() / "Kestrova.ini"), before);
    for (const SettingDef& d : ConfigSchema()) {
        // Date rows are left out because a date taken from the clock need not be equal in two
        // reads.
        if (HasField(d) && d.type != SettingType::Date) {
            EXPECT_EQ(FieldValue(second, d), FieldValue(first, d)) << d.name.toStdString();
        }
    }
}

TEST_F(ConfigTest, EveryStoredValueIsReadIntoItsField) {
    const std::vector<SettingDef> schema = ConfigSchema();
    {
        SettingsStore s(file());
        for (const SettingDef& d : schema)
            Store(s, d, OtherValue(d));
        // These three writes come after the loop so that they win over what it may have stored.
        // The current version keeps the stored AutoCheckVersion answer from being dropped, and the
        // two counts keep the reader from expecting words or profiles that are not there.
        s.writeString("AutoCheckVersionLastVersionChecked", AppVersionText());
        s.writeInteger("FormatWordsListCount", 0);
        s.writeInteger("Profiles", 1);
    }
    Config c;
    read(c);
    for (const SettingDef& d : schema) {
        if (HasField(d)) {
            EXPECT_EQ(FieldValue(c, d), OtherValue(d)) << d.name.toStdString();
        }
    }
    // The widths land in an array, matched by the number in the row's name: lvDet.2.Width must
    // reach lvDetWidths[2].
    for (int i = 0; i < 4; ++i) {
        const SettingDef* d = FindSetting(schema, QString("lvDet.%1.Width").arg(i));
        EXPECT_EQ(c.lvDetWidths[static_cast<size_t>(i)], OtherValue(*d).toInt());
    }
    EXPECT_FALSE(c.AutoCheckVersionMissing);
    // The plain-text password moved into the keyring.
    EXPECT_EQ(RawIni(file()).at("Dreambox Password"), "<keyring>");
    EXPECT_EQ(secrets.fake->entries.at("dreambox password"), "x-Dreambox Password");
}

// Written by hand, because the spelling of the names is the point; %20 stands for a space in an
// ini key.
TEST_F(ConfigTest, ValueNamesInTheFileMayDifferInCase) {
    WriteFile(
        dir.path() / "Kestrova.ini",
        "[General]\npath%20userbouquets=/media/hdd/\nFONT%20SIZE=12\ndreambox%20ip%20address=10.0.0.2\n");
    Config c;
    read(c);
    EXPECT_EQ(c.PathUserBouquets, "/media/hdd/");
    EXPECT_EQ(c.FontSize, 12);
    EXPECT_EQ(c.DBIP, "10.0.0.2");
    const std::map<QString, QString> raw = RawIni(file());
    // The file keeps its own spelling. A second entry in the table's spelling would leave two
    // values for one option.
    EXPECT_EQ(raw.count("Path UserBouquets"), 0u);
    EXPECT_EQ(raw.count("Font Size"), 0u);
    EXPECT_EQ(raw.at("path userbouquets"), "/media/hdd/");
}

// Text order puts "17" and "25" before "4". The five stored entries 4, 1, 17, 1, 25 become four,
// and the second list shows that a bare line feed separates entries as well.
TEST_F(ConfigTest, TypeListsAreSortedAsTextWithoutDuplicates) {
    {
        SettingsStore s(file());
        s.writeString("TVServiceTypes", "4\r\n1\r\n17\r\n1\r\n25\r\n");
        s.writeString("RDServiceTypes", "2\n10\n");
    }
    Config c;
    read(c);
    EXPECT_EQ(c.TVTypes, (QStringList{"1", "17", "25", "4"}));
    EXPECT_EQ(c.RDTypes, (QStringList{"10", "2"}));
}

TEST_F(ConfigTest, TheVersionQuestionReturnsOnlyWithANewerProgram) {
    struct Case {
        QString lastChecked;
        bool asksAgain;
    };
    const QString current = AppVersionText();
    // An empty lastChecked means that no version is stored at all. A missing or older version asks
    // again; the same or a newer one does not.
    const Case cases[] = {{"", true}, {"0.0.9.0", true}, {current, false}, {"99.0.0.0", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lastChecked.toStdString());
        // Without this the next case would start with the version the previous one left in the
        // file.
        std::filesystem::remove(dir.path() / "Kestrova.ini");
        {
            SettingsStore s(file());
            s.writeBool("AutoCheckVersion", true);
            if (!k.lastChecked.isEmpty()) s.writeString("AutoCheckVersionLastVersionChecked", k.lastChecked);
        }
        Config c;
        read(c);
        EXPECT_EQ(c.AutoCheckVersionMissing, k.asksAgain);
        // The stored answer is true in each case, yet it counts as false while the question is
        // open, and the entry is removed from the file as well.
        EXPECT_EQ(c.AutoCheckVersion, !k.asksAgain);
        SettingsStore s(file());
        EXPECT_EQ(s.contains("AutoCheckVersion"), !k.asksAgain);
        // The running version is recorded in each case, even over the newer 99.0.0.0.
        EXPECT_EQ(s.readString("AutoCheckVersionLastVersionChecked", "", false), current);
        if (k.asksAgain) {
            // Answering the question clears the flag and puts the entry back in the file.
            SetAutoCheckVersion(s, c, true);
            EXPECT_FALSE(c.AutoCheckVersionMissing);
            EXPECT_TRUE(s.readBool("AutoCheckVersion", false, false));
        }
    }
}

TEST(VersionTest, ComparesAsNumbers) {
    EXPECT_LT(CompareVersions("6.0.9.0", "6.0.10.0"), 0);
    EXPECT_GT(CompareVersions("6.0.3.0", "6.0.2.0"), 0);
    EXPECT_EQ(CompareVersions("6.0.2", "6.0.2.0"), 0);
    EXPECT_LT(CompareVersions("", "0.0.0.1"), 0);
    EXPECT_EQ(CompareVersions("", ""), 0);
}

TEST_F(ConfigTest, TheFilterChoiceIsKeptOnlyWhenAskedFor) {
    for (bool save : {false, true}) {
        std::filesystem::remove(dir.path() / "Kestrova.ini");
        {
            SettingsStore s(file());
            s.writeBool("Save TV and Radio Checkbox", save);
            s.writeInteger("TV and Radio Services Selection", 2);
        }
        Config c;
        read(c);
        // With saving off, the stored 2 is reset to 0 in the file too, not just in the Config.
        EXPECT_EQ(c.TVRadioSelection, save ? 2 : 0);
        EXPECT_EQ(RawIni(file()).at("TV and Radio Services Selection"), save ? "2" : "0");
    }
}

TEST_F(ConfigTest, TheDataFolderComesFromTheLastUsedOneOnlyWhenAutoloading) {
    struct Case {
        bool autoload;
        const char* last;
        QString dir;
    };
    // A null last leaves the entry out of the file, which is the case of autoloading with no
    // folder used yet.
    const Case cases[] = {{true, "/data/set", "/data/set"}, {true, nullptr, ""}, {false, "/data/set", ""}};
    for (const Case& k : cases) {
        std::filesystem::remove(dir.path() / "Kestrova.ini");
        {
            SettingsStore s(file());
            s.writeBool("AutoloadAtStart", k.autoload);
            if (k.last) s.writeString("LastUsedDirectory", k.last);
        }
        Config c;
        read(c);
        EXPECT_EQ(c.Dir, k.dir);
    }
}

// The count decides the length of the word list, so the missing word 1 becomes an empty string and
// "UHD" keeps its place. A width that is not a number is dropped, not read as 0, and detail
// columns without an entry keep their defaults.
TEST_F(ConfigTest, FormatWordsAndColumnWidths) {
    {
        SettingsStore s(file());
        s.writeInteger("FormatWordsListCount", 3);
        s.writeString("FormatWordsList0", "HD");
        s.writeString("FormatWordsList2", "UHD");
        s.writeInteger("lvServ.3.Width", 77);
        s.writeInteger("LVSERV.12.width", 140);
        s.writeString("lvServ.4.Width", "wide");
        s.writeInteger("lvDet.1.Width", 222);
    }
    Config c;
    read(c);
    EXPECT_EQ(c.FormatWordsList, (QStringList{"HD", "", "UHD"}));
    EXPECT_EQ(c.lvServWidths, (std::map<int, int>{{3, 77}, {12, 140}}));
    EXPECT_EQ(c.lvDetWidths, (std::array<int, 4>{38, 222, 40, 46}));
}

TEST_F(ConfigTest, WrittenOptionsReadBackTheSame) {
    Config c;
    read(c);
    c.DBIP = "10.1.1.1";
    c.DBPassword = "n3w";
    c.VLCInstallDir = "/opt/vlc";
    c.Transliteration = true;
    c.FontSize = 11;
    c.TVTypes = {"1", "25"};
    c.FormatWordsList = {"a", "b", "c"};
    {
        SettingsStore s(file());
        WriteConfiguration(s, *secrets, c);
    }
    // Writing a shorter list must also remove the surplus entries of the longer one, which the
    // check on FormatWordsList1 shows.
    c.FormatWordsList = {"z"};
    {
        SettingsStore s(file());
        WriteConfiguration(s, *secrets, c);
    }
    Config back;
    read(back);
    for (const SettingDef& d : ConfigSchema()) {
        // Rows of group 7 and dates are outside this round trip and are not compared.
        if (HasField(d) && d.group != 7 && d.type != SettingType::Date) {
            EXPECT_EQ(FieldValue(back, d), FieldValue(c, d)) << d.name.toStdString();
        }
    }
    EXPECT_EQ(back.FormatWordsList, QStringList{"z"});
    const std::map<QString, QString> raw = RawIni(file());
    EXPECT_EQ(raw.count("FormatWordsList1"), 0u);
    EXPECT_EQ(raw.at("Dreambox Password"), "<keyring>");
    EXPECT_EQ(raw.count("AutoCheckVersion"), 0u);  // still unanswered
}

TEST_F(ConfigTest, TheLayoutIsWrittenAtCloseAndReadAtStart) {
    Config c;
    c.FormMainTop = 10;
    c.FormMainLeft = 20;
    c.FormMainWidth = 1000;
    c.FormMainHeight = 700;
    c.ztPanelLWidth = 600;
    c.lvServWidths = {{0, 50}, {5, 90}};
    c.lvDetWidths = {1, 2, 3, 4};
    c.SaveTVRadio = true;
    c.TVRadioSelection = 1;
    {
        SettingsStore s(file());
        WriteLayout(s, c);
    }
    Config back;
    read(back);
    EXPECT_EQ(back.FormMainTop, 10);
    EXPECT_EQ(back.FormMainWidth, 1000);
    EXPECT_EQ(back.ztPanelLWidth, 600);
    EXPECT_EQ(back.lvServWidths, c.lvServWidths);
    EXPECT_EQ(back.lvDetWidths, c.lvDetWidths);
    EXPECT_FALSE(back.WindowMaximized);

    // Maximised: the flag only; the last normal position stays.
    Config max = back;
    max.WindowMaximized = true;
    // Differs from the stored 10, so the last check would show it if a maximised window overwrote
    // the normal position.
    max.FormMainTop = 0;
    {
        SettingsStore s(file());
        WriteLayout(s, max);
    }
    SettingsStore s(file());
    EXPECT_TRUE(s.readBool("WindowMaximized", false, false));
    EXPECT_EQ(s.readInteger("FormMain.Top", 0, false), 10);
}

TEST(UpdateCheck, IsDueAfterTheConfiguredNumberOfWholeDays) {
    const QDateTime now(QDate(2024, 6, 10), QTime(8, 0));
    struct Case {
        bool enabled;
        int everyDays;
        QDateTime last;
        bool due;
    };
    // Days are counted by calendar date, not by 24 hours. From 3 June 23:59 to 10 June 08:00 is
    // less than seven full days but seven dates, so the check is due; from 4 June it is six. An
    // interval of 0 is due at once, and a disabled check is not due even after years.
    const Case cases[] = {
        {true, 7, QDateTime(QDate(2024, 6, 4), QTime(23, 59)), false},
        {true, 7, QDateTime(QDate(2024, 6, 3), QTime(23, 59)), true},
        {true, 0, now, true},
        {true, 1, QDateTime(QDate(2024, 6, 10), QTime(0, 1)), false},
        {false, 0, QDateTime(QDate(2020, 1, 1), QTime(0, 0)), false},
    };
    for (const Case& k : cases) {
        Config c;
        c.AutoCheckVersion = k.enabled;
        c.AutoCheckDays = k.everyDays;
        c.AutoCheckLastDate = DateTimeToDays(k.last);
        EXPECT_EQ(UpdateCheckDue(c, now), k.due) << k.last.toString().toStdString();
    }
}

TEST(ConfigOptions, TheFileSetSeesTheConfiguredValues) {
    Config c;
    c.Transliteration = true;
    c.AllowFastscan = true;
    c.DeleteBackup = true;
    c.TVTypes = {"1", "31"};
    c.PathUserBouquets = "/var/bq/";
    c.PIDCacheFormat = "1";
    const FileSetOptions o = c.fileSetOptions();
    EXPECT_TRUE(o.Transliteration);
    // Options the test does not set must arrive with their defaults, as do RDTypes and
    // PathServices below.
    EXPECT_FALSE(o.AllowDuplicates);
    EXPECT_TRUE(o.AllowFastscan);
    EXPECT_TRUE(o.DeleteBackup);
    EXPECT_EQ(o.TVTypes, (std::vector<std::string>{"1", "31"}));
    EXPECT_EQ(o.RDTypes, (std::vector<std::string>{"10", "2"}));
    EXPECT_EQ(o.PathServices, "/etc/enigma2/");
    EXPECT_EQ(o.PathUserBouquets, "/var/bq/");
    EXPECT_EQ(o.PIDCacheFormat, "1");
    EXPECT_EQ(o.AppVersion, AppVersionText().toStdString());
    // Keeps the comparison above from passing with two empty strings.
    EXPECT_FALSE(o.AppVersion.empty());
}

}  // namespace
