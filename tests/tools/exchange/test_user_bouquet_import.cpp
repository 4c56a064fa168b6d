// The user bouquet import: the file list, the line rules, the summary and the command, with hostile
// files and names that must never lead outside the chosen folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ExchangeTestSupport.h"
#include "TextUtil.h"
#include "UserBouquetImport.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

// Every test gets its own pair of temporary folders: setDir holds the opened set and source plays
// the folder a user picks. The set is loaded from "v4" in SetUp, so sizes and counts in the tests
// start from the same state each time.
struct ImportFixture : ::testing::Test {
    TempDir setDir, source;
    ExchangeEnv env;

    void SetUp() override { env.open("v4", setDir.path()); }

    // An import appends its bouquet at the end of the tree, so the last child is the one just
    // made. The tree must not be empty, as size() - 1 would wrap round.
    const BouquetNode& lastTv() { return env.set().tree.tv().child(env.set().tree.tv().size() - 1); }
    // Returns copies, so the rows stay usable when a later import makes the entry table grow.
    std::vector<EntryRow> rowsOf(BouquetKind kind, int32_t setNr) {
        std::vector<EntryRow> out;
        for (size_t i : env.set().entries(kind).rowsOfSet(setNr))
            out.push_back(env.set().entries(kind)[i]);
        return out;
    }
    // Runs the line rules on a text without a file or the file list. The kind comes from the
    // argument alone: the name stays "userbouquet.in.tv" for radio too, which is why radio
    // messages in these tests also show a .tv name. The counters of the other kind stay 0.
    UserBouquetCounts importText(BouquetKind kind, const std::string& text) {
        UserBouquetCounts c;
        int& imported = kind == BouquetKind::TV ? c.tvImported : c.radioImported;
        int& errors = kind == BouquetKind::TV ? c.tvErrors : c.radioErrors;
        EXPECT_TRUE(ImportUserBouquetText(env.set(), kind, "userbouquet.in.tv", text, env.fileOptions, env.ui,
                                          imported, errors));
        return c;
    }
};

TEST_F(ImportFixture, ListShowsValidAndInvalidFilesByNameAndTicksOnlyValidOnes) {
    // Written as b, a, c on purpose: the rows must come back sorted by name, not in the order of
    // creation.
    WriteFile(source.path() / "userbouquet.b.radio", "#NAME Radio B\r\n");
    // The name line starts with a UTF-8 byte order mark and wraps the X in U+0086 and U+0087. The
    // mark must not hide the "#NAME", and the control characters must be gone from the name shown,
    // leaving "News X".
    WriteFile(source.path() / "userbouquet.a.tv",
              "\xEF\xBB\xBF#NAME News \xC2\x86X\xC2\x87\r\n#SERVICE 1:0:1\r\n");
    WriteFile(source.path() / "userbouquet.c.tv", "no name line\n");
    // Has a valid name line but not the "userbouquet." prefix, so the list leaves it out.
    WriteFile(source.path() / "bouquets.tv", "#NAME User - bouquets (TV)\n");
    // A directory with a fitting name is left out as well.
    fs::create_directory(source.path() / "userbouquet.dir.tv");
    // Links and names that are not plain are never listed: they could lead outside the folder.
    WriteFile(setDir.path() / "outside.tv", "#NAME Outside\n");
    fs::create_symlink(setDir.path() / "outside.tv", source.path() / "userbouquet.link.tv");
    WriteFile(source.path() / "userbouquet.x\x01.tv", "#NAME Control\n");

    std::vector<UserBouquetFileRow> rows = ListUserBouquetFiles(source.str(), false);
    // Seven things lie in the folder. The index file, the directory, the link and the name with a
    // control byte drop out, which leaves a.tv, b.radio and c.tv.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].fileName, "userbouquet.a.tv");
    EXPECT_EQ(rows[0].bouquetName, "News X");
    EXPECT_EQ(rows[0].kind, BouquetKind::TV);
    EXPECT_TRUE(rows[0].checked);
    EXPECT_EQ(rows[1].fileName, "userbouquet.b.radio");
    EXPECT_EQ(rows[1].kind, BouquetKind::Radio);
    EXPECT_TRUE(rows[1].checked);
    // A file without a name line stays visible with its size, but cannot be ticked.
    EXPECT_EQ(rows[2].state, UserBouquetFileState::NotBouquet);
    EXPECT_FALSE(rows[2].checked);
    EXPECT_TRUE(rows[2].size.has_value());

    UncheckAllRows(rows);
    EXPECT_FALSE(rows[0].checked || rows[1].checked || rows[2].checked);
    // Ticking everything goes by the state of each row: the third one stays off, so a bulk command
    // cannot bring an invalid file into the import.
    CheckAllRows(rows);
    EXPECT_TRUE(rows[0].checked && rows[1].checked);
    EXPECT_FALSE(rows[2].checked);
}

