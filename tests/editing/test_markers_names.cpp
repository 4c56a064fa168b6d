/*
 * Tests the commands that put markers into a bouquet and change the names of its entries. Bouquet
 * and Named fill the tables of a set in memory, start() then shows the bouquet, and a command
 * works on the shown rows. Many checks compare rows(), the shown details, with stored(), the
 * table, since a command has to leave both alike. Answers to input boxes are queued in
 * ui.inputAnswers before the call. The last test repeats the work on a copied fixture folder
 * through save and reopen.
 */
#include <gtest/gtest.h>

#include "AltTestSupport.h"
#include "AlternativesEditor.h"
#include "DndTestSupport.h"
#include "EntryNames.h"
#include "Markers.h"

using namespace kestrova;
using test::DndEnv;

namespace {

using Names = std::vector<std::string>;

// A TV bouquet filled by the test, shown.
struct Bouquet : DndEnv {
    Bouquet() {
        set.SettingsVersion = 4;
        position(192, "Astra 19.2E");
        // Has no name, so a marker for this position shows the number in degrees instead: 130
        // becomes "13.0".
        position(130, "");
        bouquet(BouquetKind::TV, "Fav", 0, "userbouquet.fav.tv");
    }
    const ServiceRow& service(std::string name, int32_t pos, std::string stc = "s",
                              std::string package = "") {
        Service s;
        s.name = std::move(name);
        s.pos = pos;
        s.stc = std::move(stc);
        s.package = std::move(package);
        return add(s);
    }
    // Call this after the entries are added, so that the bouquet is shown with all of them.
    void start() {
        ready();
        show(tv(0));
    }
    // The captions, markers in brackets.
    Names rows() const {
        Names out;
        for (const DetRow& r : shown.rows())
            out.push_back(r.T == kEntryMarker ? "[" + r.caption() + "]" : r.caption());
        return out;
    }
    // Reads bouquet number 0, the "Fav" made in the constructor. The text of markers and renamed
    // entries is in Descr, that of the others in Name.
    Names stored() const {
        Names out;
        const EntryTable& t = set.cdsFTV;
        for (size_t p : t.rowsOfSet(0))
            out.push_back(t[p].T == kEntryMarker    ? "[" + t[p].Descr + "]"
                          : t[p].T == kEntryRenamed ? t[p].Descr
                                                    : t[p].Name);
        return out;
    }
};

TEST(Markers, PerSatelliteFramesEachChangeAndSkipsMarkersAlreadyThere) {
    Bouquet b;
    b.marker(BouquetKind::TV, 0, "-- Astra 19.2E --");
    b.entry(BouquetKind::TV, 0, b.service("A", 192));
    b.entry(BouquetKind::TV, 0, b.service("B", 192));
    b.entry(BouquetKind::TV, 0, b.service("C", 130));
    b.marker(BouquetKind::TV, 0, "-- Astra 19.2E --");
    // A sub-service between the marker and its group: the marker two above still counts.
    EntryRow& sub = b.entry(BouquetKind::TV, 0, b.service("Sub", 192), kEntryDescribed, "Sub");
    // Cuts the link to the service, so this row has no position of its own and must not count as a
    // change of satellite.
    sub.AceNr = 0;
    b.entry(BouquetKind::TV, 0, b.service("D", 192));
    b.entry(BouquetKind::TV, 0, b.service("T1", 0, "t"));
    b.entry(BouquetKind::TV, 0, b.service("C1", 0, "c"));
    b.stream(BouquetKind::TV, 0, "Web", "http%3a//127.0.0.1/x");
    b.entry(BouquetKind::TV, 0, b.service("E", 192));
    b.start();
    const int changed = b.hooks.changed;
    // New markers go before C, T1, C1, Web and E, which makes 5. The two "-- Astra 19.2E --"
    // markers already in the bouquet are used as they are, so 11 rows become 16.
    EXPECT_EQ(InsertMarkersPerSatellite(b.ctx), 5);
    const Names expected{"[-- Astra 19.2E --]",
                         "A",
                         "B",
                         "[-- 13.0 --]",
                         "C",
                         "[-- Astra 19.2E --]",
                         "Sub",
                         "D",
                         "[-- Terrestrial --]",
                         "T1",
                         "[-- Cable --]",
                         "C1",
                         "[-- IPTV --]",
                         "Web",
                         "[-- Astra 19.2E --]",
                         "E"};
    EXPECT_EQ(b.rows(), expected);
    EXPECT_EQ(b.stored(), expected);
    EXPECT_GT(b.hooks.changed, changed);
    // The command has stored its rows itself, so nothing is left waiting in the details.
    EXPECT_FALSE(b.shown.DetChanged());
    // Channel numbers skip the markers; short lists show no progress window.
    EXPECT_EQ(b.shown.row(0).channelNr, 0);
    EXPECT_EQ(b.shown.row(1).channelNr, 1);
    EXPECT_TRUE(b.ui.waits.empty());
    // A second run finds every marker in place.
    EXPECT_EQ(InsertMarkersPerSatellite(b.ctx), 0);
    EXPECT_EQ(b.rows(), expected);
}

TEST(Markers, PerPackageComparesTheCleanPackageAndPassesOverEntriesWithoutService) {
    Bouquet b;
    b.entry(BouquetKind::TV, 0, b.service("A", 192, "s", "ARD"));
    b.entry(BouquetKind::TV, 0, b.service("B", 192, "s", "ARD"));
    b.marker(BouquetKind::TV, 0, "Mine");
    EntryRow& missing = b.entry(BouquetKind::TV, 0, b.service("X", 192, "s", "Other"));
    // Without a service the package "Other" cannot be looked up, so X gets no marker and stays in
    // the group above it.
    missing.AceNr = 0;
    // The package is wrapped in the control characters U+0086 and U+0087; the marker must show the
    // plain "ZDF".
    b.entry(BouquetKind::TV, 0, b.service("C", 192, "s", "\xC2\x86ZDF\xC2\x87"));
    b.entry(BouquetKind::TV, 0, b.service("D", 130, "s", "ARD"));
    b.start();
    // One marker for each change: before A, C and D. "ARD" comes twice because D follows another
    // package, and the user's own marker "Mine" stays where it is.
    EXPECT_EQ(InsertMarkersPerPackage(b.ctx), 3);
    EXPECT_EQ(b.rows(),
              (Names{"[-- ARD --]", "A", "B", "[Mine]", "X", "[-- ZDF --]", "C", "[-- ARD --]", "D"}));
    EXPECT_EQ(b.stored(), b.rows());
}

TEST(Markers, LongBouquetsShowProgressAndRemovingEmptyMarkersKeepsOnlyThoseHeadingRows) {
    Bouquet b;
    for (int i = 0; i < 60; ++i)
        b.entry(BouquetKind::TV, 0,
                b.service(std::string("S").append(std::to_string(i)), i < 30 ? 192 : 130));
    b.start();
    EXPECT_EQ(InsertMarkersPerSatellite(b.ctx), 2);
    ASSERT_GE(b.ui.waits.size(), 2u);
    EXPECT_EQ(b.ui.waits.front().cmd, WaitCommand::Init);
    // With 60 rows the last index is 59, which is the upper end of the progress.
    EXPECT_EQ(b.ui.waits.front().max, 59);
    EXPECT_EQ(b.ui.waits.back().cmd, WaitCommand::Free);

    struct Case {
        std::string kinds;  // m marker, f fastscan marker, n service
        std::string left;
    };
    // A marker stays if something other than a plain marker follows it directly. In "mmnm" the
    // first is followed by a marker and the last by nothing, so "mn" is left. In "mfm" the
    // fastscan marker keeps the one above it and stays itself, though no service follows.
    const std::vector<Case> cases{
        {"mmnm", "mn"}, {"mmmn", "mn"}, {"nmm", "n"}, {"mfm", "mf"}, {"m", ""}, {"nmnm", "nmn"},
    };
    for (const Case& c : cases) {
        Bouquet e;
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            std::string name(1, c.kinds[i]);
            // The index makes the names differ, such as "m0" and "m1", so no two rows of a case
            // are alike.
            name.append(std::to_string(i));
            if (c.kinds[i] == 'n')
                e.entry(BouquetKind::TV, 0, e.service(name, 192));
            else
                e.marker(BouquetKind::TV, 0, name, c.kinds[i]);
        }
        e.start();
        const int removed = RemoveEmptyMarkers(e.ctx);
        std::string left;
        for (const DetRow& r : e.shown.rows())
            left.push_back(r.T);
        EXPECT_EQ(left, c.left) << c.kinds;
        // The returned number must equal the rows that went: "mmmn" shrinks from 4 to 2, so 2 were
        // removed.
        EXPECT_EQ(static_cast<size_t>(removed), c.kinds.size() - c.left.size()) << c.kinds;
        EXPECT_EQ(e.set.cdsFTV.rowsOfSet(0).size(), c.left.size()) << c.kinds;
    }
}

