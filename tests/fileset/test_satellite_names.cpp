/*
 * Runs ReadSatelliteNames on a satellites.xml in a folder and checks what it does to a PosTable: a
 * position already there gets its name, an unknown one is added, and a line that cannot be used
 * leaves the table alone. Positions are in tenths of a degree, negative for west.
 */
#include <gtest/gtest.h>

#include "SatelliteNames.h"
#include "TestSupport.h"

using namespace kestrova;
using kestrova::test::TempDir;
using kestrova::test::WriteFile;

TEST(ReadSatelliteNames, NamesKnownPositionsAddsNewOnesAndSkipsBadLines) {
    TempDir dir;
    WriteFile(dir.path() / "satellites.xml",
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
              "<satellites>\r\n"
              "  <sat name=\"Astra 19.2E\" flags=\"1\" position=\"192\">\r\n"
              "    <transponder frequency=\"10714000\" symbol_rate=\"22000000\" polarization=\"0\" />\r\n"
              "  </sat>\r\n"
              "  <sat name=\"Bad number\" flags=\"1\" position=\"13x\">\n"
              "  <sat name=\"Decimal point\" flags=\"1\" position=\"13.0\">\n"
              "  <sat name=\"No end\" flags=\"1\" position=\"130\n"
              "  <sat flags=\"1\" position=\"235\">\n"
              "  <sat name=\"\" flags=\"1\" position=\"282\">\n"
              "  <sat name=\"Hispasat 30W\" flags=\"1\" position=\"-300\">\n"
              "  <sat name=\"Thor 0.8W\" flags=\"1\" position=\"-8\">\n"
              "  <sat name=\"Unused 160E\" flags=\"1\" position=\"1600\">");  // the last line has no end
    PosTable pos;
    pos.add({192, "19.2", "19.2"});
    pos.add({130, "13.0", "13.0"});
    pos.add({235, "23.5", "23.5"});
    pos.add({282, "28.2", "28.2"});
    pos.add({3300, "330.0", "330.0"});  // west stored in the 3600-based form
    ReadSatelliteNames(SetFolder(dir.str()), pos);

    EXPECT_EQ(pos.get(192)->PosName, "Astra 19.2E");
    // None of 13x, 13.0 and the unclosed 130 is accepted as a position. Taking just the leading
    // digits of the first two would add a position 13 and break the final count of 7.
    EXPECT_EQ(pos.get(130)->PosName, "13.0");
    EXPECT_EQ(pos.get(235)->PosName, "23.5");
    EXPECT_EQ(pos.get(282)->PosName, "28.2");
    // -300 + 3600 = 3300, so the name goes to the entry already there and no second one is made
    // for the same place in the sky.
    EXPECT_EQ(pos.get(3300)->PosName, "Hispasat 30W");
    EXPECT_FALSE(pos.contains(-300));
    ASSERT_TRUE(pos.contains(-8));
    // The sign needs care here, since -8 / 10 is 0 in integer division and would lose it.
    EXPECT_EQ(pos.get(-8)->PosStr, "-0.8");
    EXPECT_EQ(pos.get(-8)->PosName, "Thor 0.8W");
    ASSERT_TRUE(pos.contains(1600));
    EXPECT_EQ(pos.get(1600)->PosStr, "160.0");
    EXPECT_EQ(pos.get(1600)->PosName, "Unused 160E");
    EXPECT_EQ(pos.size(), 7u);
}

TEST(ReadSatelliteNames, MissingFileChangesNothing) {
    TempDir dir;
    PosTable pos;
    pos.add({192, "19.2", "19.2"});
    ReadSatelliteNames(SetFolder(dir.str()), pos);
    EXPECT_EQ(pos.size(), 1u);
    EXPECT_EQ(pos.get(192)->PosName, "19.2");
}

TEST(ReadSatelliteNames, RealSetNamesEverySatellite) {
    KESTROVA_REQUIRE_REAL_SET();
    PosTable pos;
    ReadSatelliteNames(SetFolder(test::RealSetPath().string()), pos);
    EXPECT_EQ(pos.size(), 60u);
    EXPECT_EQ(pos.get(192)->PosName, "(1) 19.2E Astra 1KR/1M/1N/1P");
    // The table starts empty, so there is no 3300 entry to match and the position stays -300.
    EXPECT_EQ(pos.get(-300)->PosName, "(54) 30.0W Hispasat 30W-5/30W-6");
    EXPECT_EQ(pos.get(-300)->PosStr, "-30.0");
}
