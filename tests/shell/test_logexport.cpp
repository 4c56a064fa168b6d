/*
 * Writes log rows to a text file in a temporary folder and compares the whole file byte by byte,
 * then checks that failed writes report a reason and that the offered file name lies in the data
 * folder.
 */
#include <gtest/gtest.h>

#include "LogExport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

using namespace kestrova;
using namespace kestrova::test;

namespace {

TEST(LogExport, WritesOneAlignedLinePerRow) {
    TempDir dir;
    // 254 ASCII bytes, then a two-byte letter that would straddle the 255-byte limit.
    const std::string longText = std::string(254, 'x') + "\xC3\xA9" + "tail";
    const std::vector<LogRow> rows = {
        {"Info", "2024-01-02 03:04:05", "Kestrova 0.1.0.0 started"},
        {"Warning", "2024-01-02 03:04:06", "\xD0\x9A\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB 1"},
        {"?????", "2024-01-02 03:04:07", "abc"},
        {"Error", "2024-01-02 03:04:08", longText},
    };
    QString error;
    ASSERT_TRUE(SaveLogText(rows, Q(dir.path() / "Kestrova Logging.txt"), &error)) << error.toStdString();
    // The first column is padded to nine characters, so "Info" gets five spaces and "Warning" two.
    // The long text ends after its 254 letters: the two-byte letter is dropped whole, along with
    // everything behind it.
    EXPECT_EQ(ReadFile(dir.path() / "Kestrova Logging.txt"),
              "Info     2024-01-02 03:04:05 Kestrova 0.1.0.0 started\r\n"
              "Warning  2024-01-02 03:04:06 \xD0\x9A\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB 1\r\n"
              "?????    2024-01-02 03:04:07 abc\r\n"
              "Error    2024-01-02 03:04:08 " +
                  std::string(254, 'x') + "\r\n");

    // Saving no rows over the earlier file empties it instead of leaving the old lines.
    ASSERT_TRUE(SaveLogText({}, Q(dir.path() / "Kestrova Logging.txt"), &error));
    EXPECT_EQ(ReadFile(dir.path() / "Kestrova Logging.txt"), "");
}

TEST(LogExport, AFailureGivesTheReasonAndLeavesNoFile) {
    TempDir dir;
    QString error;
    EXPECT_FALSE(
        SaveLogText({{"Info", "2024-01-02 03:04:05", "x"}}, Q(dir.path() / "missing" / "log.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A folder already has the target name, so the write fails and the folder must survive.
    std::filesystem::create_directory(dir.path() / "taken.txt");
    EXPECT_FALSE(SaveLogText({{"Info", "2024-01-02 03:04:05", "x"}}, Q(dir.path() / "taken.txt"), &error));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "taken.txt"));
}

TEST(LogExport, TheOfferedNameIsInTheDataFolder) {
    EXPECT_EQ(DefaultLogFileName("/data/set"), "/data/set/Kestrova Logging.txt");
}

}  // namespace
