#pragma once
// The video panel's arithmetic: the video keeps 16:9 inside the panel at the top of the right-hand
// pane, and the volume marquee scales with the video.
namespace kestrova {

// num / den to the nearest integer, a half going to the even neighbour (den > 0).
int RoundHalfEven(long long num, long long den);

inline constexpr int kVideoLeft = 2;
inline constexpr int kVideoTop = 34;
// The panel is this much higher than its video.
inline constexpr int kPanelExtraHeight = 36;
// The video is this much narrower than the right-hand pane.
inline constexpr int kPaneMargin = 7;
// The close button stands this far from the panel's right edge.
inline constexpr int kCloseFromRight = 21;
// Where the programme title starts before the first title arrives.
inline constexpr int kEventLabelStartX = 500;

struct VideoLayout {
    int videoWidth = 0;
    int videoHeight = 0;
    int panelHeight = 0;
};

// At a stream start: the video as wide as the pane allows, 16:9, and the panel around it.
VideoLayout StartLayout(int paneWidth);

// After the panel's size changed: the video as high as the panel allows and no wider than the
// pane; panelHeight is the height the panel must take (its own when it fits).
VideoLayout FitPanel(int panelHeight, int paneWidth);

// The close button's x.
inline int CloseButtonX(int panelWidth) {
    return panelWidth - kCloseFromRight;
}

// The marquee's text size for a video of that height.
int MarqueeSize(int videoHeight);

}  // namespace kestrova
