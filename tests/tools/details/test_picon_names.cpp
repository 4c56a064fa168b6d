#include <gtest/gtest.h>

#include "PiconNames.h"

using namespace kestrova;

namespace {

TEST(PiconNames, StemsInUpperHexWithoutLeadingZeros) {
    struct Case {
        ServiceKey key;
        int32_t ref;
        const char* stem;
    } cases[] = {
        {{28106, 0xC00000, 1079, 1, 1}, kPiconRefService, "1_0_1_6DCA_437_1_C00000_0_0_0"},
        {{0x11, static_cast<int32_t>(0xFFFF0000u), 5, 1, 25},
         kPiconRefService,
         "1_0_19_11_5_1_FFFF0000_0_0_0"},
        {{0, 0, 0, 0, 1}, kPiconRefStream, "4097_0_1_0_0_0_0_0_0_0"},
        {{0, 0, 0, 0, 1}, kPiconRefService, "1_0_1_0_0_0_0_0_0_0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PiconStem(c.key, c.ref), c.stem);
    EXPECT_EQ(PiconFileName(cases[0].key), "1_0_1_6DCA_437_1_C00000_0_0_0.png");
}

TEST(PiconNames, FolderAndSizes) {
    EXPECT_EQ(PiconFolder("/profile/picon", "/global/picon"), "/profile/picon");
    EXPECT_EQ(PiconFolder("", "/global/picon"), "/global/picon");
    const std::pair<int, int> sizes[] = {{220, 132}, {100, 60}, {70, 53},  {50, 30},
                                         {40, 30},   {40, 24},  {220, 132}};
    for (int dim = 0; dim <= 6; ++dim) {
        PiconSize s = PiconSizeFor(dim);
        EXPECT_EQ(std::make_pair(s.width, s.height), sizes[dim]) << dim;
    }
}

RgbaPicture Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    RgbaPicture p;
    p.width = w;
    p.height = h;
    p.pixels.resize(static_cast<size_t>(w * h) * 4);
    for (size_t i = 0; i < p.pixels.size(); i += 4) {
        p.pixels[i] = r;
        p.pixels[i + 1] = g;
        p.pixels[i + 2] = b;
        p.pixels[i + 3] = a;
    }
    return p;
}

TEST(PiconPicture, TransparencyTakesTheBackgroundAndTheSizeIsExact) {
    // Fully transparent on the background 0x00BBGGRR = blue 0x30, green 0x20, red 0x10.
    RgbaPicture flat = OnBackground(Filled(4, 2, 200, 200, 200, 0), 0x302010);
    EXPECT_EQ(flat.pixels[0], 0x10);
    EXPECT_EQ(flat.pixels[1], 0x20);
    EXPECT_EQ(flat.pixels[2], 0x30);
    EXPECT_EQ(flat.pixels[3], 255);
    // Half covered: half way.
    EXPECT_EQ(OnBackground(Filled(1, 1, 255, 0, 0, 128), 0xFFFFFF).pixels[1], 127);

    // A picture of the picon size is copied; a larger one is resampled to exactly the size, and an
    // even colour stays that colour.
    RgbaPicture same = Filled(50, 30, 9, 8, 7, 255);
    EXPECT_EQ(PiconPicture(same, 0, {50, 30}).pixels, same.pixels);
    RgbaPicture big = PiconPicture(Filled(400, 240, 90, 60, 30, 255), 0xFFFFFF, {50, 30});
    ASSERT_EQ(big.width, 50);
    ASSERT_EQ(big.height, 30);
    ASSERT_EQ(big.pixels.size(), 50u * 30u * 4u);
    for (size_t i = 0; i < big.pixels.size(); i += 4) {
        ASSERT_EQ(big.pixels[i], 90);
        ASSERT_EQ(big.pixels[i + 1], 60);
        ASSERT_EQ(big.pixels[i + 2], 30);
    }
    // Upscaling a step keeps the step's two sides (Lanczos rings a little near the edge only).
    RgbaPicture step = Filled(4, 1, 0, 0, 0, 255);
    for (size_t i = 8; i < 16; i += 4)
        step.pixels[i] = 255;
    RgbaPicture wide = ResampleLanczos3(step, 16, 1);
    EXPECT_LT(wide.pixels[0], 20);
    EXPECT_GT(wide.pixels[15 * 4], 235);
}

}  // namespace
