// Reading exported files back: the line checks, the header check, the additions of both
// re-imports, the empty set they build without a loaded one, hostile texts, and the round trip
// export -> re-import into an empty program -> save -> open -> export, compared column by column.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "ExchangeTestSupport.h"
#include "TabExport.h"
#include "TabReimport.h"
#include "TextUtil.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

// The folder comes from a build definition, so the tests find their own data whatever the working
// directory is. The set below it is the source of one of the round trips.
const fs::path kHere = KESTROVA_EXCHANGE_TESTS;

// Copies the fields into strings of their own, so that a test can overwrite a column and Join the
// result again.
std::vector<std::string> Split(std::string_view line) {
    ExportFields f;
    SplitExportLine(line, f);
    return {f.begin(), f.end()};
}
// The inverse of Split: a tab stands only between two columns, so an empty last column survives as
// a tab at the end of the line.
std::string Join(const std::vector<std::string>& cols) {
    std::string s;
    for (size_t i = 0; i < cols.size(); ++i)
        s += (i ? "\t" : "") + cols[i];
    return s;
}
// Row 0 is the header of an export, so callers that want data start at 1 or erase it first.
std::vector<std::vector<std::string>> Rows(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    for (std::string_view l : SplitLines(text))
        rows.push_back(Split(l));
    return rows;
}

// A good line with all 22 columns, on which the cases below change single values. The SID 6 is
// column 10, the position 13.0 is column 4 and the system DVB-S is column 21.
const std::string kServiceLine =
    "Hot Bird\tHB\t1\t13.0\tHot Bird "
    "13.0E\t10700000\t30000000\tR\tinvalid\t6\t32\t3\t19922944\t105\t0\t0\t0\t0\t0"
    "\t64\tDVB-S\tQPSK";
// A bouquets line is four bouquet columns followed by a whole services line, 26 in all. Column c
// of a service is therefore column c + 4 here: the position moves from 4 to 8, the SID from 10 to
// 14.
const std::string kBouquetLine = "1\t0\tUser Bouquets TV\tMixed\t" + kServiceLine;

// Joins and splits again, so the check sees the columns as they would come out of a file. The
// result is the one-based number of the first bad column, or kLineOk.
int CheckService(const std::vector<std::string>& cols, char dp = '.') {
    std::string line = Join(cols);
    ExportFields f;
    SplitExportLine(line, f);
    return CheckExportedServiceLine(f, dp);
}

TEST(ReimportLineCheck, FirstBadColumnOfAServicesLine) {
    struct Case {
        size_t column;
        const char* value;
        char dp;
        int expect;
    } cases[] = {
        {1, "Hot Bird", '.', kLineOk},
        {18, "abc", '.', 18},  // letters in "PCR PID"
        {4, "19,2", '.', 4},   // another separator than the locale's
        {4, "19.2", ',', 4},
        {4, "19,2", ',', kLineOk},
        {4, "", '.', 4},       // an empty position cannot be stored
        {4, "19.25", '.', 4},  // not a whole number of tenths
        {4, "19.20", '.', kLineOk},
        {4, "1.9.2", '.', 4},
        {4, "-", '.', 4},
        {6, "1-2", '.', 6},      // a minus sign inside a number
        {3, "", '.', kLineOk},   // an empty number leaves its field empty
        {10, "70000", '.', 10},  // SID out of range
        {13, "-65536", '.', kLineOk},
        {20, "0x40", '.', 20},
        {7, "99999999999", '.', 7},
        {3, "x", '.', 3},  // the first bad column wins
        {3, "2147483648", '.', 3},
        {3, "-2147483648", '.', kLineOk},
        {10, "65535", '.', kLineOk},
        {10, "-1", '.', 10},
        {6, "--5", '.', 6},
        {6, " 5", '.', 6},
        {6, "0000000012", '.', kLineOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " " + c.value);
        // Every case starts from a fresh good line, so the one changed column is the only possible
        // cause of the result.
        std::vector<std::string> cols = Split(kServiceLine);
        cols[c.column - 1] = c.value;
        // This case spoils column 18 as well. The expected 3 then shows that the leftmost bad
        // column is reported, not the last one found.
        if (c.column == 3 && std::string(c.value) == "x") cols[17] = "abc";
        EXPECT_EQ(CheckService(cols, c.dp), c.expect);
    }
    // Columns missing at the end read as empty: the position is the first that fails.
    EXPECT_EQ(CheckService({"Name", "Pkg", "1"}), 4);
}

