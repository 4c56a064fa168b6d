/*
 * Tests the reading and writing of satellites.xml. ParseSatXML turns text, and ReadSatXML a file,
 * into a SatXmlTable of header lines and transponder rows; SatXmlText turns the table back into
 * text, and WriteSatXML puts it on disk with a backup. Many tests go round this loop and compare
 * bytes or rows. Writing can put a stamp into the header of the table passed in, so a test that
 * needs the table as it was read keeps a copy first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "SatellitesXml.h"
#include "TestSupport.h"

using namespace kestrova;
using kestrova::test::ReadFile;
using kestrova::test::ScriptedUi;
using kestrova::test::TempDir;
using kestrova::test::WriteFile;

namespace {

class SatXml : public ::testing::Test {
  protected:
    void SetUp() override {
        // The stamp's time is local time; the golden files are written in UTC.
        setenv("TZ", "UTC", 1);
        // Setting TZ alone need not reach the local time functions; tzset makes the C library read
        // it again.
        tzset();
    }
    // A default time_point is the epoch, so the stamp reads 01Jan1970 00:00:00 on every run and
    // can be compared as text.
    WriteStamp stamp{"1.2.3.4", std::chrono::system_clock::time_point{}};
    FileSetOptions options;
    ScriptedUi ui;

    // Parses text that must be accepted. The check is an EXPECT because a fatal ASSERT cannot be
    // used in a function that returns a value, so the table is returned even after a failure. Pass
    // result to look at the counts as well.
    SatXmlTable parse(std::string_view text, SatXmlReadResult* result = nullptr) {
        SatXmlTable t;
        SatXmlReadResult r = ParseSatXML(text, "satellites.xml", t, ui);
        EXPECT_TRUE(r.ok) << r.error;
        if (result) *result = r;
        return t;
    }
};

std::string Doc(std::string_view body) {
    return "<?xml version=\"1.0\"?>\n<satellites>\n" + std::string(body) + "</satellites>\n";
}

}  // namespace

// Each fixture reads and writes back to the bytes expected: header kept (and stamped by the
// header rules), LF line ends, the Part's attributes first and every other attribute after them.
TEST_F(SatXml, GoldenFilesReadAndWriteBackExactly) {
    for (const char* name : {"basic", "crlf", "stamped"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        const auto in = test::FixturePath("satxml") / (std::string(name) + ".xml");
        const auto file = dir.path() / "satellites.xml";
        WriteFile(file, ReadFile(in));
        SatXmlTable table;
        SatXmlReadResult r = ReadSatXML(file, table, ui);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.invalid, 0);
        std::string error;
        ASSERT_EQ(WriteSatXML(file, table, options, stamp, ui, &error), static_cast<int>(table.rows.size()))
            << error;
        EXPECT_EQ(ReadFile(file),
                  ReadFile(test::FixturePath("satxml") / (std::string(name) + ".expected.xml")));
        // The first write kept the file as it was.
        EXPECT_EQ(ReadFile(dir.path() / "satellites.xml_org"), ReadFile(in));
    }
}

TEST_F(SatXml, RowsKeepOptionalFieldsStreamsAndNamesAsInTheFile) {
    SatXmlTable t = parse(ReadFile(test::FixturePath("satxml") / "basic.xml"));
    ASSERT_EQ(t.rows.size(), 8u);
    EXPECT_EQ(t.header.size(), 4u);
    const SatXmlRow& plain = t.rows[0];
    // Names stay as the raw bytes of the file: the entity is not decoded here, nor is the Latin-1
    // byte FC in row 2. That lets the writer put the same bytes back.
    EXPECT_EQ(plain.Name, "30.0W Hispasat &amp; friends");
    EXPECT_EQ(plain.Pos, -300);
    EXPECT_FALSE(plain.System);
    EXPECT_FALSE(plain.Modulation);
    EXPECT_FALSE(plain.ONID);
    EXPECT_EQ(t.rows[1].ONID, 1);
    EXPECT_EQ(t.rows[1].TSID, 1004);
    EXPECT_EQ(t.rows[2].Name, "42.0E T\xfcrksat 3A/4A");
    // A system given as 0 is kept apart from one that is not given. The writer leaves out an unset
    // attribute, so mixing the two would change the line on a rewrite.
    EXPECT_EQ(t.rows[2].System, 0);
    EXPECT_FALSE(t.rows[2].Modulation);
    EXPECT_EQ(t.rows[3].Extra,
              (std::vector<SatXmlAttribute>{{"inversion", "2"}, {"rolloff", "0"}, {"pilot", "2"}}));
    // Three streams on one frequency, told apart only by is_id, are three rows.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.rows[4 + static_cast<size_t>(i)].Freq, 11471000);
        EXPECT_EQ(t.rows[4 + static_cast<size_t>(i)].Extra.front(),
                  (SatXmlAttribute{"is_id", std::to_string(i)}));
        EXPECT_EQ(t.rows[4 + static_cast<size_t>(i)].SeqNr, 4 + i);
    }
    EXPECT_EQ(t.rows[7].Extra, (std::vector<SatXmlAttribute>{{"t2mi_plp_id", "0"}, {"t2mi_pid", "4096"}}));
}

TEST_F(SatXml, RealFileLosesNoTransponderOnReadAndWrite) {
    const auto real = test::RealSetPath() / "satellites.xml";
    if (!std::filesystem::exists(real)) GTEST_SKIP() << "no real file-set";
    SatXmlTable first;
    SatXmlReadResult r = ReadSatXML(real, first, ui);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.invalid, 0);
    // 1345 lines, four of which repeat another line but for their system.
    EXPECT_EQ(first.rows.size(), 1341u);
    // Streams on one frequency can differ in these attributes alone; were one lost, the reader
    // would take the lines for duplicates and skip them. Each match adds 1, as true converts to 1.
    size_t streams = 0;
    for (const SatXmlRow& row : first.rows)
        for (const SatXmlAttribute& a : row.Extra)
            streams += a.name == "is_id" || a.name == "t2mi_plp_id";
    EXPECT_EQ(streams, 88u);

    TempDir dir;
    std::string error;
    // The copy takes the stamp, so first stays as it was read. The final check compares rows and
    // leaves the headers out.
    SatXmlTable copy = first;
    ASSERT_GE(WriteSatXML(dir.path() / "satellites.xml", copy, options, stamp, ui, &error), 0) << error;
    SatXmlTable second;
    ASSERT_TRUE(ReadSatXML(dir.path() / "satellites.xml", second, ui).ok);
    EXPECT_EQ(second.rows, first.rows);
}

TEST_F(SatXml, DuplicatesAreTheFiveFieldsAndTheOtherAttributes) {
    SatXmlReadResult r;
    // Of the five lines, the second differs from the first in system and onid alone and the fourth
    // repeats the third, so both are skipped. The fifth has the same value 4 under another name
    // and stays. That leaves 5 - 2 = 3 rows.
    SatXmlTable t = parse(Doc("<sat name=\"S\" flags=\"1\" position=\"192\">\n"
                              "<transponder frequency=\"1\" symbol_rate=\"2\" polarization=\"0\" "
                              "fec_inner=\"3\" system=\"0\"/>\n"
                              "<transponder frequency=\"1\" symbol_rate=\"2\" polarization=\"0\" "
                              "fec_inner=\"3\" system=\"1\" onid=\"5\"/>\n"
                              "<transponder frequency=\"1\" symbol_rate=\"2\" polarization=\"0\" "
                              "fec_inner=\"3\" is_id=\"4\"/>\n"
                              "<transponder frequency=\"1\" symbol_rate=\"2\" polarization=\"0\" "
                              "fec_inner=\"3\" is_id=\"4\"/>\n"
                              "<transponder frequency=\"1\" symbol_rate=\"2\" polarization=\"0\" "
                              "fec_inner=\"3\" t2mi_plp_id=\"4\"/>\n"
                              "</sat>\n"),
                          &r);
    ASSERT_EQ(t.rows.size(), 3u);
    // The first of two duplicates wins: the skipped line had system 1.
    EXPECT_EQ(t.rows[0].System, 0);
    EXPECT_EQ(t.rows[1].Extra.front().name, "is_id");
    EXPECT_EQ(t.rows[2].Extra.front().name, "t2mi_plp_id");
    // Skipped lines use up no number, so the fifth line gets SeqNr 2.
    EXPECT_EQ(t.rows[2].SeqNr, 2);
    EXPECT_EQ(r.invalid, 0);
    EXPECT_EQ(ui.logCount("Duplicate record skipped. Satellite: S (192):"), 2u);
}

// Malformed input: the line is counted and logged, or the file is refused with a message and the
// loaded table stays as it was; never a crash.
TEST_F(SatXml, MalformedInputs) {
    // For a refused file, logged is also the exact text expected in the result's error, and
    // invalid and rows are not looked at.
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        int invalid;
        size_t rows;
        const char* logged;
    };
    const std::string sat = "<sat name=\"S\" flags=\"1\" position=\"192\">\n";
    const std::string good =
        "<transponder frequency=\"1\" symbol_rate=\"2\" polarization=\"0\" fec_inner=\"3\"/>\n";
    const std::string huge(3u << 20, 'x');
    // A satellite line with a bad position takes its transponders with it: one satellite and two
    // transponders make 3 invalid, and the row that remains comes from the next satellite. In the
    // case with megabytes, the line of plain x is passed over uncounted, and the transponder is
    // reported for its absent symbol_rate although its frequency is not a number either.
    const Case cases[] = {
        {"no symbol rate",
         Doc(sat + "<transponder frequency=\"1\" polarization=\"0\" fec_inner=\"3\"/>\n" + good), true, 1, 1,
         "Invalid satellites.xml record skipped: symbol_rate not found"},
        {"no polarisation", Doc(sat + "<transponder frequency=\"1\" symbol_rate=\"2\" fec_inner=\"3\"/>\n"),
         true, 1, 0, "Invalid satellites.xml record skipped: polarization not found"},
        {"no fec", Doc(sat + "<transponder frequency=\"1\" symbol_rate=\"2\" polarization=\"0\"/>\n"), true,
         1, 0, "Invalid satellites.xml record skipped: fec_inner not found"},
        {"no frequency", Doc(sat + "<transponder fec_inner=\"3\" symbol_rate=\"2\" polarization=\"0\"/>\n"),
         true, 1, 0, "Invalid satellites.xml record skipped: frequency not found"},
        {"frequency not a number",
         Doc(sat +
             "<transponder frequency=\"11.7\" symbol_rate=\"2\" polarization=\"0\" fec_inner=\"3\"/>\n" +
             good),
         true, 1, 1, "Invalid satellites.xml record skipped: frequency is not a number"},
        {"tsid out of range",
         Doc(sat + "<transponder frequency=\"1\" symbol_rate=\"2\" polarization=\"0\" fec_inner=\"3\" "
                   "tsid=\"99999999999\"/>\n"),
         true, 1, 0, "Invalid satellites.xml record skipped: tsid is not a number"},
        {"position not a number takes its transponders",
         Doc("<sat name=\"Bad\" flags=\"1\" position=\"19.2E\">\n" + good + good + "</sat>\n" + sat + good),
         true, 3, 1, "Invalid satellites.xml record skipped: position is not a number"},
        {"no position", Doc("<sat name=\"Bad\" flags=\"1\">\n" + good), true, 2, 0,
         "Invalid satellites.xml record skipped: position not found"},
        {"a line of megabytes", Doc(sat + huge + "\n<transponder frequency=\"" + huge + "\"/>\n" + good),
         true, 1, 1, "Invalid satellites.xml record skipped: symbol_rate not found"},
        {"no satellites element", sat + good, false, 0, 0, "No <satellites> element found in satellites.xml"},
        {"empty file", "", false, 0, 0, "No <satellites> element found in satellites.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases expect the same message, so a log left from an earlier case could make
        // this one pass.
        ui.runLog.clear();
        SatXmlTable t;
        // The old row shows both outcomes: a refused file leaves it in place, while an accepted
        // one drops it, so a file without valid records ends with 0 rows and not 1.
        t.rows.push_back(SatXmlRow{});
        t.rows.back().Name = "loaded before";
        t.header = {"kept"};
        SatXmlReadResult r = ParseSatXML(c.text, "satellites.xml", t, ui);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_TRUE(ui.logged(c.logged)) << ui.logText();
        if (!c.ok) {
            EXPECT_EQ(r.error, c.logged);
            ASSERT_EQ(t.rows.size(), 1u);
            EXPECT_EQ(t.rows[0].Name, "loaded before");
            EXPECT_EQ(t.header, std::vector<std::string>{"kept"});
            continue;
        }
        EXPECT_EQ(r.invalid, c.invalid);
        EXPECT_EQ(t.rows.size(), c.rows);
        if (c.invalid > 0) {
            EXPECT_TRUE(ui.logged("--> <"));
        }
    }

    // An extra attribute of megabytes is kept whole.
    SatXmlTable t = parse(
        Doc(sat + "<transponder frequency=\"1\" symbol_rate=\"2\" polarization=\"0\" fec_inner=\"3\" x=\"" +
            huge + "\"/>\n"));
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].Extra.at(0).value.size(), huge.size());

    SatXmlTable missing;
    SatXmlReadResult r = ReadSatXML("/nonexistent/satellites.xml", missing, ui);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("/nonexistent/satellites.xml"), std::string::npos);
}

TEST_F(SatXml, ElementsFollowNameFlagsAndPositionOfTheRowsInTableOrder) {
    SatXmlTable t;
    auto row = [](std::string name, std::string flags, int32_t pos, int32_t freq) {
        SatXmlRow r;
        r.Name = std::move(name);
        r.Flags = std::move(flags);
        r.Pos = pos;
        r.Freq = freq;
        return r;
    };
    // A new element starts when name, flags or position differs from the row before, so these six
    // rows give five elements. The last row returns to A, 1, 10 but gets an element of its own
    // instead of joining the first, because the table order is kept.
    t.rows = {row("A", "1", 10, 1), row("A", "1", 10, 2), row("A", "1", 20, 3),
              row("A", "3", 20, 4), row("B", "1", 30, 5), row("A", "1", 10, 6)};
    const std::string text = SatXmlText(t, stamp);
    const std::string tp = "\" symbol_rate=\"0\" polarization=\"0\" fec_inner=\"0\"/>\n";
    EXPECT_EQ(text,
              "<satellites>\n"
              "\t<sat name=\"A\" flags=\"1\" position=\"10\">\n"
              "\t\t<transponder frequency=\"1" +
                  tp + "\t\t<transponder frequency=\"2" + tp +
                  "\t</sat>\n\t<sat name=\"A\" flags=\"1\" position=\"20\">\n"
                  "\t\t<transponder frequency=\"3" +
                  tp +
                  "\t</sat>\n\t<sat name=\"A\" flags=\"3\" position=\"20\">\n"
                  "\t\t<transponder frequency=\"4" +
                  tp +
                  "\t</sat>\n\t<sat name=\"B\" flags=\"1\" position=\"30\">\n"
                  "\t\t<transponder frequency=\"5" +
                  tp +
                  "\t</sat>\n\t<sat name=\"A\" flags=\"1\" position=\"10\">\n"
                  "\t\t<transponder frequency=\"6" +
                  tp + "\t</sat>\n</satellites>\n");

    // Transponders read before any satellite line still get an element of their own.
    SatXmlTable orphan;
    // These values equal a blank row, so a writer that compared the first row with blank starting
    // values would not open an element for it.
    orphan.rows = {row("", "", 0, 7)};
    EXPECT_EQ(SatXmlText(orphan, stamp),
              "<satellites>\n\t<sat name=\"\" flags=\"\" position=\"0\">\n"
              "\t\t<transponder frequency=\"7" +
                  tp + "\t</sat>\n</satellites>\n");

    // With no rows the satellites element is still written, and that keeps the file readable: the
    // parser refuses text without it.
    SatXmlTable empty;
    empty.header = {"<?xml version=\"1.0\"?>"};
    EXPECT_EQ(SatXmlText(empty, stamp), "<?xml version=\"1.0\"?>\n<satellites>\n</satellites>\n");
}

TEST_F(SatXml, HeaderStampRules) {
    const std::string line = SatXmlStampLine(stamp);
    EXPECT_EQ(line, "Edited with Kestrova 1.2.3.4 on 01Jan1970 00:00:00 -->");
    struct Case {
        std::vector<std::string> header, expected;
    };
    // A comment spread over several lines hands its end mark to the stamp: the line made by hand
    // loses the mark, and the stamp line after it closes the comment. A header with no comment, or
    // with one on a single line, gets no stamp. In the last case the old stamp is recognised in
    // spite of its other version and time, and is replaced where it stands.
    const Case cases[] = {
        {{"<?xml?>", "<!--", " made by hand -->"}, {"<?xml?>", "<!--", " made by hand ", line}},
        {{"<?xml?>", "<!-- one line -->"}, {"<?xml?>", "<!-- one line -->"}},
        {{"<?xml?>"}, {"<?xml?>"}},
        {{}, {}},
        {{"<!--", "Edited with Kestrova 0.1 on then -->", "x -->"}, {"<!--", line, "x -->"}},
    };
    for (const Case& c : cases) {
        SatXmlTable t;
        t.header = c.header;
        SatXmlText(t, stamp);
        EXPECT_EQ(t.header, c.expected);
        // A second write replaces the stamp instead of adding one.
        SatXmlText(t, WriteStamp{"9.9.9.9", {}});
        std::vector<std::string> again = c.expected;
        for (std::string& l : again)
            if (l == line) l = SatXmlStampLine(WriteStamp{"9.9.9.9", {}});
        EXPECT_EQ(t.header, again);
    }
}

// The satellite tag decides how the line is read, so the transponder with frequency 1 beside it
// gives no row. The closing tag there does not end the satellite either: the next line still gets
// position 70.
TEST_F(SatXml, OneLineHoldingSatelliteTransponderAndCloseTakesTheSatellite) {
    SatXmlTable t =
        parse(Doc("<sat name=\"S\" flags=\"1\" position=\"70\"><transponder frequency=\"1\" "
                  "symbol_rate=\"2\" polarization=\"0\" fec_inner=\"3\"/></sat>\n"
                  "<transponder frequency=\"4\" symbol_rate=\"2\" polarization=\"0\" fec_inner=\"3\"/>\n"));
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].Freq, 4);
    EXPECT_EQ(t.rows[0].Pos, 70);
}

TEST_F(SatXml, LongNamesAreKeptWhole) {
    const std::string name(120, 'N');
    SatXmlTable t = parse(Doc("<sat name=\"" + name +
                              "\" flags=\"1\" position=\"70\">\n<transponder frequency=\"1\" "
                              "symbol_rate=\"2\" polarization=\"0\" fec_inner=\"3\"/>\n"));
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].Name, name);
    EXPECT_NE(SatXmlText(t, stamp).find("name=\"" + name + "\""), std::string::npos);
}

TEST_F(SatXml, BackupRuleAndDeleteBackup) {
    TempDir dir;
    const auto file = dir.path() / "satellites.xml";
    WriteFile(file, Doc(""));
    SatXmlTable t = parse(Doc(""));
    std::string error;
    ASSERT_EQ(WriteSatXML(file, t, options, stamp, ui, &error), 0) << error;
    const std::string first = ReadFile(file);
    ASSERT_EQ(WriteSatXML(file, t, options, stamp, ui, &error), 0) << error;
    // After two writes the _org copy still holds the file from before the first one, and _bak
    // holds what the first write left.
    EXPECT_EQ(ReadFile(dir.path() / "satellites.xml_org"), Doc(""));
    EXPECT_EQ(ReadFile(dir.path() / "satellites.xml_bak"), first);

    // A new folder is used so that a copy left by the earlier writes cannot be mistaken for one
    // made with DeleteBackup set.
    TempDir plain;
    options.DeleteBackup = true;
    WriteFile(plain.path() / "satellites.xml", Doc(""));
    ASSERT_EQ(WriteSatXML(plain.path() / "satellites.xml", t, options, stamp, ui, &error), 0) << error;
    EXPECT_FALSE(std::filesystem::exists(plain.path() / "satellites.xml_org"));

    // A folder that cannot be written reports failure.
    EXPECT_EQ(WriteSatXML("/nonexistent/satellites.xml", t, options, stamp, ui, &error), -1);
    EXPECT_FALSE(error.empty());
}

// Damaged copies of a file never crash the reader, and what the writer makes of any of them reads
// back as the same rows.
TEST_F(SatXml, DamagedFilesReadAndWhatIsWrittenReadsBackTheSame) {
    const std::string base = ReadFile(test::FixturePath("satxml") / "basic.xml");
    // Chiefly markup and line ends, plus a byte that is not valid UTF-8. A list of single
    // characters gets no ending null, so sizeof is the number of pieces.
    const char pieces[] = {'"', '<', '>', '/', '=', ' ', '\n', '\r', 'x', '1', '-', '\t', '&', '\xfc'};
    // The fixed seed repeats the same damage on each run of a build, so a failure can be
    // reproduced.
    uint64_t seed = 12345;
    auto next = [&seed] {
        // A linear congruential step that wraps modulo 2^64, which is defined for unsigned
        // numbers. Its low bits repeat after short periods, so the top 31 are used.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<size_t>(seed >> 33);
    };
    for (int round = 0; round < 1000; ++round) {
        std::string text = base;
        for (size_t n = next() % 8 + 1; n > 0; --n) {
            // The size must not be 0 here. At most 8 edits erase at most 11 characters each, 88 in
            // all, so a base longer than that never runs empty.
            const size_t at = next() % text.size();
            switch (next() % 3) {
                case 0:
                    text[at] = pieces[next() % sizeof pieces];
                    break;
                case 1:
                    text.erase(at, next() % 12);
                    break;
                default:
                    text.insert(at, text.substr(next() % text.size(), next() % 40));
                    break;
            }
        }
        SatXmlTable table;
        ScriptedUi quiet;
        if (!ParseSatXML(text, "satellites.xml", table, quiet).ok) continue;
        const std::vector<SatXmlRow> rows = table.rows;
        SatXmlTable again;
        ASSERT_TRUE(ParseSatXML(SatXmlText(table, stamp), "satellites.xml", again, quiet).ok) << text;
        if (again.rows != rows) {
            // The message shows the damaged input, then the rows first read, then the rows read
            // back, the last two as XML without a header.
            SatXmlTable a{again.rows, {}}, b{rows, {}};
            FAIL() << text << "\n----\n" << SatXmlText(b, stamp) << "\n----\n" << SatXmlText(a, stamp);
        }
    }
}
