/*
 * Checks that an edit to one transponder reaches everything that refers to it. ShowTransponder
 * starts from any one service and collects the transponder and its services; CheckTransponder
 * tests edited fields, and SaveTransponder checks for clashes, asks when the new key already
 * exists, and then changes the rows. The first tests work on a small parsed set with scripted
 * answers, so an answer must be queued before the save that asks. The later ones follow a key
 * change into bouquets, alternatives, locks and the store of unused transponders.
 */
#include <gtest/gtest.h>

#include <functional>

#include "DetailsTestSupport.h"
#include "EditorHooks.h"
#include "ListOptions.h"
#include "ShownBouquet.h"
#include "TextUtil.h"
#include "TransponderEditor.h"

using namespace kestrova;
using test::Contains;
namespace fs = std::filesystem;

namespace {

// SID 1 with type 1 exists on both 0401 and 0403, so merging those two would give two services one
// key. The cable SIDs 11 and 12 occur nowhere else, so that transponder can move without a clash.
constexpr const char* kLamedb =
    "eDVB services /4/\n"
    "transponders\n"
    "00c00000:0401:0001\n\ts 11229500:22000000:1:2:192:2:0:1:2:2:2\n/\n"
    "00c00000:0403:0001\n\ts 11362000:22000000:0:2:192:2:0\n/\n"
    "ffff0000:0005:0001\n\tc 346000:6900000:0:3:0:0:0\n/\n"
    "end\n"
    "services\n"
    "0001:00c00000:0401:0001:1:0\nzdf info\np:ZDF\n"
    "0002:00c00000:0401:0001:1:0\nARD alpha\np:ARD\n"
    "0010:00c00000:0401:0001:2:0\nBayern 1\np:BR\n"
    "0001:00c00000:0403:0001:1:0\nDas Erste HD\np:ARD\n"
    "0003:00c00000:0403:0001:2:0\nRadio Eins\np:RBB\n"
    "0011:ffff0000:0005:0001:1:0\nCable One\np:Kabel\n"
    "0012:ffff0000:0005:0001:1:0\nCable Two\np:Kabel\n"
    "end\n";

// Fixture with a set of seven services on three transponders and a user interface that answers
// from a queue and records its questions. An empty question list therefore proves that a save went
// through, or was refused, without asking.
struct Transponders : ::testing::Test {
    FileSetOptions options;
    std::unique_ptr<FileSet> set = test::SetFromServices(kLamedb, options);
    test::ScriptedUi ui;

