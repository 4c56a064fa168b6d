/*
 * Checks how SettingsStore keeps typed values in an ini file. Most tests write or read through a
 * store, let it go out of scope or call sync(), and then compare the raw text of the file or open
 * a second store on it. Together they fix three rules: names ignore case but keep their first
 * spelling, a missing value takes the default and by default stores it, and text that does not
 * convert is left alone. The date helpers, the default paths and a failing write are covered as
 * well.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSettings>
#include <QStandardPaths>

#include "SettingsStore.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

// No test may see the user's real folders.
class TestPaths : public ::testing::Environment {
  public:
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }
};
// Initialised before main() runs, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object, so it must not be deleted here.
const auto* const kTestPaths = ::testing::AddGlobalTestEnvironment(new TestPaths);

class SettingsStoreTest : public ::testing::Test {
  protected:
    QString file() const { return Q(dir.path() / "Kestrova.ini"); }
    TempDir dir;
};

TEST_F(SettingsStoreTest, NamesCompareWithoutCaseAndKeepTheFirstSpelling) {
    {
        SettingsStore s(file());
        s.writeString("Path UserBouquets", "/a/");
        EXPECT_TRUE(s.contains("Path Userbouquets"));
        EXPECT_EQ(s.readString("PATH USERBOUQUETS", "x"), "/a/");
        // A write under another spelling replaces the value under the existing name rather than
        // adding a second key, hence the single entry "Path UserBouquets" with "/b/" below.
        s.writeString("path userbouquets", "/b/");
        EXPECT_EQ(s.storedName("Path Userbouquets"), "Path UserBouquets");
    }
    std::map<QString, QString> raw = RawIni(file());
    EXPECT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw["Path UserBouquets"], "/b/");

    SettingsStore again(file());
    EXPECT_EQ(again.readString("Path Userbouquets", "x", false), "/b/");
    again.remove("PATH userbouquets");
    EXPECT_FALSE(again.contains("Path UserBouquets"));
    // The store is still open here, so the removal has to be pushed to disk before the raw file is
    // read.
    again.sync();
    EXPECT_TRUE(RawIni(file()).empty());
}

TEST_F(SettingsStoreTest, OneValueUnderTwoSpellingsIsMergedOnWrite) {
    WriteFile(dir.path() / "Kestrova.ini", "[General]\nFont%20Size=9\nfont%20size=12\n");
    {
        SettingsStore s(file());
        EXPECT_EQ(s.readInteger("FONT SIZE", 0), 9);  // the first spelling in the file
        // This third spelling matches both lines. The value goes under the first one, "Font Size",
        // and "font size" disappears, so the old 12 cannot come back later.
        s.writeInteger("font Size", 11);
    }
    std::map<QString, QString> raw = RawIni(file());
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw["Font Size"], "11");
}

TEST_F(SettingsStoreTest, ValuesAreStoredAsTheirTypes) {
    // The 250 milliseconds show that the fraction of a second survives both the text form and the
    // day count held in a double.
    QDateTime when(QDate(2024, 3, 5), QTime(14, 30, 15, 250));
    {
        SettingsStore s(file());
        s.writeBool("Toolbar Enabled", true);
        s.writeBool("SSL", false);
        s.writeInteger("MainRowColor", 15461355);
        s.writeString("Dreambox HTTP Port Number", "80");
        s.writeString("Dreambox Command Prompt", "~ >");
        // A list becomes one string with CR LF after each item, the last included. The raw file
        // shows these line ends as escapes.
        s.writeList("TVServiceTypes", {"1", "17", "4"});
        s.writeDate("AutoCheckLastDate", DateTimeToDays(when));
        // QSettings reads an unquoted comma in an ini value as a list separator, so this text must
        // come back as one string.
        s.writeString("Comma", "a, b");
    }
    std::map<QString, QString> raw = RawIni(file());
    EXPECT_EQ(raw["Toolbar Enabled"], "1");
    EXPECT_EQ(raw["SSL"], "0");
    EXPECT_EQ(raw["MainRowColor"], "15461355");
    EXPECT_EQ(raw["Dreambox HTTP Port Number"], "80");
    EXPECT_EQ(raw["Dreambox Command Prompt"], "~ >");
    EXPECT_EQ(raw["TVServiceTypes"], "1\\r\\n17\\r\\n4\\r\\n");
    EXPECT_EQ(raw["AutoCheckLastDate"], "2024-03-05T14:30:15.250");

    SettingsStore s(file());
    EXPECT_TRUE(s.readBool("Toolbar Enabled", false));
    EXPECT_FALSE(s.readBool("SSL", true));
    EXPECT_EQ(s.readInteger("MainRowColor", 0), 15461355);
    EXPECT_EQ(s.readList("TVServiceTypes", {}), (QStringList{"1", "17", "4"}));
    EXPECT_EQ(DaysToDateTime(s.readDate("AutoCheckLastDate", 0)), when);
    EXPECT_EQ(s.readString("Comma", ""), "a, b");
}

TEST_F(SettingsStoreTest, MissingValuesTakeTheDefaultAndAreWrittenOnlyWhenAsked) {
    {
        SettingsStore s(file());
        EXPECT_EQ(s.readInteger("Font Size", 9), 9);
        EXPECT_EQ(s.readInteger("ztPanelL.Width", 526, false), 526);
        EXPECT_TRUE(s.readBool("HidePassword", true));
        EXPECT_EQ(s.readString("VLCPath", "", false), "");
        EXPECT_EQ(s.readList("RDServiceTypes", {"10", "2"}), (QStringList{"10", "2"}));
        EXPECT_DOUBLE_EQ(s.readDate("AutoCheckLastDate", 45000.5, false), 45000.5);
    }
    std::map<QString, QString> raw = RawIni(file());
    // The whole map is compared, so it also proves that the three names read with false as last
    // argument were not written.
    EXPECT_EQ(raw, (std::map<QString, QString>{
                       {"Font Size", "9"}, {"HidePassword", "1"}, {"RDServiceTypes", "10\\r\\n2\\r\\n"}}));
}

TEST_F(SettingsStoreTest, HandEditedValuesAreReadLeniently) {
    WriteFile(dir.path() / "Kestrova.ini",
              "[General]\nA=true\nB=False\nC=7\nD=abc\nE=1,17, 4\nF=x, y\nG=45000.25\nH=\nI=1\\n\\n2\n"
              "J=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8e\\xd4\\x4r\\x17\\xd8\\0)\n");
    SettingsStore s(file());
    // Words count in any case, and a number other than 0, such as 7, is true.
    EXPECT_TRUE(s.readBool("A", false));
    EXPECT_FALSE(s.readBool("B", true));
    EXPECT_TRUE(s.readBool("C", false));
    // A value that does not convert gives the default and stays as it is.
    EXPECT_EQ(s.readInteger("D", 5), 5);
    EXPECT_TRUE(s.readBool("D", true));
    // Commas separate items when there are no line ends, and the blank before 4 is dropped. Read
    // as a string, the similar value F keeps its comma and blank.
    EXPECT_EQ(s.readList("E", {}), (QStringList{"1", "17", "4"}));
    EXPECT_EQ(s.readString("F", ""), "x, y");
    EXPECT_DOUBLE_EQ(s.readDate("G", 0), 45000.25);
    // A value that is present but empty is an empty list; the default is only for a missing one.
    EXPECT_EQ(s.readList("H", {"d"}), QStringList());
    // A bare LF separates items as CR LF does, and the empty line between 1 and 2 stays as an
    // empty item.
    EXPECT_EQ(s.readList("I", {}), (QStringList{"1", "", "2"}));
    EXPECT_GT(s.readDate("J", 0), 40000.0);  // a date-time value written by Qt itself
    s.sync();
    EXPECT_EQ(RawIni(file())["D"], "abc");
}

TEST(SettingsDates, CountDaysFromTheLastDayOf1899) {
    // Day 0 is 30 December 1899. Whole days are the integer part and the time is the fraction, so
    // noon adds 0.5 and 18:00 adds 0.75.
    EXPECT_DOUBLE_EQ(DateTimeToDays(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(DateTimeToDays(QDateTime(QDate(2000, 1, 1), QTime(12, 0))), 36526.5);
    EXPECT_EQ(DaysToDateTime(36526.75), QDateTime(QDate(2000, 1, 1), QTime(18, 0)));
    // This is about 9 microseconds short of midnight. Rounding to the nearest millisecond must
    // carry into the next date; cutting off would give 23:59:59.999 on 1 January.
    EXPECT_EQ(DaysToDateTime(36526.9999999999), QDateTime(QDate(2000, 1, 2), QTime(0, 0)));
}

TEST(SettingsPaths, LiveInTheUsersConfigurationFolder) {
    // Only the end is compared, because the leading folder depends on the platform and on the test
    // mode of QStandardPaths.
    EXPECT_TRUE(SettingsStore::DefaultPath().endsWith("/Kestrova/Kestrova.ini"));
    EXPECT_TRUE(SettingsStore::PredecessorPath().endsWith("/Quillmoor/Kestrova.ini"));
    EXPECT_NE(SettingsStore::DefaultPath(), SettingsStore::PredecessorPath());
}

TEST_F(SettingsStoreTest, ValuesOfASubgroupAreFoundByTheirPath) {
    {
        SettingsStore s(file());
        // For QSettings the slash separates a group from a key, yet names() must return the full
        // path in its written spelling.
        s.writeString("LanguageTool/Language files directory", "/x");
    }
    SettingsStore s(file());
    EXPECT_EQ(s.readString("languagetool/language files directory", "", false), "/x");
    EXPECT_EQ(s.names(), QStringList{"LanguageTool/Language files directory"});
}

TEST_F(SettingsStoreTest, AFileThatCannotBeWrittenIsReported) {
    std::filesystem::create_directory(dir.path() / "Kestrova.ini");  // a folder where the file should be
    SettingsStore s(file());
    s.writeInteger("Font Size", 9);
    // A write that cannot reach the disk shows up in the result of sync(), so a caller who needs
    // to know must check it.
    EXPECT_FALSE(s.sync());
}

}  // namespace
