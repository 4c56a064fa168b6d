// What real sets hold and an unedited open and save must keep: a small set with one of each such
// item, saved into another folder and into its own, checked line by line; and the real set's
// services file, every block of which must come back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SetSession.h"
#include "TestSupport.h"
#include "TextUtil.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

// Options, ui and hooks stand before session because members are built in declaration order and
// session's initialiser uses all three.
struct Env {
    FileSetOptions options;
    test::ScriptedUi ui;
    SessionHooks hooks;
    SetSession session{options, ui, hooks};
    Env() {
        // The version and clock are pinned so the footer of the services file is predictable. Its
        // date is still left out of the comparison; ExpectWrittenSet matches the text only up to "
        // on ".
        session.stamp = [] { return WriteStamp{"1.2.3.4", std::chrono::system_clock::time_point{}}; };
    }
};

// The lines are copied into strings because SplitLines yields views into content, which is gone
// once the function returns.
std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> out;
    const std::string content = test::ReadFile(p);
    for (std::string_view l : SplitLines(content))
        out.emplace_back(l);
    return out;
}

// Bouquet files are written with CR LF: every line must end with it.
std::vector<std::string> CrlfLines(const fs::path& p) {
    // This catches a last line without its ending, which the counts below would miss: "a\r\nb" has
    // one LF and one CR LF and would pass them.
    const std::string content = test::ReadFile(p);
    EXPECT_TRUE(content.ends_with("\r\n")) << p;
    // Each LF is counted, and again when a CR stands right before it. The two counts agree only if
    // no line ends with a bare LF; "a\r\nb\n" gives 2 and 1. The i > 0 test keeps the look back
    // inside the string when the file starts with LF.
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < content.size(); ++i) {
        if (content[i] != '\n') continue;
        ++lf;
        if (i > 0 && content[i - 1] == '\r') ++crlf;
    }
    EXPECT_EQ(lf, crlf) << p;
    // The returned lines carry no CR, as the expected lists show, so the ending has to be checked
    // here, before it is lost.
    return Lines(p);
}

using LineList = std::vector<std::string>;