// A line with n tabs has n + 1 fields, so the empty line still has one. Neighbouring tabs are not
// merged, since that would shift all the columns behind an empty value.
TEST(ReimportLineCheck, FieldsAreSplitAtEveryTab) {
    EXPECT_EQ(Split(""), std::vector<std::string>{""});
    EXPECT_EQ(Split("a"), std::vector<std::string>{"a"});
    EXPECT_EQ(Split("\t"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Split("a\t\tb\t"), (std::vector<std::string>{"a", "", "b", ""}));
    // The length 4 is passed because the literal holds a NUL, where a plain string_view would end.
    // The NUL is an ordinary character of the first field.
    EXPECT_EQ(Split(std::string_view("x\0\ty", 4)), (std::vector<std::string>{std::string("x\0", 2), "y"}));
}

// The number in column 1 is required, the sequence in column 2 may be empty but not text, and the
// kind in column 3 is not checked. Faults in the service part are reported in the columns of the
// bouquets file: the position as 8 and the PCR PID as 22.
TEST(ReimportLineCheck, FirstBadColumnOfABouquetsLine) {
    struct Case {
        size_t column;
        const char* value;
        int expect;
    } cases[] = {
        {1, "1", kLineOk},  {1, "", 1}, {1, "1.5", 1}, {2, "a", 2},
        {2, "", kLineOk},   {8, "", 8}, {22, "x", 22}, {3, "anything", kLineOk},
        {1, "-7", kLineOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " " + c.value);
        std::vector<std::string> cols = Split(kBouquetLine);
        cols[c.column - 1] = c.value;
        std::string line = Join(cols);
        ExportFields f;
        SplitExportLine(line, f);
        EXPECT_EQ(CheckExportedBouquetLine(f), c.expect);
    }
}

// Each test starts with the version-4 fixture loaded. The folder is declared before env, so it is
// destroyed after it.
struct Reimport : ::testing::Test {
    TempDir dir;
    ExchangeEnv env;
    void SetUp() override { env.open("v4", dir.path()); }

    // Takes the text directly, without a file or a dialog. "in.txt" is only the name that appears
    // in the log.
    ReimportResult services(const std::string& text) {
        return ReimportServicesText(env.set(), text, "in.txt", env.options, env.ui);
    }
    ReimportResult bouquets(const std::string& text) {
        return ReimportBouquetsText(env.set(), text, "in.txt", env.options, env.ui);
    }
    std::string servicesFile(std::initializer_list<std::string> lines) {
        std::string s = ExportServicesHeader() + "\r\n";
        for (const std::string& l : lines)
            s += l + "\r\n";
        return s;
    }
    std::string bouquetsFile(std::initializer_list<std::string> lines) {
        std::string s = ExportBouquetsHeader() + "\r\n";
        for (const std::string& l : lines)
            s += l + "\r\n";
        return s;
    }
};

TEST_F(Reimport, RefusedHeadersChangeNothing) {
    const size_t before = env.set().cdsSERV.size();
    std::vector<std::string> header = Split(ExportServicesHeader());
    std::vector<std::string> shortHeader(header.begin(), header.end() - 1);
    // The fourth text is wrong in its first title only: substr(13) drops "Service Name" and its
    // tab, "Name" takes its place, and the count stays at 22. The last text gets its length so
    // that the NULs at both ends are kept.
    const std::string texts[] = {
        "",
        ExportServicesHeader() + "\r\n",  // no data line
        Join(shortHeader) + "\r\n" + kServiceLine + "\r\n",
        "Name\t" + ExportServicesHeader().substr(13) + "\r\n" + kServiceLine,
        ExportBouquetsHeader() + "\r\n" + kBouquetLine,
        std::string("\0\xff\x01\t\t\r\n\0", 8),
    };
    for (const std::string& t : texts) {
        // Emptied for each text, so that the size check below proves exactly one box per refusal.
        env.ui.boxes.clear();
        EXPECT_FALSE(services(t).accepted);
        ASSERT_EQ(env.ui.boxes.size(), 1u);
        EXPECT_EQ(env.ui.boxes[0].kind, BoxKind::Error);
        EXPECT_TRUE(
            env.ui.boxes[0].text.starts_with("Empty or invalid file for import.\n\nA valid file:\n- is a by "
                                             "Kestrova exported services file,\n- has 22 columns"));
    }
    // The two kinds of file are not interchangeable: a services file is refused by the bouquets
    // command, whose box names 26 columns.
    env.ui.boxes.clear();
    EXPECT_FALSE(bouquets(servicesFile({kServiceLine})).accepted);
    ASSERT_EQ(env.ui.boxes.size(), 1u);
    EXPECT_NE(env.ui.boxes[0].text.find("exported bouquets file,\n- has 26 columns"), std::string::npos);
    EXPECT_EQ(env.set().cdsSERV.size(), before);
    // No progress display was started, so the refusal comes before the lines are worked on.
    EXPECT_TRUE(env.ui.waits.empty());
}

// Every service of the export is found in the set it came from, so nothing is added. The file
// still counts as accepted, which is something else than having added services.
TEST_F(Reimport, UnchangedExportOfTheSameSetAddsNothing) {
    ReimportResult r = services(ExportServicesText(env.set(), '.'));
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.servicesAdded, 0);
    EXPECT_EQ(r.errors, 0);
    EXPECT_TRUE(env.ui.logged("Starting import of exported services file \"in.txt\""));
}

