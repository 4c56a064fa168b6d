#pragma once
// The items of a satellite transponder's extra text (":" inversion ":" flags ":" system ":"
// modulation ":" rolloff ":" pilot, then any further items real files carry) and the choice lists
// both editors show for them.
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// A list choice; -1 selects nothing.
constexpr int kNoChoice = -1;

enum class SatSystem { DvbS = 0, DvbS2 = 1 };

// The satellite items as the editors show them: a choice is kNoChoice when its item is absent.
struct SatelliteItems {
    int inversion = kNoChoice;
    std::string flags;  // item 2 as it stands (read-only in the editors)
    int system = kNoChoice;
    int modulation = kNoChoice;
    int rolloff = kNoChoice;
    int pilot = kNoChoice;
};

// Items split at ":"; item 0 is the text before the leading colon.
std::vector<std::string_view> SplitExtraItems(std::string_view extra);

// What the editors show: inversion and flags as read; with a system item, DVB-S2 takes modulation,
// rolloff (0.35 when absent) and pilot (auto when absent); DVB-S clears the three; without a
// system item the system is DVB-S.
SatelliteItems ShowSatelliteItems(std::string_view extra);

// The extra text rebuilt from the choices: DVB-S gives ":" inversion ":" flags, DVB-S2 all six
// items. Items after the sixth in the text being replaced (stream ids of multistream
// transponders) are kept behind a DVB-S2 rebuild.
std::string RebuildSatelliteExtra(const SatelliteItems& items, std::string_view previousExtra);

// The item texts of the choice lists, in item order (English; the dialogs translate them).
const std::vector<const char*>& PolarisationTexts();
const std::vector<const char*>& FecTexts();
const std::vector<const char*>& InversionTexts();
const std::vector<const char*>& SystemTexts();
const std::vector<const char*>& ModulationTexts();
const std::vector<const char*>& RolloffTexts();
const std::vector<const char*>& PilotTexts();

inline constexpr const char* kOtherParametersHint =
    "Enter extra parameters here. Normally: :2:0 for satellite, :0:5:5:3:3:4:4:2 for Terrestrial and "
    ":6887000:2:3:3 for Cable services.";

}  // namespace kestrova
