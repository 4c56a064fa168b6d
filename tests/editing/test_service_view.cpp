/*
 * Tests the services list on data in memory: cell texts and styles, filter, sorting, selection,
 * search, type-ahead, and the popup and key rules around it. ViewEnv ties a ServiceView to an
 * EditSet with its options, ui and hooks; rows are added first, then attach hands the table to the
 * view. FilterSet fills this frame with thirteen services, numbered by servAceNr in the order of
 * adding. Row numbers of the view change with sort and filter, so tests find a service again by
 * servAceNr. After a direct change of the table, refresh or a new filter brings the view up to
 * date.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "EditingTestSupport.h"
#include "ListKeys.h"
#include "PopupMenus.h"
#include "ServiceView.h"

using namespace kestrova;
using test::EditSet;

namespace kestrova {
// GoogleTest finds this function through the type of its argument, so it must stand in the
// namespace of SatelliteChoice and not in the unnamed one below. A failed comparison then prints
// text and position instead of raw bytes.
void PrintTo(const SatelliteChoice& c, std::ostream* os) {
    *os << "{" << c.text << ", " << c.position << "}";
}
}  // namespace kestrova

namespace {

// EditSet is a base and so is built before view, which takes its options, ui and hooks in the
// constructor. The column sort test changes an option after that and expects the view to follow.
struct ViewEnv : EditSet {
    ServiceView view{fileOptions, options, ui, hooks};
    void attach() { view.attach(set); }
    // Reads the rows through the view, so the current filter and order are applied.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < view.rowCount(); ++i)
            out.push_back(view.service(i).servCleanName);
        return out;
    }
    using Names = std::vector<std::string>;
};

// ---- Cell texts

TEST(ServiceCells, TextsFollowTheRowLayout) {
    EditSet e;
    e.position(192, "Astra 1");
    e.position(130, "");
    EditSet::Service s;
    s.name = "Das Erste";
    s.package = "ARD\xC2\x86 X";
    s.freq = 11836000;
    s.symb = 27500000;
    s.pol = 1;
    s.fec = 9;
    s.nr = 7;
    // Each row is checked before the next one is added, so no check leans on a row reference
    // outliving a growth of the table.
    ServiceRow& sat = e.add(s);
    // The namespace cell shows this number signed: 0xEEEE0000 is 4008574976, and less 2^32 that
    // gives -286392320.
    sat.servUniq = static_cast<int32_t>(0xEEEE0000u);
    sat.servVPID = 101;
    sat.serv3PID = 5;
    // The satellite names come from the set's own positions table, so they depend on the two
    // position calls above.
    auto cell = [&](const ServiceRow& r, ServCol c) { return ServiceCellText(r, c, e.set.cdsPos, false); };
    EXPECT_EQ(cell(sat, ServCol::Service), "Das Erste");
    EXPECT_EQ(cell(sat, ServCol::Package), "ARD X");  // CleanText form
    EXPECT_EQ(cell(sat, ServCol::Type), "TV");
    EXPECT_EQ(cell(sat, ServCol::ChNr), "7");
    EXPECT_EQ(cell(sat, ServCol::Satellite), "Astra 1");
    // Satellite frequencies are divided by a thousand for display, 11836000 to 11836, and symbol
    // rates as well, 27500000 to 27500.
    EXPECT_EQ(cell(sat, ServCol::Frequency), "11836");
    EXPECT_EQ(cell(sat, ServCol::Pol), "V");
    EXPECT_EQ(cell(sat, ServCol::Symbolrate), "27500");
    EXPECT_EQ(cell(sat, ServCol::FEC), "9/10");
    EXPECT_EQ(cell(sat, ServCol::SatPos), "19.2");
    EXPECT_EQ(cell(sat, ServCol::VPID), "101");
    EXPECT_EQ(cell(sat, ServCol::PID3), "5");
    EXPECT_EQ(cell(sat, ServCol::Namespace), "-286392320");
    EXPECT_EQ(cell(sat, ServCol::AceNr), "1");
    EXPECT_EQ(cell(sat, ServCol::System), "DVB-S");
    EXPECT_EQ(cell(sat, ServCol::Modulation), "QPSK");

    // s is used again with its other values. Without a channel number the ChNr cell is blank and
    // not 0.
    s.nr.reset();
    s.pos = 130;  // a row with an empty name: the number
    ServiceRow& empty = e.add(s);
    EXPECT_EQ(cell(empty, ServCol::Satellite), "130");
    EXPECT_EQ(cell(empty, ServCol::ChNr), "");
    // The SatPos cell shows tenths and keeps the sign, so -50 becomes -5.0, while the Satellite
    // cell falls back to the stored number as it is.
    s.pos = -50;  // no row at all
    ServiceRow& west = e.add(s);
    EXPECT_EQ(cell(west, ServCol::Satellite), "-50");
    EXPECT_EQ(cell(west, ServCol::SatPos), "-5.0");

    EditSet::Service t;
    t.name = "T";
    t.stc = "t";
    // Terrestrial frequencies are divided by a million, 474000000 to 474, unlike satellite and
    // cable ones. Polarisation, symbol rate, FEC and modulation stay blank for such a service.
    t.freq = 474000000;
    ServiceRow& ter = e.add(t);
    EXPECT_EQ(cell(ter, ServCol::Frequency), "474");
    EXPECT_EQ(cell(ter, ServCol::Satellite), "Terrestrial");
    EXPECT_EQ(cell(ter, ServCol::SatPos), "T");
    EXPECT_EQ(cell(ter, ServCol::Pol), "");
    EXPECT_EQ(cell(ter, ServCol::Symbolrate), "");
    EXPECT_EQ(cell(ter, ServCol::FEC), "");
    EXPECT_EQ(cell(ter, ServCol::System), "DVB-T");
    EXPECT_EQ(cell(ter, ServCol::Modulation), "");

    EditSet::Service c;
    c.name = "C";
    c.stc = "c";
    c.freq = 346000;
    c.symb = 6900000;
    // The same number reads differently by system: 3 is QAM64 on cable but "invalid" with DVB-S2
    // in the table below.
    c.modulation = 3;
    ServiceRow& cab = e.add(c);
    EXPECT_EQ(cell(cab, ServCol::Frequency), "346");
    EXPECT_EQ(cell(cab, ServCol::Symbolrate), "6900");
    EXPECT_EQ(cell(cab, ServCol::Satellite), "Cable");
    EXPECT_EQ(cell(cab, ServCol::SatPos), "C");
    EXPECT_EQ(cell(cab, ServCol::System), "DVB-C");
    EXPECT_EQ(cell(cab, ServCol::Modulation), "QAM64");
    cab.servModulation = 6;
    EXPECT_EQ(cell(cab, ServCol::Modulation), "invalid");
}

// One stored code and the text its cell must show; col decides which field of the row receives the
// value.
struct CodeCase {
    ServCol col;
    int32_t value;
    const char* text;
};

class SatelliteCodes : public ::testing::TestWithParam<CodeCase> {};

// Each case starts from a fresh satellite service and changes the code under test. Modulation
// needs a second field, the system, because its texts depend on it.
TEST_P(SatelliteCodes, Texts) {
    EditSet e;
    ServiceRow& r = e.add("X");
    const CodeCase& c = GetParam();
    switch (c.col) {
        case ServCol::Pol:
            r.servPol = c.value;
            break;
        case ServCol::FEC:
            r.servFEC = c.value;
            break;
        case ServCol::System:
            r.servSatSystem = c.value;
            break;
        default:  // modulation with DVB-S2
            r.servSatSystem = 1;
            r.servModulation = c.value;
            break;
    }
    EXPECT_EQ(ServiceCellText(r, c.col, e.set.cdsPos, false), c.text);
}

// Covers the edges of the code lists. Polarisation 9 reads as R just like 3, while FEC 10 and -1,
// system 2 and modulation 3 read as "invalid", so a range check on FEC has to cover the negative
// side too.
INSTANTIATE_TEST_SUITE_P(
    Codes, SatelliteCodes,
    ::testing::Values(CodeCase{ServCol::Pol, 0, "H"}, CodeCase{ServCol::Pol, 2, "L"},
                      CodeCase{ServCol::Pol, 3, "R"}, CodeCase{ServCol::Pol, 9, "R"},
                      CodeCase{ServCol::FEC, 0, "auto"}, CodeCase{ServCol::FEC, 7, "3/5"},
                      CodeCase{ServCol::FEC, 10, "invalid"}, CodeCase{ServCol::FEC, -1, "invalid"},
                      CodeCase{ServCol::System, 1, "DVB-S2"}, CodeCase{ServCol::System, 2, "invalid"},
                      CodeCase{ServCol::Modulation, 0, "Auto"}, CodeCase{ServCol::Modulation, 2, "8PSK"},
                      CodeCase{ServCol::Modulation, 3, "invalid"}));

TEST(ServiceCells, FlagsLettersAndRowStyle) {
    EditSet e;
    ServiceRow& r = e.add("X");
    // 0x83 is X (0x80), H (0x02) and K (0x01); the L comes from servLock and not from the flags. A
    // space sets X apart from letters before it, and X alone has no space in front.
    r.servFlags = 0x83;
    r.servLock = 1;
    EXPECT_EQ(ServiceFlagsText(r), "LKH X");
    r.servLock = 0;
    r.servFlags = 0x80;
    EXPECT_EQ(ServiceFlagsText(r), "X");
    r.servFlags = 0x44;
    EXPECT_EQ(ServiceFlagsText(r), "PN");
    r.servFlags = 0x100;  // bits the program does not show
    EXPECT_EQ(ServiceFlagsText(r), "");

    // The second argument is the row number, whose parity picks Even or Odd when neither 0x80 nor
    // 0x40 is set. The third decides whether a locked row gets the red font.
    r.servFlags = 0xC0;  // X wins over N
    EXPECT_EQ(ServiceStyle(r, 0, true).shade, RowShade::OwnMark);
    r.servFlags = 0x40;
    EXPECT_EQ(ServiceStyle(r, 1, true).shade, RowShade::New);
    r.servFlags = 0;
    EXPECT_EQ(ServiceStyle(r, 2, true).shade, RowShade::Even);
    EXPECT_EQ(ServiceStyle(r, 3, true).shade, RowShade::Odd);
    r.servLock = 1;
    EXPECT_TRUE(ServiceStyle(r, 0, true).redFont);
    EXPECT_FALSE(ServiceStyle(r, 0, false).redFont);  // whitelist: no colour of its own
    EXPECT_FALSE(ServiceStyle(r, 0, true).encrypted);
    // Encryption shows through servExtra here: the flags and the lock stay as they were between
    // the two checks.
    r.servExtra = "C:0100";
    EXPECT_TRUE(ServiceStyle(r, 0, true).encrypted);
}

TEST(ServiceColumnsInfo, DisplayOrderPutsSystemAndModulationAfterFec) {
    const auto& order = ServDisplayOrder();
    EXPECT_EQ(order[8], ServCol::FEC);
    EXPECT_EQ(order[9], ServCol::System);
    EXPECT_EQ(order[10], ServCol::Modulation);
    EXPECT_EQ(order[11], ServCol::SatPos);
    EXPECT_EQ(order.back(), ServCol::AceNr);
    // With width 0 the column takes no room on screen, yet it has a cell text and can be sorted
    // by, as other tests show.
    EXPECT_EQ(ServColumnInfo(ServCol::AceNr).width, 0);
    EXPECT_EQ(ServSubItem(ServCol::AceNr), 20);
    EXPECT_EQ(ServSubItem(ServCol::Flags), 19);
    EXPECT_STREQ(ServColumnInfo(ServCol::ServType).caption, "Type");
}

// ---- Filter

// A set with one service per interesting property.
struct FilterSet : ViewEnv {
    // The order of the calls fixes servAceNr: Sky One is 1, sky news HD 2, H264 SD 3 and Crypt 9,
    // numbers that later tests rely on. A new service belongs at the end and also has to go into
    // the expected lists of the filter table.
    FilterSet() {
        position(192, "Astra 19.2E");
        // Named in the form -300, while the service West below is stored at 3300. Both mean one
        // place, as 3600 - 300 = 3300.
        position(-300, "Hispasat");
        set.cdsPos.add(PosRow{kPosTerrestrial, "Ter", "Terrestrial"});  // as the reader adds them
        set.cdsPos.add(PosRow{kPosCable, "Cab", "Cable"});
        // The local name hides EditSet::add, hence the qualified call inside. A service starts
        // from the defaults of Service, and change sets what is special about it.
        auto add = [&](std::string name, auto change) {
            Service s;
            s.name = std::move(name);
            change(s);
            EditSet::add(s);
        };
        add("Sky One", [](Service& s) { s.package = "BSkyB"; });
        add("sky news HD", [](Service& s) {
            s.type = 25;
            s.package = "BSkyB";
            s.system = 1;
            s.modulation = 2;
        });
        add("H264 SD", [](Service& s) { s.type = 22; });
        add("Radio 1", [](Service& s) { s.type = 2; });
        add("Data X", [](Service& s) { s.type = 12; });
        // The flags make 0xC1: new (0x40), X (0x80) and K (0x01). The next service has 0x48, and
        // its 0x08 keeps it out of the only-new filter.
        add("New TV", [](Service& s) { s.flags = 0x40 | 0x80 | 0x01; });
        add("New Other", [](Service& s) { s.flags = 0x40 | 0x08; });
        add("Locked", [](Service& s) { s.lock = 1; });
        add("Crypt", [](Service& s) { s.extra = "C:0100"; });
        add("100% Music", [](Service& s) { s.type = 2; });
        add("West", [](Service& s) { s.pos = 3300; });
        add("Cable QAM16", [](Service& s) {
            s.stc = "c";
            s.modulation = 1;
        });
        add("Terr", [](Service& s) { s.stc = "t"; });
        // Comes after the last add, so the view starts with the full table.
        attach();
    }
};

// Expected names follow the view's opening order, by name without regard to case, so "sky news HD"
// stands before "Sky One".
struct FilterCase {
    const char* what;
    ServiceFilter filter;
    std::vector<std::string> names;  // in the name order
};

class FilterTable : public ::testing::TestWithParam<FilterCase> {};

// Lets a table entry write its filter in place, starting from a default filter that leaves out no
// service.
ServiceFilter F(auto change) {
    ServiceFilter f;
    change(f);
    return f;
}

// The names are compared as a sequence, so a case also fails when the right services come in the
// wrong order.
TEST_P(FilterTable, Lists) {
    FilterSet fs;
    fs.view.setFilter(GetParam().filter);
    EXPECT_EQ(fs.names(), GetParam().names) << GetParam().what;
    EXPECT_EQ(fs.view.rowCount(), GetParam().names.size());
}

// A name or package is a pattern for the whole text, without regard to case: % stands for any run
// of characters, _ for one, and a backslash makes the next % literal. So "_sky_" fits "BSkyB",
// plain "sky" fits none of the names, and the escaped pattern finds a percent sign anywhere.
// Position -300 finds West, which is stored as 3300.
INSTANTIATE_TEST_SUITE_P(
    Clauses, FilterTable,
    ::testing::Values(
        FilterCase{"nothing chosen",
                   {},
                   {"100% Music", "Cable QAM16", "Crypt", "Data X", "H264 SD", "Locked", "New Other",
                    "New TV", "Radio 1", "sky news HD", "Sky One", "Terr", "West"}},
        FilterCase{"TV",
                   F([](auto& f) { f.type = TypeChoice::TV; }),
                   {"Cable QAM16", "Crypt", "H264 SD", "Locked", "New Other", "New TV", "sky news HD",
                    "Sky One", "Terr", "West"}},
        FilterCase{"TV only HD", F([](auto& f) { f.type = TypeChoice::TVOnlyHD; }), {"sky news HD"}},
        FilterCase{"TV only SD H.264", F([](auto& f) { f.type = TypeChoice::TVOnlySDH264; }), {"H264 SD"}},
        FilterCase{"Radio", F([](auto& f) { f.type = TypeChoice::Radio; }), {"100% Music", "Radio 1"}},
        FilterCase{"TV and radio, no data",
                   F([](auto& f) { f.type = TypeChoice::TVAndRadio; }),
                   {"100% Music", "Cable QAM16", "Crypt", "H264 SD", "Locked", "New Other", "New TV",
                    "Radio 1", "sky news HD", "Sky One", "Terr", "West"}},
        FilterCase{"Data", F([](auto& f) { f.type = TypeChoice::Data; }), {"Data X"}},
        FilterCase{
            "satellite by position, both west forms", F([](auto& f) { f.satellite = -300; }), {"West"}},
        FilterCase{"cable position", F([](auto& f) { f.satellite = kPosCable; }), {"Cable QAM16"}},
        FilterCase{"package", F([](auto& f) { f.package = "bskyb"; }), {"sky news HD", "Sky One"}},
        FilterCase{"package with _", F([](auto& f) { f.package = "_sky_"; }), {"sky news HD", "Sky One"}},
        FilterCase{"name %sky% any case", F([](auto& f) { f.name = "%sky%"; }), {"sky news HD", "Sky One"}},
        FilterCase{"name without wildcards is whole", F([](auto& f) { f.name = "sky"; }), {}},
        FilterCase{"name escaped %", F([](auto& f) { f.name = "%\\%%"; }), {"100% Music"}},
        FilterCase{"blank name box gives no clause",
                   F([](auto& f) { f.name = "   "; }),
                   {"100% Music", "Cable QAM16", "Crypt", "Data X", "H264 SD", "Locked", "New Other",
                    "New TV", "Radio 1", "sky news HD", "Sky One", "Terr", "West"}},
        FilterCase{"DVB-S: satellite only, QPSK",
                   F([](auto& f) { f.system = SystemChoice::DVBS; }),
                   {"100% Music", "Crypt", "Data X", "H264 SD", "Locked", "New Other", "New TV", "Radio 1",
                    "Sky One", "West"}},
        FilterCase{"DVB-S2", F([](auto& f) { f.system = SystemChoice::DVBS2; }), {"sky news HD"}},
        FilterCase{"DVB-C", F([](auto& f) { f.system = SystemChoice::DVBC; }), {"Cable QAM16"}},
        FilterCase{"DVB-T", F([](auto& f) { f.system = SystemChoice::DVBT; }), {"Terr"}},
        FilterCase{"encrypted", F([](auto& f) { f.crypto = CryptoChoice::Encrypted; }), {"Crypt"}},
        FilterCase{"unencrypted count",
                   F([](auto& f) { f.crypto = CryptoChoice::Unencrypted; }),
                   {"100% Music", "Cable QAM16", "Data X", "H264 SD", "Locked", "New Other", "New TV",
                    "Radio 1", "sky news HD", "Sky One", "Terr", "West"}},
        FilterCase{"only new: 0x40 with K, H, P or X only",
                   F([](auto& f) { f.crypto = CryptoChoice::OnlyNew; }),
                   {"New TV"}},
        FilterCase{"only new and TV",
                   F(
                       [](auto& f) {
                           // New TV passes both clauses. New Other is a TV service as well but
                           // stays out because of its 0x08.
                           f.crypto = CryptoChoice::OnlyNew;
                           f.type = TypeChoice::TV;
                       }),
                   {"New TV"}},
        FilterCase{"only new and radio",
                   F(
                       [](auto& f) {
                           // The only-new choice does not replace the type clause: the one service
                           // it lets through is TV, so nothing is left.
                           f.crypto = CryptoChoice::OnlyNew;
                           f.type = TypeChoice::Radio;
                       }),
                   {}},
        FilterCase{"only locked", F([](auto& f) { f.crypto = CryptoChoice::OnlyLocked; }), {"Locked"}},
        FilterCase{"clauses joined with and",
                   F(
                       [](auto& f) {
                           // Ten services are TV. The position drops West, Cable QAM16 and Terr,
                           // and the letter s leaves three of the other seven. West has an s too,
                           // so it proves that the position counts. The package % fits any text
                           // and drops nothing.
                           f.type = TypeChoice::TV;
                           f.satellite = 192;
                           f.name = "%s%";
                           f.package = "%";
                       }),
                   {"H264 SD", "sky news HD", "Sky One"}}));

TEST(ServiceFilterState, BlankBoxesComeBackEmptiedAndCountersFollow) {
    FilterSet fs;
    ServiceFilter f;
    f.name = "  ";
    f.package = "\t";
    // Read just before the call, since the test is about a step of one and not about what
    // attaching did to the counter.
    int counters = fs.hooks.counters;
    fs.view.setFilter(f);
    // White space alone counts as no clause and is stored as an empty string, so the list keeps
    // its full length.
    EXPECT_EQ(fs.view.filter().name, "");
    EXPECT_EQ(fs.view.filter().package, "");
    EXPECT_EQ(fs.hooks.counters, counters + 1);
    EXPECT_EQ(fs.view.rowCount(), fs.view.totalCount());
}

TEST(SatelliteChoicesList, PositionsAscendingWithNamesOrNumbers) {
    FilterSet fs;
    fs.position(130, "");
    EditSet::Service s;
    s.name = "Hot Bird";
    s.pos = 130;
    fs.add(s);
    s.pos = -300;  // the same position as 3300 in its other form
    fs.add(s);
    s.pos = 235;  // no positions row
    fs.add(s);
    // Position 3300 sorts as -300, hence before 130, takes its name from the -300 row and is
    // listed once for both stored forms. An empty name (130) or a missing row (235) falls back to
    // the number.
    auto choices = SatelliteChoices(fs.set);
    std::vector<SatelliteChoice> expected{{"Hispasat", 3300},
                                          {"130", 130},
                                          {"Astra 19.2E", 192},
                                          {"235", 235},
                                          {"Terrestrial", kPosTerrestrial},
                                          {"Cable", kPosCable}};
    EXPECT_EQ(choices, expected);

    // A choice filters on its position, in both west forms.
    ServiceFilter f;
    // The two rows are West and the service added at -300 above. The latter was added after
    // attach, so setFilter has to read the table anew.
    f.satellite = choices[0].position;
    fs.view.setFilter(f);
    EXPECT_EQ(fs.view.rowCount(), 2u);
}

TEST(SatelliteChoicesList, DeleteSatelliteEntriesAreAlphabetical) {
    FilterSet fs;
    // Sorted by text, where SatelliteChoices goes by position. The popup test expects the same
    // four entries.
    auto entries = DeleteSatelliteChoices(fs.set);
    std::vector<std::string> texts;
    for (auto& e : entries)
        texts.push_back(e.text);
    // The west position 3300 takes the name of its other form.
    EXPECT_EQ(texts, (std::vector<std::string>{"Astra 19.2E", "Cable", "Hispasat", "Terrestrial"}));
}

// ---- Sorting

// The order a column gives, by the fields of the column as a reference comparison.
std::vector<int32_t> ReferenceOrder(const ServiceTable& t, ServCol col, bool useName) {
    // Sorts row numbers and leaves the table alone. The result lists servAceNr, which tells rows
    // apart even when their sorted fields are equal.
    std::vector<size_t> idx(t.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = i;
    // Compares instead of subtracting, so INT64_MIN and values of opposite sign cannot overflow.
    auto cmpInt = [](int64_t a, int64_t b) { return a < b ? -1 : a > b ? 1 : 0; };
    auto fields = [&](const ServiceRow& a, const ServiceRow& b) -> int {
        switch (col) {
            case ServCol::Service:
                return CompareNoCaseAscii(a.servCleanName, b.servCleanName);
            case ServCol::Package:
                return CompareNoCaseAscii(a.servPackage, b.servPackage);
            case ServCol::Type:
                return CompareNoCaseAscii(a.servTypeTxt, b.servTypeTxt);
            case ServCol::ChNr: {
                // A service without a channel number sorts before those that have one, negative
                // numbers included.
                int64_t x = a.servNr ? *a.servNr : INT64_MIN, y = b.servNr ? *b.servNr : INT64_MIN;
                return cmpInt(x, y);
            }
            case ServCol::Satellite:
            case ServCol::SatPos:
                return cmpInt(a.servPos, b.servPos);
            case ServCol::Frequency: {
                // Equal frequencies are split by polarisation, as equal modulations are split by
                // system below.
                int c = cmpInt(a.servFreq, b.servFreq);
                return c ? c : cmpInt(a.servPol, b.servPol);
            }
            case ServCol::Modulation: {
                int c = cmpInt(a.servModulation, b.servModulation);
                return c ? c : cmpInt(a.servSatSystem, b.servSatSystem);
            }
            case ServCol::Namespace:
                return cmpInt(a.servUniq, b.servUniq);
            case ServCol::Flags:
                return cmpInt(a.servFlags, b.servFlags);
            case ServCol::SID:
                return cmpInt(a.servSID, b.servSID);
            case ServCol::AceNr:
                return cmpInt(a.servAceNr, b.servAceNr);
            default:
                // A column without a case fails the test here, so it cannot pass unnoticed as
                // equal throughout.
                ADD_FAILURE();
                return 0;
        }
    };
    // Must be stable: the test compares the whole sequence with the view's, and rows that tie have
    // to keep their table order.
    std::stable_sort(idx.begin(), idx.end(), [&](size_t x, size_t y) {
        int c = fields(t[x], t[y]);
        // The name breaks ties when the option is on. For the Service column it is the main field
        // already.
        if (c == 0 && useName && col != ServCol::Service)
            c = CompareNoCaseAscii(t[x].servCleanName, t[y].servCleanName);
        return c < 0;
    });
    std::vector<int32_t> out;
    for (size_t i : idx)
        out.push_back(t[i].servAceNr);
    return out;
}

// The parameters are the column to sort by and the value of SortUseService.
class SortByColumn : public ::testing::TestWithParam<std::tuple<ServCol, bool>> {};

TEST_P(SortByColumn, MatchesTheColumnsFields) {
    auto [col, useName] = GetParam();
    ViewEnv env;
    env.options.SortUseService = useName;
    // The fixed seed gives the same 300 rows in each run. Few values per field, such as four types
    // and two polarisations, force many ties, which put the second fields and the stable order to
    // the test.
    std::mt19937 rng(7);
    // Some stems differ in case alone or begin alike. "sky sports news" has fifteen bytes, so with
    // a digit added it outgrows the prefix key and needs the full comparison.
    const char* stems[] = {"Sky Sports", "SKY SPORTS",   "sky sports news", "ARD",
                           "ard",        "Das Erste HD", "Das Erste",       "\xC3\x96RF",
                           "ZDF",        "zdf neo",      "Sky Sport",       "sky sports 1"};
    for (int i = 0; i < 300; ++i) {
        EditSet::Service s;
        s.name = stems[rng() % 12];
        if (rng() % 3 == 0) s.name += std::to_string(rng() % 4);
        s.package = stems[rng() % 12];
        s.type = std::vector<int32_t>{1, 2, 25, 12}[rng() % 4];
        s.pos = static_cast<int32_t>(rng() % 5) * 100 - 100;
        s.freq = 10700000 + static_cast<int32_t>(rng() % 4) * 1000;
        s.pol = static_cast<int32_t>(rng() % 2);
        s.modulation = static_cast<int32_t>(rng() % 3);
        s.system = static_cast<int32_t>(rng() % 2);
        s.flags = static_cast<int32_t>(rng() % 3) * 0x40;
        s.sid = static_cast<int32_t>(rng() % 50) + 1;
        // About one row in four stays without a number; the others get -5 to 14.
        if (rng() % 4) s.nr = static_cast<int32_t>(rng() % 20) - 5;
        ServiceRow& r = env.add(s);
        r.servUniq = static_cast<int32_t>(rng() % 3) * 0x40000000 - 0x40000000;
    }
    env.attach();
    env.view.sortByColumn(col);
    std::vector<int32_t> got;
    for (size_t i = 0; i < env.view.rowCount(); ++i)
        got.push_back(env.view.service(i).servAceNr);
    // Works on the table and not on the view, so the expected order owes nothing to the code under
    // test.
    std::vector<int32_t> want = ReferenceOrder(env.set.cdsSERV, col, useName);
    // Equal keys keep table order in both.
    EXPECT_EQ(got, want);
    // A second click sorts the same way.
    env.view.sortByColumn(col);
    for (size_t i = 0; i < env.view.rowCount(); ++i)
        ASSERT_EQ(env.view.service(i).servAceNr, want[i]);
}

// Eleven columns, each with the option off and on, make 22 runs. A column added here needs its own
// case in ReferenceOrder.
INSTANTIATE_TEST_SUITE_P(
    Columns, SortByColumn,
    ::testing::Combine(::testing::Values(ServCol::Service, ServCol::Package, ServCol::Type, ServCol::ChNr,
                                         ServCol::Satellite, ServCol::Frequency, ServCol::Modulation,
                                         ServCol::Namespace, ServCol::Flags, ServCol::SID, ServCol::AceNr),
                       ::testing::Bool()));

TEST(ServiceSorting, OpenOrderIsNameThenPackageAndKeysAreKept) {
    ViewEnv env;
    EditSet::Service s;
    s.name = "Same";
    s.package = "Zeta";
    env.add(s);
    s.package = "alpha";
    env.add(s);
    env.add("Other");
    env.attach();
    // The opening order goes by name, then by package without regard to case, so alpha stands
    // before Zeta although Zeta was added first.
    EXPECT_EQ(env.view.order(), ServiceOrder::NameThenPackage());
    EXPECT_EQ(env.view.service(0).servCleanName, "Other");
    EXPECT_EQ(env.view.service(1).servPackage, "alpha");
    EXPECT_EQ(env.view.service(2).servPackage, "Zeta");

    // Attaching does not prepare the keys of this column; the first sort by it does.
    EXPECT_FALSE(env.view.isPrepared(ServiceOrder::Column(ServCol::SID)));
    env.view.sortByColumn(ServCol::SID);
    EXPECT_TRUE(env.view.isPrepared(ServiceOrder::Column(ServCol::SID)));
    EXPECT_EQ(env.view.order(), ServiceOrder::Column(ServCol::SID));
    // A change of the data drops the prepared keys.
    env.set.cdsSERV.mutableRow(0).servSID = 99;
    EXPECT_FALSE(env.view.isPrepared(ServiceOrder::Column(ServCol::SID)));
    EXPECT_TRUE(env.view.refresh());
    EXPECT_EQ(env.view.service(2).servSID, 99);
    EXPECT_FALSE(env.view.refresh());
}

TEST(ServiceSorting, TextKeysTieOnlyOnLongTexts) {
    // Texts sharing their first fifteen bytes are told apart by the full comparison.
    auto key = [](std::string_view s) { return TextPrefixKey(s.data(), s.size()); };
    EXPECT_EQ(key("abc"), key("ABC"));
    // The length 3 keeps the NUL in the text. With zero padding alone the two keys would be equal,
    // so the key has to reflect the length as well.
    EXPECT_LT(key("AB"), key(std::string_view("AB\0", 3)));
    EXPECT_LT(key("ABCDEFGHIJKLMNO"), key("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(key("ABCDEFGHIJKLMNOP"), key("ABCDEFGHIJKLMNOZZ"));
    EXPECT_LT(key("\x7F"), key("\xC3"));  // bytes compare unsigned
    EXPECT_LT(key("SKY SPORT"), key("SKY SPORTS"));
}

// ---- Selection across sort and filter

TEST(ServiceSelection, KeptAcrossSortAndFilterByAceNr) {
    FilterSet fs;
    auto row = fs.view.rowOfAceNr(2);  // "sky news HD"
    ASSERT_TRUE(row);
    fs.view.setSelection({*row, *row + 1});
    // Row numbers change with the sort, so the service is found again by servAceNr, and its new
    // row becomes both the selection and the current row.
    fs.view.sortByColumn(ServCol::ServType);
    ASSERT_EQ(fs.view.selectedCount(), 1u);  // only the first selected comes back
    EXPECT_EQ(fs.view.service(*fs.view.firstSelected()).servAceNr, 2);
    EXPECT_EQ(fs.view.currentRow(), fs.view.firstSelected());

    ServiceFilter f;
    f.name = "%SKY%";
    fs.view.setFilter(f);
    ASSERT_EQ(fs.view.selectedCount(), 1u);
    EXPECT_EQ(fs.view.service(*fs.view.firstSelected()).servAceNr, 2);

    f.type = TypeChoice::Radio;  // filters it out: nothing is selected
    fs.view.setFilter(f);
    EXPECT_EQ(fs.view.selectedCount(), 0u);
    EXPECT_FALSE(fs.view.currentRow());
}

TEST(ServiceSelection, RefreshRefindsSelectedServicesAfterRowsWereRemoved) {
    FilterSet fs;
    std::vector<size_t> rows{*fs.view.rowOfAceNr(3), *fs.view.rowOfAceNr(9)};
    fs.view.setSelection(rows);
    // Of the two selected services 3 goes and 9 stays; 1 was not selected. The result is checked
    // by servAceNr, because a row number may mean another service after the erase.
    fs.set.cdsSERV.eraseIf([](const ServiceRow& r) { return r.servAceNr == 1 || r.servAceNr == 3; });
    EXPECT_TRUE(fs.view.stale());
    EXPECT_EQ(fs.view.cellText(100, ServCol::Service), "");  // out of range gives nothing
    EXPECT_TRUE(fs.view.refresh());
    EXPECT_EQ(fs.view.rowCount(), fs.set.cdsSERV.size());
    EXPECT_EQ(fs.view.selectedAceNrs(), std::vector<int32_t>{9});
    EXPECT_EQ(fs.view.service(*fs.view.firstSelected()).servCleanName, "Crypt");
}

// ---- Search and type-ahead

TEST(ServiceSearch, NewSearchAsksAndRepeatGoesOnWithoutWrapping) {
    FilterSet fs;
    // The test ui hands out queued answers, and it records the questions in inputs and the
    // messages in boxes.
    fs.ui.inputAnswers.push_back(std::string("SKY"));
    auto hit = fs.view.search(SearchMode::New);
    ASSERT_EQ(fs.ui.inputs.size(), 1u);
    EXPECT_EQ(fs.ui.inputs[0].caption, "Search");
    EXPECT_EQ(fs.ui.inputs[0].prompt, "Enter the search argument");
    EXPECT_EQ(fs.ui.inputs[0].prefilled, "");
    ASSERT_TRUE(hit);
    EXPECT_EQ(fs.view.service(*hit).servCleanName, "sky news HD");
    EXPECT_EQ(fs.view.selection(), std::vector<size_t>{*hit});
    EXPECT_EQ(fs.hooks.repeat, 1);

    hit = fs.view.search(SearchMode::Repeat);  // no question, starts after the selection
    EXPECT_EQ(fs.ui.inputs.size(), 1u);
    ASSERT_TRUE(hit);
    EXPECT_EQ(fs.view.service(*hit).servCleanName, "Sky One");

    // "BSkyB" (the package) of the last match: no hit after it, no wrap to the top.
    hit = fs.view.search(SearchMode::Repeat);
    EXPECT_FALSE(hit);
    ASSERT_EQ(fs.ui.boxes.size(), 1u);
    EXPECT_EQ(fs.ui.boxes[0].text, "No (more) occurrences of \"SKY\" found in services.");
    // A failed search leaves nothing selected, and this is what lets the next repeat begin at the
    // top.
    EXPECT_EQ(fs.view.selectedCount(), 0u);

    // With nothing selected a repeat starts at the top again.
    hit = fs.view.search(SearchMode::Repeat);
    ASSERT_TRUE(hit);
    EXPECT_EQ(fs.view.service(*hit).servCleanName, "sky news HD");

    // A new search offers the last argument and starts at the top.
    fs.ui.inputAnswers.push_back(std::string("crypt"));
    hit = fs.view.search(SearchMode::New);
    EXPECT_EQ(fs.ui.inputs[1].prefilled, "SKY");
    ASSERT_TRUE(hit);
    EXPECT_EQ(fs.view.service(*hit).servCleanName, "Crypt");
}

TEST(ServiceSearch, HitsFarDownComeInListOrder) {
    ViewEnv env;
    // Table order runs against list order, and the hits lie beyond the rows tested first.
    for (int i = 2999; i >= 0; --i) {
        char name[16];
        // Leading zeros make name order follow the number, so i is also the list row expected
        // below. The suffix does not move a row: "N1500 needle" still sorts between N1499 and
        // N1501.
        std::snprintf(name, sizeof name, "N%04d", i);
        std::string n = name;
        if (i == 1500 || i == 2500) n += " needle";
        env.add(n);
    }
    env.attach();
    // Sets the argument without a question, so Repeat works at once and, with nothing selected,
    // starts at the top.
    env.view.setSearchArg("NEEDLE");
    auto first = env.view.search(SearchMode::Repeat);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 1500u);
    auto second = env.view.search(SearchMode::Repeat);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, 2500u);
    // No match follows row 2500, and the search does not wrap, so this call brings up the one
    // message of the test.
    EXPECT_FALSE(env.view.search(SearchMode::Repeat));
    EXPECT_EQ(env.ui.boxes.size(), 1u);
}

TEST(ServiceSearch, CancelAndEmptyArgumentsStop) {
    FilterSet fs;
    EXPECT_FALSE(fs.view.search(SearchMode::Repeat));  // nothing searched yet: nothing happens
    EXPECT_TRUE(fs.ui.inputs.empty());
    // nullopt stands for a cancelled question, the empty string below for one confirmed with
    // nothing in it. Cancel leaves the selection as it was, the empty answer clears it, and
    // neither brings up a message.
    fs.ui.inputAnswers.push_back(std::nullopt);
    fs.view.select(0);
    EXPECT_FALSE(fs.view.search(SearchMode::New));
    EXPECT_EQ(fs.view.selectedCount(), 1u);  // cancelled before the selection was cleared
    fs.ui.inputAnswers.push_back(std::string());
    EXPECT_FALSE(fs.view.search(SearchMode::New));
    EXPECT_EQ(fs.view.selectedCount(), 0u);
    EXPECT_TRUE(fs.ui.boxes.empty());
    EXPECT_EQ(fs.hooks.repeat, 0);
}

struct SearchCase {
    const char* argument;
    const char* firstHit;  // name of the first match, "" for none
};

class SearchColumns : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchColumns, EveryTextOfTheRowCounts) {
    FilterSet fs;
    // Setting the argument directly skips the question. The search looks at the texts of the cells
    // and not at stored numbers, so "330.0" finds position 3300.
    fs.view.setSearchArg(GetParam().argument);
    auto hit = fs.view.search(SearchMode::Repeat);
    if (*GetParam().firstHit == '\0') {
        EXPECT_FALSE(hit);
    } else {
        ASSERT_TRUE(hit);
        EXPECT_EQ(fs.view.service(*hit).servCleanName, GetParam().firstHit);
    }
}

// 100% Music is the first row of the list, so it is the answer where a default of EditSet is
// searched: 11778, 27500, 3/4 or the namespace 12582912, which is 0xC00000. Changing those
// defaults changes these cases.
INSTANTIATE_TEST_SUITE_P(Texts, SearchColumns,
                         ::testing::Values(SearchCase{"cable",
                                                      "Cable QAM16"},  // the name, and the "Satellite" column
                                           SearchCase{"qam16", "Cable QAM16"},   // the modulation
                                           SearchCase{"Terrestrial", "Terr"},    // the "Satellite" column
                                           SearchCase{"dvb-s2", "sky news HD"},  // the system
                                           SearchCase{"8psk", "sky news HD"},    // the modulation
                                           SearchCase{"astra", "100% Music"},    // the satellite's name
                                           SearchCase{"330.0", "West"},          // "SatPos"
                                           SearchCase{"hispasat", "West"},  // the name of the other west form
                                           SearchCase{"11778", "100% Music"},     // the frequency
                                           SearchCase{"27500", "100% Music"},     // the symbol rate
                                           SearchCase{"12582912", "100% Music"},  // the namespace
                                           SearchCase{"k h", ""},  // letters of different cells never join
                                           SearchCase{"N X", "New TV"},        // the flags text "KN X"
                                           SearchCase{"radio", "100% Music"},  // the type text
                                           SearchCase{"3/4", "100% Music"},    // the FEC
                                           SearchCase{"nothing like it", ""}));

TEST(ServiceTypeAhead, FindsThePrefixWithoutChangingTheSelection) {
    FilterSet fs;
    fs.view.select(3);
    auto row = fs.view.typeAhead("sky o");
    ASSERT_TRUE(row);
    EXPECT_EQ(fs.view.service(*row).servCleanName, "Sky One");
    EXPECT_EQ(fs.view.selection(), std::vector<size_t>{3});
    EXPECT_FALSE(fs.view.typeAhead("zz"));
    // An empty prefix would fit any name, yet it finds nothing instead of the first row.
    EXPECT_FALSE(fs.view.typeAhead(""));
    // While this is on, typed letters find nothing, even "sky", which has matches.
    fs.view.setServEdit(true);
    EXPECT_FALSE(fs.view.typeAhead("sky"));
}

// ---- Popup menu and keys

TEST(ServicesPopupRules, EnableBySelection) {
    FilterSet fs;
    PopupContext ctx;
    ctx.setLoaded = true;
    // The clipboard has content throughout, so the paste checks turn on the other conditions:
    // disabled with no row, enabled with one, disabled with two, and disabled with one row when no
    // set is loaded.
    ctx.clipboardHasPrivate = true;
    auto none = ServicesPopup(fs.view, fs.options, ctx, fs.ui);
    EXPECT_FALSE(none.createBouquet.enabled);
    EXPECT_FALSE(none.deleteServices.enabled);
    EXPECT_TRUE(none.addNewService.enabled);
    EXPECT_TRUE(none.markNotInUserbouquets.enabled);
    EXPECT_FALSE(none.renumberAll.enabled);  // version 4
    EXPECT_FALSE(none.paste.enabled);
    EXPECT_FALSE(none.stream.visible);
    EXPECT_EQ(none.zap.caption, "ZAP to service (disabled in options)");
    EXPECT_FALSE(none.zap.enabled);

    fs.view.select(*fs.view.rowOfAceNr(1));  // "Sky One" at Astra
    fs.options.EnableZAP = true;
    // Makes the stream entry visible; without a player it was hidden in the first context.
    ctx.playerAvailable = true;
    // Renumbering is enabled for version 2 and was disabled for the default version above.
    ctx.settingsVersion = 2;
    auto one = ServicesPopup(fs.view, fs.options, ctx, fs.ui);
    EXPECT_TRUE(one.zap.enabled);
    EXPECT_EQ(one.zap.caption, "Zap to service  Ctrl+Z");
    // With one row selected the captions name its satellite and package. With two rows, further
    // down, they fall back to neutral words and the entries for each satellite and each package
    // are enabled instead.
    EXPECT_EQ(one.makeForSatellite.caption, "Make Bouquet for satellite Astra 19.2E");
    EXPECT_EQ(one.makeForPackage.caption, "Make Bouquet for package BSkyB");
    EXPECT_TRUE(one.deleteSatellite.enabled);
    EXPECT_EQ(one.deleteSatelliteEntries.size(), 4u);
    EXPECT_TRUE(one.showEditDetails.enabled && one.copyAndEdit.enabled && one.editTransponder.enabled);
    EXPECT_TRUE(one.paste.enabled);
    EXPECT_TRUE(one.renumberAll.enabled);
    EXPECT_TRUE(one.stream.visible && one.stream.enabled);

    fs.view.setSelection({0, 1});
    // ZAPKey picks the shortcut in the caption: 32 gives the space bar, 0 the double click, and
    // the default gave Ctrl+Z. The caption follows the key even while two selected rows keep the
    // entry disabled.
    fs.options.ZAPKey = 32;
    auto two = ServicesPopup(fs.view, fs.options, ctx, fs.ui);
    EXPECT_FALSE(two.zap.enabled);
    EXPECT_EQ(two.zap.caption, "Zap to service  Spacebar");
    EXPECT_TRUE(two.createBouquet.enabled && two.makeForEachSatellite.enabled &&
                two.makeForEachPackage.enabled);
    EXPECT_FALSE(two.makeForSatellite.enabled || two.makeForPackage.enabled);
    EXPECT_EQ(two.makeForSatellite.caption, "Make Bouquet for this satellite");
    EXPECT_EQ(two.makeForPackage.caption, "Make Bouquet for this package");
    EXPECT_FALSE(two.paste.enabled || two.deleteSatellite.enabled || two.assignPicon.enabled);
    EXPECT_TRUE(two.cut.enabled && two.toggleLock.enabled && two.removePicon.enabled &&
                two.clearNXFlags.enabled);
    ctx.setLoaded = false;
    fs.view.select(0);
    EXPECT_FALSE(ServicesPopup(fs.view, fs.options, ctx, fs.ui).paste.enabled);
    fs.options.ZAPKey = 0;
    EXPECT_EQ(ServicesPopup(fs.view, fs.options, ctx, fs.ui).zap.caption, "Zap to service  Dbl-Click");
}

TEST(ListKeyBindings, ServicesAndContentsLists) {
    ListOptions o;
    using K = KeyStroke;
    EXPECT_EQ(ServiceListKey(K::Plain(Key::F3), o, true), ServiceListCommand::RepeatSearch);
    EXPECT_EQ(ServiceListKey(K{Key::F3, 0, true}, o, true), ServiceListCommand::RepeatSearch);
    // With false as the last argument F3 and Delete do nothing, while Ctrl+A still selects all.
    EXPECT_EQ(ServiceListKey(K::Plain(Key::F3), o, false), ServiceListCommand::None);
    EXPECT_EQ(ServiceListKey(K::Ctrl('F'), o, true), ServiceListCommand::NewSearch);
    EXPECT_EQ(ServiceListKey(K::Plain(Key::Delete), o, false), ServiceListCommand::None);
    EXPECT_EQ(ServiceListKey(K::Plain(Key::Enter), o, true), ServiceListCommand::EditDetails);
    EXPECT_EQ(ServiceListKey(K::Ctrl('A'), o, false), ServiceListCommand::SelectAll);
    EXPECT_EQ(ServiceListKey(K::Ctrl('Z'), o, true), ServiceListCommand::Zap);
    EXPECT_EQ(ServiceListKey(K::Plain(Key::Space), o, true), ServiceListCommand::None);
    // The zap key is exclusive: with 32 the space bar zaps and Ctrl+Z does nothing. The double
    // click then opens the details; with 0 it zaps, unless its second argument is true.
    o.ZAPKey = 32;
    EXPECT_EQ(ServiceListKey(K::Plain(Key::Space), o, true), ServiceListCommand::Zap);
    EXPECT_EQ(ServiceListKey(K::Ctrl('Z'), o, true), ServiceListCommand::None);
    EXPECT_EQ(ServiceListDoubleClick(o, false), ServiceListCommand::EditDetails);
    o.ZAPKey = 0;
    EXPECT_EQ(ServiceListDoubleClick(o, false), ServiceListCommand::Zap);
    EXPECT_EQ(ServiceListDoubleClick(o, true), ServiceListCommand::None);

    // 26 puts zapping back on Ctrl+Z, so the double click goes by the kind of entry: a marker is
    // edited, Fastscan does nothing and a service is located. With 0 the double click on a renamed
    // entry zaps.
    o.ZAPKey = 26;
    EXPECT_EQ(DetListKey(K::Plain(Key::Enter), o), DetListCommand::Locate);
    EXPECT_EQ(DetListKey(K::Ctrl('R'), o), DetListCommand::Rename);
    EXPECT_EQ(DetListKey(K::Ctrl('B'), o), DetListCommand::PasteIPTV);
    EXPECT_EQ(DetListKey(K::Ctrl('Z'), o), DetListCommand::Zap);
    EXPECT_EQ(DetListDoubleClick(kEntryMarker, o), DetListCommand::EditMarker);
    EXPECT_EQ(DetListDoubleClick(kEntryFastscan, o), DetListCommand::None);
    EXPECT_EQ(DetListDoubleClick(kEntryService, o), DetListCommand::Locate);
    o.ZAPKey = 0;
    EXPECT_EQ(DetListDoubleClick(kEntryRenamed, o), DetListCommand::Zap);

    // Delete works in the tree with false as the second argument and does nothing with true.
    EXPECT_EQ(TreeKey(K::Plain(Key::Delete), false), TreeCommand::Delete);
    EXPECT_EQ(TreeKey(K::Plain(Key::Insert), false), TreeCommand::Insert);
    EXPECT_EQ(TreeKey(K::Plain(Key::Delete), true), TreeCommand::None);
    EXPECT_EQ(TreeKey(K::Ctrl('R'), false), TreeCommand::Rename);
}

}  // namespace
