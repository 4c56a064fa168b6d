#pragma once
// Names of entries in the shown bouquet: renaming an entry by hand and formatting names by a
// capitalisation rule and the user's word list.
#include <string>
#include <string_view>
#include <vector>

#include "ListsContext.h"

namespace kestrova {

// Whether a text the person typed holds control bytes (a bouquet file line cannot carry them).
bool ContainsControlBytes(std::string_view text);

// FormatServiceName: lower-cased and trimmed, each word's first letter upper-cased (after a blank,
// "(" or "_", never at the first character), then every word of the list put in the list's
// spelling wherever it occurs in any case; blanks around a list word make it match whole words.
std::string FormatServiceName(std::string_view name, const std::vector<std::string>& words);

// Sets a row's shown name and second name; kind r keeps its own name as the caption.
void SetEntryNames(DetRow& row, char kind, std::string caption, std::string second);

// DetRenameService: asks for the one selected entry's own name in this bouquet. An empty name
// gives the service its own name back. False when nothing was asked or the answer was cancelled.
bool RenameEntry(ListsContext& c);

// DetFormatService: formats the names of the selected entries. Returns the number of entries
// whose name or kind changed.
int FormatEntryNames(ListsContext& c, const std::vector<std::string>& words);

}  // namespace kestrova
