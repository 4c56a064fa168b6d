/*
 * Runs UpdateSatXML against a satellites.xml in a temporary folder and a set built in memory, once
 * to add transponders and once to clear unused ones. A test writes the body of the file, adds one
 * service per transponder it wants in the set, and calls run, which queues the user's answer
 * before the update can ask for it. The result is then checked from two sides: the file read back
 * through ReadSatXML, and the questions, boxes and log lines that the scripted UI collected. The
 * UI keeps what it collected for the whole test, so a test that runs the update more than once
 * clears the boxes in between.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "SatXmlUpdate.h"
#include "SatellitesXml.h"
#include "TestSupport.h"

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::ScriptedUi;
using kestrova::test::TempDir;
using kestrova::test::WriteFile;

namespace {

// The tests fill this with bare brace lists, so the order of the fields is part of every call. All
// of them are int32_t, and a reordering would compile and silently swap values.
struct Tp {
    int32_t pos, freq, pol, symb, fec, system, modulation, nid, tsid;
};

class SatXmlUpdate : public ::testing::Test {
  protected:
    void SetUp() override {
        // The time zone is fixed so that local time is the same on every machine; tzset makes the
        // C library take up the changed variable.
        setenv("TZ", "UTC", 1);
        tzset();
        set.Dir = dir.str();
    }

    void addService(const Tp& t) {
        ServiceRow s;
        // Each service gets its own SID, so two calls with equal transponder values still give two
        // distinct services on one transponder.
        s.servSID = ++sid_;
        s.servPos = t.pos;
        s.servFreq = t.freq;
        s.servPol = t.pol;
        s.servSymb = t.symb;
        s.servFEC = t.fec;
        s.servSatSystem = t.system;
        s.servModulation = t.modulation;
        s.servNID = t.nid;
        s.servTSID = t.tsid;
        // Positions from kPosTerrestrial up become "t" services, everything below, negative values
        // included, "s".
        s.servSTC = t.pos >= kPosTerrestrial ? "t" : "s";
        set.cdsSERV.append(s);
    }

    void writeFile(std::string_view body) {
        WriteFile(dir.path() / "satellites.xml",
                  "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<!--\n  test list\n-->\n<satellites>\n" +
                      std::string(body) + "</satellites>\n");
    }

    bool run(bool clear, Answer answer = Answer::Yes) {
        // The answer has to be queued first, because the question is asked inside UpdateSatXML. If
        // the update returns before asking, the answer stays in the queue for the next run.
        ui.answers.push_back(answer);
        return UpdateSatXML(set, clear, options, stamp, ui);
    }

    // The rows of the written file.
    std::vector<SatXmlRow> written() {
        SatXmlTable t;
        // Reading back gets a UI of its own, so that nothing it reports mixes with the boxes and
        // log rows of the update under test.
        ScriptedUi quiet;
        EXPECT_TRUE(ReadSatXML(dir.path() / "satellites.xml", t, quiet).ok);
        return t.rows;
    }

    TempDir dir;
    FileSet set;
    ScriptedUi ui;
    SatXmlCommandOptions options;
    WriteStamp stamp{"1.2.3.4", {}};
    int32_t sid_ = 0;
};

// Symbol rate 27500000, polarization 0 and FEC 3 are fixed here, so a service meets such a line
// only when it carries the same three values. What goes into rest decides whether system,
// modulation, onid and tsid are present.
std::string Line(int freq, std::string_view rest = "") {
    return "    <transponder frequency=\"" + std::to_string(freq) +
           "\" symbol_rate=\"27500000\" polarization=\"0\" fec_inner=\"3\"" + std::string(rest) + " />\n";
}

// Leaves the sat element open; each test appends its lines and then the closing tag.
const std::string kWest = "  <sat name=\"30.0W Hispasat\" flags=\"3\" position=\"-300\">\n";

}  // namespace

// The set holds its west satellite as 3300, the file as -300: they are one satellite.
TEST_F(SatXmlUpdate, UpdateAddsToTheSatelliteOfTheSamePositionInEitherForm) {
    writeFile(kWest + Line(10730000) +
              Line(10770000, " system=\"1\" modulation=\"2\" onid=\"1\" tsid=\"2\"") + "  </sat>\n");
    set.cdsPos.add({420, "42.0", "42.0E T\xc3\xbcrksat"});
    // One row put in beforehand lets the size check at the end show that the update did not
    // rebuild this table in the caller's set.
    set.cdsTSID.append(TransponderRow{});
    addService({3300, 10730000, 0, 27500000, 3, 0, 1, 1, 1});  // the file's line lacks system..tsid
    addService({3300, 10770000, 0, 27500000, 3, 1, 2, 1, 2});  // already there
    addService({-300, 10770000, 0, 27500000, 3, 1, 2, 1, 2});  // the same in the other form
    addService({3300, 11000000, 1, 27500000, 3, 0, 1, 1, 3});  // new on the west satellite
    addService({420, 12000000, 1, 30000000, 3, 1, 2, 7, 8});   // new satellite named by the set
    addService({70, 11000000, 0, 27500000, 2, 0, 1, 9, 9});    // new satellite nobody names
    // A terrestrial service must leave no trace: it is neither among the five rows nor counted as
    // an invalid transponder.
    addService({kPosTerrestrial, 474000000, 0, 0, 0, 0, 0, 1, 1});
    ASSERT_TRUE(run(false));

    const std::vector<SatXmlRow> rows = written();
    ASSERT_EQ(rows.size(), 5u);
    // Positions ascending, each satellite's rows by frequency.
    EXPECT_EQ(rows[0].Pos, -300);
    EXPECT_EQ(rows[0].Freq, 10730000);
    EXPECT_EQ(rows[0].TSID, 1);  // replaced by the set's transponder
    EXPECT_EQ(rows[1].Freq, 10770000);
    EXPECT_EQ(rows[2].Freq, 11000000);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].Pos, -300);
        EXPECT_EQ(rows[i].Name, "30.0W Hispasat");
        EXPECT_EQ(rows[i].Flags, "3");
    }
    EXPECT_EQ(rows[3].Pos, 70);
    // With no name in the file or in cdsPos, the name is made from the position in tenths of a
    // degree: 70 gives 7.0.
    EXPECT_EQ(rows[3].Name, "Satellite at 7.0");
    EXPECT_EQ(rows[3].Flags, "1");
    EXPECT_EQ(rows[4].Pos, 420);
    EXPECT_EQ(rows[4].Name, "42.0E T\xfcrksat");  // in the file's own encoding
    EXPECT_EQ(rows[4].System, 1);
    EXPECT_EQ(rows[4].ONID, 7);

    // Replacing the incomplete 10730000 line counts as an addition. The four are therefore
    // 10730000, 11000000, 12000000 and the one at 70, while the file grows only from 2 rows to 2 +
    // 4 - 1 = 5.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "2 existing transponders,\n4 new transponders added,\n0 invalid transponders skipped.");
    EXPECT_EQ(
        ui.questions.at(0).text,
        "Are you sure you want to add all transponders missing in satellites.xml,\nbut found in the current "
        "settings, to satellites.xml?");
    for (const char* row : {"Updating satellites.xml with currently loaded transponder data",
                            "2 existing transponders,", "4 ... new transponders added,",
                            "0 ... invalid transponders skipped.", "Ready updating satellites.xml"})
        EXPECT_TRUE(ui.logged(row)) << row;
    // The set's own tables are left alone; the file's header got its stamp and the old file a backup.
    EXPECT_EQ(set.cdsTSID.size(), 1u);
    EXPECT_EQ(set.cdsSERV.size(), 7u);
    EXPECT_NE(ReadFile(dir.path() / "satellites.xml").find("Edited with Kestrova 1.2.3.4"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "satellites.xml_org"));
    // The wait display has to be opened first and released last, whatever is sent in between.
    ASSERT_FALSE(ui.waits.empty());
    EXPECT_EQ(ui.waits.front().cmd, WaitCommand::Init);
    EXPECT_EQ(ui.waits.back().cmd, WaitCommand::Free);
}

TEST_F(SatXmlUpdate, ClearKeepsWhatServicesUseWhateverFormTheirPositionHas) {
    writeFile(kWest + Line(10730000, " system=\"0\" modulation=\"1\" onid=\"1\" tsid=\"1\"") +
              Line(10890000) + Line(11471000, " system=\"0\" modulation=\"1\" is_id=\"0\"") +
              Line(11471000, " system=\"0\" modulation=\"1\" is_id=\"1\"") +
              Line(11592000, " system=\"0\" modulation=\"1\" is_id=\"5\"") + "  </sat>\n" +
              "  <sat name=\"33.0W unused in the 3600 form\" flags=\"1\" position=\"3300\">\n" +
              Line(12000000) + "  </sat>\n");
    addService({3300, 10730000, 0, 27500000, 3, 0, 1, 1, 1});
    // No line of the file has this network and transport id, yet both 11471000 streams count as
    // used: the match for streams does not look at those ids.
    addService({-300, 11471000, 0, 27500000, 3, 0, 1, 4, 4});
    ASSERT_TRUE(run(true));
    EXPECT_EQ(ui.questions.at(0).text,
              "Are you sure you want to delete all transponders not\nfound in the current settings from "
              "satellites.xml?");
    const std::vector<SatXmlRow> rows = written();
    // 10890000 and the 3600-form satellite are unused; the streams of a used frequency stay
    // (no row replaces them), the stream of an unused one goes.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Freq, 10730000);
    // is_id is not a field of the row, so it arrives as the first entry of Extra.
    EXPECT_EQ(rows[1].Extra.at(0).value, "0");
    EXPECT_EQ(rows[2].Extra.at(0).value, "1");
    EXPECT_EQ(ui.boxes.at(0).text,
              "3 existing transponders,\n0 new transponders added,\n0 invalid transponders skipped.");
}

TEST_F(SatXmlUpdate, TranspondersSharingTheShortKeyLeaveTheLastInKeyOrder) {
    writeFile(kWest + Line(10730000, " rolloff=\"1\"") + "  </sat>\n");
    // The two services differ only in TSID, and the larger one is added first, so a result of 9
    // cannot come from the order of the services.
    addService({-300, 10730000, 0, 27500000, 3, 0, 1, 1, 9});
    addService({-300, 10730000, 0, 27500000, 3, 0, 1, 1, 2});
    ASSERT_TRUE(run(false));
    const std::vector<SatXmlRow> rows = written();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].TSID, 9);
    // What the set has no field for stays with the transponder.
    EXPECT_EQ(rows[0].Extra, (std::vector<SatXmlAttribute>{{"rolloff", "1"}}));
    // Both transponders are counted as added although they end in one row: TSID 2 replaces the
    // file's line, then 9 replaces 2.
    EXPECT_EQ(ui.boxes.at(0).text,
              "1 existing transponders,\n2 new transponders added,\n0 invalid transponders skipped.");
}

TEST_F(SatXmlUpdate, NewRowsFollowTheFileOrderOnlyWithNewAtBottom) {
    for (bool bottom : {false, true}) {
        SCOPED_TRACE(bottom);
        // The file is written anew and the services are cleared on each pass, because the first
        // pass has already added 11500000 and sorted the rows.
        writeFile(kWest + Line(12000000) + Line(11000000) + "  </sat>\n");
        set.cdsSERV.clear();
        addService({-300, 11500000, 0, 27500000, 3, 0, 1, 1, 1});
        options.NewSatXMLBottom = bottom;
        ui.boxes.clear();
        ASSERT_TRUE(run(false));
        std::vector<int32_t> freqs;
        for (const SatXmlRow& r : written())
            freqs.push_back(r.Freq);
        EXPECT_EQ(freqs, bottom ? (std::vector<int32_t>{12000000, 11000000, 11500000})
                                : (std::vector<int32_t>{11000000, 11500000, 12000000}));
    }
}

// After a clear has removed rows, the added ones still follow every row kept.
TEST_F(SatXmlUpdate, ClearWithNewAtBottomPutsAddedRowsAfterTheKeptOnes) {
    // The row that is kept stood third in the file. If the new row were numbered by the one row
    // left after the clear, it could land ahead of it.
    writeFile(kWest + Line(10100000) + Line(10200000) +
              Line(12000000, " system=\"0\" modulation=\"1\" onid=\"1\" tsid=\"1\"") + "  </sat>\n");
    addService({-300, 12000000, 0, 27500000, 3, 0, 1, 1, 1});
    addService({-300, 11000000, 0, 27500000, 3, 0, 1, 1, 2});
    options.NewSatXMLBottom = true;
    ASSERT_TRUE(run(true));
    std::vector<int32_t> freqs;
    for (const SatXmlRow& r : written())
        freqs.push_back(r.Freq);
    EXPECT_EQ(freqs, (std::vector<int32_t>{12000000, 11000000}));
}

TEST_F(SatXmlUpdate, StreamsOfAFrequencyAreNotReplacedByTheSetsTransponder) {
    writeFile(kWest + Line(11471000, " is_id=\"0\"") + Line(11471000, " is_id=\"1\"") + "  </sat>\n");
    // Frequency, polarization, symbol rate and FEC all match the two lines; only their is_id keeps
    // them from being replaced, and no third row is added either.
    addService({-300, 11471000, 0, 27500000, 3, 1, 2, 1, 1});
    ASSERT_TRUE(run(false));
    EXPECT_EQ(written().size(), 2u);
    EXPECT_EQ(ui.boxes.at(0).text,
              "2 existing transponders,\n0 new transponders added,\n0 invalid transponders skipped.");
}

TEST_F(SatXmlUpdate, NoFileNoAnswerOrARefusedFileWriteNothing) {
    ASSERT_FALSE(run(false));
    EXPECT_EQ(ui.boxes.at(0).text, "File satellites.xml not found in current directory " + dir.str());
    EXPECT_TRUE(ui.questions.empty());
    // The run above stopped before its question, so its Yes is still queued and would answer the
    // next run in place of No.
    ui.answers.clear();

    writeFile(Line(1));
    const std::string before = ReadFile(dir.path() / "satellites.xml");
    ui.boxes.clear();
    EXPECT_FALSE(run(true, Answer::No));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "satellites.xml_org"));

    // A set without satellite services still rewrites the file, with its stamp and its counts.
    ASSERT_TRUE(run(false));
    EXPECT_EQ(ui.boxes.at(0).text,
              "1 existing transponders,\n0 new transponders added,\n0 invalid transponders skipped.");
    // The backup equals the text from before the refused run, which also shows that the refusal
    // left the file alone.
    EXPECT_EQ(ReadFile(dir.path() / "satellites.xml_org"), before);

    // Without a satellites element the update reports the full path and returns false, and the
    // file must stay byte for byte as it was.
    WriteFile(dir.path() / "satellites.xml", "<sat name=\"x\" flags=\"1\" position=\"1\">\n");
    ui.boxes.clear();
    EXPECT_FALSE(run(false));
    EXPECT_EQ(ui.boxes.at(0).text,
              "No <satellites> element found in " + (dir.path() / "satellites.xml").string());
    EXPECT_EQ(ReadFile(dir.path() / "satellites.xml"), "<sat name=\"x\" flags=\"1\" position=\"1\">\n");
}
