#pragma once
// The bouquet shown in the contents list: the one live copy of its entries between showing and
// storing. Commands change these rows; StoreDetails writes them back into the entry table.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "EditorHooks.h"
#include "FileSet.h"
#include "ListOptions.h"
#include "Options.h"
#include "ServiceColumns.h"
#include "UiPort.h"

namespace kestrova {

class ServiceView;

// The columns of the contents list in data order: the caption, then the sub-items 0 to 14.
enum class DetCol : uint8_t {
    Service,
    Type,
    Satpos,
    SID,
    TSID,
    NID,
    ServType,
    Namespace,
    SetNr,
    SecondName,
    Lock,
    AceNr,
    Kind,
    ChannelNr,
    AltFile,
    StreamURL,
};
inline constexpr int kDetColumnCount = 16;
inline int DetSubItem(DetCol c) {
    return static_cast<int>(c) - 1;
}

const ColumnInfo& DetColumnInfo(DetCol c);
// The columns that are shown, in display order: the channel number first. The stream URL has no
// column; the other columns after "Satpos" are hidden.
const std::array<DetCol, 4>& DetVisibleColumns();

// One row of the contents list. Name and Descr are the entry's fields as the table holds them:
// for kind r the caption is the own name (Descr) and the second name the service's (Name).
struct DetRow {
    std::string Name;
    std::string Descr;
    std::string typeText;  // "----" for kinds m and f
    std::string satPos;    // "T", "C", "19.2", "IPTV" or empty
    int32_t SID = 0;
    int32_t TSID = 0;
    int32_t NID = 0;
    int32_t ServType = 0;
    int32_t Uniq = 0;
    int32_t SetNr = 0;
    bool locked = false;
    int32_t AceNr = 0;  // servAceNr of the entry's service, 0 when none
    char T = kEntryService;
    int32_t channelNr = 0;  // 0: no number (kind m)
    std::string AltFilename;
    std::string StreamURL;
    // The reference as read where the kind's own form would change it (EntryRow's fields).
    int32_t RefType = 0;
    int32_t RefFlags = 0;
    std::string RefPath;

    const std::string& caption() const { return T == kEntryRenamed ? Descr : Name; }
    const std::string& secondName() const { return T == kEntryRenamed ? Name : Descr; }
    bool isMarker() const { return T == kEntryMarker || T == kEntryFastscan; }
    // A bouquet named inside this one (its line and file kept as read), not a service.
    bool isBouquetReference() const {
        return T == kEntryDescribed && !RefPath.empty() && (RefFlags & 1) != 0;
    }
    // An entry whose service the services file lacks; kept in place as read.
    bool serviceMissing() const { return T == kEntryDescribed && RefPath.empty(); }
    bool hasAlternatives() const { return !AltFilename.empty(); }
    ServiceKey key() const { return {SID, Uniq, TSID, NID, ServType}; }
    EntryRow toEntry(int32_t seqNr, int32_t setNr) const;
};

// Whether an entry is locked: by its service's servLock, else by a lock row with its identity,
// 4097 (kind y) or 1 as the reference type and its stream URL.
class EntryLocks {
  public:
    explicit EntryLocks(const FileSet& set);
    bool locked(const EntryRow& entry) const;
    // The same for an entry whose service (by AceNr) the caller has found already; null for none.
    bool locked(const EntryRow& entry, const ServiceRow* service) const;

  private:
    const FileSet& set_;
    std::vector<size_t> byKey_;  // lock rows ordered by identity
};

// A contents-list row for an entry, as showing the bouquet builds it.
DetRow MakeDetRow(const FileSet& set, const EntryRow& entry, const FileSetOptions& options,
                  const EntryLocks& locks);
// The same with the entry's service (by AceNr) found already; null for none.
DetRow MakeDetRow(const EntryRow& entry, const ServiceRow* service, const FileSetOptions& options,
                  const EntryLocks& locks);

// Non-marker entries of the bouquets above the one at index under a TV or radio root (0 for
// provider bouquets): the channel numbers of that bouquet continue from it.
int ServiceCountAbove(const FileSet& set, BouquetKind kind, size_t index);

enum class DetFont : uint8_t { Black, Blue, Red, Green, Olive, Teal };
// How a row stands out beyond its colours: a missing service, a bouquet inside the bouquet.
enum class DetMark : uint8_t { None, Missing, Bouquet };
struct DetRowStyle {
    RowShade shade = RowShade::Even;
    DetFont font = DetFont::Black;
    DetMark mark = DetMark::None;
};

class ShownBouquet {
  public:
    static constexpr int kNoSortColumn = 999;

    ShownBouquet(const FileSetOptions& fileOptions, const ListOptions& options, UiPort& ui,
                 EditorHooks& hooks);

    // The shown-bouquet state.
    bool shown() const { return kind_.has_value(); }
    std::optional<BouquetKind> kind() const { return kind_; }
    char DetType() const { return kind_ ? static_cast<char>(*kind_) : '\0'; }
    int32_t DetSetNr() const { return setNr_; }
    const std::string& DetName() const { return name_; }
    const std::string& DetFileName() const { return fileName_; }
    int ServiceCount() const { return serviceCount_; }
    bool DetChanged() const { return changed_; }
    bool isProvider() const { return kind_ == BouquetKind::Provider; }
    // A provider bouquet as read from "bouquets" (set number 0 or more).
    bool isOriginalProvider() const { return isProvider() && setNr_ >= 0; }
    const std::string& panelCaption() const { return panelCaption_; }
    // Whether the node shows this bouquet.
    bool shows(BouquetKind kind, int32_t setNr) const { return kind_ == kind && setNr_ == setNr; }

