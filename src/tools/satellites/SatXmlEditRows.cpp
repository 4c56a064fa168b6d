/*
 * Keeps the rows of the satellites.xml editor in memory and lets one of them be edited at a time.
 * set opens a row by putting its new values into pending_, apart from the stored row; post checks
 * them against the stored row before taking them over, and cancel drops them. editing_ is the
 * index of the open row, so operations that insert, remove or swap rows have to move it along.
 * toTable turns stored values, not pending ones, back into table rows.
 */
#include "SatXmlEditRows.h"

#include <algorithm>

#include "Numbers.h"
#include "SatellitesXml.h"
#include "TextUtil.h"

namespace kestrova {

SatXmlEditRow SatXmlEditRow::From(const SatXmlRow& r) {
    SatXmlEditRow e;
    e.Pos = r.Pos;
    e.Freq = r.Freq;
    e.Pol = r.Pol;
    e.Symb = r.Symb;
    e.FEC = r.FEC;
    e.System = r.System;
    e.Modulation = r.Modulation;
    e.ONID = r.ONID;
    e.TSID = r.TSID;
    e.Name = r.Name;
    e.Flags = r.Flags;
    e.Extra = r.Extra;
    return e;
}

namespace {

// A range check that fails only for a value that is there, new, and outside min..max.
bool OutOfRange(const std::optional<int32_t>& v, const std::optional<int32_t>* before, int32_t min,
                int32_t max) {
    if (!v) return false;
    if (before && *before == v) return false;
    return *v < min || *v > max;
}

SatXmlCheck Fail(const char* message, bool allFields = false) {
    return SatXmlCheck{false, allFields, message};
}

}  // namespace

// The first failing check decides the message. The range checks let an unchanged value through: a
// stored Modulation of 5 passes, a 5 typed over a 1 fails. The last check looks at the required
// fields even when they did not change.
SatXmlCheck CheckSatXmlRow(const SatXmlEditRow& row, const SatXmlEditRow* before) {
    auto was = [before](std::optional<int32_t> SatXmlEditRow::*field) {
        return before ? &(before->*field) : nullptr;
    };
    if (OutOfRange(row.Pol, was(&SatXmlEditRow::Pol), 0, 3))
        return Fail("Polarization must be a value in the range 0 - 3");
    if (OutOfRange(row.FEC, was(&SatXmlEditRow::FEC), 0, 9))
        return Fail("FEC must be a value in the range 0 - 9");
    if (!before || row.Flags != before->Flags) {
        // Not a number (empty included) cannot pass the range check either.
        std::optional<int32_t> flags = ParseDec(Trim(row.Flags));
        if (!flags || *flags < 0 || *flags > 15) return Fail("Flags must be a value in the range 0 - 15");
    }
    if (OutOfRange(row.System, was(&SatXmlEditRow::System), 0, 1))
        return Fail("System must be a value in the range 0 - 1");
    if (OutOfRange(row.ONID, was(&SatXmlEditRow::ONID), 0, 65535))
        return Fail("ONID must be a value in the range 0 - 65535");
    if (OutOfRange(row.TSID, was(&SatXmlEditRow::TSID), 0, 65535))
        return Fail("TSID must be a value in the range 0 - 65535");
    if (OutOfRange(row.Modulation, was(&SatXmlEditRow::Modulation), 0, 2))
        return Fail("Modulation must be a value in the range 0 - 2");
    // For position, frequency and symbol rate 0 counts as not entered; Pol and FEC may be 0 but
    // not empty.
    auto zero = [](const std::optional<int32_t>& v) { return !v || *v == 0; };
    if (zero(row.Pos) || zero(row.Freq) || zero(row.Symb) || !row.Pol || !row.FEC || Trim(row.Name).empty() ||
        Trim(row.Flags).empty())
        return Fail("All fields must be entered!", true);
    return {};
}

void SatXmlEditRows::load(const std::vector<SatXmlRow>& rows) {
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indexes instead of whole rows, and stably, so that equal numbers keep their place:
    // SeqNr 2, 1, 1 gives the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rows[a].SeqNr < rows[b].SeqNr; });
    rows_.clear();
    rows_.reserve(rows.size() + 64);
    for (size_t i : order) {
        Entry e;
        e.row = SatXmlEditRow::From(rows[i]);
        rows_.push_back(std::move(e));
    }
    editing_ = -1;
}

const SatXmlEditRow& SatXmlEditRows::row(int i) const {
    return i == editing_ ? pending_ : rows_[static_cast<size_t>(i)].row;
}

bool SatXmlEditRows::set(int i, const SatXmlEditRow& values) {
    if (i < 0 || i >= size()) return false;
    if (editing_ != -1 && editing_ != i) return false;
    editing_ = i;
    pending_ = values;
    return true;
}

SatXmlCheck SatXmlEditRows::post() {
    if (editing_ == -1) return {};
    Entry& e = rows_[static_cast<size_t>(editing_)];
    // An existing row left unchanged is released without checks. A new row must not take this way:
    // its stored values are empty, so an untouched one would pass as equal.
    if (!e.isNew && pending_ == e.row) {
        editing_ = -1;
        return {};
    }
    SatXmlCheck check = CheckSatXmlRow(pending_, e.isNew ? nullptr : &e.row);
    // editing_ and pending_ stay as they are, so the values can be corrected and posted again or
    // given up.
    if (!check.ok) return check;
    e.row = std::move(pending_);
    e.isNew = false;
    editing_ = -1;
    return check;
}

int SatXmlEditRows::cancel() {
    if (editing_ == -1) return -1;
    const int at = editing_;
    editing_ = -1;
    // A new row has no stored values to fall back on, so it goes entirely. A stored row just loses
    // its pending values, which gives -1 like having nothing open.
    if (rows_[static_cast<size_t>(at)].isNew) {
        rows_.erase(rows_.begin() + at);
        return at;
    }
    return -1;
}

void SatXmlEditRows::insertEmpty(int at) {
    at = std::clamp(at, 0, size());
    // Only one row is in editing: a pending one is given up.
    cancel();
    // cancel may have shortened the list: with 3 rows, at 3 and a new row dropped, the size is 2
    // and at becomes 2.
    at = std::clamp(at, 0, size());
    Entry e;
    e.isNew = true;
    rows_.insert(rows_.begin() + at, std::move(e));
    editing_ = at;
    pending_ = SatXmlEditRow{};
}

void SatXmlEditRows::insertCopy(int at) {
    // The copy takes place at, so an open row there or further down moves by one. Its pending
    // values are not copied.
    if (editing_ >= at) ++editing_;
    Entry e;
    e.row = rows_[static_cast<size_t>(at)].row;
    rows_.insert(rows_.begin() + at, std::move(e));
}

void SatXmlEditRows::remove(int at) {
    // Removing the open row ends the editing; one further down moves up, so 4 becomes 3 when row 2
    // goes.
    if (editing_ == at)
        editing_ = -1;
    else if (editing_ > at)
        --editing_;
    rows_.erase(rows_.begin() + at);
}

bool SatXmlEditRows::moveUp(int at) {
    if (at <= 0 || at >= size()) return false;
    std::swap(rows_[static_cast<size_t>(at)], rows_[static_cast<size_t>(at - 1)]);
    // pending_ belongs to the open row, so the index follows it: when row 3 moves up, an open 3
    // becomes 2 and an open 2 becomes 3.
    if (editing_ == at || editing_ == at - 1) editing_ = editing_ == at ? at - 1 : at;
    return true;
}

bool SatXmlEditRows::moveDown(int at) {
    if (at < 0 || at + 1 >= size()) return false;
    std::swap(rows_[static_cast<size_t>(at)], rows_[static_cast<size_t>(at + 1)]);
    if (editing_ == at || editing_ == at + 1) editing_ = editing_ == at ? at + 1 : at;
    return true;
}

std::vector<SatXmlRow> SatXmlEditRows::toTable() const {
    std::vector<SatXmlRow> out;
    out.reserve(rows_.size());
    for (const Entry& e : rows_) {
        if (e.isNew) continue;
        const SatXmlEditRow& r = e.row;
        SatXmlRow t;
        t.Pos = r.Pos.value_or(0);
        t.Freq = r.Freq.value_or(0);
        t.Pol = r.Pol.value_or(0);
        t.Symb = r.Symb.value_or(0);
        t.FEC = r.FEC.value_or(0);
        t.System = r.System;
        t.Modulation = r.Modulation;
        t.ONID = r.ONID;
        t.TSID = r.TSID;
        t.Name = r.Name;
        t.Flags = r.Flags;
        t.Extra = r.Extra;
        // Counts the rows written, from 0, so a skipped new row leaves no gap.
        t.SeqNr = static_cast<int32_t>(out.size());
        out.push_back(std::move(t));
    }
    SortSatXmlBySeqNr(out);
    return out;
}

}  // namespace kestrova
