/*
 * Tests the row rules of the satellites.xml editor without a window. The first test takes one
 * complete row, spoils it in a different way for each case and compares the verdict and the
 * message. The second loads four rows and then moves, copies, inserts, edits and cancels in one
 * run, so each step starts from the order the last one left. At the end toTable turns the shown
 * order into the order written.
 */
#include <gtest/gtest.h>

#include "SatXmlEditRows.h"

using namespace kestrova;

namespace {

// A row that passes every check. System, ONID, TSID and Modulation are not set here, which shows
// that they may be missing.
SatXmlEditRow Full() {
    SatXmlEditRow r;
    r.Pos = 192;
    r.Freq = 11229000;
    r.Pol = 1;
    r.Symb = 22000000;
    r.FEC = 2;
    r.Name = std::string("Astra");
    r.Flags = std::string("1");
    return r;
}

}  // namespace

// The checks in their order; values read from the file are not judged again.
TEST(SatXmlEditRows, ChecksOfANewOrChangedRow) {
    struct Case {
        const char* what;
        void (*change)(SatXmlEditRow&);
        const char* message;  // nullptr: passes
    };
    // Two cases fix finer points. In "pol before fec" both values are wrong and only the
    // polarization is reported, so the first failing check wins. A position of 0 counts as not
    // entered, while 0 is a proper value for polarization and FEC.
    const Case cases[] = {
        {"complete", [](SatXmlEditRow&) {}, nullptr},
        {"pol 5", [](SatXmlEditRow& r) { r.Pol = 5; }, "Polarization must be a value in the range 0 - 3"},
        {"pol before fec", [](SatXmlEditRow& r) { r.Pol = -1, r.FEC = 10; },
         "Polarization must be a value in the range 0 - 3"},
        {"fec 10", [](SatXmlEditRow& r) { r.FEC = 10; }, "FEC must be a value in the range 0 - 9"},
        {"flags 16", [](SatXmlEditRow& r) { r.Flags = std::string("16"); },
         "Flags must be a value in the range 0 - 15"},
        {"flags text", [](SatXmlEditRow& r) { r.Flags = std::string("x"); },
         "Flags must be a value in the range 0 - 15"},
        {"flags empty", [](SatXmlEditRow& r) { r.Flags.clear(); },
         "Flags must be a value in the range 0 - 15"},
        {"system 2", [](SatXmlEditRow& r) { r.System = 2; }, "System must be a value in the range 0 - 1"},
        {"onid", [](SatXmlEditRow& r) { r.ONID = 65536; }, "ONID must be a value in the range 0 - 65535"},
        {"tsid", [](SatXmlEditRow& r) { r.TSID = -1; }, "TSID must be a value in the range 0 - 65535"},
        {"modulation 3", [](SatXmlEditRow& r) { r.Modulation = 3; },
         "Modulation must be a value in the range 0 - 2"},
        {"no position", [](SatXmlEditRow& r) { r.Pos = 0; }, "All fields must be entered!"},
        {"no frequency", [](SatXmlEditRow& r) { r.Freq.reset(); }, "All fields must be entered!"},
        {"no pol", [](SatXmlEditRow& r) { r.Pol.reset(); }, "All fields must be entered!"},
        {"blank name", [](SatXmlEditRow& r) { r.Name = std::string("  "); }, "All fields must be entered!"},
        {"pol 0 is a value", [](SatXmlEditRow& r) { r.Pol = 0, r.FEC = 0; }, nullptr},
    };
    for (const Case& c : cases) {
        SatXmlEditRow r = Full();
        c.change(r);
        SatXmlCheck check = CheckSatXmlRow(r, nullptr);
        EXPECT_EQ(check.ok, c.message == nullptr) << c.what;
        if (c.message) {
            EXPECT_EQ(check.message, c.message) << c.what;
            // The flag sets the missing-field message apart from the range messages, so that a
            // caller can treat it differently without comparing texts.
            EXPECT_EQ(check.allFields, std::string_view(c.message) == "All fields must be entered!")
                << c.what;
        }
    }
    // A 16APSK row of a real file (modulation 4) can have its name edited; a new 4 is refused.
    SatXmlEditRow read = Full();
    read.Modulation = 4;
    SatXmlEditRow edited = read;
    edited.Name = std::string("Astra 1N");
    EXPECT_TRUE(CheckSatXmlRow(edited, &read).ok);
    // The earlier row holds 2 here, so the 4 is a change and is judged against 0 - 2.
    SatXmlEditRow typed = Full();
    typed.Modulation = 2;
    EXPECT_FALSE(CheckSatXmlRow(read, &typed).ok);
}

TEST(SatXmlEditRows, RowOperationsAndTheOrderWritten) {
    std::vector<SatXmlRow> rows(4);
    const int32_t pos[] = {192, 130, 192, 130};
    // Freq serves as a label. With the sequence numbers 3, 2, 1, 0 the rows are shown as 1003,
    // 1002, 1001, 1000.
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].Pos = pos[i];
        rows[i].Freq = static_cast<int32_t>(1000 + i);
        rows[i].SeqNr = static_cast<int32_t>(3 - i);  // shown in file order: reversed
    }
    SatXmlEditRows e;
    e.load(rows);
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e.row(0).Freq, 1003);
    EXPECT_FALSE(e.moveUp(0));
    EXPECT_FALSE(e.moveDown(3));
    EXPECT_TRUE(e.moveDown(0));  // 1002 1003 1001 1000
    e.insertCopy(2);             // 1002 1003 1001 1001 1000
    e.insertEmpty(0);
    EXPECT_EQ(e.editing(), 0);
    EXPECT_TRUE(e.editingIsNew());
    EXPECT_FALSE(e.post().ok);
    // Giving up a new row removes it and returns its index; giving up changes to an existing row,
    // further down, returns -1.
    EXPECT_EQ(e.cancel(), 0);
    EXPECT_EQ(e.size(), 5);
    // Pending values show in the row and are given up by cancel.
    SatXmlEditRow changed = e.row(1);
    changed.Freq = 7;
    ASSERT_TRUE(e.set(1, changed));
    // Only one row can be pending, so a change to another one is refused until this one is posted
    // or cancelled.
    EXPECT_FALSE(e.set(2, changed));
    EXPECT_EQ(e.row(1).Freq, 7);
    EXPECT_EQ(e.cancel(), -1);
    EXPECT_EQ(e.row(1).Freq, 1003);

    std::vector<int32_t> freqs;
    std::vector<int32_t> seqs;
    for (const SatXmlRow& r : e.toTable()) {
        freqs.push_back(r.Freq);
        seqs.push_back(r.SeqNr);
    }
    // Positions ascending; within one, the order shown.
    EXPECT_EQ(freqs, (std::vector<int32_t>{1003, 1001, 1001, 1002, 1000}));
    // SeqNr is the place in the shown order: 1002 is shown first and gets 0, although position 192
    // puts it fourth in the file.
    EXPECT_EQ(seqs, (std::vector<int32_t>{1, 2, 3, 0, 4}));
}
