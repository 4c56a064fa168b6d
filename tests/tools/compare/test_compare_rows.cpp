// The difference rows of a comparison and the compare-mode read: each class of difference on small
// pairs of services files, the refusals, and a loaded set left exactly as it was.
#include <gtest/gtest.h>

#include <tuple>

#include "CompareTestSupport.h"
#include "ServicesDb.h"

namespace kestrova {
namespace {

using test::DialogStandIn;
using test::Edited;
using test::LoadedSet;
namespace fs = std::filesystem;

// A row as "action|name|ticked|old name/package|kind|position".
std::string Describe(const DiffRow& r) {
    // A renamed ZDF gives "Update|ZDF HD|x|ZDF/ZDF|s|192". Additions and deletions have no old
    // name, which leaves an empty field, as in "Add|ZDF|x||s|192".
    return std::string(DiffActionText(r.action)) + "|" + r.name + "|" + (r.checked ? "x" : "-") + "|" +
           r.oldNamePackage + "|" + r.stc + "|" + std::to_string(r.pos);
}

// Keeps the order of the rows, so comparing the result with an expected list checks the sorting as
// well as the content.
std::vector<std::string> Describe(const std::vector<DiffRow>& rows) {
    std::vector<std::string> out;
    for (const DiffRow& r : rows)
        out.push_back(Describe(r));
    return out;
}

// Replaces the "end" and "services" lines that close the transponder section, and therefore
// repeats both after the new entry. The position is in tenths of a degree with west negative: -300
// is 30.0 degrees west.
const char* const kWestTransponder =
    "0ce40000:0001:0002\n\ts 11000000:27500000:0:3:-300:2:0\n/\nend\nservices\n";

// One edited services file and the rows it must give. The edits are pairs of old and new text; an
// empty new text removes the old one, and no edits at all leave the file identical.
struct DiffCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;  // applied to the loaded set's lamedb
    std::vector<std::string> rows;
    bool transliteration = false;
};

class DifferenceRows : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DifferenceRows, ListEveryDifferenceInNameOrder) {
    const DiffCase& c = GetParam();
    LoadedSet loaded("v4");
    ASSERT_TRUE(loaded.opened) << loaded.ui.logText();
    // Set once the loaded set has been read and before the other file is, so the option acts on
    // the second read and the comparison only.
    loaded.options.Transliteration = c.transliteration;

    test::TempDir otherDir;
    const std::string otherFile = (otherDir.path() / "lamedb").string();
    test::WriteFile(otherFile, Edited(loaded.servicesText(), c.edits));

    OtherSet other;
    // An assertion that ends the test, because a failed read would leave nothing meaningful in the
    // other set to compare.
    ASSERT_TRUE(ReadOtherServices(otherFile, loaded.set(), other, loaded.options, loaded.ui))
        << loaded.ui.logText();
    EXPECT_EQ(Describe(CompareSets(loaded.set(), other.set, loaded.options, loaded.ui)), c.rows);
}

