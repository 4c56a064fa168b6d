#pragma once
// Alternatives groups belong to a bouquet by its name (altBName): when a bouquet is renamed or
// deleted its groups follow, so a save neither orphans a group still used nor keeps a dead one.
#include <string>
#include <string_view>

#include "FileSet.h"
#include "ShownBouquet.h"

namespace kestrova {

// The bouquet node was renamed from oldName to newName (node.text may still hold either). Its
// groups take the new name; a group that another bouquet of the old name still uses stays with
// that bouquet, and the renamed one gets a copy under a file name of its own.
void GroupsFollowRename(FileSet& set, ShownBouquet& shown, BouquetKind kind, const BouquetNode& node,
                        const std::string& oldName, const std::string& newName);

// The bouquet node is about to be deleted (its entries are still there): the groups only it uses go.
void GroupsFollowDelete(FileSet& set, const ShownBouquet& shown, BouquetKind kind, const BouquetNode& node);

// The first free alternatives file name for an entry's caption: "alternatives." + stem + "." + ext,
// else with "_0", "_1", ... after the stem. The stem is the caption lower-cased, with one "_" for
// every character other than a to z and 0 to 9.
std::string NewAlternativesFileName(const AltTable& alt, std::string_view caption,
                                    std::string_view extension);

}  // namespace kestrova