TEST_F(Reimport, ServiceFieldsComeFromTheirColumns) {
    // Takes one-based column numbers, as the checks and the log do. Columns not named keep the
    // values of kServiceLine, such as polarisation R and FEC "invalid".
    auto line = [](std::initializer_list<std::pair<size_t, std::string>> changes) {
        std::vector<std::string> cols = Split(kServiceLine);
        for (const auto& [c, v] : changes)
            cols[c - 1] = v;
        return Join(cols);
    };
    const int32_t highBefore = env.set().HighAceNr;
    // The SIDs 100 to 105 differ so that no line is taken for a service already there. FEC is read
    // with or without a leading space, "auto" and "invalid" both give 0, and an unknown
    // polarisation gives 3 like R. The position is stored in tenths and also picks the type
    // letter: 888.8 becomes 8888 with "t", 999.9 becomes 9999 with "c", and -3.0 becomes -30 with
    // "s".
    ReimportResult r = services(servicesFile({
        line({{10, "100"},
              {9, " 3/4"},
              {8, "H"},
              {21, "DVB-S2"},
              {22, "8PSK"},
              {20, "193"},
              {1,
               "Ab\xC2\x86"
               "c"}}),
        line({{10, "101"}, {9, "3/4"}, {8, "V"}, {14, ""}}),
        line({{10, "102"}, {9, "auto"}, {8, "L"}}),
        line({{10, "103"}, {9, "invalid"}, {8, "?"}, {4, "888.8"}}),
        line({{10, "104"}, {4, "999.9"}, {4, "999.9"}}),
        line({{10, "105"}, {4, "-3.0"}, {13, "233963520"}}),
    }));
    EXPECT_EQ(r.servicesAdded, 6);
    EXPECT_EQ(r.errors, 0);
    struct Expect {
        int32_t sid, fec, pol;
        const char* stc;
        int32_t pos;
        const char* trExtra;
    } expect[] = {
        {100, 3, 0, "s", 130, ":2:0:1:2:1:2"}, {101, 3, 1, "s", 130, ":2:0"},  {102, 0, 2, "s", 130, ":2:0"},
        {103, 0, 3, "t", 8888, ":2:0"},        {104, 0, 3, "c", 9999, ":2:0"}, {105, 0, 3, "s", -30, ":2:0"},
    };
    const auto& rows = env.set().cdsSERV.rows();
    ASSERT_GE(rows.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // New services are appended in file order, so the last six rows match the six lines one by
        // one.
        const ServiceRow& s = rows[rows.size() - 6 + i];
        EXPECT_EQ(s.servSID, expect[i].sid);
        EXPECT_EQ(s.servFEC, expect[i].fec);
        EXPECT_EQ(s.servPol, expect[i].pol);
        EXPECT_EQ(s.servSTC, expect[i].stc);
        EXPECT_EQ(s.servPos, expect[i].pos);
        EXPECT_EQ(s.servTrExtra, expect[i].trExtra);
        // Numbers go on from the highest one in use without a gap: line i, counted from 0, gets
        // highBefore + i + 1.
        EXPECT_EQ(s.servAceNr, highBefore + static_cast<int32_t>(i) + 1);
        EXPECT_EQ(s.servLock, 0);
        EXPECT_EQ(s.servTypeTxt, "TV");
    }
    const ServiceRow& first = rows[rows.size() - 6];
    // The literal is split because "\x86c" would be read as one longer hex escape that swallows
    // the letter c.
    EXPECT_EQ(first.servName,
              "Ab\xC2\x86"
              "c");  // the bytes as read, the display form cleaned
    EXPECT_EQ(first.servCleanName, "Abc");
    EXPECT_EQ(first.servCleanNameUpper, "ABC");
    EXPECT_EQ(first.servSatSystem, 1);
    EXPECT_EQ(first.servModulation, 2);
    // 193 is 128 + 64 + 1, so bit 0x80 is set in the value that was read.
    EXPECT_EQ(first.servFlags, 193);
    EXPECT_TRUE(first.servFileFlag80);  // a receiver's 0x80 is written back, not taken for the mark
    EXPECT_EQ(first.servNr, 105);
    EXPECT_EQ(first.servVPID, 0);
    // The second line has an empty column 14. The field stays without a value instead of becoming
    // 0, unlike the 105 of the first line.
    EXPECT_FALSE(rows[rows.size() - 5].servNr.has_value());
    EXPECT_EQ(env.set().HighAceNr, highBefore + 6);
    // The position is new to the set and must be entered in the position table along with its
    // service.
    EXPECT_TRUE(env.set().cdsPos.contains(-30));
}