// The expected rows show the rules. Additions and updates start ticked, deletions do not. A
// changed transponder line gives one update for each service on it, so the modulation edit at
// 11362000 yields two rows. The service type belongs to the key: changing it from 1 to 25 turns
// one ZDF into an addition and a deletion, not an update. Cable rows carry position 9999 and
// terrestrial rows 8888. Emphasis bytes in a name make no difference, and Cyrillic against Latin
// makes none when transliteration is on.
INSTANTIATE_TEST_SUITE_P(
    Classes, DifferenceRows,
    ::testing::Values(
        DiffCase{"identical", {}, {}},
        DiffCase{"emphasis bytes only",
                 {{"\nDas Erste HD\n",
                   "\nDas \xC2\x86"
                   "Erste\xC2\x87 HD\n"}},
                 {}},
        DiffCase{"transliterated name only",
                 {{"\n\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8\n", "\nNovosti\n"}},
                 {},
                 true},
        DiffCase{"cyrillic against latin without transliteration",
                 {{"\n\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8\n", "\nNovosti\n"}},
                 {"Update|Novosti|x|\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8/RU|s|192"}},
        DiffCase{"name", {{"\nZDF\n", "\nZDF HD\n"}}, {"Update|ZDF HD|x|ZDF/ZDF|s|192"}},
        DiffCase{"package", {{"p:ZDF,", "p:ZDFneo,"}}, {"Update|ZDF|x|ZDF/ZDF|s|192"}},
        DiffCase{"modulation only",
                 {{"s 11362000:22000000:0:2:192:2:0\n", "s 11362000:22000000:0:2:192:2:0:0:2\n"}},
                 {"Update|Radio Eins|x|Radio Eins/RBB|s|192",
                  "Update|\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8|x|"
                  "\xD0\x9D\xD0\xBE\xD0\xB2\xD0\xBE\xD1\x81\xD1\x82\xD0\xB8/RU|s|192"}},
        DiffCase{"satellite system only",
                 {{":192:2:0:1:2:2:2\n", ":192:2:0:0:2:2:2\n"}},
                 {"Update|Das Erste HD|x|Das Erste HD/ARD|s|192", "Update|ZDF|x|ZDF/ZDF|s|192"}},
        DiffCase{"service type is part of the identity",
                 {{"0002:00c00000:0401:0001:1:0", "0002:00c00000:0401:0001:25:0"}},
                 {"Add|ZDF|x||s|192", "Delete|ZDF|-||s|192"}},
        DiffCase{"added satellite (west), cable and terrestrial services",
                 {{"end\nservices\n", kWestTransponder},
                  {"\nend\nEdited",
                   "\n0012:ffff0000:0005:0001:1:0\nCable Two\np:Kabel\n"
                   "0013:eeee0000:0001:0001:1:0\nDVB-T Zwei\np:Terra\n"
                   "0001:0ce40000:0001:0002:1:0\nWest One\np:West\nend\nEdited"}},
                 {"Add|Cable Two|x||c|9999", "Add|DVB-T Zwei|x||t|8888", "Add|West One|x||s|-300"}},
        DiffCase{"services the other file lacks",
                 {{"0011:ffff0000:0005:0001:1:0\nCable One\np:Kabel\n", ""},
                  {"0010:eeee0000:0001:0001:1:0\nDVB-T Eins\np:Terra\n", ""}},
                 {"Delete|Cable One|-||c|9999", "Delete|DVB-T Eins|-||t|8888"}}),
    [](const ::testing::TestParamInfo<DiffCase>& param) {
        // Test names may hold only letters, digits and underscores and must be unique in the
        // suite, so each other character becomes an underscore: "satellite (west)" gives
        // "satellite__west_". Two descriptions that differ only in punctuation would clash.
        std::string n;
        // The cast inside the loop is needed because isalnum is undefined for negative values,
        // which a plain char can hold.
        for (char ch : std::string(param.param.what))
            n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// Everything a compare-mode read could touch, field by field.
auto TransponderFields(const TransponderRow& t) {
    // Copies the fields into a tuple, which brings its own comparison. A field that is not listed
    // here is not watched by the tests that use the snapshot, so a new transponder field has to be
    // added by hand.
    return std::make_tuple(t.tsidUniq, t.tsidTsid, t.tsidNid, t.tsidFreq, t.tsidSymb, t.tsidPol, t.tsidFEC,
                           t.tsidPos, t.tsidSTC, t.tsidExtra, t.tsidInversion, t.tsidFlags, t.tsidSatSystem,
                           t.tsidModulation, t.tsidRolloff, t.tsidPilot, t.tsidRaw);
}

// A snapshot of a set by value. It shares nothing with the set it was taken from, so one made
// before a command can be compared with one made after it.
struct SetState {
    explicit SetState(const FileSet& s)
        : version(s.SettingsVersion),
          servFilename(s.ServFilename),
          satCable(s.SatCable),
          highAceNr(s.HighAceNr),
          maxNr(s.MaxNr),
          dir(s.Dir) {
        for (const TransponderRow& t : s.cdsTSID.rows())
            transponders.push_back(TransponderFields(t));
        // The position number is the key of this table and not part of the row, so it is put into
        // the tuple beside the two texts.
        for (const auto& [pos, row] : s.cdsPos.rows())
            positions.push_back(std::make_tuple(pos, row.PosStr, row.PosName));
        // The key goes in with the names and numbers, so a service that was renumbered, moved or
        // given another type shows up even if its name stayed the same. The order of the rows
        // counts too.
        for (const ServiceRow& r : s.cdsSERV.rows())
            services.push_back(std::make_tuple(r.key(), r.servName, r.servPackage, r.servAceNr, r.servNr,
                                               r.servFlags, r.servPos, r.servSTC, r.servTrExtra));
        // Only the summed size of these four tables enters the snapshot; their rows are not
        // copied.
        entries = s.cdsFTV.size() + s.cdsFRD.size() + s.cdsFBQ.size() + s.cdsAlt.size();
    }
    int version;
    std::string servFilename, satCable;
    int32_t highAceNr, maxNr;
    std::string dir;
    // The element type is taken from the function above, so a field added there needs no change
    // here. The call inside decltype is never carried out.
    std::vector<decltype(TransponderFields(TransponderRow{}))> transponders;
    std::vector<std::tuple<int32_t, std::string, std::string>> positions;
    std::vector<std::tuple<ServiceKey, std::string, std::string, int32_t, std::optional<int32_t>, int32_t,
                           int32_t, std::string, std::string>>
        services;
    size_t entries;
    // Compares all members, so a member added to the snapshot takes part without further code.
    bool operator==(const SetState&) const = default;
};

TEST(CompareRead, LeavesTheLoadedSetUntouched) {
    // A version-2 set compared with a cable services file: the other read marks its own set cable,
    // numbers its own services and adds its own positions.
    LoadedSet loaded("v2");
    ASSERT_TRUE(loaded.opened) << loaded.ui.logText();
    const SetState before(loaded.set());
    // The status texts belong to the user interface and not to the set, so the one at index 2 is
    // kept apart from the snapshot.
    const std::string statusBefore = loaded.ui.status[2];

    DialogStandIn dialog;
    std::string otherCable;
    int32_t otherHigh = 0;
    bool otherHasCablePos = false;
    // Copies out single values while the other set is at hand. They prove that the second read
    // really did mark, number and add positions, without which an untouched loaded set would prove
    // little.
    dialog.act = [&](const OtherSet& other) {
        otherCable = other.set.SatCable;
        otherHigh = other.set.HighAceNr;
        otherHasCablePos = other.set.cdsPos.contains(kPosCable);
        return false;
    };
    CompareContext c{loaded.set(), loaded.options, loaded.ui};
    EXPECT_FALSE(CompareWithFile(c, test::FixturePath("servicesdb/v2_cable.services").string(), dialog));
    // Ends the test if the dialog never ran, since the values copied by the callback would then
    // still be their starting ones.
    ASSERT_EQ(dialog.runs, 1);
    EXPECT_EQ(dialog.shownDir, loaded.set().Dir);
    EXPECT_EQ(otherCable, "c");
    // The other set's numbering ends at 2 on its own count and does not continue from the loaded
    // set's highest number.
    EXPECT_EQ(otherHigh, 2);
    EXPECT_TRUE(otherHasCablePos);

    EXPECT_TRUE(SetState(loaded.set()) == before);
    EXPECT_EQ(loaded.ui.status[2], statusBefore);
    EXPECT_FALSE(loaded.session.changed());
    EXPECT_EQ(loaded.hooks.changed, 0);
}

// A file that must be refused. The last field is a part of the box that the reader itself raises;
// when it is null, the number of boxes is left open and only the last one is checked.
struct RefusedCase {
    const char* what;
    const char* content;  // null: no file at all
    const char* readerBox;
};

TEST(CompareRead, RefusedOrUnreadableFilesEndTheCommandAndChangeNothing) {
    const RefusedCase cases[] = {
        {"newer version", "eDVB services /5/\ntransponders\nend\nservices\nend\n",
         "contains either no services data"},
        {"no services section", "eDVB services /4/\ntransponders\nend\n",
         "missing one or more required sections"},
        {"missing file", nullptr, nullptr},
    };
    // Each case loads its own set, so neither boxes nor changes can carry over from one refusal to
    // the next.
    for (const RefusedCase& rc : cases) {
        SCOPED_TRACE(rc.what);
        LoadedSet loaded("v4");
        ASSERT_TRUE(loaded.opened);
        const SetState before(loaded.set());
        test::TempDir otherDir;
        const std::string file = (otherDir.path() / "lamedb").string();
        if (rc.content) test::WriteFile(file, rc.content);

        DialogStandIn dialog;
        CompareContext c{loaded.set(), loaded.options, loaded.ui};
        EXPECT_FALSE(CompareWithFile(c, file, dialog));
        // A refusal has to come before the dialog: no comparison is offered on a file that was not
        // read.
        EXPECT_EQ(dialog.runs, 0);
        ASSERT_FALSE(loaded.ui.boxes.empty());
        EXPECT_EQ(loaded.ui.boxes.back().kind, BoxKind::Error);
        EXPECT_EQ(loaded.ui.boxes.back().text, "Error reading services file");
        // Two boxes are expected in this order: first the reader's reason, then the command's
        // general error, which the checks above have already found at the end.
        if (rc.readerBox) {
            ASSERT_EQ(loaded.ui.boxes.size(), 2u);
            EXPECT_NE(loaded.ui.boxes.front().text.find(rc.readerBox), std::string::npos);
        }
        EXPECT_TRUE(SetState(loaded.set()) == before);
    }
}

TEST(CompareRead, ErroneousEntriesAreCountedAndTheComparisonGoesOn) {
    LoadedSet loaded("v4");
    ASSERT_TRUE(loaded.opened);
    test::TempDir otherDir;
    const std::string file = (otherDir.path() / "lamedb").string();
    // One service on a transponder the file lacks, one identity line that is no identity line.
    test::WriteFile(file, Edited(loaded.servicesText(), {{"\nend\nEdited",
                                                          "\n0077:00c00000:0999:0001:1:0\nLost\np:X\n"
                                                          "zz:yy\nBroken\np:X\nend\nEdited"}}));
    DialogStandIn dialog;
    // A starting value the comparison cannot give here, so the later 0 shows that the rows were
    // really counted and not merely left at their start.
    size_t rows = 99;
    dialog.act = [&](const OtherSet& other) {
        rows = CompareSets(loaded.set(), other.set, loaded.options, loaded.ui).size();
        return false;
    };
    CompareContext c{loaded.set(), loaded.options, loaded.ui};
    CompareWithFile(c, file, dialog);
    EXPECT_EQ(dialog.runs, 1);
    // Neither faulty entry may appear as an addition, and the good services in front of them must
    // still match, so nothing differs.
    EXPECT_EQ(rows, 0u);
    // The two faults are summed up in one warning instead of one box each. It is a warning and not
    // an error because the comparison goes on.
    ASSERT_EQ(loaded.ui.boxes.size(), 1u);
    EXPECT_EQ(loaded.ui.boxes[0].kind, BoxKind::Warning);
    EXPECT_NE(loaded.ui.boxes[0].text.find("There were "), std::string::npos);
    EXPECT_NE(loaded.ui.boxes[0].text.find(" service entries with errors found."), std::string::npos);
}

TEST(CompareRead, ARealSetComparedWithItsOwnFileHasNoDifferences) {
    const fs::path real = test::RealSetPath();
    // The real file-set is optional: where it is absent the test counts as skipped, not as failed.
    if (!fs::exists(real / "lamedb")) GTEST_SKIP() << "no real file-set";
    FileSetOptions options;
    test::ScriptedUi ui;
    SessionHooks hooks;
    // The options, user interface and hooks are declared before the session and are therefore
    // destroyed after it.
    SetSession session(options, ui, hooks);
    ASSERT_TRUE(session.openFolder(real.string()));
    OtherSet other;
    ASSERT_TRUE(ReadOtherServices((real / "lamedb").string(), session.set(), other, options, ui));
    // Checked apart from the rows so that a difference in the number of services read shows up
    // directly, before the comparison is asked.
    EXPECT_EQ(other.set.cdsSERV.size(), session.set().cdsSERV.size());
    EXPECT_TRUE(CompareSets(session.set(), other.set, options, ui).empty());
    EXPECT_TRUE(ui.boxes.empty());
}

// Fills only the fields that the sorted columns use; the rest keep their defaults. The namespace
// is a signed 32-bit number, so one with its top bit set is passed as a negative value.
DiffRow Row(const char* name, const char* stc, int32_t pos, int32_t freq, int32_t uniq, DiffAction action) {
    DiffRow r;
    r.name = name;
    r.stc = stc;
    r.pos = pos;
    r.freq = freq;
    r.key.uniq = uniq;
    r.action = action;
    return r;
}

TEST(CompareSort, ColumnsSortAscendingAsTextOrAsNumbers) {
    // The names are out of order on purpose, and two pairs tie: "bravo" and "echo" share a
    // namespace, and 3300 means 330.0 degrees east, the same place as -300.
    const std::vector<DiffRow> rows = {
        Row("delta", "c", kPosCable, 346000, -1, DiffAction::Delete),
        Row("Alpha", "s", 192, 11229000, 0x00c00000, DiffAction::Update),
        Row("charlie", "t", kPosTerrestrial, 474000000, -286326784, DiffAction::Add),
        Row("bravo", "s", -300, 9000, 0x0ce40000, DiffAction::Add),
        Row("echo", "s", 3300, 10000, 0x0ce40000, DiffAction::Add),
        Row("foxtrot", "s", 1300, 12000000, 0x08200000, DiffAction::Update),
    };
    // The expected orders tell numbers from text. By number 9000 comes before 10000, which puts
    // "bravo" first; as text it would come last. Namespaces sort as signed values, so -286326784
    // and -1 precede 0x00c00000. Actions sort as Add, Delete, Update.
    struct Case {
        DiffCol col;
        std::vector<std::string> names;
    } cases[] = {
        {DiffCol::Name, {"Alpha", "bravo", "charlie", "delta", "echo", "foxtrot"}},
        // West positions (negative, or above 180 degrees east) first; terrestrial, then cable, last.
        {DiffCol::Satpos, {"bravo", "echo", "Alpha", "foxtrot", "charlie", "delta"}},
        {DiffCol::Frequency, {"bravo", "echo", "delta", "Alpha", "foxtrot", "charlie"}},
        {DiffCol::Namespace, {"charlie", "delta", "Alpha", "foxtrot", "bravo", "echo"}},
        // Equal actions keep the order they had (here the name order).
        {DiffCol::Action, {"bravo", "charlie", "echo", "delta", "Alpha", "foxtrot"}},
    };
    test::ScriptedUi ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(DiffColumnCaption(c.col));
        // Every column starts from the same unsorted rows, so no case depends on the one before
        // it.
        std::vector<DiffRow> sorted = rows;
        // Sorting by name first gives ties a known order. The second sort must be stable to keep
        // it: "bravo" stays before "echo" when their namespaces are equal.
        SortDiffRows(sorted, DiffCol::Name, ui);
        SortDiffRows(sorted, c.col, ui);
        std::vector<std::string> names;
        for (const DiffRow& r : sorted)
            names.push_back(r.name);
        EXPECT_EQ(names, c.names);
    }
}

}  // namespace
}  // namespace kestrova
