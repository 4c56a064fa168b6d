#pragma once
// The deinterlace submenu: its items, the stored "DeinterlaceMode" text each writes and the mode
// the player takes from it.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

struct DeinterlaceItem {
    const char* caption;  // English caption, the translation key
    const char* name;     // the item's name
    const char* value;    // its "DeinterlaceMode" text; "" switches deinterlacing off
};

// In submenu order; a separator follows "Off".
inline constexpr std::array<DeinterlaceItem, 11> kDeinterlaceItems{{
    {"Off", "None1", ""},
    {"Discard", "Discard1", "discard"},
    {"Blend", "Blend1", "blend"},
    {"Mean", "Mean1", "mean"},
    {"Bob", "Bob1", "bob"},
    {"Linear", "Linear1", "linear"},
    {"X", "X1", "x"},
    {"Yadif", "Yadif1", "yadif"},
    {"Yadif (2x)", "Yadif2x1", "yadif2x"},
    {"Phosphor", "Phosphor1", "phosphor"},
    {"Film NTSC (IVTC)", "IVTC1", "ivtc"},
}};

inline constexpr const char* kDeinterlaceModeValue = "DeinterlaceMode";
// A missing "DeinterlaceMode" means this.
inline constexpr const char* kDefaultDeinterlaceMode = "blend";

struct DeinterlaceChoice {
    std::optional<size_t> checked;  // the item carrying the check mark, none for an unknown text
    std::string mode;               // the player's mode; empty: deinterlacing off
};

// The choice a stream start takes from the stored text (nullopt: the value is missing).
DeinterlaceChoice DeinterlaceFromStored(const std::optional<std::string>& stored);
// The choice of item i of kDeinterlaceItems.
DeinterlaceChoice DeinterlaceFromItem(size_t i);

}  // namespace kestrova