TEST_F(Reimport, LineNumbersCountTheHeaderAndOnlySatelliteLines) {
    std::vector<std::string> cable = Split(kServiceLine), bad = Split(kServiceLine),
                             good = Split(kServiceLine);
    // Index 20 is column 21, the system. Without it the line no longer reads as a satellite line.
    cable[20] = "";
    bad[17] = "x";
    good[9] = "200";
    ReimportResult r = services(servicesFile(
        {Join(cable), Join(cable), Join(cable), "", "garbage", Join(bad), Join(good), Join(good)}));
    EXPECT_EQ(r.servicesAdded, 1);  // the second copy is already there
    EXPECT_EQ(r.errors, 1);
    EXPECT_TRUE(env.ui.logged("Import of exported services file: error in line 2, column 18"));
    // The progress runs over all 8 lines after the header, also those the line number in the log
    // leaves out.
    EXPECT_EQ(env.ui.waits.front().max, 8);
}

TEST_F(Reimport, BouquetsStartWheneverNumberOrKindChanges) {
    auto line = [](const char* number, const char* seq, const char* type, const char* name, const char* sid) {
        std::vector<std::string> cols = Split(kBouquetLine);
        // Index 13 is column 14, the SID of the service part.
        cols[0] = number, cols[1] = seq, cols[2] = type, cols[3] = name, cols[13] = sid;
        return Join(cols);
    };
    const size_t tvBefore = env.set().tree.tv().size(), servicesBefore = env.set().cdsSERV.size();
    ReimportResult r = bouquets(bouquetsFile({
        line("1", "0", "User Bouquets TV", "Alpha", "300"),
        line("1", "1", "User Bouquets TV", "Alpha", "301"),
        line("2", "0", "User Bouquets TV", "Beta", "300"),      // already added by the first line
        line("1", "0", "User Bouquets TV", "Alpha", "302"),     // the number comes back: a further bouquet
        line("1", "0", "User Bouquets Radio", "Alpha", "303"),  // same number, other kind
        line("7", "0", "Bouquets", "Zulu", "304"),
        line("8", "0", "Bouquets", "Able", "305"),
        line("", "0", "Bouquets", "Bad", "306"),
    }));
    // The SIDs 300 to 305 make six new services but seven entries, since Beta refers to 300 again.
    // The line with the empty number is the one error, and its service 306 is not added either.
    EXPECT_EQ(r.servicesAdded, 6);
    EXPECT_EQ(r.entriesAdded, 7);
    EXPECT_EQ(r.errors, 1);
    const BouquetRoot& tv = env.set().tree.tv();
    ASSERT_EQ(tv.size(), tvBefore + 3);
    EXPECT_EQ(tv.child(tvBefore).text, "Alpha");
    EXPECT_EQ(tv.child(tvBefore + 1).text, "Beta");
    EXPECT_EQ(tv.child(tvBefore + 2).text, "Alpha");
    // The first Alpha holds 300 and 301 only. The later line with number 1 went into a bouquet of
    // its own, although number, kind and name are the same.
    EXPECT_EQ(env.set().cdsFTV.rowsOfSet(tv.child(tvBefore).data.Number).size(), 2u);
    EXPECT_EQ(env.set().tree.radio().child(env.set().tree.radio().size() - 1).text, "Alpha");
    const BouquetRoot& providers = env.set().tree.providers();
    ASSERT_EQ(providers.size(), 2u);
    EXPECT_EQ(providers.child(0).text, "Able");  // re-sorted
    // Provider bouquets carry negative numbers.
    EXPECT_LT(providers.child(0).data.Number, 0);
    EXPECT_EQ(env.set().cdsSERV.size(), servicesBefore + 6);

    const EntryTable& t = env.set().cdsFTV;
    const EntryRow& beta = t[t.rowsOfSet(tv.child(tvBefore + 1).data.Number).front()];
    const EntryRow& alpha = t[t.rowsOfSet(tv.child(tvBefore).data.Number).front()];
    EXPECT_EQ(beta.AceNr, alpha.AceNr);  // the existing service, no second copy
    EXPECT_EQ(beta.T, kEntryService);
    EXPECT_EQ(beta.Name, "Hot Bird");
    EXPECT_TRUE(beta.Descr.empty());
    // The provider bouquets of a version-4 set are not saved: the user is told once.
    size_t notices = 0;
    // Two provider bouquets were added, so a notice for each would give 2 here.
    for (const auto& b : env.ui.boxes)
        notices += b.text.find("will not be saved") != std::string::npos;
    EXPECT_EQ(notices, 1u);
    EXPECT_TRUE(env.ui.logged("Import of exported bouquets file: error in line 9, column 1"));
}