TEST(Markers, InsertedAndEditedTextsAreTrimmedAndControlBytesRefused) {
    Bouquet b;
    b.entry(BouquetKind::TV, 0, b.service("A", 192));
    b.entry(BouquetKind::TV, 0, b.service("B", 192));
    b.start();
    b.shown.select(1);
    // One answer for each of the three calls below: a text to be trimmed, a cancel, and a text
    // whose tab is refused with a box.
    b.ui.inputAnswers = {std::string("  News  "), std::nullopt, std::string("Bad\tText")};
    EXPECT_TRUE(InsertMarker(b.ctx));
    EXPECT_EQ(b.ui.inputs.at(0).caption, "Marker");
    EXPECT_EQ(b.ui.inputs.at(0).prompt, "Marker Text");
    EXPECT_EQ(b.ui.inputs.at(0).prefilled, "");
    // The marker goes above the selected row, so row 1 becomes the marker and B moves down.
    EXPECT_EQ(b.stored(), (Names{"A", "[News]", "B"}));
    EXPECT_FALSE(InsertMarker(b.ctx));  // cancelled
    EXPECT_FALSE(InsertMarker(b.ctx));
    EXPECT_EQ(b.boxTexts(), (Names{"A marker text cannot contain control characters."}));
    EXPECT_EQ(b.rows(), (Names{"A", "[News]", "B"}));

    // Editing: only a marker, pre-filled with its text.
    b.shown.select(0);
    EXPECT_FALSE(EditMarker(b.ctx));
    b.shown.select(1);
    b.ui.inputAnswers = {std::string(" Sport ")};
    EXPECT_TRUE(EditMarker(b.ctx));
    EXPECT_EQ(b.ui.inputs.back().prefilled, "News");
    EXPECT_EQ(b.stored(), (Names{"A", "[Sport]", "B"}));

    // Provider bouquets get no markers.
    b.bouquet(BouquetKind::Provider, "P", 5);
    b.entry(BouquetKind::Provider, 5, b.service("P1", 130));
    b.show(b.provider(0));
    b.shown.select(0);
    // An answer is waiting, so the refusal comes from the kind of bouquet and not from a cancelled
    // box.
    b.ui.inputAnswers = {std::string("News")};
    EXPECT_FALSE(InsertMarker(b.ctx));
    EXPECT_EQ(InsertMarkersPerSatellite(b.ctx), 0);
    EXPECT_EQ(b.shown.size(), 1u);
}