    // The SID alone would not do here, as SID 1 exists on two transponders. A pair that is not
    // found gives 0.
    int32_t ace(int32_t sid, int32_t tsid) {
        for (const ServiceRow& s : set->cdsSERV.rows())
            if (s.servSID == sid && s.servTSID == tsid) return s.servAceNr;
        return 0;
    }
    TransponderForm show(int32_t sid, int32_t tsid) {
        // Reads the optional without a check, so callers have to name a service that exists.
        return *ShowTransponder(*set, ace(sid, tsid), options);
    }
    std::vector<int32_t> frequencies() {
        std::vector<int32_t> v;
        for (const ServiceRow& s : set->cdsSERV.rows())
            v.push_back(s.servFreq);
        return v;
    }
};

TEST_F(Transponders, ShowsTheTransponderAndItsServices) {
    // Opened from SID 2, the second service, yet the form describes the whole transponder with its
    // three services.
    TransponderForm form = show(2, 0x401);
    EXPECT_EQ(form.key, (TransponderKey{0xC00000, 0x401, 1}));
    EXPECT_EQ(form.fields.positionText, "19.2");
    EXPECT_EQ(form.fields.frequency, "11229");
    EXPECT_EQ(form.fields.symbolRate, "22000");
    EXPECT_EQ(form.fields.polarisation, 1);
    EXPECT_EQ(form.fields.fec, 2);
    EXPECT_EQ(form.fields.sat.system, 1);
    // Asserted before the entries are read by index.
    ASSERT_EQ(form.services.size(), 3u);

    // Names without regard to case; SIDs as numbers; types as text.
    SortTransponderServices(form.services, TransponderColumn::Name);
    EXPECT_EQ(form.services[0].name, "ARD alpha");
    EXPECT_EQ(form.services[1].name, "Bayern 1");
    EXPECT_EQ(form.services[2].name, "zdf info");
    // The SIDs are 1, 2 and 16 (hex 10 in the file). Sorted as text, 16 would come before 2, so
    // the last entry tells the two orders apart.
    SortTransponderServices(form.services, TransponderColumn::SID);
    EXPECT_EQ(form.services[0].sid, 1);
    EXPECT_EQ(form.services[2].sid, 16);
    // "Radio" sorts before "TV", which brings the one radio service to the front.
    SortTransponderServices(form.services, TransponderColumn::Type);
    EXPECT_EQ(form.services[0].typeText, "Radio");

    TransponderForm cable = show(0x11, 5);
    EXPECT_FALSE(cable.satellite());
    EXPECT_EQ(cable.fields.positionText, "Cable");
    EXPECT_EQ(cable.fields.otherParameters, ":6900000:0:3:0:0:0");
}

struct TpCase {
    // Label for the failure output; the change is applied to shown fields that are valid, and a
    // null message means the check has to accept them.
    const char* what;
    std::function<void(TransponderFields&)> change;
    const char* message;
};

class TransponderChecks : public Transponders, public ::testing::WithParamInterface<TpCase> {};

TEST_P(TransponderChecks, FirstFailingMessage) {
    // SID 2 lies on the DVB-S2 transponder, which is what makes a missing rolloff an error in the
    // table.
    TransponderForm form = show(2, 0x401);
    TransponderFields f = form.fields;
    GetParam().change(f);
    // Calls the check directly, so no question can come up and the rows stay as they are.
    auto message = CheckTransponder(*set, form, f, options);
    if (GetParam().message)
        EXPECT_EQ(message.value_or("(accepted)"), GetParam().message) << GetParam().what;
    else
        EXPECT_FALSE(message) << GetParam().what << ": " << *message;
}

using TF = TransponderFields&;
constexpr const char* kMandatory = "Enter something in all fields marked with a red *!";
// The two-fault cases pin the order frequency, network ID, transponder ID. Others pin the number
// format: a minus between digits or on its own is no number, and a negative symbol rate is refused
// although it is one. IDs may go up to 65535.
INSTANTIATE_TEST_SUITE_P(
    Table, TransponderChecks,
    ::testing::Values(
        TpCase{"unchanged", [](TF) {}, nullptr},
        TpCase{"no position", [](TF f) { f.position.reset(); }, kMandatory},
        TpCase{"no namespace", [](TF f) { f.namespaceText = " "; }, kMandatory},
        TpCase{"no FEC", [](TF f) { f.fec = kNoChoice; }, kMandatory},
        TpCase{"DVB-S2 without rolloff", [](TF f) { f.sat.rolloff = kNoChoice; }, kMandatory},
        TpCase{"frequency before NID",
               [](TF f) {
                   // Both fields hold bad text; the message must be about the frequency.
                   f.frequency = "x";
                   f.networkId = "x";
               },
               "Frequency must be a numeric value!"},
        TpCase{"NID before TSID",
               [](TF f) {
                   // One value is out of range and the other is no number at all, so the order
                   // decides here and not the kind of fault.
                   f.networkId = "65536";
                   f.transponderId = "x";
               },
               "Network ID must be a numeric value!"},
        TpCase{"TSID", [](TF f) { f.transponderId = "1-2"; }, "Transponder ID must be a numeric value!"},
        TpCase{"largest TSID", [](TF f) { f.transponderId = "65535"; }, nullptr},
        TpCase{"namespace", [](TF f) { f.namespaceText = "-"; }, "Namespace must be a numeric value!"},
        TpCase{"symbol rate", [](TF f) { f.symbolRate = "-22000"; }, "Symbolrate must be a numeric value!"}));

TEST_F(Transponders, ChangingOnlyTheFecKeepsEveryExactFrequency) {
    TransponderForm form = show(1, 0x401);
    TransponderFields f = form.fields;
    f.fec = 4;
    TransponderSaved saved = SaveTransponder(*set, form, f, options, ui);
    ASSERT_EQ(saved.status, TransponderSaveStatus::Saved) << saved.message;
    EXPECT_EQ(saved.services, 3u);
    for (const ServiceRow& s : set->cdsSERV.rows()) {
        if (s.servTSID != 0x401) continue;
        // The form showed 11229. Since that text was not changed, the save keeps 11229500 and does
        // not write 11229000 back.
        EXPECT_EQ(s.servFreq, 11229500);
        EXPECT_EQ(s.servFEC, 4);
        EXPECT_EQ(s.servTrExtra, ":2:0:1:2:2:2");
    }
    // The key is the same as before, so there is no other transponder to merge with and nothing to
    // ask.
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(Transponders, CableKeepsItsPositionPolarisationAndFec) {
    TransponderForm form = show(0x11, 5);
    TransponderFields f = form.fields;
    f.frequency = "354";
    // For cable the symbol rate is changed through this text, as its first item; the third item,
    // the FEC, stays 3.
    f.otherParameters = ":6875000:0:3:0:0:0";
    ASSERT_EQ(SaveTransponder(*set, form, f, options, ui).status, TransponderSaveStatus::Saved);
    // Both services of the transponder are looked at, since a save that changed only the one the
    // form was opened from would split it.
    for (int32_t sid : {0x11, 0x12}) {
        const ServiceRow& s = set->cdsSERV[static_cast<size_t>(set->cdsSERV.findByAceNr(ace(sid, 5)))];
        EXPECT_EQ(s.servPos, kPosCable);
        EXPECT_EQ(s.servFreq, 354000);
        EXPECT_EQ(s.servFEC, 3);
        EXPECT_EQ(s.servPol, 0);
        EXPECT_EQ(s.servTrExtra, ":6875000:0:3:0:0:0");
    }
}

TEST_F(Transponders, MovingOntoAnExistingTransponderAsksAndNoChangesNothing) {
    // The services of 0401 (SIDs 1, 2, 16) onto 0403, which also has a TV service with SID 1: refused.
    TransponderForm form = show(2, 0x401);
    TransponderFields f = form.fields;
    // The field takes decimal text, so 0x403 is entered as 1027. Namespace and network ID are
    // already those of the target.
    f.transponderId = std::to_string(0x403);
    const std::vector<ServiceRow> before = set->cdsSERV.rows();
    TransponderSaved refused = SaveTransponder(*set, form, f, options, ui);
    EXPECT_EQ(refused.status, TransponderSaveStatus::Refused);
    EXPECT_EQ(refused.message, kMsgMergeDuplicates);
    // A clash of services is found before the question, so the user is not asked about a merge
    // that cannot be done.
    EXPECT_TRUE(ui.questions.empty());

    // 0403 onto 0401 is the same clash; the cable transponder onto 0401 is not: it asks.
    TransponderForm cable = show(0x11, 5);
    TransponderFields c = cable.fields;
    // The network ID is 1 on both sides, so TSID and namespace are enough to reach the key of the
    // satellite transponder.
    c.transponderId = std::to_string(0x401);
    c.namespaceText = std::to_string(0xC00000);
    // Queued before the save, which reads its answer while it runs.
    ui.answers.push_back(Answer::No);
    EXPECT_EQ(SaveTransponder(*set, cable, c, options, ui).status, TransponderSaveStatus::Declined);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_TRUE(Contains(ui.questions[0].text, "a transponder with this key already exists."));
    ASSERT_EQ(set->cdsSERV.size(), before.size());
    // Key and frequency together cover both halves of a move, so a partial change before the No
    // would show up here.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(set->cdsSERV[i].key(), before[i].key());
        EXPECT_EQ(set->cdsSERV[i].servFreq, before[i].servFreq);
    }

    ui.answers.push_back(Answer::Yes);
    // The same form and fields are used again. That works because the declined save left the set
    // as the form describes it.
    TransponderSaved merged = SaveTransponder(*set, cable, c, options, ui);
    ASSERT_EQ(merged.status, TransponderSaveStatus::Saved);
    EXPECT_EQ(merged.services, 2u);
    // Found under namespace C00000 and TSID 401, the service has moved over; a negative index
    // would mean there is no such key.
    EXPECT_GE(set->cdsSERV.find(ServiceKey{0x11, 0xC00000, 0x401, 1, 1}), 0);
}

TEST_F(Transponders, APositionMissingFromThePositionsCannotBeSavedUntilChosen) {
    set->cdsPos.clear();
    // The services sit at 192 and the list now offers just 130, so there is no entry for the form
    // to select.
    set->cdsPos.add(PosRow{130, "13.0", "13.0"});
    TransponderForm form = show(1, 0x403);
    EXPECT_FALSE(form.fields.position);
    TransponderFields f = form.fields;
    EXPECT_EQ(CheckTransponder(*set, form, f, options).value_or(""), kMandatory);
    // Value and text are set together, as a choice from the list would do. The namespace stays as
    // it was, so the key does not change and no answer is needed.
    f.position = 130;
    f.positionText = "13.0";
    ASSERT_EQ(SaveTransponder(*set, form, f, options, ui).status, TransponderSaveStatus::Saved);
    EXPECT_EQ(set->cdsSERV[static_cast<size_t>(set->cdsSERV.findByAceNr(ace(3, 0x403)))].servPos, 130);
}

// An open bouquet with what it needs. It is built from the four members above it, so it has to be
// declared last; that also makes it the first to be destroyed.
struct Shown {
    FileSetOptions fileOptions;
    ListOptions options;
    BasicUiPort ui;
    EditorHooks hooks;
    ShownBouquet bouquet{fileOptions, options, ui, hooks};
};

TEST(TransponderKeyChange, ServicesEntriesLocksAndAlternativesAreWrittenWithTheNewKey) {
    test::OpenedSet s;
    s.open("v4", [](const fs::path& dir) {
        // A lock of a service the set lacks, on the same transponder.
        std::string locks = test::ReadFile(dir / "blacklist");
        // SID 9 has no service row. A key change that went through the services alone would miss
        // this lock and leave it on 401.
        test::WriteFile(dir / "blacklist", locks + "1:0:1:9:401:1:C00000:0:0:0:\n");
    });
    Shown shown;
    // The bouquet is opened before the change so that rows already loaded into the editor have to
    // be moved as well.
    ASSERT_TRUE(shown.bouquet.ShowDetails(s.set(), BouquetKind::TV, s.set().tree.tv().child(0).data.Number));

    TransponderForm form = *ShowTransponder(s.set(), s.aceOf(1), s.options);
    TransponderFields f = form.fields;
    f.transponderId = std::to_string(0x402);
    // Changed together with the key, so the written transponder must show both the new TSID and
    // the new tuning.
    f.symbolRate = "27500";
    // Passing the open bouquet lets the save change its shown rows. Without that they would keep
    // 401, and storing them afterwards would bring the old key back.
    TransponderSaved saved = SaveTransponder(s.set(), form, f, s.options, s.ui, &shown.bouquet);
    ASSERT_EQ(saved.status, TransponderSaveStatus::Saved) << saved.message;
    EXPECT_EQ(saved.services, 2u);
    size_t shownMoved = 0;
    for (const DetRow& r : shown.bouquet.rows())
        shownMoved += r.TSID == 0x402 ? 1 : 0;
    EXPECT_EQ(shownMoved, 3u);  // the alternatives entry carries its first member's key
    // The shown rows go back into the set before it is written; after the write they would be
    // missing from the files read below.
    shown.bouquet.StoreDetails(s.set());

    s.saveAndReopen();
    const std::string lamedb = s.file("lamedb");
    EXPECT_TRUE(Contains(lamedb, "00c00000:0402:0001\n\ts 11229000:27500000:1:2:192:2:0:1:2:2:2\n"))
        << lamedb;
    EXPECT_TRUE(Contains(lamedb, "0001:00c00000:0402:0001:1:0\n"));
    EXPECT_TRUE(Contains(lamedb, "0002:00c00000:0402:0001:1:0\n"));
    // Covers transponder and service lines alike: an old key left in either would contain this
    // text.
    EXPECT_FALSE(Contains(lamedb, ":0401:"));
    const std::string fav = s.file("userbouquet.favourites.tv");
    EXPECT_TRUE(Contains(fav, "#SERVICE 1:0:1:1:402:1:C00000:0:0:0:\r\n")) << fav;
    // The name after the double colon belongs to the entry and must survive the change of its key.
    EXPECT_TRUE(Contains(fav, "#SERVICE 1:0:1:2:402:1:C00000:0:0:0::Zweites")) << fav;
    EXPECT_FALSE(Contains(fav, ":401:"));
    const std::string alt = s.file("alternatives.news.tv");
    EXPECT_FALSE(Contains(alt, ":401:")) << alt;
    EXPECT_TRUE(Contains(alt, "1:0:1:2:402:1:C00000:0:0:0::Second choice"));
    const std::string locks = s.file("blacklist");
    EXPECT_TRUE(Contains(locks, "1:0:1:2:402:1:C00000:0:0:0:")) << locks;
    // The lock without a service has followed the transponder too: only the TSID part went from
    // 401 to 402.
    EXPECT_TRUE(Contains(locks, "1:0:1:9:402:1:C00000:0:0:0:")) << locks;
    // The files were read again after saving, so a reference left without its target would be
    // likely to surface here as an open error.
    EXPECT_EQ(s.session.lastOpenErrors().total(), 0) << s.ui.logText();
}

}  // namespace

