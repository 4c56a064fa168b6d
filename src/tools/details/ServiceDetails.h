#pragma once
// The service details dialog's logic: what it shows of a service, the checks of a save in their
// order (the first failing message is the one shown) and the save itself, which edits the row or
// appends a new one. An edited identity takes the service's bouquet entries, lock rows and
// alternatives members along.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EditorFields.h"
#include "FileSet.h"
#include "Options.h"
#include "TransponderExtra.h"

namespace kestrova {

class ShownBouquet;

enum class DetailsMode { Edit = 0, Copy = 1, New = 2 };

// The dialog's fields as texts and choices. Texts are the bytes shown (UTF-8); the dialog hands
// back the shown bytes for a text the user left as it was, so names keep bytes the display drops.
struct DetailsFields : TuningFields {
    std::string name;
    std::string package;
    std::string serviceType;
    std::string serviceId;
    std::string number;
    int parentalLock = kNoChoice;  // 0 disabled, 1 enabled
    std::string extra;
    std::string video, mpeg, teletext, pcr, ac3;
    std::string bitstreamDelay, pcmDelay;
    std::string aac, heAac, ac3Plus;
    bool keep = false, hide = false, cachedPids = false, markedNew = false;
};

// What the dialog shows for one opening.
struct DetailsForm {
    DetailsMode mode = DetailsMode::Edit;
    std::string stype = "s";
    long row = -1;  // the service's row in cdsSERV (edit and copy)
    DetailsFields fields;
    std::vector<PositionChoice> positions;
    std::vector<std::string> presentInBouquets;  // edit mode only
    std::string piconFile;                       // the picon to show; empty for a new service
    int settingsVersion = 4;

    bool satellite() const { return stype == "s"; }
    bool transponderEditable() const { return mode != DetailsMode::Edit; }
    // Flags, system, modulation, rolloff and pilot.
    bool satelliteV4Shown() const { return satellite() && settingsVersion == 4; }
    // The lists after System take a choice only with DVB-S2.
    bool s2Enabled(const DetailsFields& f) const {
        return f.sat.system == static_cast<int>(SatSystem::DvbS2);
    }
};

// Shows a service (edit, copy; aceNr names it) or a new one (aceNr unused, the number proposed
// is MaxNr + 1). Keyed lookups only: no scan of the services table. nullopt when the service is
// not in the set.
std::optional<DetailsForm> ShowServiceDetails(const FileSet& set, DetailsMode mode, int32_t aceNr,
                                              const FileSetOptions& options, std::string_view piconFolder);

// The "Present in Bouquets" lines: node text + " (" + root text + ")" for every entry of the
// service, TV bouquets, then radio, then provider bouquets, in table order.
std::vector<std::string> PresentInBouquets(const FileSet& set, const ServiceKey& key);

// The first failing check of a save, as the English message; nullopt when the input is good.
// Covers the mandatory fields, the number checks in the dialog's order, the audio PIDs, a line
// break in a text, the identity (an edit may not take, and a copy or a new service may not have,
// the identity of another service) and the written line lengths.
std::optional<std::string> CheckServiceDetails(const FileSet& set, const DetailsForm& form,
                                               const DetailsFields& entered, const FileSetOptions& options);

struct DetailsSaved {
    bool ok = false;
    std::string message;  // the failing check's message when not ok
    int32_t aceNr = 0;    // the saved service
    ServiceKey from, to;  // its identity before and after
};

// The save: checks, then writes the row (edit) or appends one with the next servAceNr (copy,
// new). A refused save changes nothing. The shown bouquet's rows follow an identity change.
DetailsSaved SaveServiceDetails(FileSet& set, const DetailsForm& form, const DetailsFields& entered,
                                const FileSetOptions& options, ShownBouquet* shown = nullptr);

// Messages of the dialog (with the shared ones of EditorFields.h).
inline constexpr const char* kMsgTwoAudioPids = "Do not specify two different audio PIDs at once.";
inline constexpr const char* kMsgIdentityExists =
    "A service with this Service ID, Service Type, Namespace, Transponder ID and Network ID already exists.";

}  // namespace kestrova
