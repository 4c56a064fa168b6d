// The tab-separated exports: golden files of a small set (also read by a spreadsheet-style reader,
// see check_exports.py), the locale's decimal separator and the commands' questions and boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ExchangeTestSupport.h"
#include "NewBouquet.h"
#include "TabExport.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

const fs::path kHere = KESTROVA_EXCHANGE_TESTS;

// The small set of this folder, plus what only the program makes: its own mark on a service and
// a provider bouquet with a negative number, whose entries keep their sequence order.
void OpenExportSet(ExchangeEnv& env, const fs::path& dir) {
    CopyFolder(kHere / "set", dir);
    ASSERT_TRUE(env.session.openFolder(dir.string())) << env.ui.logText();
    FileSet& set = env.set();
    ASSERT_EQ(env.session.lastOpenErrors().total(), 0) << env.ui.logText();
    // The literal 0xFFFF0000 is unsigned, and braces refuse to narrow it to a signed field; the
    // cast gives -65536.
    const ServiceKey hotBird{6, 0x01300000, 0x20, 3, 1}, alpha{1, 0x00C00000, 0x401, 1, 1},
        cable{0x11, static_cast<int32_t>(0xFFFF0000), 5, 1, 1};
    // The bit is added with |=, so flags read from the files stay as they were.
    set.cdsSERV.getMutable(hotBird)->servFlags |= kFlagOwnMark;
    std::optional<TListData> made = NewBouquet(set, BouquetKind::Provider, env.ui);
    // The optional is tested first, because Number may be read only when a bouquet was made.
    ASSERT_TRUE(made && made->Number < 0);
    set.tree.providers().add("Made Here", *made);
    int32_t seq = 0;
    // Sequence numbers run 1, 2, 3 over the SIDs 6, 1 and 17. As these are not ascending, an
    // export sorted by SID would differ from one in sequence order.
    for (const ServiceKey& k : {hotBird, alpha, cable}) {
        const ServiceRow* s = set.cdsSERV.get(k);
        ASSERT_NE(s, nullptr);
        EntryRow e;
        e.SeqNr = ++seq;
        e.Name = s->servCleanName;
        e.SID = k.sid, e.Uniq = k.uniq, e.TSID = k.tsid, e.NID = k.nid, e.ServType = k.type;
        // The bouquet's own number ties the entry to it; both must come from the same made value.
        e.SetNr = made->Number;
        e.AceNr = s->servAceNr;
        set.cdsFBQ.append(e);
    }
    // Later tests count the waits and read the first one, so none may remain from the setup.
    env.ui.waits.clear();
}

void ExpectGolden(const std::string& text, const char* name) {
    const fs::path golden = kHere / "golden" / name;
    // Setting the variable, even to an empty value, rewrites the golden file before it is read
    // back. Such a run records the output instead of checking it.
    if (std::getenv("KESTROVA_UPDATE_GOLDEN")) WriteFile(golden, text);
    EXPECT_EQ(text, ReadFile(golden)) << name;
}

TEST(TabExport, ServicesAndBouquetsMatchTheirGoldenFiles) {
    TempDir dir;
    ExchangeEnv env;
    OpenExportSet(env, dir.path());
    // The separator is passed in, so the golden files do not depend on the machine's locale.
    ExpectGolden(ExportServicesText(env.set(), '.'), "services.txt");
    ExpectGolden(ExportBouquetsText(env.set(), '.'), "bouquets.txt");
}

TEST(TabExport, PositionsTakeTheLocaleSeparatorAndProgressFollowsTheRows) {
    TempDir dir;
    ExchangeEnv env;
    OpenExportSet(env, dir.path());
    const std::string text = ExportServicesText(env.set(), ',', &env.ui);
    // The tabs on both sides make this match a whole field: a negative position keeps its sign and
    // its zero decimal.
    EXPECT_NE(text.find("\t-3,0\t"), std::string::npos);
    EXPECT_NE(text.find("\t19,2\tAstra 19.2E\t"), std::string::npos);
    EXPECT_EQ(text.find("\t19.2\t"), std::string::npos);
    EXPECT_TRUE(env.ui.waits.empty());  // fewer than 25 services

    ExportBouquetsText(env.set(), '.', &env.ui);
    // ASSERT stops the test here, since back() on an empty vector is undefined.
    ASSERT_EQ(env.ui.waits.size(), 5u);  // one step per bouquet
    EXPECT_EQ(env.ui.waits.back().pos, 5);
}

