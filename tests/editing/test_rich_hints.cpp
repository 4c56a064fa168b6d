/*
 * Checks the hint texts built for the services list, the contents list and the status bar, by full
 * text or by the parts that matter, and the memory that tells a repeated hint from a new one. The
 * Hints fixture fills a small set with services and entries for the different cases and shows the
 * second TV bouquet, so the tests address services by table position and entries by shown row.
 * Line order and separators are part of what is compared.
 */
#include <gtest/gtest.h>

#include "DndTestSupport.h"
#include "RichHints.h"

using namespace kestrova;
using test::DndEnv;

namespace {

// The services list hint separates its parts with the shorter rule, the contents list hint with
// the longer one.
const std::string kRule75(75, '-');
const std::string kRule85(85, '-');

struct Hints : DndEnv {
    Hints() {
        position(192, "Astra 19.2E");
        Service locked;
        locked.name = "Das Erste";
        locked.package = "ARD";
        locked.lock = 1;
        locked.flags = kFlagNew;
        locked.sid = 0x6dca;
        locked.nr = 7;
        add(locked);
        Service lonely;
        lonely.name = "Lonely";
        // No name is registered for 130, unlike 192, so the contents hint shows this position as a
        // bare "13.0" instead of the "19.2 (Astra 19.2E)" form.
        lonely.pos = 130;
        lonely.sid = 0x20;
        add(lonely);
        Service cable;
        cable.name = "Kabel";
        cable.stc = "c";
        add(cable);
        bouquet(BouquetKind::TV, "Favourites", 0, "userbouquet.fav.tv");
        bouquet(BouquetKind::TV, "News", 1, "userbouquet.news.tv");
        bouquet(BouquetKind::Provider, "ARD", -1);
        entry(BouquetKind::TV, 0, set.cdsSERV[0]);
        entry(BouquetKind::Provider, -1, set.cdsSERV[0]);
        entry(BouquetKind::TV, 1, set.cdsSERV[1], kEntryRenamed, "My own name");
        marker(BouquetKind::TV, 1, "--- News ---");
        stream(BouquetKind::TV, 1, "Web TV", "http%3a//example.invalid/tv", kEntryStream4097);
        // Set through the reference that entry returns, and before ready() and show(), so that the
        // shown row can carry the alternatives file.
        entry(BouquetKind::TV, 1, set.cdsSERV[0]).AltFilename = "alternatives.news.tv";
        ready();
        show(tv(1));
    }
};

TEST(RichHints, ServicesListHintHasNotesBouquetsAndReferenceInOrder) {
    Hints s;
    EXPECT_EQ(ServicesListHint(s.set, s.set.cdsSERV[0], s.ui),
              "Parental Lock is On\n" + kRule75 + "\nService was marked as new at the last service scan\n" +
                  kRule75 +
                  "\nPresent in bouquets:\n - Favourites (TV User Bouquets)\n - News (TV User Bouquets)"
                  "\n - ARD (Providers)\n" +
                  kRule75 + "\nService reference 1_0_1_6DCA_1_1_C00000_0_0_0");
    // A service with no lock, flag or bouquet gives the reference alone, with no rule before it.
    EXPECT_EQ(ServicesListHint(s.set, s.set.cdsSERV[2], s.ui), "Service reference 1_0_1_3_1_1_C00000_0_0_0");

    // The identity index follows appended rows.
    s.entry(BouquetKind::Radio, 5, s.set.cdsSERV[2]);
    EXPECT_NE(ServicesListHint(s.set, s.set.cdsSERV[2], s.ui).find(" -  (Radio User Bouquets)"),
              std::string::npos);
}

TEST(RichHints, ContentsListHintByKind) {
    Hints s;
    ASSERT_EQ(s.shown.size(), 4u);
    s.set.SettingsVersion = 4;
    // Kind r: own name and the service's name, the list's channel number, the position by name.
    EXPECT_EQ(ContentsListHint(s.set, s.shown.row(0), s.ui),
              "Renamed service: My own name\nReal name: Lonely\n" + kRule85 + "\nChNr " +
                  std::to_string(s.shown.row(0).channelNr) + "\nPackage \nSatPos 13.0\nFrequency 11778 H\n" +
                  kRule85 +
                  "\nSID 32, Namespace 12582912, TSID 1, NID 1, Type 1\nService reference "
                  "1_0_1_20_1_1_C00000_0_0_0");
    // A marker: its text between rules, no reference.
    EXPECT_EQ(ContentsListHint(s.set, s.shown.row(1), s.ui),
              "--- News ---\n" + kRule85 + "\nThis is a marker\n" + kRule85);
    // A stream entry of kind y.
    const std::string stream = ContentsListHint(s.set, s.shown.row(2), s.ui);
    EXPECT_EQ(stream.rfind("Web TV\nThis is a streaming service\n", 0), 0u);
    EXPECT_NE(stream.find("\nService reference 4097_0_1_1234_0_0_0_0_0_0"), std::string::npos);
    // A locked service entry with alternatives: the lock line, then the alternatives part.
    const std::string locked = ContentsListHint(s.set, s.shown.row(3), s.ui);
    EXPECT_NE(locked.find("SatPos 19.2 (Astra 19.2E)\nFrequency 11778 H"), std::string::npos) << locked;
    EXPECT_NE(locked.find("Package ARD"), std::string::npos);
    EXPECT_NE(
        locked.find("Type 1\nParental Lock ON\n" + kRule85 +
                    "\nThere are alternatives defined for this service\nFilename: alternatives.news.tv\n"
                    "Service reference 1_0_1_6DCA_1_1_C00000_0_0_0"),
        std::string::npos)
        << locked;

    // Version 2: the channel number comes from the services table, alternatives are not shown.
    s.set.SettingsVersion = 2;
    const std::string v2 = ContentsListHint(s.set, s.shown.row(3), s.ui);
    EXPECT_NE(v2.find("\nChNr 7\n"), std::string::npos) << v2;
    EXPECT_EQ(v2.find("alternatives"), std::string::npos);
}

TEST(RichHints, StatusBarPanelsAndTheirTexts) {
    Hints s;
    const std::vector<int> widths = {100, 50, 50};
    // Panel 0 is 100 wide yet still holds 104, and 105 is the first position of panel 1. Positions
    // past the end fall to the last panel, and an empty list of widths gives -1.
    EXPECT_EQ(StatusPanelAt(0, widths), 0);
    EXPECT_EQ(StatusPanelAt(104, widths), 0);
    EXPECT_EQ(StatusPanelAt(105, widths), 1);
    EXPECT_EQ(StatusPanelAt(900, widths), 2);
    EXPECT_EQ(StatusPanelAt(10, {}), -1);
    EXPECT_EQ(
        StatusBarHint(0, "Living room", "6.0.1.0", s.ui),
        "The currently active profile is \"Living room\".\nYou can define profiles on the options panel.");
    EXPECT_EQ(StatusBarHint(5, "x", "6.0.1.0", s.ui), "Kestrova 6.0.1.0");
    for (int panel = 1; panel <= 4; ++panel)
        EXPECT_FALSE(StatusBarHint(panel, "", "", s.ui).empty()) << panel;
}

TEST(RichHints, TextsAreTranslated) {
    Hints s;
    s.ui.translator.setLanguage("Deutsch", {{"mFormMain.message.Service reference", "Dienstreferenz"},
                                            {"mFormMain.message.Present in bouquets", "In Bouquets"}});
    const std::string hint = ServicesListHint(s.set, s.set.cdsSERV[0], s.ui);
    EXPECT_NE(hint.find("In Bouquets:"), std::string::npos);
    EXPECT_NE(hint.find("Dienstreferenz 1_0_1_6DCA"), std::string::npos);
}

TEST(RichHints, ARepeatedTextIsNotRebuilt) {
    ListHintMemory memory;
    int ms = 0;
    EXPECT_TRUE(memory.offer("a", &ms));
    EXPECT_EQ(ms, 1500);
    // Offering the last text again returns false and sets the longer time, 4000 instead of 1500; a
    // different text is accepted and becomes the last one.
    EXPECT_FALSE(memory.offer("a", &ms));
    EXPECT_EQ(ms, 4000);
    EXPECT_TRUE(memory.offer("b", &ms));
    EXPECT_EQ(memory.last(), "b");
}

}  // namespace