// Only the line with the long name is both a satellite line and complete. The others have no DVB-S
// in column 21, so they are skipped and the error count stays 0.
TEST_F(Reimport, HostileTextsNeverCrash) {
    std::string binary = ExportServicesHeader() + "\r\n";
    // All byte values once, among them tab, CR, LF and NUL, so this run also breaks into several
    // lines and fields.
    for (int i = 0; i < 256; ++i)
        binary.push_back(static_cast<char>(i));
    // Three million tabs push "DVB-S" far behind column 21, where it does not count as the system.
    binary += "\r\n" + std::string(3'000'000, '\t') + "DVB-S\r\n";
    // substr(9) drops "Hot Bird" and its tab, so the two million digits take the place of the name
    // and the other columns stay where they were.
    binary += std::string(2'000'000, '7') + "\t" + kServiceLine.substr(9) + "\r\n";
    binary += kServiceLine.substr(0, 40);  // cut off
    ReimportResult r = services(binary);
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.errors, 0);
    // The long name is a good line: kept whole, never cut.
    ASSERT_EQ(r.servicesAdded, 1);
    EXPECT_EQ(env.set().cdsSERV.rows().back().servName.size(), 2'000'000u);

    std::string lines = bouquetsFile({kBouquetLine});
    lines += std::string(1'000'000, '\t') + "\r\n" + std::string("\0\0\0", 3) + kBouquetLine.substr(0, 50);
    r = bouquets(lines);
    EXPECT_EQ(r.entriesAdded, 1);
}