struct ExportCommand : ::testing::Test {
    TempDir dir;
    ExchangeEnv env;
    // A fatal failure during SetUp makes the test framework skip the test body, unlike the plain
    // tests above, which would run on after a failed OpenExportSet.
    void SetUp() override { OpenExportSet(env, dir.path()); }
};

TEST_F(ExportCommand, OffersTheSetFolderAndAlwaysConfirmsTheWrite) {
    // ExchangeEnv switches this on; with it off, the box naming the saved file must still appear.
    env.options.ShowResultMsg = false;
    const std::string target = (dir.path() / "out.txt").string();
    // With a file already in place, the export must replace its text without a question and leave
    // no _bak copy.
    WriteFile(target, "old");
    env.hooks.saveAnswer = target;
    ASSERT_TRUE(ExportServices(env.set(), env.ui, env.hooks, env.options));
    EXPECT_EQ(env.hooks.proposals, std::vector<std::string>{dir.str() + "/Kestrova Export Services.txt"});
    EXPECT_TRUE(env.ui.questions.empty());
    EXPECT_EQ(ReadFile(target), ExportServicesText(env.set(), '.'));
    EXPECT_FALSE(fs::exists(target + "_bak"));
    ASSERT_EQ(env.ui.boxes.size(), 1u);
    EXPECT_EQ(env.ui.boxes[0].text, "Export file saved to " + target);
    EXPECT_TRUE(env.ui.logged("Exporting services to " + target));
    // ExportServicesText alone reports no wait for this small set, so the first one, with its
    // maximum of 8, comes from the command around it.
    EXPECT_EQ(env.ui.waits.front().max, 8);
    EXPECT_EQ(env.ui.waits.back().cmd, WaitCommand::Free);

    ASSERT_TRUE(ExportBouquets(env.set(), env.ui, env.hooks, env.options));
    EXPECT_EQ(env.hooks.proposals.back(), dir.str() + "/Kestrova Export Bouquets.txt");
    EXPECT_EQ(ReadFile(target), ExportBouquetsText(env.set(), '.'));
}

TEST_F(ExportCommand, UnsavedChangesAreAskedAboutFirst) {
    env.session.markChanged();
    env.hooks.saveAnswer = (dir.path() / "out.txt").string();
    env.ui.answers = {Answer::Cancel};
    EXPECT_FALSE(ExportBouquets(env.set(), env.ui, env.hooks, env.options));
    ASSERT_EQ(env.ui.questions.size(), 1u);
    EXPECT_EQ(
        env.ui.questions[0].text,
        "You made changes that are not yet saved!\n\nDo you want to save them before making an export file?");
    // Cancel ends the command before the file dialog, so no name was proposed.
    EXPECT_TRUE(env.hooks.proposals.empty());

    // No exports without saving. The set stays changed, which is why the next call asks again.
    env.ui.answers = {Answer::No};
    EXPECT_TRUE(ExportBouquets(env.set(), env.ui, env.hooks, env.options));
    EXPECT_EQ(env.hooks.saves, 0);

    env.ui.answers = {Answer::Yes};
    EXPECT_TRUE(ExportBouquets(env.set(), env.ui, env.hooks, env.options));
    EXPECT_EQ(env.hooks.saves, 1);
    // TestHooks::save passes the call on to the session, so Yes really clears the changed state.
    EXPECT_FALSE(env.session.changed());
}

TEST_F(ExportCommand, CancelledDialogAndFailedWriteWriteNothing) {
    // saveAnswer is still unset here, which counts as a cancelled dialog: the command returns
    // false and shows no box.
    EXPECT_FALSE(ExportServices(env.set(), env.ui, env.hooks, env.options));
    EXPECT_TRUE(env.ui.boxes.empty());

    // The parent folder does not exist, so the write fails. The command must report one error, end
    // its wait display all the same and not create the folder.
    env.hooks.saveAnswer = (dir.path() / "missing" / "out.txt").string();
    EXPECT_FALSE(ExportServices(env.set(), env.ui, env.hooks, env.options));
    ASSERT_EQ(env.ui.boxes.size(), 1u);
    EXPECT_EQ(env.ui.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(env.ui.waits.back().cmd, WaitCommand::Free);
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

}  // namespace
}  // namespace kestrova::test