TEST_F(ImportFixture, UnreadableFileIsListedUntickedAsOpenError) {
    const fs::path p = source.path() / "userbouquet.locked.tv";
    WriteFile(p, "#NAME Locked\n");
    ::chmod(p.c_str(), 0);
    // The superuser can read a file whatever its mode bits say, so the open error cannot be
    // provoked there and the test is skipped instead of failing.
    if (::access(p.c_str(), R_OK) == 0) GTEST_SKIP() << "files stay readable for this user";
    std::vector<UserBouquetFileRow> rows = ListUserBouquetFiles(source.str(), false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].state, UserBouquetFileState::OpenError);
    CheckAllRows(rows);
    EXPECT_FALSE(rows[0].checked);
}

TEST_F(ImportFixture, EveryLineRuleOfATvFile) {
    // The size before the import shows later that exactly one bouquet was added, and it bounds the
    // loop over the older ones.
    const size_t before = env.set().tree.tv().size();
    // A bouquet of that name exists: the import still makes a new one.
    const std::string text =
        "#NAME News\r\n"
        "#SERVICE 1:64:0:0:0:0:0:0:0:0::Headlines\r\n"
        "#DESCRIPTION Headlines\r\n"
        "#SERVICE 1:64:1:0:0:0:0:0:0:0:\r\n"        // empty marker
        "#SERVICE 1:0:1:1:401:1:C00000:0:0:0:\r\n"  // service, kind n
        "#SERVICE 1:0:1:2:401:1:C00000:0:0:0:\r\n"  // service with a name of its own, r
        "#DESCRIPTION: Zweites\r\n"
        "#SERVICE 1:0:1:99:401:1:C00000:0:0:0:\r\n"  // missing, described: s
        "#DESCRIPTION Elsewhere\r\n"
        "#SERVICE 1:0:1:98:401:1:C00000:0:0:0:\r\n"                  // missing, no description
        "#SERVICE 4097:0:1:0:0:0:0:0:0:0:http%3a//h/x:Clip One\r\n"  // stream, not loaded: y
        "#DESCRIPTION Clip\r\n"
        "#SERVICE 1:0:1:0:0:0:0:0:0:0:http%3a//h/y:Clip Two\r\n"  // stream with reference type 1: x
        "#SERVICE 2:0:1:1:401:1:C00000:0:0:0:\r\n"                // unsupported reference type
        "#SERVICE 1:15:fffffffd:12:1a:ffffffff:0:0:0:0:\r\n"      // bouquet reference
        "#SERVICE 1:15:1:12:1a:ffffffff:0:0:0:0:\r\n"             // other provider reference
        "#SERVICE 1:0:1:zz:401:1:C00000:0:0:0:\r\n"               // SID not hexadecimal
        "#SERVICE 1:0:1\r\n"                                      // too short
        "#comment lines are ignored\r\n"
        "#SERVICE 1:0:1:4:403:1:C00000:0:0:0:http%3a//h/z:Live Feed\r\n";  // loaded service, last line: x
    // The text has 14 "#SERVICE" lines and each one lands in one of the two counters. Imported are
    // the named marker, SIDs 1, 2 and 99, the two clips and the live feed. Errors are the empty
    // marker, SID 98, reference type 2, the two bouquet references, the SID "zz" and the short
    // line. Other lines starting with # count nowhere.
    UserBouquetCounts c = importText(BouquetKind::TV, text);
    EXPECT_EQ(c.tvImported, 7);
    EXPECT_EQ(c.tvErrors, 7);

    ASSERT_EQ(env.set().tree.tv().size(), before + 1);
    const BouquetNode& node = lastTv();
    EXPECT_EQ(node.text, "News");
    // The new bouquet gets a generated file name. The name of the imported file is not taken over,
    // so it cannot collide with a file the set already has.
    EXPECT_EQ(node.data.FileName, "userbouquet.ace00.tv");
    EXPECT_FALSE(node.data.Locked);
    // Entries are tied to their bouquet by this number. If it were shared with an older bouquet,
    // the rows of both would be mixed.
    for (size_t i = 0; i < before; ++i)
        EXPECT_NE(env.set().tree.tv().child(i).data.Number, node.data.Number);

    std::vector<EntryRow> rows = rowsOf(BouquetKind::TV, node.data.Number);
    ASSERT_EQ(rows.size(), 7u);
    // One line for each imported entry, in file order. A description beats the name inside the
    // reference ("Clip" over "Clip One"); without one, the name from the reference fills both
    // fields ("Clip Two"). A renamed service keeps the service's own name "ZDF" and carries
    // "Zweites" only as description. Stream addresses keep their "%3a" escape.
    struct Expect {
        char kind;
        const char* name;
        const char* descr;
        int32_t type;
        bool hasService;
        const char* url;
    } expect[] = {
        {kEntryMarker, "Headlines", "Headlines", 0, false, ""},
        {kEntryService, "Das Erste HD", "", 1, true, ""},
        {kEntryRenamed, "ZDF", "Zweites", 1, true, ""},
        {kEntryDescribed, "Elsewhere", "Elsewhere", 1, false, ""},
        {kEntryStream4097, "Clip", "Clip", 1, false, "http%3a//h/x"},
        {kEntryStream, "Clip Two", "Clip Two", 1, false, "http%3a//h/y"},
        {kEntryStream, "Live Feed", "Live Feed", 1, false, "http%3a//h/z"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Sequence numbers run from 1 to 7 without gaps, although refused lines stand between the
        // imported ones.
        EXPECT_EQ(rows[i].SeqNr, static_cast<int32_t>(i + 1));
        EXPECT_EQ(rows[i].T, expect[i].kind);
        EXPECT_EQ(rows[i].Name, expect[i].name);
        EXPECT_EQ(rows[i].Descr, expect[i].descr);
        EXPECT_EQ(rows[i].ServType, expect[i].type);
        // Only entries of kinds n and r point to a loaded service. The live feed names a loaded
        // one too, but its address makes it a stream and its AceNr stays 0.
        EXPECT_EQ(rows[i].AceNr != 0, expect[i].hasService);
        EXPECT_EQ(rows[i].StreamURL, expect[i].url);
    }
    EXPECT_TRUE(env.ui.logged("Empty marker ignored (userbouquet.in.tv)"));
    EXPECT_TRUE(env.ui.logged("TV Favourite (userbouquet.in.tv) without corresponding service not loaded"));
    EXPECT_TRUE(env.ui.logged("-- data: #SERVICE 1:0:1:98:401:1:C00000:0:0:0:"));
    EXPECT_TRUE(
        env.ui.logged("Unsupported reference in TV User Bouquet (userbouquet.in.tv) to User Bouquet itself"));
    EXPECT_TRUE(env.ui.logged("Reference in TV User Bouquet (userbouquet.in.tv) to bouquet skipped:"));
    EXPECT_TRUE(env.ui.logged("Unsupported reference in TV User Bouquet (userbouquet.in.tv) skipped:"));
    // A refused line must be logged once, not again by a later rule.
    EXPECT_EQ(env.ui.logCount("--data: #SERVICE 1:0:1:zz"), 1u);
}

TEST_F(ImportFixture, RadioFileUsesRadioTextsAndTable) {
    // SID 3 is a loaded service and SID 77 is not, so one line is imported and the other is an
    // error. The line without a service has no description that could save it, as SID 99 had in
    // the TV test.
    UserBouquetCounts c = importText(BouquetKind::Radio,
                                     "#NAME Radio Mix\n#SERVICE 1:0:2:3:403:1:C00000:0:0:0:\n"
                                     "#SERVICE 1:0:2:77:403:1:C00000:0:0:0:\n");
    EXPECT_EQ(c.radioImported, 1);
    EXPECT_EQ(c.radioErrors, 1);
    EXPECT_TRUE(
        env.ui.logged("Radio Favourite (userbouquet.in.tv) without corresponding service not loaded"));
    const BouquetRoot& radio = env.set().tree.radio();
    EXPECT_EQ(radio.child(radio.size() - 1).text, "Radio Mix");
    // The first 16 characters are "userbouquet." and "ace0"; the last digit and the suffix are
    // left open.
    EXPECT_EQ(radio.child(radio.size() - 1).data.FileName.substr(0, 16), "userbouquet.ace0");
}

TEST_F(ImportFixture, StreamReferenceTypeStaysAndFullTreeStopsTheImport) {
    // A 4097 stream of a loaded service stays a 4097 stream (kind y), as the open keeps it.
    importText(BouquetKind::TV, "#NAME S\n#SERVICE 4097:0:1:1:401:1:C00000:0:0:0:http%3a//h/a:Das Erste\n");
    std::vector<EntryRow> rows = rowsOf(BouquetKind::TV, lastTv().data.Number);
    ASSERT_EQ(rows.size(), 1u);
    // SID 1 is loaded as "Das Erste HD", yet the row is not linked to it: the address and the
    // reference type 4097 decide the kind.
    EXPECT_EQ(rows[0].T, kEntryStream4097);
    EXPECT_EQ(rows[0].AceNr, 0);

    // Every set number taken: no bouquet, one box, and the files after it are not tried.
    BouquetRoot& tv = env.set().tree.tv();
    // Numbers already in use are skipped, so the loop fills the gaps from 0 to 1000 without making
    // duplicates.
    for (int32_t n = 0; n <= 1000; ++n) {
        if (tv.findNumber(n) < 0)
            tv.add("x", TListData{"userbouquet.f" + std::to_string(n) + ".tv", n, false});
    }
    const size_t full = tv.size();
    // This file holds a line that would import well, so a count of 0 shows that the full tree
    // stopped it. The second file is there to show that the run ends after the first failure.
    WriteFile(source.path() / "userbouquet.a.tv", "#NAME A\n#SERVICE 1:0:1:1:401:1:C00000:0:0:0:\n");
    WriteFile(source.path() / "userbouquet.b.tv", "#NAME B\n");
    env.ui.boxes.clear();
    UserBouquetCounts c = ImportUserBouquetFiles(
        env.set(), source.str(), ListUserBouquetFiles(source.str(), false), env.options, env.ui);
    EXPECT_EQ(tv.size(), full);
    EXPECT_EQ(c.tvImported, 0);
    ASSERT_EQ(env.ui.boxes.size(), 2u);  // the limit, then the summary
    EXPECT_NE(env.ui.boxes[0].text.find("Maximum number"), std::string::npos);
    // One log line for two ticked files: the second was not even started.
    EXPECT_EQ(env.ui.logCount("Importing user bouquet file"), 1u);
}

TEST_F(ImportFixture, HostileContentNeverCrashesAndCountsItsLines) {
    // The length is given explicitly because the content is meant as raw bytes. The loop below
    // adds each byte value once, a zero and a line feed among them, so nothing may treat the text
    // as a C string.
    std::string binary("#NAME \x01\x02\xff\r\n", 10);
    for (int i = 0; i < 256; ++i)
        binary.push_back(static_cast<char>(i));
    // The leading line feed ends the run of raw bytes, so that "#SERVICE" stands at the start of a
    // line and is seen. This line has two million empty fields.
    binary += "\n#SERVICE " + std::string(2'000'000, ':') + "\n";
    // Here a single field has a million hexadecimal digits, far more than an integer type holds.
    // It must be refused, not wrapped into some small value.
    binary += "#SERVICE 1:0:" + std::string(1'000'000, 'A') + ":1:1:1:0:0:0\n";
    // A control byte inside an identity field, and a file cut off inside its last line.
    binary +=
        "#SERVICE 1:0:1:1:4"
        "\x01"
        "01:1:C00000:0:0:0:\n#DESCRIPTION";
    UserBouquetCounts c = importText(BouquetKind::TV, binary);
    EXPECT_EQ(c.tvImported, 0);
    // The three errors are the line of colons, the line with the endless field and the line with
    // the control byte. The "#DESCRIPTION" cut off at the end has no entry to belong to and is not
    // counted.
    EXPECT_EQ(c.tvErrors, 3);
    // A file that ends inside its name line still becomes a bouquet.
    importText(BouquetKind::TV, "#NAM");
    EXPECT_EQ(lastTv().text, "");
}

TEST_F(ImportFixture, ProcessImportsTickedRowsAndSumsTheErrors) {
    WriteFile(source.path() / "userbouquet.a.tv", "#NAME A\n#SERVICE 1:0:1:1:401:1:C00000:0:0:0:\n");
    WriteFile(source.path() / "userbouquet.b.tv", "#NAME B\n#SERVICE 1:0:1:55:401:1:C00000:0:0:0:\n");
    WriteFile(source.path() / "userbouquet.c.radio", "#NAME C\n#SERVICE 1:0:2:3:403:1:C00000:0:0:0:\n");
    WriteFile(source.path() / "userbouquet.d.tv", "#NAME D\n");
    std::vector<UserBouquetFileRow> rows = ListUserBouquetFiles(source.str(), false);
    ASSERT_EQ(rows.size(), 4u);
    // The rows are sorted by name, so index 3 is userbouquet.d.tv. It is valid and would be
    // imported if its tick were left.
    rows[3].checked = false;
    // Its only line names a service that is not loaded. Had the file still been read, the TV
    // errors would be 1 instead of 0.
    fs::remove(source.path() / "userbouquet.b.tv");  // vanished by the time of processing
    // A row naming a path is never read.
    rows.push_back(rows[0]);
    // The row is a copy of a ticked, valid one, so the path in its name is the only thing that can
    // keep it out.
    rows.back().fileName = "../" + setDir.path().filename().string() + "/lamedb";
    const size_t tvBefore = env.set().tree.tv().size();

    env.options.ShowResultMsg = false;
    UserBouquetCounts c = ImportUserBouquetFiles(env.set(), source.str(), rows, env.options, env.ui);
    // Of the five rows, a and c are imported, b is gone, d is unticked and the last one names a
    // path. That leaves one service of each kind and two files logged as being imported.
    EXPECT_EQ(c.tvImported, 1);
    EXPECT_EQ(c.tvErrors, 0);
    EXPECT_EQ(c.radioImported, 1);
    EXPECT_EQ(env.set().tree.tv().size(), tvBefore + 1);
    EXPECT_TRUE(env.ui.boxes.empty());
    EXPECT_EQ(env.ui.logCount("Importing user bouquet file"), 2u);
    ASSERT_FALSE(env.ui.waits.empty());
    // The progress runs over all five rows, including those that are passed over.
    EXPECT_EQ(env.ui.waits.front().max, 5);
    // The last wait call must release the display, or it would stay up after the import.
    EXPECT_EQ(env.ui.waits.back().cmd, WaitCommand::Free);

    // With errors the box comes whatever the option says.
    WriteFile(source.path() / "userbouquet.b.tv", "#NAME B\n#SERVICE 1:0:1:55:401:1:C00000:0:0:0:\n");
    // The new listing ticks d again. It becomes a bouquet without adding to the counts, because
    // the summary counts service lines and not files.
    rows = ListUserBouquetFiles(source.str(), false);
    ImportUserBouquetFiles(env.set(), source.str(), rows, env.options, env.ui);
    ASSERT_EQ(env.ui.boxes.size(), 1u);
    EXPECT_EQ(env.ui.boxes[0].kind, BoxKind::Error);
    // One line came from a.tv and one failed in b.tv: the summary adds up the counts of all files
    // of a kind.
    EXPECT_NE(env.ui.boxes[0].text.find("- Services with TV User Bouquet\n  imported: 1\n  errors: 1"),
              std::string::npos);

    env.options.ShowResultMsg = true;
    env.ui.boxes.clear();
    // Only a.tv is passed on, so there is no error and the box depends on the option alone.
    ImportUserBouquetFiles(env.set(), source.str(), {rows[0]}, env.options, env.ui);
    ASSERT_EQ(env.ui.boxes.size(), 1u);
    EXPECT_EQ(env.ui.boxes[0].kind, BoxKind::Info);
}

// Stands in for the dialog: it notes the folder it was given and returns the scripted answer
// without importing anything. What the command does afterwards therefore rests on the return value
// alone.
struct ScriptedDialog : UserBouquetImportDialog {
    bool answer = true;
    std::vector<std::string> folders;
    bool execute(const std::string& folder) override {
        folders.push_back(folder);
        return answer;
    }
};

TEST_F(ImportFixture, CommandStartsAtTheStoredFolderAndMarksTheSetChanged) {
    ScriptedDialog dialog;
    // First time: the set's folder; cancelled folder choice ends the command.
    EXPECT_FALSE(ImportUserBouquets(env.set(), env.ui, env.hooks, dialog));
    // No folder answer is queued yet, which the scripted port treats as a cancelled choice.
    ASSERT_EQ(env.ui.dirRequests.size(), 1u);
    EXPECT_EQ(env.ui.dirRequests[0], setDir.str());
    // The import only reads, so the folder choice must not offer to create a folder.
    EXPECT_FALSE(env.ui.lastAllowCreate);
    EXPECT_TRUE(dialog.folders.empty());

    env.ui.dirAnswers.push_back(source.str());
    EXPECT_TRUE(ImportUserBouquets(env.set(), env.ui, env.hooks, dialog));
    // The chosen folder is remembered for the next call; the last part of this test checks that it
    // is offered.
    EXPECT_EQ(env.hooks.userBouquetDir, source.str());
    EXPECT_EQ(dialog.folders, std::vector<std::string>{source.str()});
    // The accepted dialog alone marks the set as changed, which the save relies on.
    EXPECT_TRUE(env.session.changed());

    dialog.answer = false;
    // Drops whatever the accepted run recorded, so that the check at the end sees only the
    // cancelled one.
    env.hooks.menus.clear();
    env.ui.dirAnswers.push_back(source.str());
    EXPECT_FALSE(ImportUserBouquets(env.set(), env.ui, env.hooks, dialog));
    EXPECT_EQ(env.ui.dirRequests.back(), source.str());
    EXPECT_TRUE(env.hooks.menus.empty());
}

TEST_F(ImportFixture, ImportedBouquetIsWrittenByTheSave) {
    WriteFile(source.path() / "userbouquet.sport.tv",
              "#NAME Sport\r\n#SERVICE 1:0:1:2:401:1:C00000:0:0:0:\r\n#DESCRIPTION: Zweites\r\n"
              "#SERVICE 1:64:0:0:0:0:0:0:0:0::Live\r\n#DESCRIPTION Live\r\n");
    env.options.ShowResultMsg = false;
    ImportUserBouquetFiles(env.set(), source.str(), ListUserBouquetFiles(source.str(), false), env.options,
                           env.ui);
    // The import function is not given the session, so the test marks the change itself, as the
    // command does after an accepted dialog.
    env.session.markChanged();
    ASSERT_TRUE(env.session.save()) << env.ui.logText();
    const std::string index = ReadFile(setDir.path() / "bouquets.tv");
    EXPECT_NE(index.find("FROM BOUQUET \"userbouquet.ace00.tv\""), std::string::npos);
    // The lines are written anew from the entries, not copied. The own name is put into the
    // reference ("::Zweites"), "#DESCRIPTION:" loses its colon, and the third field of the marker
    // becomes 3 where the source had 0.
    EXPECT_EQ(ReadFile(setDir.path() / "userbouquet.ace00.tv"),
              "#NAME Sport\r\n#SERVICE 1:0:1:2:401:1:C00000:0:0:0::Zweites\r\n#DESCRIPTION Zweites\r\n"
              "#SERVICE 1:64:3:0:0:0:0:0:0:0::Live\r\n#DESCRIPTION Live\r\n");
}

// The real set's own user bouquet files imported into it: every "#SERVICE" line is either an
// entry or a counted error, entries of kinds n and r refer to loaded services, and the save
// writes the new bouquets.
TEST(ImportRealSet, OwnBouquetFilesImportIntoTheSet) {
    KESTROVA_REQUIRE_REAL_SET();
    TempDir dir;
    ExchangeEnv env;
    env.openPath(RealSetPath(), dir.path());
    std::vector<UserBouquetFileRow> rows = ListUserBouquetFiles(dir.str(), false);
    ASSERT_FALSE(rows.empty());
    size_t lines = 0;
    for (const UserBouquetFileRow& r : rows) {
        // Only files that the import will take are counted; lines of invalid files would upset the
        // sum below.
        if (!r.importable()) continue;
        const std::string content = ReadFile(dir.path() / r.fileName);
        for (std::string_view l : SplitLines(content))
            lines += l.starts_with("#SERVICE");
    }
    // The tables already hold the entries of the opened set, so only the growth can be compared
    // with the counts.
    const size_t tvRows = env.set().cdsFTV.size(), radioRows = env.set().cdsFRD.size();
    env.options.ShowResultMsg = false;
    UserBouquetCounts c = ImportUserBouquetFiles(env.set(), dir.str(), rows, env.options, env.ui);
    // No line may be lost or counted twice: imported and refused lines of both kinds together must
    // equal the lines counted in the files.
    EXPECT_EQ(static_cast<size_t>(c.tvImported + c.tvErrors + c.radioImported + c.radioErrors), lines);
    EXPECT_EQ(env.set().cdsFTV.size() - tvRows, static_cast<size_t>(c.tvImported));
    EXPECT_EQ(env.set().cdsFRD.size() - radioRows, static_cast<size_t>(c.radioImported));
    for (const EntryTable* t : {&env.set().cdsFTV, &env.set().cdsFRD}) {
        for (size_t i = 0; i < t->size(); ++i) {
            const EntryRow& e = (*t)[i];
            // The other kinds do not need a loaded service, so a lookup for them would prove
            // nothing.
            if (e.T != kEntryService && e.T != kEntryRenamed) continue;
            const ServiceRow* s = env.set().cdsSERV.get(e.key());
            // Asserted and not just expected, because the pointer is used right after. The number
            // must match as well: a key that finds some service is not enough.
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->servAceNr, e.AceNr);
        }
    }
    env.session.markChanged();
    EXPECT_TRUE(env.session.save()) << env.ui.logText();
}

}  // namespace
}  // namespace kestrova::test
