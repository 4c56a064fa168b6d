/*
 * Translates between the colon-separated parameter text of a satellite transponder and the choices
 * an editor shows. ShowSatelliteItems reads the items by their position and RebuildSatelliteExtra
 * writes them back in the same order. The lists at the end are indexed by the stored number, so
 * reordering one would change what stored values mean.
 */
#include "TransponderExtra.h"

#include "Numbers.h"

namespace kestrova {

namespace {

// A present, numeric item; kNoChoice otherwise.
int Item(const std::vector<std::string_view>& items, size_t i) {
    if (i >= items.size() || items[i].empty()) return kNoChoice;
    auto v = ParseDec(items[i]);
    return v && *v >= 0 ? *v : kNoChoice;
}

}  // namespace

// A leading colon makes item 0 empty, so the values count from 1: ":2:0" gives "", "2" and "0". An
// empty input gives one empty item. The views point into the input, which must outlive them.
std::vector<std::string_view> SplitExtraItems(std::string_view extra) {
    std::vector<std::string_view> items;
    size_t start = 0;
    for (;;) {
        size_t colon = extra.find(':', start);
        if (colon == std::string_view::npos) {
            items.push_back(extra.substr(start));
            return items;
        }
        items.push_back(extra.substr(start, colon - start));
        start = colon + 1;
    }
}

SatelliteItems ShowSatelliteItems(std::string_view extra) {
    const std::vector<std::string_view> items = SplitExtraItems(extra);
    SatelliteItems s;
    s.inversion = Item(items, 1);
    if (items.size() > 2) s.flags = std::string(items[2]);
    const int system = Item(items, 3);
    if (system == kNoChoice) {
        s.system = static_cast<int>(SatSystem::DvbS);
        return s;
    }
    s.system = system;
    if (system == static_cast<int>(SatSystem::DvbS2)) {
        s.modulation = Item(items, 4);
        s.rolloff = Item(items, 5);
        // A missing rolloff or pilot gets a default, shown as 0.35 and Auto, while a missing
        // modulation stays without a choice.
        if (s.rolloff == kNoChoice) s.rolloff = 0;
        s.pilot = Item(items, 6);
        if (s.pilot == kNoChoice) s.pilot = 2;
    }
    return s;
}

std::string RebuildSatelliteExtra(const SatelliteItems& items, std::string_view previousExtra) {
    std::string out;
    auto item = [&out](int v) {
        out.push_back(':');
        // No choice still leaves its colon, so later items keep their positions.
        if (v != kNoChoice) out.append(std::to_string(v));
    };
    item(items.inversion);
    out.push_back(':');
    out.append(items.flags);
    // Other systems end after the flags, without a system item; ShowSatelliteItems reads such a
    // text back as DVB-S.
    if (items.system != static_cast<int>(SatSystem::DvbS2)) return out;
    item(items.system);
    item(items.modulation);
    item(items.rolloff);
    item(items.pilot);
    const std::vector<std::string_view> old = SplitExtraItems(previousExtra);
    // Items 1 to 6 were written above, and what follows them in the previous text is carried over:
    // an old item 7 of "5" adds ":5".
    for (size_t i = 7; i < old.size(); ++i) {
        out.push_back(':');
        out.append(old[i]);
    }
    return out;
}

const std::vector<const char*>& PolarisationTexts() {
    static const std::vector<const char*> t{"Horizontal", "Vertical", "Circular Left", "Circular Right"};
    return t;
}
const std::vector<const char*>& FecTexts() {
    static const std::vector<const char*> t{"auto", "1/2", "2/3", "3/4", "5/6",
                                            "7/8",  "8/9", "3/5", "4/5", "9/10"};
    return t;
}
const std::vector<const char*>& InversionTexts() {
    static const std::vector<const char*> t{"Off", "On", "Auto"};
    return t;
}
const std::vector<const char*>& SystemTexts() {
    static const std::vector<const char*> t{"DVB-S", "DVB-S2"};
    return t;
}
const std::vector<const char*>& ModulationTexts() {
    static const std::vector<const char*> t{"Auto", "QPSK", "8PSK"};
    return t;
}
const std::vector<const char*>& RolloffTexts() {
    static const std::vector<const char*> t{"0.35", "0.25", "0.20"};
    return t;
}
const std::vector<const char*>& PilotTexts() {
    static const std::vector<const char*> t{"Off", "On", "Auto"};
    return t;
}

}  // namespace kestrova