TEST(EntryNames, FormatServiceNameFollowsTheCapitalisationRuleAndTheWordList) {
    struct Case {
        std::string name;
        Names words;
        std::string formatted;
    };
    // The name is trimmed first, yet " HD " still matches the "hd" at its end, so the ends of a
    // name count as blanks. A bare "HD" also changes the front of "hdtv", giving "HDtv". In the
    // last case a character outside ASCII begins the word, so the B after it becomes small; its
    // literals are split because B and E would otherwise be read as part of the hex escape.
    const std::vector<Case> cases{
        {" DAS ERSTE hd ", {}, "Das Erste Hd"},
        {" DAS ERSTE hd ", {" HD "}, "Das Erste HD"},
        {"(sd)channel", {}, "(sd)channel"},
        {"ard_alpha", {}, "Ard_Alpha"},
        {"sky (ch) news", {}, "Sky (Ch) News"},
        // Blanks around a list word make it match whole words only; a bare word matches anywhere.
        {"hdtv hd", {" HD "}, "Hdtv HD"},
        {"hdtv hd", {"HD"}, "HDtv HD"},
        {"n-tv", {"N-TV"}, "N-TV"},
        {"bbc one bbc two", {"BBC"}, "BBC One BBC Two"},
        {"   ", {" X "}, ""},
        {"\xC3\x9C"
         "BER tv",
         {},
         "\xC3\x9C"
         "ber Tv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatServiceName(c.name, c.words), c.formatted) << c.name;
}

// "Das Erste" plain, "ZDF" renamed to "zdf", "arte" plain, a marker and a stream.
struct Named : Bouquet {
    // The tests address these entries by index: 0 and 2 plain, 1 renamed, 3 the marker, 4 the
    // stream. A change of order here changes what they check.
    Named() {
        entry(BouquetKind::TV, 0, service("Das Erste", 192));
        entry(BouquetKind::TV, 0, service("ZDF", 192), kEntryRenamed, "zdf");
        entry(BouquetKind::TV, 0, service("arte", 192));
        marker(BouquetKind::TV, 0, "MARKER");
        stream(BouquetKind::TV, 0, "WEB TV", "http%3a//127.0.0.1/x");
        start();
    }
    // One letter for each row; a fresh Named gives "nrnmx".
    std::string kinds() const {
        std::string out;
        for (const DetRow& r : shown.rows())
            out.push_back(r.T);
        return out;
    }
};

TEST(EntryNames, RenamingGivesAnOwnNameAndAnEmptyNameGivesTheServiceNameBack) {
    struct Case {
        size_t row;
        std::optional<std::string> answer;
        bool asked;
        std::string caption, second;
        char kind;
    };
    // An empty answer on the renamed row 1 turns it back into a plain entry: kind n, caption "ZDF"
    // and no second name. On the plain row 0 it changes nothing. The marker in row 3 is not asked
    // about at all.
    const std::vector<Case> cases{
        {0, std::string("  Erstes  "), true, "Erstes", "Das Erste", 'r'},
        {1, std::string(""), true, "ZDF", "", 'n'},
        {1, std::string("ZDF"), true, "zdf", "ZDF", 'r'},  // its service name: unchanged
        {1, std::string("Neu"), true, "Neu", "ZDF", 'r'},
        {1, std::nullopt, true, "zdf", "ZDF", 'r'},
        {0, std::string(""), true, "Das Erste", "", 'n'},
        {3, std::string("x"), false, "MARKER", "MARKER", 'm'},
    };
    for (const Case& c : cases) {
        // A new bouquet for each case, so one renaming cannot influence the next.
        Named n;
        n.shown.select(c.row);
        n.ui.inputAnswers = {c.answer};
        const bool done = RenameEntry(n.ctx);
        SCOPED_TRACE(c.caption);
        // True does not mean that the name changed: it is also expected for an unchanged name and
        // for the marker, where no box opens. Of these cases the cancelled box alone gives false.
        EXPECT_EQ(done, c.answer.has_value());
        EXPECT_EQ(n.ui.inputs.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            // The box names the service itself, so row 1 is announced as "ZDF" although the entry
            // shows "zdf".
            const std::string service = c.row == 1 ? "ZDF" : "Das Erste";
            EXPECT_EQ(n.ui.inputs[0].caption, "Rename service " + service + " in this userbouquet");
            EXPECT_EQ(n.ui.inputs[0].prompt, "Name");
        }
        const DetRow& r = n.shown.row(c.row);
        EXPECT_EQ(r.caption(), c.caption);
        EXPECT_EQ(r.secondName(), c.second);
        EXPECT_EQ(r.T, c.kind);
        // Stored at once, in the table's fields (kind r keeps its own name in Descr).
        const EntryRow& e = n.set.cdsFTV[n.set.cdsFTV.rowsOfSet(0)[c.row]];
        EXPECT_EQ(e.T, c.kind);
        EXPECT_EQ(e.T == kEntryRenamed ? e.Descr : e.Name, c.caption);
    }
    // Not with two rows selected, and not with control bytes.
    Named n;
    n.shown.setSelection({0, 1});
    EXPECT_FALSE(RenameEntry(n.ctx));
    n.shown.select(0);
    n.ui.inputAnswers = {std::string("A\nB")};
    EXPECT_FALSE(RenameEntry(n.ctx));
    EXPECT_EQ(n.boxTexts(), (Names{"A name cannot contain control characters."}));
    EXPECT_EQ(n.shown.row(0).T, kEntryService);
}

TEST(EntryNames, FormattingRenamesWhatChangesAndLeavesMarkersStreamsAndGroupsAlone) {
    Named n;
    n.shown.selectAll();
    // Two entries change. "zdf" becomes "ZDF", which equals the service's name, so the entry goes
    // back to kind n; "arte" becomes "Arte" and turns into kind r. The kinds move from "nrnmx" to
    // "nnrmx".
    EXPECT_EQ(FormatEntryNames(n.ctx, {" ZDF "}), 2);
    // "Das Erste" is already formatted and stays plain; "zdf" formats to ZDF's own name.
    EXPECT_EQ(n.rows(), (Names{"Das Erste", "ZDF", "Arte", "[MARKER]", "WEB TV"}));
    EXPECT_EQ(n.kinds(), "nnrmx");
    EXPECT_EQ(n.stored(), n.rows());
    // The store kept every identity in its place: lookups and counts of the bouquet still hold.
    for (size_t i = 0; i < n.shown.size(); ++i)
        EXPECT_EQ(n.set.cdsFTV.find(0, n.shown.row(i).key()),
                  static_cast<long>(n.set.cdsFTV.rowsOfSet(0)[i]));
    // Five rows less the marker: the stream has a number too.
    EXPECT_EQ(n.set.cdsFTV.numberedCount(0), 4u);

    // An entry that stands for a group keeps its name.
    Named g;
    g.shown.select(2);
    AlternativesPanel panel;
    // Turns the "arte" entry into one that stands for a group of alternatives.
    ASSERT_TRUE(AddAlternatives(g.ctx, panel));
    g.shown.selectAll();
    // Only "zdf" changes here. With an empty word list it becomes "Zdf", an own name that differs
    // from the service's.
    EXPECT_EQ(FormatEntryNames(g.ctx, {}), 1);
    EXPECT_EQ(g.rows(), (Names{"Das Erste", "Zdf", "arte", "[MARKER]", "WEB TV"}));
    g.shown.select(2);
    EXPECT_FALSE(RenameEntry(g.ctx));
    EXPECT_TRUE(g.ui.inputs.empty());
    // In a provider bouquet nothing is formatted.
    g.bouquet(BouquetKind::Provider, "P", 5);
    g.entry(BouquetKind::Provider, 5, g.service("lower", 192));
    g.show(g.provider(0));
    g.shown.selectAll();
    EXPECT_EQ(FormatEntryNames(g.ctx, {}), 0);
    EXPECT_EQ(g.shown.row(0).caption(), "lower");
}

TEST(MarkersSaved, MarkersAndOwnNamesSurviveSaveAndReopen) {
    test::TempDir dir;
    test::CopyFolder(test::FixturePath("v4"), dir.path());
    Names expected;
    {
        test::SavingApp app;
        ASSERT_TRUE(app.open(dir.path())) << app.ui.logText();
        ASSERT_GT(InsertMarkersPerSatellite(app.ctx()), 0);
        // The row is looked up after the markers are in, because they have moved the entries down.
        app.shown.select(app.rowOf("DVB-T Eins"));
        app.ui.inputAnswers = {std::string("Eins terrestrisch")};
        ASSERT_TRUE(RenameEntry(app.ctx()));
        // Taken after both edits and before the save, as the list the reopened bouquet has to
        // match.
        expected = app.names(BouquetKind::TV, 0);
        EXPECT_TRUE(app.session.changed());
        ASSERT_TRUE(app.session.save()) << app.ui.logText();
    }
    // Looks at the raw file as well, since reopening alone would not show how it was written.
    // Marker text and own name each stand in a #DESCRIPTION line that ends in CR LF.
    const std::string file = test::ReadFile(dir.path() / "userbouquet.favourites.tv");
    EXPECT_NE(file.find("#DESCRIPTION -- Terrestrial --\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("#DESCRIPTION Eins terrestrisch\r\n"), std::string::npos) << file;
    test::SavingApp again;
    ASSERT_TRUE(again.open(dir.path())) << again.ui.logText();
    EXPECT_EQ(again.session.lastOpenErrors().total(), 0) << again.ui.logText();
    EXPECT_EQ(again.names(BouquetKind::TV, 0), expected);
}

}  // namespace