// No set is opened here. The text files lie in a folder of their own, so the target stays empty
// unless a test puts something into it.
struct EmptyProgram : ::testing::Test {
    TempDir target, exports;
    ExchangeEnv env;
};

TEST_F(EmptyProgram, RefusalsEndTheCommandWithNothingBuilt) {
    // No to the first question ends the command before a folder is asked for.
    env.ui.answers = {Answer::No};
    EXPECT_FALSE(ReimportServices(env.set(), env.ui, env.hooks, env.options));
    ASSERT_EQ(env.ui.questions.size(), 1u);
    EXPECT_NE(env.ui.questions[0].text.find("import your exported services file and save"),
              std::string::npos);
    EXPECT_TRUE(env.ui.dirRequests.empty());

    // The question is answered, but no folder is, so the command must end here without building
    // the set.
    env.ui.answers = {Answer::Yes};
    EXPECT_FALSE(ReimportBouquets(env.set(), env.ui, env.hooks, env.options));
    EXPECT_NE(env.ui.questions.back().text.find("exported bouquets file"), std::string::npos);
    EXPECT_TRUE(env.ui.lastAllowCreate);
    EXPECT_TRUE(env.set().tree.tv().empty());

    // A set of any version in the folder is asked about: here only a version-2 index.
    WriteFile(target.path() / "userbouquets.tv.epl", "#NAME x\n");
    // Yes belongs to the first question, No to the one about the folder in use. After that neither
    // the remembered folder nor the set's Dir may have changed.
    env.ui.answers = {Answer::Yes, Answer::No};
    env.ui.dirAnswers = {target.str()};
    EXPECT_FALSE(ReimportServices(env.set(), env.ui, env.hooks, env.options));
    EXPECT_TRUE(
        env.ui.questions.back().text.starts_with("You have selected a directory that already contains"));
    EXPECT_TRUE(env.hooks.lastUsed.empty());
    EXPECT_TRUE(env.set().Dir.empty());
}

TEST_F(EmptyProgram, SkeletonStaysWhenNothingIsAddedAndTheSetStaysUnloaded) {
    env.hooks.lastUsed = (target.path() / "gone").string();
    env.ui.answers = {Answer::Yes};
    env.ui.dirAnswers = {target.str()};
    // The empty line makes the difference: a header with nothing behind it is refused, while this
    // file is accepted and simply adds nothing.
    WriteFile(exports.path() / "empty.txt", ExportServicesHeader() + "\r\n\r\n");
    env.hooks.openAnswer = (exports.path() / "empty.txt").string();
    EXPECT_TRUE(ReimportServices(env.set(), env.ui, env.hooks, env.options));
    EXPECT_EQ(env.ui.dirRequests, std::vector<std::string>{""});  // the stored folder no longer exists
    EXPECT_EQ(env.ui.questions.size(), 1u);
    EXPECT_EQ(env.hooks.lastUsed, target.str());
    EXPECT_TRUE(env.ui.logged("Directory " + target.str() + " selected"));
    EXPECT_EQ(env.hooks.titles, std::vector<std::string>{"Select the exported services file to import"});
    const FileSet& set = env.set();
    EXPECT_EQ(set.Dir, target.str());
    EXPECT_EQ(set.SettingsVersion, 4);
    ASSERT_EQ(set.tree.tv().size(), 1u);
    EXPECT_EQ(set.tree.tv().child(0).text, "Favorites");
    EXPECT_EQ(set.tree.tv().child(0).data.FileName, "userbouquet.ace00.tv");
    ASSERT_EQ(set.tree.radio().size(), 1u);
    EXPECT_EQ(set.tree.radio().child(0).data.FileName, "userbouquet.ace00.radio");
    // The set has a folder and its two Favorites bouquets but does not count as loaded, so the
    // next command asks for a folder again.
    EXPECT_FALSE(env.session.loaded());
    EXPECT_TRUE(env.hooks.menus.empty());
    EXPECT_TRUE(env.ui.logged("There were 0 services added and 0 error(s) found"));

    // Again, with the folder remembered: the skeleton is built afresh, not doubled.
    env.ui.answers = {Answer::Yes};
    env.ui.dirAnswers = {target.str()};
    EXPECT_TRUE(ReimportServices(env.set(), env.ui, env.hooks, env.options));
    EXPECT_EQ(env.ui.dirRequests.back(), target.str());
    EXPECT_EQ(env.set().tree.tv().size(), 1u);
}

