/*
 * Converts between stored transponder values and the texts and choices an editor shows, and checks
 * what was typed. A number field goes through NumberFieldOk first and FieldValue second, with
 * MaxShown as the upper limit where the stored value is a multiple of the shown one.
 * CalculateNamespace returns either the result or the message for the field at fault, and
 * StoreSatelliteItems writes the satellite choices back to a service row.
 */
#include "EditorFields.h"

#include "Numbers.h"
#include "Parsing.h"
#include "TextUtil.h"

namespace kestrova {

std::vector<PositionChoice> PositionChoices(const FileSet& set, std::string_view stype) {
    if (stype == "c") return {{kPosCable, "Cable"}};
    if (stype == "t") return {{kPosTerrestrial, "Terrestrial"}};
    std::vector<PositionChoice> out;
    for (const auto& [pos, row] : set.cdsPos.rows()) {
        // Stopping below 8888 leaves out both the terrestrial (8888) and the cable (9999)
        // position.
        if (pos < kPosTerrestrial) out.push_back({pos, row.PosStr});
    }
    return out;
}

std::optional<size_t> ChoiceOf(const std::vector<PositionChoice>& choices, int32_t position) {
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].position == position) return i;
    }
    return std::nullopt;
}

int32_t FrequencyUnit(std::string_view stype) {
    return stype == "t" ? 1000000 : 1000;
}

std::string ShownMHz(int32_t stored, std::string_view stype) {
    // Whole division drops the remainder: 11747500 kHz for "s" shows as 11747, so multiplying the
    // shown text back does not restore the stored value.
    return std::to_string(stored / FrequencyUnit(stype));
}

std::string ShownKiloSymbols(int32_t stored) {
    return std::to_string(stored / 1000);
}

int64_t MaxShown(std::string_view stype) {
    // Gives 2147483 for "s" and "c" and 2147 for "t"; one more would overflow int32_t when
    // multiplied by the unit.
    return INT32_MAX / FrequencyUnit(stype);
}

bool NumberFieldOk(std::string_view text, int64_t min, int64_t max) {
    if (!StrIsNumeric(text, false)) return false;
    if (text.empty()) return true;
    auto v = ParseDec(text);
    return v && *v >= min && *v <= max;
}

std::optional<int32_t> FieldValue(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // A text that does not convert gives nullopt just as an empty one does, so only a preceding
    // NumberFieldOk tells the two apart.
    return ParseDec(text);
}

std::variant<std::string, const char*> CalculateNamespace(std::string_view stype, const NamespaceInput& in,
                                                          int settingsVersion) {
    if (Trim(in.transponderId).empty() || Trim(in.networkId).empty() || Trim(in.positionText).empty() ||
        Trim(in.frequency).empty())
        return kMsgNamespaceInputs;
    if (!StrIsNumeric(in.frequency, false)) return kMsgFrequency;
    auto ns =
        CalcNameSpace(stype, in.transponderId, in.networkId, in.positionText, in.frequency, settingsVersion);
    if (!ns) {
        // Passed the lenient tests but is no number: name the first field that does not convert.
        if (!ParseDec(Trim(in.frequency))) return kMsgFrequency;
        if (!ParseDec(Trim(in.networkId))) return kMsgNetworkId;
        // Reached by elimination: frequency and network ID both convert, and the transponder ID
        // gets no test of its own.
        return kMsgTransponderId;
    }
    return *ns;
}

bool HasControlBytes(std::string_view text) {
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up, as in UTF-8 letters, would be negative and
        // count as control bytes without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

void StoreSatelliteItems(ServiceRow& r, const SatelliteItems& sat, std::string_view previousExtra) {
    r.servTrExtra = RebuildSatelliteExtra(sat, previousExtra);
    const bool s2 = sat.system == static_cast<int>(SatSystem::DvbS2);
    r.servSatSystem = s2 ? 1 : 0;
    // The modulation is kept for DVB-S2 only; any other system, or no choice made, stores 0, so
    // kNoChoice never reaches the row.
    r.servModulation = s2 && sat.modulation != kNoChoice ? sat.modulation : 0;
}

}  // namespace kestrova
