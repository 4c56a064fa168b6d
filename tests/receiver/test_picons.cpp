// Picons on the local folder: the stems of every entry kind, assigning, removing, the clean-up with
// its backups and counts, and the archive read back with Python's zipfile.
#include <gtest/gtest.h>

#include "PiconTestSupport.h"
#include "Picons.h"
#include "TestSupport.h"

namespace kestrova {
namespace {

using test::ReadFile;
using test::TempDir;
namespace fs = std::filesystem;

// Writes a file, making its folder first.
void WriteFile(const fs::path& p, std::string_view content) {
    fs::create_directories(p.parent_path());
    // The qualified name reaches the shared helper; without it this function would call itself.
    test::WriteFile(p, content);
}

// A PNG signature and header chunk, enough for the file test.
const std::string kPngBytes = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + "rest of the picture";

TEST(PiconStems, EveryKindOfEntry) {
    // Builds a list entry from a service key, so the cases below differ only in key, kind and
    // reference type. A reference type of 0 stands for "none given".
    auto entry = [](ServiceKey k, char kind, int32_t ref = 0) {
        EntryRow e;
        e.SID = k.sid;
        e.Uniq = k.uniq;
        e.TSID = k.tsid;
        e.NID = k.nid;
        e.ServType = k.type;
        e.T = kind;
        e.RefType = ref;
        return e;
    };
    // A stem holds the prefix, 0, type, SID, TSID, NID and namespace value in upper-case hex
    // without leading zeros, then three zeros. Here 28106 is 6DCA and 1079 is 437, which gives
    // 1_0_1_6DCA_437_1_C00000_0_0_0.
    const ServiceKey sat{28106, 0x00C00000, 1079, 1, 1};
    // The field is a signed 32-bit number and this value is negative in it, yet the stem must show
    // it unsigned as FFFF0000. The type 0x19 appears as 19, so it is written in hex too.
    const ServiceKey cable{0x2B, static_cast<int32_t>(0xFFFF0000u), 0x3F9, 0x3F9, 0x19};
    const ServiceKey terr{0x4401, static_cast<int32_t>(0xEEEE0000u), 0x3, 0x2174, 1};
    const ServiceKey zero{0, 0, 0, 0, 1};
    // The table also settles the prefix. Services, renamed entries and plain streams take 1; a
    // 4097 stream takes 4097 unless its reference type says otherwise, as 5001 and 5002 do. The
    // last case shows that a stream with a real key keeps that key in its stem.
    struct Case {
        EntryRow e;
        std::string stem;
    } cases[] = {
        {entry(sat, kEntryService), "1_0_1_6DCA_437_1_C00000_0_0_0"},
        {entry(sat, kEntryRenamed), "1_0_1_6DCA_437_1_C00000_0_0_0"},
        {entry(cable, kEntryService), "1_0_19_2B_3F9_3F9_FFFF0000_0_0_0"},
        {entry(terr, kEntryService), "1_0_1_4401_3_2174_EEEE0000_0_0_0"},
        {entry(zero, kEntryStream4097), "4097_0_1_0_0_0_0_0_0_0"},
        {entry(zero, kEntryStream), "1_0_1_0_0_0_0_0_0_0"},
        {entry(zero, kEntryStream4097, 5001), "5001_0_1_0_0_0_0_0_0_0"},
        {entry(sat, kEntryStream4097, 5002), "5002_0_1_6DCA_437_1_C00000_0_0_0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryPiconStem(c.e), c.stem);
    // The services list always takes "1_0_".
    EXPECT_EQ(PiconStem(zero), "1_0_1_0_0_0_0_0_0_0");
}

TEST(PiconAssign, CopiesThePictureUnchangedAndRefusesOtherFiles) {
    TempDir dir;
    const fs::path folder = dir.path() / "picon";
    WriteFile(dir.path() / "logo.PNG", kPngBytes);
    // Has the right ending but the wrong content, so the refusal must come from looking into the
    // file.
    WriteFile(dir.path() / "text.png", "not a picture");
    test::ScriptedUi ui;

    // The picon folder does not exist yet, so the assignment has to create it. The upper-case
    // ending of the source becomes ".png" in the result.
    auto made = AssignPicon(dir.path() / "logo.PNG", folder, "1_0_1_1_1_1_C00000_0_0_0", ui);
    ASSERT_TRUE(made);
    EXPECT_EQ(ReadFile(*made), kPngBytes);
    EXPECT_EQ(made->filename(), "1_0_1_1_1_1_C00000_0_0_0.png");
    // A second assignment replaces it; no temporary file is left.
    WriteFile(dir.path() / "logo.PNG", kPngBytes + "v2");
    ASSERT_TRUE(AssignPicon(dir.path() / "logo.PNG", folder, "1_0_1_1_1_1_C00000_0_0_0", ui));
    EXPECT_EQ(ReadFile(*made), kPngBytes + "v2");
    // Counts the entries of the folder: only the replaced picon may be there.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    EXPECT_FALSE(AssignPicon(dir.path() / "text.png", folder, "1_0_1_2_1_1_C00000_0_0_0", ui));
    EXPECT_FALSE(AssignPicon(dir.path() / "missing.png", folder, "1_0_1_2_1_1_C00000_0_0_0", ui));
    // One box for each of the two refused files; the two successful assignments showed none.
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
    EXPECT_NE(ui.boxes[0].text.find("is not a readable PNG picture"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "1_0_1_2_1_1_C00000_0_0_0.png"));

    // A copy that fails is logged and gives no picon.
    WriteFile(dir.path() / "not-a-folder", "x");
    // A plain file stands where the folder should be, so the picture passes the check but cannot
    // be copied.
    EXPECT_FALSE(
        AssignPicon(dir.path() / "logo.PNG", dir.path() / "not-a-folder", "1_0_1_3_1_1_0_0_0_0", ui));
    EXPECT_TRUE(ui.logged("Picon could not be copied to"));
}

TEST(PiconRemove, EveryRowCountsAndTheBackupCopyIsReplaced) {
    TempDir dir;
    WriteFile(dir.path() / "1_0_1_1_1_1_0_0_0_0.png", "new");
    WriteFile(dir.path() / "backup" / "1_0_1_1_1_1_0_0_0_0.png", "old backup");
    test::ScriptedUi ui;
    // Only the first stem has a file, yet the result is 2: rows handled are counted, not files
    // moved. The stems are passed without ".png".
    EXPECT_EQ(RemovePicons(dir.path(), {"1_0_1_1_1_1_0_0_0_0", "1_0_1_2_1_1_0_0_0_0"}, ui), 2);
    EXPECT_FALSE(fs::exists(dir.path() / "1_0_1_1_1_1_0_0_0_0.png"));
    EXPECT_EQ(ReadFile(dir.path() / "backup" / "1_0_1_1_1_1_0_0_0_0.png"), "new");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "2 Picon(s) was/were moved to the backup directory\n" + (dir.path() / "backup").string() + ".");
    // Nothing to handle: no box.
    EXPECT_EQ(RemovePicons(dir.path(), {}, ui), 0);
    EXPECT_EQ(ui.boxes.size(), 1u);
}

// A folder with a set of two services, one satellite and one cable. The clean-up tests compare
// picon names with these two.
struct CleanUpEnv {
    TempDir dir;
    FileSet set;
    test::ScriptedUi ui;
    CleanUpEnv() {
        for (ServiceKey k : {ServiceKey{0x6DCA, 0x00C00000, 0x437, 1, 1},
                             ServiceKey{0x2B, static_cast<int32_t>(0xFFFF0000u), 0x3F9, 0x3F9, 0x19}}) {
            ServiceRow r;
            // The size is read before the append, so the rows are numbered 1 and 2.
            r.servAceNr = static_cast<int32_t>(set.cdsSERV.size()) + 1;
            r.servSID = k.sid;
            r.servUniq = k.uniq;
            r.servTSID = k.tsid;
            r.servNID = k.nid;
            r.servType = k.type;
            set.cdsSERV.append(r);
        }
    }
    fs::path at(const std::string& name) const { return dir.path() / name; }
};

TEST(PiconCleanUp, MovesAndCountsEveryPiconWithoutService) {
    CleanUpEnv env;
    // The first two names match the two services exactly. The third has the satellite service's
    // key behind another prefix and must count as used too.
    const char* kept[] = {"1_0_1_6DCA_437_1_C00000_0_0_0.png", "1_0_19_2B_3F9_3F9_FFFF0000_0_0_0.png",
                          // The prefix is not looked at.
                          "4097_0_1_6DCA_437_1_C00000_0_0_0.png"};
    // The first differs from a known service by one in the SID (6DCB for 6DCA), the second has an
    // all-zero key. The last two are no service names at all; they count as unused and not as
    // invalid, and the upper-case ending is recognised.
    const char* moved[] = {"1_0_1_6DCB_437_1_C00000_0_0_0.png", "4097_0_1_0_0_0_0_0_0_0.png", "logo.png",
                           "a_b.PNG"};
    for (const char* n : kept)
        WriteFile(env.at(n), n);
    // Each file holds its own name as content, so the check in the backup folder can tell that the
    // right file arrived.
    for (const char* n : moved)
        WriteFile(env.at(n), n);
    // An older backup of the same name is already there and has to be replaced by the moved file.
    WriteFile(env.at("backup/logo.png"), "older");
    WriteFile(env.at("notes.txt"), "x");
    // Matches no service, but lies in a subfolder, and the scan does not go down into those.
    WriteFile(env.at("sub/1_0_1_1_1_1_0_0_0_0.png"), "x");

    PiconCleanUpResult r = CleanUpPicons(env.set, env.dir.path(), env.ui);
    EXPECT_EQ(r.moved, 4);
    EXPECT_FALSE(r.invalid);
    for (const char* n : kept)
        EXPECT_TRUE(fs::exists(env.at(n))) << n;
    for (const char* n : moved) {
        EXPECT_FALSE(fs::exists(env.at(n))) << n;
        EXPECT_EQ(ReadFile(env.at(std::string("backup/") + n)), n);
    }
    EXPECT_TRUE(fs::exists(env.at("notes.txt")));
    EXPECT_TRUE(fs::exists(env.at("sub/1_0_1_1_1_1_0_0_0_0.png")));
    ASSERT_EQ(env.ui.boxes.size(), 1u);
    EXPECT_EQ(env.ui.boxes[0].text,
              "4 Picon(s) was/were moved to the backup directory\n" + env.at("backup").string() + ".");

    // Nothing left to move.
    CleanUpPicons(env.set, env.dir.path(), env.ui);
    EXPECT_EQ(env.ui.boxes.back().text, "No Picons without corresponding service found.");
}

TEST(PiconCleanUp, AnInvalidNameStopsTheScanAndTheSummaryFollows) {
    CleanUpEnv env;
    WriteFile(env.at("1_0_1_1_1_1_1_0_0_0.png"), "a");    // no such service: moved first
    WriteFile(env.at("1_0_1_XYZ_1_1_1_0_0_0.png"), "b");  // stops the scan
    WriteFile(env.at("2_0_1_1_1_1_1_0_0_0.png"), "c");    // after it: stays
    // The three outcomes depend on the scan going by name, as the order in which a folder is read
    // is not fixed. "1_0_1_1" sorts before "1_0_1_X", and both before "2_0".
    PiconCleanUpResult r = CleanUpPicons(env.set, env.dir.path(), env.ui);
    EXPECT_EQ(r.invalid, "1_0_1_XYZ_1_1_1_0_0_0.png");
    EXPECT_EQ(r.moved, 1);
    EXPECT_TRUE(fs::exists(env.at("1_0_1_XYZ_1_1_1_0_0_0.png")));
    EXPECT_TRUE(fs::exists(env.at("2_0_1_1_1_1_1_0_0_0.png")));
    // The error box comes first and the summary after it, so the user also learns of the one picon
    // that was moved before the stop.
    ASSERT_EQ(env.ui.boxes.size(), 2u);
    EXPECT_EQ(env.ui.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(
        env.ui.boxes[0].text,
        "An invalid picon filename has been detected.\nPlease remove the following file and restart the "
        "cleanup process.\n\n" +
            env.dir.str() + "\\1_0_1_XYZ_1_1_1_0_0_0.png");
    EXPECT_EQ(env.ui.boxes[1].kind, BoxKind::Info);
}

TEST(PiconArchive, HoldsThePicturesOfTheFolderUnderTheirBareNames) {
    TempDir dir;
    WriteFile(dir.path() / "1_0_1_1_1_1_0_0_0_0.png", kPngBytes + "one");
    WriteFile(dir.path() / "4097_0_1_0_0_0_0_0_0_0.png", kPngBytes + "two");
    WriteFile(dir.path() / "UPPER.PNG", kPngBytes + "three");
    WriteFile(dir.path() / "backup" / "old.png", "backup");
    WriteFile(dir.path() / "sub" / "deep.png", "deep");
    WriteFile(dir.path() / "notes.txt", "text");
    // Lies in the folder being packed: it must be replaced and must not end up inside the new
    // archive.
    WriteFile(dir.path() / "picon.zip", "an old archive");

    PackProgress progress;
    PackResult r = PackPicons(dir.path(), &progress);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.files, 3);
    // The counter reaches the number of files packed, so a reader on another thread can show the
    // progress.
    EXPECT_EQ(progress.done.load(), 3);
    const auto members = test::ZipMembers(dir.path() / "picon.zip");
    // The message prints the first member's text if there is one, and the test for an empty list
    // keeps it from reading past the end.
    ASSERT_EQ(members.size(), 3u) << (members.empty() ? "" : members[0].second);
    for (const auto& [name, hex] : members)
        EXPECT_EQ(hex, test::Hex(ReadFile(dir.path() / name))) << name;
    // Members come in name order, with digits before upper-case letters: "1_0", "4097", "UPPER".
    // The check of index 2 after the second pack relies on this.
    EXPECT_EQ(members[0].first, "1_0_1_1_1_1_0_0_0_0.png");
    EXPECT_EQ(members[2].first, "UPPER.PNG");
    // Nothing of the packing is left behind; a second pack replaces the archive.
    WriteFile(dir.path() / "UPPER.PNG", "changed");
    // The progress argument can be left out. The new content is no PNG and is packed all the same:
    // the ending decides, not the bytes.
    ASSERT_TRUE(PackPicons(dir.path()).ok);
    EXPECT_EQ(test::ZipMembers(dir.path() / "picon.zip")[2].second, test::Hex("changed"));
    for (auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos);
}

TEST(PiconArchive, AnEmptyFolderGivesAnEmptyArchive) {
    TempDir dir;
    ASSERT_TRUE(PackPicons(dir.path()).ok);
    EXPECT_TRUE(test::ZipMembers(dir.path() / "picon.zip").empty());
    // An empty folder is no failure; an archive without members is still written.
    EXPECT_TRUE(fs::exists(dir.path() / "picon.zip"));
}

TEST(PiconArchive, PackedOffTheUiThreadWithProgressAndFailuresShown) {
    TempDir dir;
    for (int i = 0; i < 50; ++i)
        WriteFile(dir.path() / ("1_0_1_" + std::to_string(i) + "_1_1_0_0_0_0.png"), kPngBytes);
    test::ScriptedUi ui;
    ASSERT_TRUE(PreparePiconsforUpload(dir.path(), ui));
    // Makes sure that front() and back() are two different entries: the wait display has to be
    // opened with Init and closed with Free.
    ASSERT_GE(ui.waits.size(), 2u);
    EXPECT_EQ(ui.waits.front().cmd, WaitCommand::Init);
    EXPECT_EQ(ui.waits.back().cmd, WaitCommand::Free);
    EXPECT_EQ(test::ZipMembers(dir.path() / "picon.zip").size(), 50u);

    EXPECT_FALSE(PreparePiconsforUpload(dir.path() / "missing", ui));
    // Exactly one box in total, so the successful pack before it did not show any.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
    // rfind with position 0 can match only at the very start, so this checks how the text begins.
    EXPECT_EQ(ui.boxes[0].text.rfind("Exception: ", 0), 0u);
    EXPECT_TRUE(ui.logged("Exception: "));
}

}  // namespace
}  // namespace kestrova