// Both ways of saving are held to this one list, so an in-place save and a save into another
// folder must give the same text. A failed ASSERT leaves this helper only; the calling test goes
// on.
void ExpectWrittenSet(const fs::path& d) {
    const LineList lamedb = Lines(d / "lamedb");
    // The footer is taken with back() and the rest with end() - 1, which need a file that is not
    // empty.
    ASSERT_GE(lamedb.size(), 2u);
    EXPECT_TRUE(lamedb.back().starts_with("Edited with Kestrova 1.2.3.4 on "));
    // All lines but the footer are compared in order. An item dropped, moved or normalised, such
    // as the extra ":0" of service 0002 or the shorter data line of transponder 0402, fails here.
    EXPECT_EQ(LineList(lamedb.begin(), lamedb.end() - 1),
              (LineList{"eDVB services /4/",
                        "transponders",
                        "00c00000:0401:0001",
                        "\ts 11538000:22000000:0:4:192:2:0:1:2:2:2",
                        "/",
                        "00c00000:0402:0001",
                        "\ts 11597000:22000000:0:4:192:2:0",
                        "/",
                        "00c00000:0499:0001",  // no service uses it
                        "\ts 12000000:27500000:1:3:192:2:0",
                        "/",
                        "end",
                        "services",
                        "0001:00c00000:0401:0001:1:0",
                        "Das Erste",
                        "p:ARD,c:000100,c:090000",        // a cache item read as 0
                        "0002:00c00000:0401:0001:1:0:0",  // a seventh identity field
                        "ZDF",
                        "p:ZDF,c:000200",
                        "0003:00c00000:0402:0001:2:0",
                        "Radio One",
                        "p:ARD,c:010300",
                        "end"}));

    // The marker between the bouquets and the 519 of the hidden one must come back as read;
    // writing the usual 7 for every bouquet would lose the difference.
    EXPECT_EQ(
        CrlfLines(d / "bouquets.tv"),
        (LineList{"#NAME User - bouquets (TV)",
                  "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.main.tv\" ORDER BY bouquet",
                  "#SERVICE 1:64:0:0:0:0:0:0:0:0::--- Hidden below ---", "#DESCRIPTION --- Hidden below ---",
                  "#SERVICE 1:519:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.hidden.tv\" ORDER BY bouquet"}));
    // The radio list names a file ending in ".tv". It must stay in this list under that name, so
    // the list a bouquet belongs to cannot be derived from its file extension.
    EXPECT_EQ(
        CrlfLines(d / "bouquets.radio"),
        (LineList{"#NAME User - bouquets (Radio)",
                  "#SERVICE 1:7:2:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.radio.radio\" ORDER BY bouquet",
                  "#SERVICE 1:7:2:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.talk.tv\" ORDER BY bouquet"}));
    // The third field of the marker lines counts up through the file, and the spacer takes part:
    // 64:1, 832:2, 64:3, 64:4. The stream lines keep their own first field (1, 4097, 5001, 5002)
    // and the escaped colon "%3a" in the address, since a plain colon separates fields.
    EXPECT_EQ(CrlfLines(d / "userbouquet.main.tv"),
              (LineList{"#NAME Main",
                        "#SERVICE 1:64:1:0:0:0:0:0:0:0::News",
                        "#DESCRIPTION News",
                        "#SERVICE 1:0:1:1:401:1:C00000:0:0:0:",
                        "#SERVICE 1:832:2:0:0:0:0:0:0:0::",  // a spacer
                        "#DESCRIPTION ",
                        "#SERVICE 1:64:3:0:0:0:0:0:0:0::Own line only",
                        "#DESCRIPTION Own line only",
                        "#SERVICE 1:64:4:0:0:0:0:0:0:0::",  // an empty description reads back
                        "#DESCRIPTION ",
                        "#SERVICE 1:0:1:77:401:1:C00000:0:0:0:",  // its service is missing
                        "#SERVICE 1:0:1:0:0:0:0:0:0:0:http%3a//example.com/one.ts:Stream One",
                        "#DESCRIPTION Stream One",
                        "#SERVICE 4097:0:1:0:0:0:0:0:0:0:http%3a//example.com/two.m3u8:Stream Two",
                        "#DESCRIPTION Stream Two",
                        "#SERVICE 5001:0:1:0:0:0:0:0:0:0:http%3a//example.com/three:Stream Three",
                        "#DESCRIPTION Stream Three",
                        "#SERVICE 5002:0:1:0:0:0:0:0:0:0:http%3a//example.com/four:Stream Four",
                        "#DESCRIPTION Stream Four",
                        "#SERVICE 1:7:1:0:0:0:0:0:0:0:FROM BOUQUET \"userbouquet.sub.tv\" ORDER BY bouquet",
                        "#DESCRIPTION Sub"}));
    EXPECT_EQ(CrlfLines(d / "userbouquet.hidden.tv"),
              (LineList{"#NAME Hidden", "#SERVICE 1:0:1:2:401:1:C00000:0:0:0:"}));
    EXPECT_EQ(CrlfLines(d / "userbouquet.sub.tv"),
              (LineList{"#NAME Sub", "#SERVICE 1:0:1:1:401:1:C00000:0:0:0:"}));
    EXPECT_EQ(CrlfLines(d / "userbouquet.radio.radio"),
              (LineList{"#NAME Radio", "#SERVICE 1:0:2:3:402:1:C00000:0:0:0:"}));
    EXPECT_EQ(CrlfLines(d / "userbouquet.talk.tv"),
              (LineList{"#NAME Talk", "#SERVICE 1:0:2:3:402:1:C00000:0:0:0:"}));
    // The one file no list names is cleaned up, after its backup.
    EXPECT_FALSE(fs::exists(d / "userbouquet.stray.tv"));
}

// Shared by both opens of the fixture: odd items must load without an error count, a message box
// or the Changed state. Otherwise the saves that follow would not be saves of an unedited set.
void ExpectCleanOpen(Env& env, const fs::path& dir) {
    ASSERT_TRUE(env.session.openFolder(dir.string())) << env.ui.logText();
    EXPECT_EQ(env.session.lastOpenErrors().total(), 0) << env.ui.logText();
    EXPECT_EQ(env.session.menu(), MenuState::Loaded);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(env.ui.boxes.empty()) << env.ui.boxes.front().text;
    // The entry with service number 77 in Main has no service. It is reported in one line for its
    // bouquet, and is not counted as an open error.
    EXPECT_EQ(env.ui.logCount("TV User Bouquet Main (userbouquet.main.tv): 1 entries whose service is not in "
                              "the services file kept"),
              1u);
    EXPECT_EQ(env.ui.logCount("lamedb5 in " + dir.string() + " is neither read nor written"), 1u);
}

