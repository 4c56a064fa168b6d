#pragma once
// A service's identity or a transponder's key changes: the bouquet entries, lock rows and
// alternatives members that refer to it follow, so a save writes no reference to the old key.
// Stream entries, markers and stream locks name no service and are left alone.
#include <cstddef>
#include <string>

#include "FileSet.h"
#include "Options.h"

namespace kestrova {

class ShownBouquet;

struct MovedReferences {
    size_t entries = 0;
    size_t locks = 0;
    size_t alternatives = 0;
    friend bool operator==(const MovedReferences&, const MovedReferences&) = default;
};

// Whether a bouquet entry of this kind refers to a service of the set by its identity.
bool EntryNamesService(char kind);

// Points every reference to `from` at `to`; an alternatives member also takes the new type text.
MovedReferences MoveServiceReferences(FileSet& set, const ServiceKey& from, const ServiceKey& to,
                                      const FileSetOptions& options);
// The same in the rows of the shown bouquet (its live copy); returns the rows changed.
size_t MoveShownServiceRows(ShownBouquet& shown, const ServiceKey& from, const ServiceKey& to,
                            const FileSetOptions& options);

// The display names that copy the service's name (its entries and alternatives members showing
// the old name) take the new one; own names of entries stay. Returns the rows changed.
size_t RenameServiceReferences(FileSet& set, const ServiceKey& key, const std::string& oldName,
                               const std::string& newName, ShownBouquet* shown);

// Whether moving the services of transponder `from` onto `to` would give two services one
// identity (a service of `from` has the SID and type of one already on `to`).
bool MergeDuplicatesIdentity(const FileSet& set, const TransponderKey& from, const TransponderKey& to);

// Points every reference with the transponder key `from` at `to`.
MovedReferences MoveTransponderReferences(FileSet& set, const TransponderKey& from, const TransponderKey& to);
size_t MoveShownTransponderRows(ShownBouquet& shown, const TransponderKey& from, const TransponderKey& to);

}  // namespace kestrova