namespace {

TEST(TransponderKeyChange, AKeyOfAnUnusedTransponderLeavesTheUnusedStore) {
    // 0402 is listed without services; the services of 0401 move onto it.
    std::string lamedb = kLamedb;
    // Searching for "end" together with "services" finds the end of the transponder list and not
    // the one that closes the file. The four characters replaced are "end" and its line break,
    // which the new text puts back after the added transponder.
    lamedb.replace(lamedb.find("end\nservices"), 4,
                   "00c00000:0402:0001\n\ts 11250000:27500000:0:2:192:2:0\n/\nend\n");
    FileSetOptions options;
    std::unique_ptr<FileSet> set = test::SetFromServices(lamedb, options);
    test::ScriptedUi ui;
    const TransponderKey unused{0xC00000, 0x402, 1};
    // Makes sure the transponder really starts out as unused; otherwise the check for its absence
    // at the end would prove nothing.
    ASSERT_NE(set->unusedTransponders.get(unused), nullptr);
    const size_t storedBefore = set->unusedTransponders.size();

    int32_t aceNr = 0;
    for (const ServiceRow& s : set->cdsSERV.rows())
        if (s.servSID == 1 && s.servTSID == 0x401) aceNr = s.servAceNr;
    TransponderForm form = *ShowTransponder(*set, aceNr, options);
    TransponderFields f = form.fields;
    f.transponderId = std::to_string(0x402);
    // A transponder without services still counts as existing, so the save asks before it takes
    // over the key.
    ui.answers.push_back(Answer::Yes);
    const TransponderSaved saved = SaveTransponder(*set, form, f, options, ui);
    ASSERT_EQ(saved.status, TransponderSaveStatus::Saved) << saved.message;
    EXPECT_EQ(saved.services, 3u);
    // The key now belongs to three services. Left in the store as well, the transponder would be
    // known twice, with two different tunings.
    EXPECT_EQ(set->unusedTransponders.get(unused), nullptr);
    // Exactly one entry fewer: other stored transponders must not go with it.
    EXPECT_EQ(set->unusedTransponders.size(), storedBefore - 1);
}

}  // namespace
