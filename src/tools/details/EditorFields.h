#pragma once
// What the details dialog and the transponder editor share: the position choices, the number
// fields shown in MHz and kS/s, the strict number checks and the namespace button.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "FileSet.h"
#include "TransponderExtra.h"

namespace kestrova {

// The transponder fields both editors show and read back, as texts and choices.
struct TuningFields {
    std::optional<int32_t> position;  // the chosen position choice
    std::string positionText;
    std::string transponderId, networkId, namespaceText;
    std::string frequency, symbolRate;
    int polarisation = kNoChoice, fec = kNoChoice;
    SatelliteItems sat;
    std::string otherParameters;
};

struct PositionChoice {
    int32_t position = 0;  // tenths of a degree; 9999 cable, 8888 terrestrial
    std::string text;      // PosStr, or "Cable" / "Terrestrial"
};

// The satellite positions of cdsPos (below 8888) for "s"; the single item "Cable" or
// "Terrestrial" for "c" and "t".
std::vector<PositionChoice> PositionChoices(const FileSet& set, std::string_view stype);
// The index of the choice with that position; none when it is not in the list.
std::optional<size_t> ChoiceOf(const std::vector<PositionChoice>& choices, int32_t position);

// A stored frequency is kHz ("s", "c") or Hz ("t"); the fields show whole MHz.
int32_t FrequencyUnit(std::string_view stype);
std::string ShownMHz(int32_t stored, std::string_view stype);
std::string ShownKiloSymbols(int32_t stored);

// A number field's check: the lenient test the messages name, then the strict conversion with
// its range. An empty text passes (the mandatory check comes first).
bool NumberFieldOk(std::string_view text, int64_t min, int64_t max);
// The strict value of a field that passed; nullopt for an empty text.
std::optional<int32_t> FieldValue(std::string_view text);
// Ranges of the fields.
constexpr int64_t kMaxId = 65535;
constexpr int64_t kMinInt = INT32_MIN;
constexpr int64_t kMaxInt = INT32_MAX;
// The largest number of MHz (or kS/s) that still fits the stored field.
int64_t MaxShown(std::string_view stype);

// "Calculate Namespace": the namespace as decimal text, or the message to show.
struct NamespaceInput {
    std::string_view transponderId;
    std::string_view networkId;
    std::string_view positionText;
    std::string_view frequency;  // MHz as entered
};
std::variant<std::string, const char*> CalculateNamespace(std::string_view stype, const NamespaceInput& in,
                                                          int settingsVersion);

// A save's satellite items on a service row: the extra text rebuilt from the choices over the one
// it replaces, and the system and modulation fields.
void StoreSatelliteItems(ServiceRow& r, const SatelliteItems& sat, std::string_view previousExtra);

// Whether a text the user typed holds a line break or another control byte, which would break the
// services file's lines.
bool HasControlBytes(std::string_view text);

// Messages shared by both editors.
inline constexpr const char* kMsgMandatory = "Enter something in all fields marked with a red *!";
inline constexpr const char* kMsgNamespaceInputs =
    "You must first enter the satellite position and frequency fields before you can calculate the "
    "namespace.";
inline constexpr const char* kMsgFrequency = "Frequency must be a numeric value!";
inline constexpr const char* kMsgNetworkId = "Network ID must be a numeric value!";
inline constexpr const char* kMsgTransponderId = "Transponder ID must be a numeric value!";
inline constexpr const char* kMsgNamespace = "Namespace must be a numeric value!";
inline constexpr const char* kMsgSymbolrate = "Symbolrate must be a numeric value!";
inline constexpr const char* kMsgControlBytes =
    "Names and parameters cannot hold line breaks or control characters.";
inline constexpr const char* kMsgLineTooLong =
    "The name, package or parameters are too long: a line of the services file can hold at most 255 "
    "characters.";

}  // namespace kestrova
