#pragma once
// The rows of the satellites.xml editor: the file's transponders in the order shown, one row at a
// time in editing (its pending values, stored through the checks when the editor leaves the row),
// and the row operations of the editor. Numbers are kept as the user typed them until stored.
#include <optional>
#include <string>
#include <vector>

#include "Tables.h"

namespace kestrova {

enum class SatXmlColumn { Pos, Name, Freq, Pol, Symb, FEC, Flags, System, Modulation, ONID, TSID };
inline constexpr int kSatXmlColumnCount = 11;

// A row as the editor holds it: every number may be empty while a new row is being filled in.
struct SatXmlEditRow {
    std::optional<int32_t> Pos, Freq, Pol, Symb, FEC, System, Modulation, ONID, TSID;
    std::string Name;  // the file's bytes
    std::string Flags;
    std::vector<SatXmlAttribute> Extra;

    static SatXmlEditRow From(const SatXmlRow& r);
    bool operator==(const SatXmlEditRow&) const = default;
};

// The result of the checks before a row is stored.
struct SatXmlCheck {
    bool ok = true;
    bool allFields = false;  // "All fields must be entered!", which offers to give up the row
    std::string message;     // the English message (a translation key)
};

// The checks of a row, in their order. A value that came from the file unchanged is not judged
// again (receivers hold values the editor's ranges do not know); before is the row as stored, or
// nothing for a new row.
SatXmlCheck CheckSatXmlRow(const SatXmlEditRow& row, const SatXmlEditRow* before);

class SatXmlEditRows {
  public:
    // The table's rows, shown in file order (SeqNr, then their place).
    void load(const std::vector<SatXmlRow>& rows);
    int size() const { return static_cast<int>(rows_.size()); }

    // The row as shown: the pending values for the row in editing.
    const SatXmlEditRow& row(int i) const;
    // The row as last stored (the pending row's values before editing; empty for a new row).
    const SatXmlEditRow& stored(int i) const { return rows_[static_cast<size_t>(i)].row; }

    // The row in editing, or -1.
    int editing() const { return editing_; }
    // The row in editing was inserted empty and never stored.
    bool editingIsNew() const { return editing_ >= 0 && rows_[static_cast<size_t>(editing_)].isNew; }
    // Puts a value into row i, which becomes the row in editing (another row in editing must have
    // been stored or given up first: false then).
    bool set(int i, const SatXmlEditRow& values);

    // Stores the row in editing through the checks; ok when there was none.
    SatXmlCheck post();
    // Gives up the pending values; a new row that was never stored disappears. The row removed,
    // or -1.
    int cancel();

    // A new empty row before row at (at == size() appends); it is the row in editing.
    void insertEmpty(int at);
    // A copy of row at, stored at once before it.
    void insertCopy(int at);
    void remove(int at);
    // Swaps row at with its neighbour; false on the first (up) or last (down) row.
    bool moveUp(int at);
    bool moveDown(int at);

    // The rows as the file gets them: SeqNr numbered in the shown order, then ordered by position
    // and SeqNr. The row in editing must have been stored.
    std::vector<SatXmlRow> toTable() const;

  private:
    struct Entry {
        SatXmlEditRow row;
        bool isNew = false;  // inserted empty and never stored
    };
    std::vector<Entry> rows_;
    int editing_ = -1;
    SatXmlEditRow pending_;
};

}  // namespace kestrova
