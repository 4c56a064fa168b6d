#pragma once
// Drag and drop between the lists: services dropped into the shown bouquet, entries moved within
// it, and services, entries and bouquets dropped onto the bouquet tree; which drags each target
// accepts, and how far the lists scroll by themselves while a drag rests near an edge.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ListsContext.h"

namespace kestrova {

// Where a drag started (DragDropType).
enum class DragSource : uint8_t { Serv, Det, Alt, Bouq };
const char* DragSourceName(DragSource source);
std::optional<DragSource> ParseDragSource(std::string_view name);

// lvDetDragOver: a bouquet is shown and the drag comes from the services list or this list.
bool ContentsAccepts(const ShownBouquet& shown, DragSource source);
// tvDragOver: a bouquet under the pointer; a dragged bouquet must be a bouquet, and two provider
// bouquets never meet.
bool TreeAccepts(DragSource source, const std::optional<TreeItem>& target,
                 const std::optional<TreeItem>& dragged);

// Auto-scroll of the contents list: whether a drag at y starts the timer, and the pixels one tick
// scrolls (negative: up) for a pointer at (x, y) in a list of that size.
bool ContentsScrollZone(int y, int height);
int ContentsScrollPixels(int x, int y, int width, int height);
// Auto-scroll of the tree, in lines per tick.
bool TreeScrollZone(int y, int height);
int TreeScrollLines(int x, int y, int width, int height);

// The order of the rows after the selected ones were dropped at row target (count for the end):
// the new list as positions of the old one. Taken in list order, each selected row is put before
// the drop row; one lying at the drop row stays there. moved tells whether any row moved.
std::vector<size_t> MovedOrder(size_t count, const std::vector<size_t>& selected, size_t target, bool* moved);

// lvDetDragDrop from the services list: the selected services become entries at the drop row
// (none: the end), duplicates asked about unless "AllowDuplicates". Returns the number added.
int DropServicesOnContents(ListsContext& c, std::optional<size_t> dropRow);
// lvDetDragDrop from the contents list: the selected rows move to the drop row. True when any moved.
bool MoveWithinContents(ListsContext& c, std::optional<size_t> dropRow);

// tvDragDrop onto a bouquet: a bouquet moves within its root or is copied into another kind;
// entries and services are added. Returns the number of services or entries added (for a
// bouquet, 1 when it moved or was copied).
int DropOnTree(ListsContext& c, DragSource source, const TreeItem& target);

}  // namespace kestrova