using Table = std::vector<std::vector<std::string>>;

// Rows of the user bouquets' satellite entries, grouped by bouquet in file order, without the
// bouquet and sequence numbers (a rebuilt set numbers its bouquets anew).
std::vector<std::pair<std::string, Table>> UserBouquetGroups(const Table& rows) {
    std::vector<std::pair<std::string, Table>> groups;
    std::string previous;
    for (size_t i = 1; i < rows.size(); ++i) {
        const auto& r = rows[i];
        // Provider bouquets are not saved with a version-4 set, and only satellite lines are
        // re-imported, so neither can come back. Index 24 is the system, column 21 of the services
        // line moved by four.
        if (r[2] == "Bouquets" || !r[24].starts_with("DVB-S")) continue;
        // Number and kind together make the key, since TV bouquet 1 may be followed directly by
        // radio bouquet 1.
        std::string id = r[0] + "/" + r[2];
        if (groups.empty() || id != previous) groups.push_back({r[2] + ": " + r[3], {}});
        previous = id;
        // Dropping two columns moves the rest: the FEC, index 8 in a services row and 12 in a
        // bouquets row, is index 10 from here on.
        groups.back().second.emplace_back(r.begin() + 2, r.end());
    }
    return groups;
}

// The open keeps the first of two entries of one service in a bouquet (an alternatives group
// exports as its first member, which may stand in the bouquet itself too). Returns how many went.
size_t DropDuplicates(std::vector<std::pair<std::string, Table>>& groups) {
    size_t dropped = 0;
    for (auto& [name, rows] : groups) {
        Table kept;
        for (const auto& r : rows) {
            bool seen = std::any_of(kept.begin(), kept.end(), [&](const auto& k) {
                // In these shortened rows, indexes 11 to 14 are the service columns 10 to 13,
                // beginning with the SID, and index 4 is service column 3. Together they tell
                // whether two entries mean the same service; names do not matter.
                return k[11] == r[11] && k[12] == r[12] && k[13] == r[13] && k[14] == r[14] && k[4] == r[4];
            });
            if (!seen) kept.push_back(r);
        }
        // Must be counted before the move below, which replaces the rows with the kept ones.
        dropped += rows.size() - kept.size();
        rows = std::move(kept);
    }
    return dropped;
}

// Values the re-import maps onto another: a FEC the export calls "invalid" comes back as 0 ("auto").
void Normalise(std::vector<std::string>& row, size_t fecColumn) {
    // Applied to the first export only. An "invalid" left in the second one would show up as a
    // difference.
    if (row[fecColumn] == "invalid") row[fecColumn] = "auto";
}

