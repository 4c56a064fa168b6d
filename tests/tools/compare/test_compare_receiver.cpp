// The comparison with the receiver's set, fetched from the FTP peer into a temporary folder that
// is gone afterwards, whether the comparison ran or the receiver failed.
#include <gtest/gtest.h>

#include "CompareTestSupport.h"
#include "FtpTestSupport.h"

namespace kestrova {
namespace {

using test::DialogStandIn;
using test::Edited;
using test::LoadedSet;
namespace fs = std::filesystem;

// Throws when the folder itself is missing, so a true result means that the test's folder still
// stands and only what was made inside it is gone.
bool Empty(const fs::path& folder) {
    return fs::is_empty(folder);
}

// Counts boxes, not occurrences: the bool of each box adds 0 or 1, however often its text holds
// the needle.
size_t BoxesWith(const test::ScriptedUi& ui, std::string_view needle) {
    size_t n = 0;
    for (const auto& b : ui.boxes)
        n += b.text.find(needle) != std::string::npos;
    return n;
}

class CompareReceiver : public ::testing::Test {
  protected:
    FtpContext context(FtpSettings settings) {
        return FtpContext{std::move(settings), loaded.options, loaded.session,
                          loaded.ui,           ftpLog,         TranslateWith(loaded.ui)};
    }
    LoadedSet loaded{"v4"};
    FtpLog ftpLog;
    test::TempDir temp;
};

TEST_F(CompareReceiver, ComparesWithTheReceiversServicesAndRemovesTheFolder) {
    ASSERT_TRUE(loaded.opened);
    test::FtpPeer peer;
    // The whole fixture tree goes up first and the edited lamedb then replaces its copy; the other
    // way round the peer would serve the unedited file and no row would differ.
    test::PutTree(peer, test::FixturePath("v4"), "/etc/enigma2/");
    test::WriteFile(peer.local("/etc/enigma2/lamedb"),
                    Edited(loaded.servicesText(), {{"\nZDF\n", "\nZDF HD\n"}}));
    const int version = loaded.set().SettingsVersion;
    const int32_t high = loaded.set().HighAceNr;

    DialogStandIn dialog;
    std::vector<DiffRow> rows;
    // The rows are worked out inside the callback and kept in a local, because the other set is
    // only at hand while the dialog runs. Returning false stands for a user who merges nothing,
    // which the command passes on as its own result.
    dialog.act = [&](const OtherSet& other) {
        rows = CompareSets(loaded.set(), other.set, loaded.options, loaded.ui);
        return false;
    };
    FtpContext ftp = context(test::SettingsFor(peer));
    CompareContext c{loaded.set(), loaded.options, loaded.ui, temp.path()};
    EXPECT_FALSE(CompareWithReceiver(c, ftp, dialog));

    ASSERT_EQ(dialog.runs, 1) << loaded.ui.logText();
    EXPECT_TRUE(dialog.fileExisted);
    EXPECT_EQ(fs::path(dialog.shownFile).filename(), "lamedb");
    // The file lies one level down, as temp folder, fetch folder, lamedb, so its parent's parent
    // is the folder given in the context.
    EXPECT_EQ(fs::path(dialog.shownFile).parent_path().parent_path(), temp.path());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, DiffAction::Update);
    EXPECT_EQ(rows[0].name, "ZDF HD");
    EXPECT_TRUE(loaded.ui.boxes.empty());
    EXPECT_TRUE(Empty(temp.path()));
    // Compare mode: the loaded set keeps its version and numbers, nothing was asked.
    EXPECT_EQ(loaded.set().SettingsVersion, version);
    EXPECT_EQ(loaded.set().HighAceNr, high);
    EXPECT_TRUE(loaded.ui.questions.empty());
    EXPECT_FALSE(loaded.session.changed());
}

TEST_F(CompareReceiver, ARefusedLoginOrNoReceiverEndsWithTheErrorsAndNoFolder) {
    ASSERT_TRUE(loaded.opened);
    // Both passes share one loaded set, so the boxes are cleared at the start of each; otherwise
    // the second pass would count those of the first. The log is not cleared.
    for (bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "login refused" : "nothing listens");
        loaded.ui.boxes.clear();
        test::FtpPeerOptions o;
        o.refuseLogin = refuse;
        // Held by pointer so that the second pass can destroy the peer before the command runs.
        // Its settings are taken while it still exists, so they name a port that nobody answers on
        // afterwards.
        auto peer = std::make_unique<test::FtpPeer>(o);
        test::PutTree(*peer, test::FixturePath("v4"), "/etc/enigma2/");
        FtpSettings settings = test::SettingsFor(*peer);
        if (!refuse) peer.reset();

        DialogStandIn dialog;
        FtpContext ftp = context(settings);
        CompareContext c{loaded.set(), loaded.options, loaded.ui, temp.path()};
        EXPECT_FALSE(CompareWithReceiver(c, ftp, dialog));
        EXPECT_EQ(dialog.runs, 0);
        // A refused login is only logged, while a missing receiver raises its own box. Both then
        // get the box about failed retrieval and, last of all, the one about the services file.
        EXPECT_EQ(BoxesWith(loaded.ui, "Could not connect to Dreambox."), refuse ? 0u : 1u);
        if (refuse) {
            EXPECT_TRUE(loaded.ui.logged("Could not login to Dreambox."));
        }
        EXPECT_EQ(BoxesWith(loaded.ui, "There were errors retrieving the files from the Dreambox."), 1u);
        ASSERT_FALSE(loaded.ui.boxes.empty());
        EXPECT_EQ(loaded.ui.boxes.back().text, "Error reading services file");
        EXPECT_TRUE(Empty(temp.path()));
        EXPECT_FALSE(loaded.session.changed());
    }
}

}  // namespace
}  // namespace kestrova