// Two separate copies are used because the save in place rewrites its folder and removes the stray
// file; the save into another folder must start from the untouched fixture.
TEST(KeptForms, UneditedOpenAndSaveKeepsEveryItemOfARealSet) {
    test::TempDir own, source, other;
    test::CopyFolder(test::FixturePath("v4-real-forms"), own.path());
    test::CopyFolder(test::FixturePath("v4-real-forms"), source.path());

    Env inPlace;
    ExpectCleanOpen(inPlace, own.path());
    // This is a reference into the session of inPlace, still used in the last check of the test,
    // so inPlace must not open another set in between.
    const FileSet& s = inPlace.session.set();
    std::string kinds;
    // One letter for each item of Main, in file order: marker, service, spacer and two markers
    // give "mnmmm", the missing service "s", the stream with first field 1 "x", the three others
    // "yyy", and the link to the sub bouquet "s" again.
    for (size_t i : s.cdsFTV.rowsOfSet(0))
        kinds += s.cdsFTV[i].T;
    EXPECT_EQ(kinds, "mnmmmsxyyys");
    // Main, Hidden and Sub make three. The marker line of bouquets.tv is no child of the tree, and
    // Sub, which is named only inside Main, comes last and is flagged Nested.
    ASSERT_EQ(s.tree.tv().size(), 3u);
    EXPECT_EQ(s.tree.tv().child(1).data.IndexFlags, 519);
    EXPECT_TRUE(s.tree.tv().child(2).data.Nested);
    // Transponder 0499 has no service that would carry it along, so it is held apart; without that
    // it could not be written again.
    EXPECT_EQ(s.unusedTransponders.size(), 1u);
    ASSERT_TRUE(inPlace.session.save()) << inPlace.ui.logText();
    ExpectWrittenSet(own.path());
    // The stray file was removed from the folder, so this copy is what remains of its content.
    EXPECT_TRUE(fs::exists(own.path() / "userbouquet.stray.tv_org"));
    EXPECT_TRUE(fs::exists(own.path() / "lamedb5"));  // neither read nor written, nor removed

    Env elsewhere;
    ExpectCleanOpen(elsewhere, source.path());
    // The folder answer has to be queued before saveAs, which asks for it.
    elsewhere.ui.dirAnswers.push_back(other.str());
    ASSERT_TRUE(elsewhere.session.saveAs()) << elsewhere.ui.logText();
    ExpectWrittenSet(other.path());

    // What was written opens the same way again.
    Env again;
    ASSERT_TRUE(again.session.openFolder(other.str()));
    EXPECT_EQ(again.session.lastOpenErrors().total(), 0) << again.ui.logText();
    EXPECT_EQ(again.session.set().cdsFTV.size(), s.cdsFTV.size());
}

// One block of the services file: a transponder (key, data) or a service (identity, name, data).
using Block = std::vector<std::string>;

// A multiset ignores the order of the blocks but counts equal ones, so losing one of two identical
// blocks still shows as a difference.
std::multiset<Block> Blocks(const std::string& content, std::string_view section, size_t lines) {
    std::multiset<Block> out;
    const std::vector<std::string_view> all = SplitLines(content);
    size_t i = 0;
    while (i < all.size() && all[i] != section)
        ++i;
    // The first ++i steps over the section's own line. "end" is looked for only where a block
    // starts, so a service named "end" does not close the section: with a block at 13 to 15, the
    // next test is at 16. If the section is not found, the result is empty.
    for (++i; i < all.size() && all[i] != "end"; i += lines) {
        Block b;
        // The second condition keeps a block cut off by the end of the file from reading past the
        // lines.
        for (size_t k = 0; k < lines && i + k < all.size(); ++k) {
            // The transponder block's "/" carries nothing; names lose trailing blanks.
            if (section == "transponders" && k == 2) continue;
            b.emplace_back(TrimRight(all[i + k]));
        }
        out.insert(std::move(b));
    }
    return out;
}

// The sets are compared block by block and not byte by byte, so block order, trailing blanks and
// the footer do not count as differences.
TEST(KeptForms, RealSetKeepsEveryBlockOfItsServicesFile) {
    const fs::path real = test::RealSetPath();
    if (!fs::is_directory(real)) GTEST_SKIP() << "no real set at " << real;
    test::TempDir in, out;
    test::CopyFolder(real, in.path());
    Env env;
    ASSERT_TRUE(env.session.openFolder(in.str()));
    EXPECT_EQ(env.session.lastOpenErrors().total(), 0) << env.ui.logText();
    env.ui.dirAnswers.push_back(out.str());
    ASSERT_TRUE(env.session.saveAs()) << env.ui.logText();

    // The original is read from the real folder, not from the copy that was opened, so the
    // comparison does not depend on what the session did to the copy.
    const std::string before = test::ReadFile(real / "lamedb");
    const std::string after = test::ReadFile(out.path() / "lamedb");
    EXPECT_EQ(Blocks(after, "transponders", 3), Blocks(before, "transponders", 3));
    EXPECT_EQ(Blocks(after, "services", 3), Blocks(before, "services", 3));
}

}  // namespace