    // Nothing shown (a set was opened).
    void clear();
    // The shown bouquet is being deleted: its rows go, so a later store writes none.
    void discardRows();
    // The bouquet's name changed in the tree.
    void setDetName(std::string name) { name_ = std::move(name); }
    void setServiceCount(int count);
    // An edit of the rows: DetChanged and the menu state "changed".
    void markChanged();

    // ShowDetails: fills the rows from the bouquet's entries in sequence order. A provider
    // bouquet read from "bouquets" is shown sorted without counting as changed.
    void ShowDetails(const FileSet& set, BouquetKind kind, int32_t setNr, std::string name,
                     std::string fileName, int serviceCount);
    // The same for the bouquet node with that set number; false when the tree has none.
    bool ShowDetails(const FileSet& set, BouquetKind kind, int32_t setNr);
    // StoreDetails: replaces the bouquet's table rows by the rows, in list order. A changed
    // provider bouquet read from "bouquets" first gets a new negative set number (its tree node
    // follows). Does nothing while no bouquet is shown.
    void StoreDetails(FileSet& set);

    const std::vector<DetRow>& rows() const { return rows_; }
    size_t size() const { return rows_.size(); }
    const DetRow& row(size_t i) const { return rows_[i]; }
    // Direct changes; the caller marks the change and renumbers when the order changed.
    DetRow& mutableRow(size_t i) { return rows_[i]; }
    std::string cellText(size_t i, DetCol col) const;
    DetRowStyle rowStyle(size_t i, bool blackList, int settingsVersion) const;

    // A row for an entry of this set, built as ShowDetails builds it.
    DetRow makeRow(const FileSet& set, const EntryRow& entry) const;
    // Inserts rows at pos (the end when past it) and appends matching table rows at once, so key
    // lookups in the entry table see them before the next store; renumbers and marks the change.
    void insertRows(FileSet& set, size_t pos, std::vector<DetRow> rows);
    // Channel numbers: ServiceCount + 1 + the non-marker (m) rows above; none for kind m.
    void renumber();
    // The rows in a new order (order[i] is the old position of row i): the selection is emptied,
    // the rows renumbered and the change marked. The table rows stay; the next store writes the order.
    void reorder(const std::vector<size_t>& order);
    // The rows replaced by a list a command rebuilt in one pass: the selection is emptied, the rows
    // renumbered and the change marked. The table rows follow at the next store.
    void replaceRows(std::vector<DetRow> rows);

    // Selection, as ascending row positions; the current row is the one to scroll into view.
    const std::vector<size_t>& selection() const { return selected_; }
    size_t selectedCount() const { return selected_.size(); }
    std::optional<size_t> firstSelected() const;
    void setSelection(std::vector<size_t> rows);
    // The rows selected, with the one to scroll into view.
    void selectRows(std::vector<size_t> rows, std::optional<size_t> current);
    void select(size_t i);
    void selectAll();
    void clearSelection() { selected_.clear(); }
    std::optional<size_t> currentRow() const { return current_; }

    // lvDetColumnClick: sorts by the name, type or position column (a second click on the same
    // column reverses), after the ConfirmBeforeSort question. False when nothing was sorted.
    bool columnClick(DetCol col);
    // DetSortClick ("Sort alphabetically"): sorts by the current sort column and direction.
    void sortClick();
    int sortColumn() const { return sortColumn_; }
    bool sortDescending() const { return sortDescending_; }

    // DetDeleteEntryClick: deletes the selected rows and their table rows after the question.
    // Returns the number deleted. showResult off leaves out the closing box (a cut deletes so).
    int deleteSelected(FileSet& set, bool showResult);
    int deleteSelected(FileSet& set) { return deleteSelected(set, options_.ShowResultMsg); }

    // Removes the marked rows (marked.size() == size()) without touching the table, whose rows the
    // caller removes; the selection follows the rows that stay. Renumbers; DetChanged when any went.
    size_t eraseRows(const std::vector<bool>& marked);

    // DetLocateInServices1Click: selects the entry's service in the services list (within its
    // filter) and returns its row there.
    std::optional<size_t> locateInServices(ServiceView& services);

    // The hint of the bouquet name label.
    std::string nameHint() const;

  private:
    void sortRows(int column, bool descending);
    void resetRows();

    const FileSetOptions& fileOptions_;
    const ListOptions& options_;
    UiPort& ui_;
    EditorHooks& hooks_;

    std::optional<BouquetKind> kind_;
    int32_t setNr_ = 0;
    std::string name_;
    std::string fileName_;
    int serviceCount_ = 0;
    bool changed_ = false;
    std::string panelCaption_;
    std::vector<DetRow> rows_;
    std::vector<size_t> selected_;
    std::optional<size_t> current_;
    int sortColumn_ = kNoSortColumn;
    bool sortDescending_ = false;
};

}  // namespace kestrova
