#pragma once
// The merge of a comparison: the ticked differences go into the loaded set. Added services are
// numbered from the loaded set's own highest number and get their positions; updated services take
// the other file's names, package, system and modulation (their bouquet entries the new name);
// deleted services leave the set with their bouquet entries and alternatives members. The work on
// the entry tables is batched: one pass per table, never one scan per difference.
#include <string>
#include <string_view>
#include <vector>

#include "CompareSets.h"
#include "EditorHooks.h"
#include "ShownBouquet.h"

namespace kestrova {

struct MergeCounts {
    int added = 0;
    int deleted = 0;
    int updated = 0;
    int inBouquet = 0;  // entries put into the provider bouquet
};

// What the merge works on. The shown bouquet (null when the window has none) is stored first and
// shown again after, so nothing of it is lost and it shows the merged names.
struct MergeContext {
    FileSet& set;
    const FileSet& other;
    ShownBouquet* shown;
    const FileSetOptions& options;
    UiPort& ui;
    EditorHooks& hooks;
    // "ShowResultMessages".
    bool showResultMsg = true;
};

// The bouquet name of the merge as the tree's rules take a new provider bouquet's name: no control
// characters, and short enough for its line in "bouquets". An error box and false for a refused name.
bool AcceptsMergeBouquetName(std::string_view name, UiPort& ui);

// Merges the ticked rows in their order. bouquetName, when not empty, names the provider bouquet
// that receives the added services (found by its exact name, else made). Drives the progress
// window, writes the log rows and shows the closing box; marks the set changed when anything was
// merged.
MergeCounts MergeDifferences(MergeContext& c, const std::vector<DiffRow>& rows,
                             const std::string& bouquetName);

}  // namespace kestrova
