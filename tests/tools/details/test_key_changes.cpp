/*
 * Edits services and transponders of an opened fixture set, then checks the result twice: in the
 * tables in memory, and in the files after a save and a reopen. A change goes through a form read
 * from the set, a changed copy of its fields, and a save that gets both. Where a bouquet is on
 * display, it holds rows of its own, so a test passes it to the save, checks those rows and stores
 * them before the set is written. The parameterised tests at the end repeat the same cycle over
 * settings versions and reception types.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "DetailsTestSupport.h"
#include "EditorHooks.h"
#include "KeyChanges.h"
#include "ListOptions.h"
#include "ServiceDetails.h"
#include "ShownBouquet.h"
#include "TransponderEditor.h"

using namespace kestrova;
using test::Contains;
namespace fs = std::filesystem;

namespace {

// Binary mode writes the caller's "\r\n" unchanged on every platform. The stream is a temporary,
// so the file is flushed and closed before the set is opened from it.
void Append(const fs::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary | std::ios::app) << text;
}

// Every key of every table, to show that a refused change left them all alone.
std::vector<ServiceKey> AllKeys(const FileSet& set) {
    // Keys are collected in table and row order, so comparing two results also shows a row that
    // was added, removed or moved, not just a changed key.
    std::vector<ServiceKey> keys;
    for (const ServiceRow& s : set.cdsSERV.rows())
        keys.push_back(s.key());
    // The tables are listed by address because a braced list of the tables themselves would copy
    // them.
    for (const EntryTable* t : {&set.cdsFTV, &set.cdsFRD, &set.cdsFBQ})
        for (const EntryRow& e : t->rows())
            keys.push_back(e.key());
    for (const LockRow& l : set.cdsLock.rows())
        keys.push_back(l.key());
    for (const AltRow& a : set.cdsAlt.rows())
        keys.push_back(a.key());
    return keys;
}

// The bouquet is declared last because its initializer uses the four members above it, and members
// are built in declaration order. These fileOptions are separate from OpenedSet::options: both are
// defaults for "v4", but opening "v2" changes PathUserBouquets only in the set's own.
struct Shown {
    FileSetOptions fileOptions;
    ListOptions options;
    BasicUiPort ui;
    EditorHooks hooks;
    ShownBouquet bouquet{fileOptions, options, ui, hooks};
};

// The form stays as it was shown and only the copy of its fields is changed, so the save can tell
// the old identity from the entered one. The service is found by SID alone, so the first row with
// that SID is taken. Pass `shown` when a bouquet is on display and its rows have to follow.
DetailsSaved Edit(test::OpenedSet& s, int32_t sid, const std::function<void(DetailsFields&)>& change,
                  ShownBouquet* shown = nullptr) {
    DetailsForm form = *ShowServiceDetails(s.set(), DetailsMode::Edit, s.aceOf(sid), s.options, "");
    DetailsFields f = form.fields;
    change(f);
    return SaveServiceDetails(s.set(), form, f, s.options, shown);
}

TEST(IdentityChange, EntriesLocksAndAlternativesFollowIntoTheWrittenFiles) {
    test::OpenedSet s;
    s.open("v4");
    // The favourites are shown: their live rows must follow too, or the next store writes the old keys.
    Shown shown;
    ASSERT_TRUE(shown.bouquet.ShowDetails(s.set(), BouquetKind::TV, s.set().tree.tv().child(0).data.Number));

    // ZDF (locked, renamed in the favourites, an alternative) gets SID 0x22; Das Erste HD type 25.
    DetailsSaved saved = Edit(
        s, 2, [](DetailsFields& f) { f.serviceId = "34"; }, &shown.bouquet);
    ASSERT_TRUE(saved.ok) << saved.message;
    // IDs are typed in decimal, so "34" becomes SID 0x22. The key's parts stand in the order of a
    // lamedb service line: 0022:00c00000:0401:0001:1.
    EXPECT_EQ(saved.from, (ServiceKey{2, 0xC00000, 0x401, 1, 1}));
    EXPECT_EQ(saved.to, (ServiceKey{0x22, 0xC00000, 0x401, 1, 1}));
    ASSERT_TRUE(Edit(
                    s, 1, [](DetailsFields& f) { f.serviceType = "25"; }, &shown.bouquet)
                    .ok);
    EXPECT_GE(s.set().cdsSERV.find(ServiceKey{0x22, 0xC00000, 0x401, 1, 1}), 0);
    // Looks at the display's own rows before they are stored, so this result does not depend on
    // what the save did to the set's tables.
    bool shownFollowed = false;
    for (const DetRow& r : shown.bouquet.rows())
        shownFollowed = shownFollowed || r.key() == ServiceKey{0x22, 0xC00000, 0x401, 1, 1};
    EXPECT_TRUE(shownFollowed);
    // Has to come before the save, so that the file checks below cover the rows stored from the
    // display as well.
    shown.bouquet.StoreDetails(s.set());

    s.saveAndReopen();
    const std::string lamedb = s.file("lamedb");
    EXPECT_TRUE(Contains(lamedb, "0022:00c00000:0401:0001:1:0\nZDF\n"));
    EXPECT_TRUE(Contains(lamedb, "0001:00c00000:0401:0001:25:0\nDas Erste HD\n"));
    EXPECT_FALSE(Contains(lamedb, "0002:00c00000:0401"));
    const std::string fav = s.file("userbouquet.favourites.tv");
    EXPECT_TRUE(Contains(fav, "#SERVICE 1:0:1:22:401:1:C00000:0:0:0::Zweites")) << fav;
    // Bouquet references are upper hex without leading zeros, with type and SID ahead of TSID and
    // NID. Type 25 is therefore 19 here, while the lamedb line above has it in decimal.
    EXPECT_TRUE(Contains(fav, "#SERVICE 1:0:19:1:401:1:C00000:0:0:0:")) << fav;
    // The leading colon keeps the new ":22:401" from matching, and leaving out the type finds the
    // old SID under any type.
    EXPECT_FALSE(Contains(fav, ":2:401:1:C00000"));
    const std::string alt = s.file("alternatives.news.tv");
    EXPECT_TRUE(Contains(alt, "1:0:1:22:401:1:C00000:0:0:0::Second choice")) << alt;
    EXPECT_TRUE(Contains(alt, "1:0:19:1:401:1:C00000:0:0:0:")) << alt;
    EXPECT_TRUE(Contains(s.file("blacklist"), "1:0:1:22:401:1:C00000:0:0:0:"));
    ASSERT_TRUE(s.service(0x22));
    // The lock is read back from the blacklist, so it is set only if the entry there carries the
    // new key.
    EXPECT_EQ(s.service(0x22)->servLock, 1);
    EXPECT_EQ(s.session.lastOpenErrors().total(), 0) << s.ui.logText();
}

TEST(Rename, EntriesShowTheNewNameAndAlternativesGroupsKeepTheirs) {
    test::OpenedSet s;
    s.open("v4");
    Shown shown;
    ASSERT_TRUE(shown.bouquet.ShowDetails(s.set(), BouquetKind::TV, s.set().tree.tv().child(0).data.Number));
    // Named like the group it leads first, then renamed again: the group's entry keeps "News".
    ASSERT_TRUE(Edit(
                    s, 1, [](DetailsFields& f) { f.name = "News"; }, &shown.bouquet)
                    .ok);
    ASSERT_TRUE(Edit(
                    s, 1, [](DetailsFields& f) { f.name = "Erstes"; }, &shown.bouquet)
                    .ok);
    std::vector<std::string> names;
    for (const DetRow& r : shown.bouquet.rows())
        if (r.key() == ServiceKey{1, 0xC00000, 0x401, 1, 1}) names.push_back(r.Name);
    // Both rows have the same key: the service's own entry follows the second rename, the group's
    // entry does not. After the first rename both were called "News", so the name alone could not
    // tell them apart.
    EXPECT_EQ(names, (std::vector<std::string>{"Erstes", "News"}));
    for (size_t i : s.set().cdsAlt.withKey(ServiceKey{1, 0xC00000, 0x401, 1, 1}))
        EXPECT_EQ(s.set().cdsAlt[i].altName, "Erstes");
    shown.bouquet.StoreDetails(s.set());

    s.saveAndReopen();
    // The group must still be written as a link to its alternatives file, although its entry
    // shares the key of the renamed service.
    EXPECT_TRUE(Contains(s.file("userbouquet.favourites.tv"), "FROM BOUQUET \"alternatives.news.tv\""));
    const std::string alt = s.file("alternatives.news.tv");
    EXPECT_TRUE(Contains(alt, "#NAME News")) << alt;
    EXPECT_TRUE(Contains(alt, "1:0:1:1:401:1:C00000:0:0:0:")) << alt;
    EXPECT_TRUE(Contains(s.file("lamedb"), "\nErstes\n"));
}

TEST(IdentityChange, ACollisionIsRefusedAndEveryTableStaysAsItWas) {
    test::OpenedSet s;
    s.open("v4");
    const std::vector<ServiceKey> before = AllKeys(s.set());
    // ZDF and Das Erste HD differ only in their SID here, so SID 1 would give ZDF the other's
    // complete key.
    DetailsSaved saved = Edit(s, 2, [](DetailsFields& f) { f.serviceId = "1"; });
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.message, kMsgIdentityExists);
    EXPECT_EQ(AllKeys(s.set()), before);
}

TEST(PresentInBouquets, TvBouquetsFirstThenProvidersOneLinePerEntry) {
    test::OpenedSet s;
    // Set before the open, because the line appended below repeats a service the favourites
    // already hold, and both entries are expected in the result.
    s.options.AllowDuplicates = true;
    // Version 2 writes provider bouquets; the favourites hold Das Erste HD twice.
    s.open("v2", [](const fs::path& dir) {
        Append(dir / "userbouquet.ace00.tv", "#SERVICE: 1:0:1:1:401:1:c00000:0:0:0:\r\n");
    });
    DetailsForm form = *ShowServiceDetails(s.set(), DetailsMode::Edit, s.aceOf(1), s.options, "");
    EXPECT_EQ(form.presentInBouquets,
              (std::vector<std::string>{"Favourites (TV) (TV User Bouquets)",
                                        "Favourites (TV) (TV User Bouquets)", "ARD (Providers)"}));
    // Copy and new services list none.
    EXPECT_TRUE(
        ShowServiceDetails(s.set(), DetailsMode::Copy, s.aceOf(1), s.options, "")->presentInBouquets.empty());
}

// Edits and copies of satellite, cable and terrestrial services survive a save and a reopen in
// every settings version.
struct RoundTrip {
    // Also decides which file the replacement text goes to: "services" for "v2", "lamedb"
    // otherwise.
    const char* fixture;
    const char* services;  // replaces the services file; nullptr keeps the fixture's
    int32_t sid;
    // Compared with servSTC: "s" satellite, "c" cable, "t" terrestrial. It also picks the
    // frequency unit expected after a transponder change.
    const char* stype;
};

// One transponder and one service of each reception type, with the SIDs 1, 0x11 and 0x10 that the
// parameter list asks for. Only the first service has a video PID, so the other two show that an
// edit can add one.
constexpr const char* kV3Mixed =
    "eDVB services /3/\ntransponders\n"
    "00c00000:0401:0001\n\ts 11229000:22000000:1:2:192:2:0\n/\n"
    "ffff0000:0005:0001\n\tc 346000:6900000:0:3:0\n/\n"
    "eeee0000:0001:0001\n\tt 474000000:0:0:0:0:0:0:0\n/\n"
    "end\nservices\n"
    "0001:00C00000:0401:0001:1:0\nDas Erste HD\nf:0001,c:001389,p:ARD\n"
    "0011:FFFF0000:0005:0001:1:0\nCable One\np:Kabel\n"
    "0010:EEEE0000:0001:0001:1:0\nDVB-T Eins\np:Terra\n"
    "end\n";
// The version 2 cable line ends after four values, where the version 3 text above has a fifth.
constexpr const char* kV2Cable =
    "eDVB services /2/\ntransponders\n"
    "ffff0000:0005:0001\n\tc 346000:6900000:0:3\n/\n"
    "end\nservices\n"
    "0011:FFFF0000:0005:0001:1:0\nCable One\np:Kabel\n"
    "end\n";

class DetailsRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DetailsRoundTrip, EditAndCopyAreWrittenAndReadBack) {
    const RoundTrip& c = GetParam();
    test::OpenedSet s;
    s.open(c.fixture, [&](const fs::path& dir) {
        if (c.services)
            test::WriteFile(dir / (std::string(c.fixture) == "v2" ? "services" : "lamedb"), c.services);
    });
    const ServiceRow* original = s.service(c.sid);
    ASSERT_TRUE(original);
    // Copied now because `original` points into the service table, which gains a row with the copy
    // and is read anew on reopening.
    const int32_t frequency = original->servFreq;
    ASSERT_EQ(original->servSTC, c.stype);

    ASSERT_TRUE(Edit(s, c.sid, [](DetailsFields& f) {
                    f.name = "Edited";
                    f.video = "4660";
                }).ok);
    // Shown after the edit, so the copy starts with the new video PID, and the loop below can
    // expect 0x1234 from both services.
    DetailsForm form = *ShowServiceDetails(s.set(), DetailsMode::Copy, s.aceOf(c.sid), s.options, "");
    DetailsFields f = form.fields;
    // The offset gives the copy a key of its own: 0x11 becomes 0x111, typed as "273".
    f.serviceId = std::to_string(c.sid + 0x100);
    f.name = "Copied";
    DetailsSaved copied = SaveServiceDetails(s.set(), form, f, s.options);
    ASSERT_TRUE(copied.ok) << copied.message;

    s.saveAndReopen();
    EXPECT_EQ(s.session.lastOpenErrors().services, 0) << s.ui.logText();
    const std::string services = s.file(s.set().ServFilename);
    EXPECT_TRUE(Contains(services, "\nEdited\n")) << services;
    // The PID typed as 4660 is 0x1234, written in hex after the two digits 00.
    EXPECT_TRUE(Contains(services, "c:001234")) << services;
    for (int32_t sid : {c.sid, c.sid + 0x100}) {
        const ServiceRow* back = s.service(sid);
        ASSERT_TRUE(back) << sid;
        EXPECT_EQ(back->servSTC, c.stype);
        EXPECT_EQ(back->servFreq, frequency);
        EXPECT_EQ(back->servVPID, 0x1234);
    }
    EXPECT_EQ(s.service(c.sid)->servName, "Edited");
    EXPECT_EQ(s.service(c.sid + 0x100)->servName, "Copied");
}

// A transponder's new frequency and key are written into every one of its services and read back.
TEST_P(DetailsRoundTrip, TransponderChangeIsWrittenAndReadBack) {
    const RoundTrip& c = GetParam();
    test::OpenedSet s;
    s.open(c.fixture, [&](const fs::path& dir) {
        if (c.services)
            test::WriteFile(dir / (std::string(c.fixture) == "v2" ? "services" : "lamedb"), c.services);
    });
    TransponderForm form = *ShowTransponder(s.set(), s.aceOf(c.sid), s.options);
    TransponderFields f = form.fields;
    const int32_t tsid = form.key.tsid + 0x10;
    // The form takes MHz while the service row keeps a finer unit. The satellite transponder at
    // 11229000 is shown as 11229 and becomes 11237.
    const int32_t mhz = std::stoi(f.frequency) + 8;
    f.transponderId = std::to_string(tsid);
    f.frequency = std::to_string(mhz);
    TransponderSaved saved = SaveTransponder(s.set(), form, f, s.options, s.ui);
    ASSERT_EQ(saved.status, TransponderSaveStatus::Saved) << saved.message;

    s.saveAndReopen();
    EXPECT_EQ(s.session.lastOpenErrors().services, 0) << s.ui.logText();
    const ServiceRow* back = s.service(c.sid);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->servTSID, tsid);
    // Satellite and cable rows keep kHz, terrestrial ones Hz: 346 + 8 MHz is read back as 354000,
    // and 474 + 8 MHz as 482000000.
    EXPECT_EQ(back->servFreq, mhz * (std::string(c.stype) == "t" ? 1000000 : 1000));
    EXPECT_EQ(back->servSTC, c.stype);
    // Checks all services and not just the one used to open the form, since a single row left on
    // the old key would mean the transponder was split.
    for (const ServiceRow& r : s.set().cdsSERV.rows())
        EXPECT_NE(r.transponderKey(), form.key) << r.servName;
}

// Version 2 runs with satellite and cable, versions 3 and 4 also with terrestrial. Each SID must
// exist in the text or fixture named beside it, with that reception type.
INSTANTIATE_TEST_SUITE_P(
    Versions, DetailsRoundTrip,
    ::testing::Values(RoundTrip{"v2", nullptr, 1, "s"}, RoundTrip{"v2", kV2Cable, 0x11, "c"},
                      RoundTrip{"v3", kV3Mixed, 1, "s"}, RoundTrip{"v3", kV3Mixed, 0x11, "c"},
                      RoundTrip{"v3", kV3Mixed, 0x10, "t"}, RoundTrip{"v4", nullptr, 1, "s"},
                      RoundTrip{"v4", nullptr, 0x11, "c"}, RoundTrip{"v4", nullptr, 0x10, "t"}));

}  // namespace
