#pragma once
// The transponder editor's logic: the transponder of a service with its services, the checks of
// a save in their order, and the save, which rewrites the transponder's data in every one of its
// services and, for a new key, in the bouquet entries, lock rows and alternatives members too.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "EditorFields.h"
#include "FileSet.h"
#include "Options.h"
#include "TransponderExtra.h"

namespace kestrova {

class ShownBouquet;
class UiPort;

using TransponderFields = TuningFields;

// A row of the list of the transponder's services.
struct TransponderService {
    std::string name;  // cleaned names
    std::string package;
    int32_t sid = 0;
    std::string typeText;
    int32_t aceNr = 0;
};

enum class TransponderColumn { Name = 0, Package = 1, SID = 2, Type = 3 };

struct TransponderForm {
    TransponderKey key;  // the transponder as shown
    std::string ttype = "s";
    int settingsVersion = 4;
    std::vector<PositionChoice> positions;
    TransponderFields fields;
    std::vector<TransponderService> services;

    bool satellite() const { return ttype == "s"; }
    bool satelliteV4Shown() const { return satellite() && settingsVersion == 4; }
};

// The transponder of the service with that servAceNr; nullopt when there is none.
std::optional<TransponderForm> ShowTransponder(const FileSet& set, int32_t aceNr,
                                               const FileSetOptions& options);

// Sorts the list by a column: texts without regard to case, the SID as a number.
void SortTransponderServices(std::vector<TransponderService>& services, TransponderColumn column);

// The first failing check of a save (mandatory fields, then the number checks in the editor's
// order, a line break in the parameters, the written line length); nullopt when good.
std::optional<std::string> CheckTransponder(const FileSet& set, const TransponderForm& form,
                                            const TransponderFields& entered, const FileSetOptions& options);

enum class TransponderSaveStatus { Saved, Invalid, Refused, Declined };

struct TransponderSaved {
    TransponderSaveStatus status = TransponderSaveStatus::Invalid;
    std::string message;  // Invalid and Refused: the message to show
    size_t services = 0;  // services changed
    TransponderKey from, to;
};

// The save: checks; for a new key that another transponder has, refuses a merge that would give
// two services one identity, else asks whether to add the services to it (No declines). Then
// every service of the transponder takes the values, and with a new key every reference follows
// (the shown bouquet's rows too). Nothing changes unless the status is Saved.
TransponderSaved SaveTransponder(FileSet& set, const TransponderForm& form, const TransponderFields& entered,
                                 const FileSetOptions& options, UiPort& ui, ShownBouquet* shown = nullptr);

inline constexpr const char* kMsgTransponderExists =
    "You changed the key data of the transponder definition but a transponder with this key already "
    "exists.~~Are you sure you want to add the services of this transponder to the already existing "
    "transponder?";
inline constexpr const char* kMsgMergeDuplicates =
    "The services of this transponder cannot be added to the existing transponder: both hold a service with "
    "the same Service ID and Service Type.";
inline constexpr const char* kMsgTransponderChanged = "Transponder data of % services changed.";
inline constexpr const char* kTransponderNote =
    "Changes made here are applied to all services of this transponder!";

}  // namespace kestrova
