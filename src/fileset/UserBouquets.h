#pragma once
// Bouquet index files ("bouquets.tv", "bouquets.radio", or the version-2 ".epl" files) and the
// user bouquet files they name.
#include <optional>
#include <string>
#include <vector>

#include "Alternatives.h"
#include "FileSet.h"
#include "Options.h"
#include "SetFolder.h"

namespace kestrova {

class UiPort;

// Reads the index file of a kind (TV or radio) and every user bouquet file it names (with the
// alternatives files those name, versions 3 and 4) into the tree and cdsFTV/cdsFRD; adds
// "Favorites" when the kind ends up without a bouquet. Takes the bouquets' lock rows from cdsLock.
// Returns the number of bad lines. IoError passes through.
int ReadUserBouquets(FileSet& set, BouquetKind kind, const SetFolder& folder, const FileSetOptions& options,
                     UiPort& ui);

// Version 2 only: gives every user bouquet whose id is longer than 5 characters or below ace00 a
// new name counting down from fffff (per kind), skipping names already in use. Run before the
// lock file is written.
void RenameV2BouquetFiles(FileSet& set);

// The index file of a kind as written (CR LF line ends).
std::string IndexContent(const FileSet& set, BouquetKind kind, const FileSetOptions& options);

// One user bouquet file as written (CR LF line ends). markerCounter numbers the markers over one
// save (all TV, then all radio bouquets); the alternatives files that its alternatives lines name
// are appended to alternatives (once each).
std::string UserBouquetContent(const FileSet& set, BouquetKind kind, const BouquetNode& node,
                               int& markerCounter, std::vector<AltFileToWrite>& alternatives);

// The marker counter each bouquet of the kind starts from (tree order) when UserBouquetContent
// writes them one after the other from markerCounter, which ends as it would then; so the files
// can be made apart. None when two bouquets share a set number.
std::optional<std::vector<int>> MarkerStarts(const FileSet& set, BouquetKind kind, int& markerCounter);

namespace detail {
// Reads every bouquet file on the calling thread (many large ones are otherwise read on a few).
void ReadBouquetsOnOneThread(bool on);
}  // namespace detail

}  // namespace kestrova
