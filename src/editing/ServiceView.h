#pragma once
// The services list over a set's cdsSERV: the filtered, sorted order the list shows (row i is the
// i-th service of the view), its selection kept by servAceNr across sorts and filters, the text
// search and the type-ahead. The list holds no rows of its own; it asks for the text of the rows
// it paints.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EditorHooks.h"
#include "FileSet.h"
#include "ListOptions.h"
#include "Options.h"
#include "ServiceColumns.h"
#include "ServiceFilter.h"
#include "ServiceSort.h"
#include "UiPort.h"

namespace kestrova {

enum class SearchMode { New, Repeat };

class ServiceView {
  public:
    ServiceView(const FileSetOptions& fileOptions, const ListOptions& options, UiPort& ui,
                EditorHooks& hooks);

    // Shows a (newly opened) set: the filter stays, the order becomes name then package, the
    // selection is emptied. The set must outlive the view or be replaced by another attach.
    void attach(const FileSet& set);
    void detach();
    bool attached() const { return set_ != nullptr; }
    const FileSet* set() const { return set_; }

    // The list's row count: the services passing the filter.
    size_t rowCount() const { return order_.size(); }
    size_t totalCount() const { return set_ ? set_->cdsSERV.size() : 0; }
    size_t tableRow(size_t viewRow) const { return order_[viewRow]; }
    const ServiceRow& service(size_t viewRow) const { return set_->cdsSERV[order_[viewRow]]; }
    // The row of a service within the current filter; none when it is filtered out or unknown.
    std::optional<size_t> rowOfAceNr(int32_t aceNr) const;

    // Cell texts, built when asked for; out-of-range rows give an empty text.
    std::string cellText(size_t viewRow, ServCol col) const;
    void appendCellText(size_t viewRow, ServCol col, std::string& out) const;
    ServiceRowStyle rowStyle(size_t viewRow) const;

    // Rebuilds the order when cdsSERV changed since it was built: the filter and the order are
    // applied again and selected services stay selected. True when something was rebuilt.
    bool refresh();
    bool stale() const;
    // The locks or flags of services were changed in place, by a view that was not stale: no row
    // was added, removed or moved and no other field changed. The orders stay as sorted (only the
    // flags column's is sorted again), the filter is applied again and selected services stay.
    void flagsChanged();
    // The marked table rows (removed.size() is the table's size before) were erased, and nothing
    // else changed since the view was last in step: the orders drop them without sorting again.
    void rowsRemoved(const std::vector<bool>& removed);

    // ServEdit: while set, a bulk command changes cdsSERV and the list fetches and draws nothing.
    void setServEdit(bool on) { servEdit_ = on; }
    bool servEdit() const { return servEdit_; }

    // The filter (cbServFilter). Boxes holding only blanks come back emptied; the service selected
    // first stays selected (and current) when it still passes.
    const ServiceFilter& filter() const { return filter_; }
    void setFilter(ServiceFilter filter);

    // The order (lvServColumnClick sorts by a column's identity; a second click sorts the same way).
    ServiceOrder order() const { return orderKind_; }
    void sortByColumn(ServCol col) { sortBy(ServiceOrder::Column(col)); }
    void sortBy(ServiceOrder order);

    // Selection, as rows of the view in ascending order; the current row is the one a command
    // scrolled to and focused.
    const std::vector<size_t>& selection() const { return selected_; }
    size_t selectedCount() const { return selected_.size(); }
    std::optional<size_t> firstSelected() const;
    bool isSelected(size_t viewRow) const;
    void setSelection(std::vector<size_t> rows);
    void select(size_t viewRow);  // only this row, and it becomes current
    void selectAll();
    void clearSelection();
    std::vector<int32_t> selectedAceNrs() const;
    std::optional<size_t> currentRow() const { return current_; }

    // SearchServices: asks for the argument in mode New (or while none was given), then looks from
    // row 0, or just after the first selected row, to the end. The hit is selected and current.
    std::optional<size_t> search(SearchMode mode);
    const std::string& searchArg() const { return searchArg_; }
    void setSearchArg(std::string arg) { searchArg_ = std::move(arg); }
    // Whether the row holds the argument (lower-cased) in any of its texts, hidden ones included.
    bool rowContains(size_t viewRow, std::string_view argument) const;

    // Type-ahead: the first row whose name starts with the typed text (any case); the selection
    // is not changed.
    std::optional<size_t> typeAhead(std::string_view typed) const;

    // The rows of the table in an order: the order's key, prepared by its first sort (from the
    // sort keys of its fields) and kept until cdsSERV changes, so sorting by the column again only
    // applies it.
    const std::vector<uint32_t>& preparedOrder(ServiceOrder order);
    bool isPrepared(ServiceOrder order) const;

  private:
    class Searcher;

    void syncGeneration();
    void rebuildSorted();
    void rebuildFiltered();
    void rebuildInverse() const;
    void reselect(std::optional<int32_t> aceNr);
    // Sets the selection (ascending rows) and notes the services it holds.
    void assignSelection(std::vector<size_t> rows);
    void restoreSelection(const std::vector<int32_t>& keep, std::optional<int32_t> currentAce);
    std::optional<int32_t> firstSelectedAce() const;

    const FileSetOptions& fileOptions_;
    const ListOptions& options_;
    UiPort& ui_;
    EditorHooks& hooks_;
    const FileSet* set_ = nullptr;
    uint64_t generation_ = 0;

    ServiceFilter filter_;
    ServicePredicate predicate_;
    ServiceOrder orderKind_ = ServiceOrder::NameThenPackage();
    std::vector<uint32_t> sorted_;           // every table row in the current order
    std::vector<uint8_t> passes_;            // per table row
    std::vector<uint32_t> order_;            // the rows shown
    mutable std::vector<uint32_t> inverse_;  // table row -> view row (or none)
    mutable bool inverseValid_ = false;

    struct Prepared {
        std::vector<uint32_t> rows;
        bool valid = false;
        bool sortUseService = false;
    };
    std::array<Prepared, kServiceOrderCount> prepared_;

    std::vector<size_t> selected_;
    std::vector<int32_t> selectedAce_;  // servAceNr of each selected row, noted when selected
    std::optional<size_t> current_;
    std::optional<int32_t> currentAce_;
    bool servEdit_ = false;
    std::string searchArg_;
};

}  // namespace kestrova
