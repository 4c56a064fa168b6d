/*
 * Sizes the video and its panel in whole pixels, deriving one side of the 16:9 picture from the
 * other through RoundHalfEven.
 */
#include "PanelGeometry.h"

#include <algorithm>

namespace kestrova {

// C++ division truncates toward zero, so a negative remainder is first moved up into 0 to den - 1.
// 72 / 16 leaves 4 and a tie, and stays 4; 216 / 16 leaves 13 and a tie, and becomes 14.
int RoundHalfEven(long long num, long long den) {
    long long q = num / den;
    long long r = num % den;
    if (r < 0) {  // floor division
        r += den;
        --q;
    }
    const long long twice = 2 * r;
    if (twice > den || (twice == den && (q & 1) != 0)) ++q;
    return static_cast<int>(q);
}

namespace {

int WidthFor(int height) {
    return RoundHalfEven(16LL * height, 9);
}
int HeightFor(int width) {
    return RoundHalfEven(9LL * width, 16);
}

}  // namespace

VideoLayout StartLayout(int paneWidth) {
    VideoLayout v;
    v.videoWidth = std::max(0, paneWidth - kPaneMargin);
    v.videoHeight = HeightFor(v.videoWidth);
    v.panelHeight = v.videoHeight + kPanelExtraHeight;
    return v;
}

VideoLayout FitPanel(int panelHeight, int paneWidth) {
    VideoLayout v;
    v.panelHeight = panelHeight;
    v.videoHeight = std::max(0, panelHeight - kPanelExtraHeight);
    v.videoWidth = WidthFor(v.videoHeight);
    const int room = std::max(0, paneWidth - kPaneMargin);
    // Panel 396 gives a 640 x 360 video; a 500 pane has room for 493, so height becomes 277 and
    // panel 313.
    if (room < v.videoWidth) {
        v.videoWidth = room;
        v.videoHeight = HeightFor(room);
        v.panelHeight = v.videoHeight + kPanelExtraHeight;
    }
    return v;
}

int MarqueeSize(int videoHeight) {
    return RoundHalfEven(videoHeight, 25);
}

}  // namespace kestrova