// Three separate programs pass only files to each other: a exports the source, b builds a set from
// the exports and saves it, c opens that set and exports again. The function returns void because
// a failing ASSERT leaves it with a plain return.
void RoundTrip(const fs::path& source) {
    TempDir copy, target, files;
    ExchangeEnv a;
    a.openPath(source, copy.path());
    const std::string services = ExportServicesText(a.set(), '.'),
                      bouquets = ExportBouquetsText(a.set(), '.');
    WriteFile(files.path() / "services.txt", services);
    WriteFile(files.path() / "bouquets.txt", bouquets);

    ExchangeEnv b;  // no set loaded
    b.options.ShowResultMsg = false;
    b.ui.answers = {Answer::Yes};
    b.ui.dirAnswers = {target.str()};
    b.hooks.openAnswer = (files.path() / "services.txt").string();
    ASSERT_TRUE(ReimportServices(b.set(), b.ui, b.hooks, b.options));
    EXPECT_TRUE(b.session.changed());
    EXPECT_EQ(b.hooks.caption, "Kestrova - " + target.str());
    // The second command gets no further answers: the services just added made the set a loaded
    // one, so the bouquets go into it without questions.
    b.hooks.openAnswer = (files.path() / "bouquets.txt").string();
    ASSERT_TRUE(ReimportBouquets(b.set(), b.ui, b.hooks, b.options));
    EXPECT_EQ(b.ui.logCount("error in line"), 0u) << b.ui.logText();
    ASSERT_TRUE(b.session.save()) << b.ui.logText();
    // Satellite names come from the satellites file, not from the exports.
    if (fs::exists(source / "satellites.xml"))
        fs::copy_file(source / "satellites.xml", target.path() / "satellites.xml");

    auto groupsBefore = UserBouquetGroups(Rows(bouquets));
    const size_t duplicates = DropDuplicates(groupsBefore);

    ExchangeEnv c;
    ASSERT_TRUE(c.session.openFolder(target.str()));
    // Each duplicate dropped from the expected groups must be exactly one error of the open, so
    // any other error fails here.
    EXPECT_EQ(c.session.lastOpenErrors().total(), static_cast<int>(duplicates)) << c.ui.logText();
    EXPECT_EQ(c.set().SettingsVersion, 4);

    Table before = Rows(services), after = Rows(ExportServicesText(c.set(), '.'));
    const std::vector<std::string> header = before[0];
    ASSERT_EQ(after[0], header);
    Table satellites;
    for (size_t i = 1; i < before.size(); ++i) {
        if (!before[i][20].starts_with("DVB-S")) continue;
        satellites.push_back(before[i]);
        // Done before the sorting, because a value changed afterwards could leave the two tables
        // in different orders.
        Normalise(satellites.back(), 8);
    }
    // The header goes first, or the sort would mix it in among the services.
    after.erase(after.begin());
    // The order of the services is not compared, only their content. The order of bouquets and
    // their entries is, further down.
    std::sort(satellites.begin(), satellites.end());
    std::sort(after.begin(), after.end());
    // Stops at different sizes, since the loop below uses one index for both tables.
    ASSERT_EQ(after.size(), satellites.size());
    for (size_t i = 0; i < after.size(); ++i) {
        for (size_t col = 0; col < header.size(); ++col)
            EXPECT_EQ(after[i][col], satellites[i][col])
                << "service " << satellites[i][0] << ", " << header[col];
    }

    for (auto& g : groupsBefore) {
        for (auto& r : g.second)
            Normalise(r, 10);
    }
    auto groupsAfter = UserBouquetGroups(Rows(ExportBouquetsText(c.set(), '.')));
    ASSERT_EQ(groupsAfter.size(), groupsBefore.size());
    for (size_t g = 0; g < groupsBefore.size(); ++g) {
        SCOPED_TRACE(groupsBefore[g].first);
        EXPECT_EQ(groupsAfter[g].first, groupsBefore[g].first);
        EXPECT_EQ(groupsAfter[g].second, groupsBefore[g].second);
    }
    // Entries come back as plain entries of their services.
    for (const EntryTable* t : {&c.set().cdsFTV, &c.set().cdsFRD}) {
        for (const EntryRow& e : t->rows()) {
            EXPECT_EQ(e.T, kEntryService);
            EXPECT_NE(e.AceNr, 0);
        }
    }
}

TEST(ReimportRoundTrip, Version4Fixture) {
    RoundTrip(FixturePath("v4"));
}
// The source has another version, but the rebuilt set is still expected to be version 4.
TEST(ReimportRoundTrip, Version2Fixture) {
    RoundTrip(FixturePath("v2"));
}
TEST(ReimportRoundTrip, ExportSetWithWestPositionsAndFlags) {
    RoundTrip(kHere / "set");
}
TEST(ReimportRoundTrip, RealSet) {
    KESTROVA_REQUIRE_REAL_SET();
    RoundTrip(RealSetPath());
}

}  // namespace
}  // namespace kestrova::test
