#include "Markers.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "CleanText.h"
#include "EntryNames.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

// Above this many rows the commands show the progress window.
constexpr size_t kProgressRows = 50;

class Progress {
  public:
    Progress(UiPort& ui, size_t rows) : ui_(ui), on_(rows > kProgressRows) {
        if (!on_) return;
        ui_.showWait(WaitCommand::Init, 0, static_cast<int>(rows - 1), 0);
        ui_.processEvents();
    }
    ~Progress() {
        if (on_) ui_.showWait(WaitCommand::Free, 0, 0, 0);
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void at(size_t row) {
        if (on_) ui_.showWait(WaitCommand::Pos, 0, 0, static_cast<int>(row));
    }

  private:
    UiPort& ui_;
    bool on_;
};

// Markers belong to user bouquets; provider bouquets have none of these commands.
bool EditsMarkers(const ShownBouquet& shown) {
    return shown.shown() && !shown.isProvider();
}

std::string Framed(std::string_view text) {
    return "-- " + std::string(text) + " --";
}

// The marker text of a position text: the satellite's name where the positions table has one.
std::string PositionMarker(const FileSet& set, const std::string& pos) {
    if (pos == "T") return "-- Terrestrial --";
    if (pos == "C") return "-- Cable --";
    if (pos == "IPTV") return "-- IPTV --";
    double degrees = 0;
    auto [end, ec] = std::from_chars(pos.data(), pos.data() + pos.size(), degrees);
    if (ec == std::errc() && end == pos.data() + pos.size()) {
        const PosRow* p = set.cdsPos.get(static_cast<int32_t>(std::lround(degrees * 10)));
        if (p && !p->PosName.empty()) return Framed(p->PosName);
    }
    return Framed(pos);
}

// The two rows above the place being walked, as the list will hold them: whether each is a
// marker (kind m), with its text.
class RowsAbove {
  public:
    void push(const DetRow& r) {
        if (r.T == kEntryMarker)
            pushMarker(r.caption());
        else
            pushOther();
    }
    void pushMarker(const std::string& text) {
        slots_[1] = std::move(slots_[0]);
        slots_[0] = text;
    }
    void pushOther() {
        slots_[1] = std::move(slots_[0]);
        slots_[0].reset();
    }
    bool hasMarker(const std::string& text) const { return slots_[0] == text || slots_[1] == text; }

  private:
    std::optional<std::string> slots_[2];
};

// The walk both automatic commands share: key(row) is the compared value, none to pass a row over.
// The first pass finds the places; only when there are any are the rows rebuilt, moved, not copied.
template <class Key, class Text>
int InsertMarkersAtChanges(ListsContext& c, Key key, Text markerText) {
    ShownBouquet& shown = c.shown;
    if (!EditsMarkers(shown) || shown.size() == 0) return 0;
    Progress progress(c.ui, shown.size());
    struct Insertion {
        size_t before;
        std::string text;
    };
    std::vector<Insertion> insertions;
    RowsAbove above;
    std::string last;
    for (size_t i = 0; i < shown.size(); ++i) {
        progress.at(i);
        const DetRow& r = shown.row(i);
        if (std::optional<std::string> value = key(r); value && *value != last) {
            last = std::move(*value);
            std::string text = markerText(last);
            if (!above.hasMarker(text)) {
                insertions.push_back({i, std::move(text)});
                above.pushMarker(insertions.back().text);
            }
        }
        above.push(r);
    }
    if (!insertions.empty()) {
        std::vector<DetRow> out;
        out.reserve(shown.size() + insertions.size());
        size_t next = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            for (; next < insertions.size() && insertions[next].before == i; ++next)
                out.push_back(
                    MarkerRow(insertions[next].text, shown.DetSetNr(), c.fileOptions.Transliteration));
            out.push_back(std::move(shown.mutableRow(i)));
        }
        shown.replaceRows(std::move(out));
    }
    shown.StoreDetails(c.set);
    c.hooks.updateCounters();
    return static_cast<int>(insertions.size());
}

// The trimmed text of a marker input, or none when cancelled or refused.
std::optional<std::string> AskMarkerText(ListsContext& c, std::string value) {
    if (!c.ui.inputBox(c.ui.tr("Marker"), c.ui.tr("Marker Text"), value)) return std::nullopt;
    if (ContainsControlBytes(value)) {
        c.ui.message(BoxKind::Error, c.ui.tr("A marker text cannot contain control characters."));
        return std::nullopt;
    }
    return std::string(Trim(value));
}

}  // namespace

DetRow MarkerRow(const std::string& text, int32_t setNr, bool transliteration) {
    DetRow r;
    r.Name = CleanText(text, transliteration);
    r.Descr = text;
    r.typeText = "----";
    r.SetNr = setNr;
    r.T = kEntryMarker;
    return r;
}

bool InsertMarker(ListsContext& c) {
    ShownBouquet& shown = c.shown;
    if (!EditsMarkers(shown) || !shown.firstSelected()) return false;
    std::optional<std::string> text = AskMarkerText(c, {});
    if (!text) return false;
    const size_t at = *shown.firstSelected();
    shown.insertRows(c.set, at, {MarkerRow(*text, shown.DetSetNr(), c.fileOptions.Transliteration)});
    shown.StoreDetails(c.set);
    c.hooks.updateCounters();
    return true;
}

bool EditMarker(ListsContext& c) {
    ShownBouquet& shown = c.shown;
    if (!EditsMarkers(shown) || !shown.firstSelected()) return false;
    const size_t at = *shown.firstSelected();
    if (shown.row(at).T != kEntryMarker) return false;
    std::optional<std::string> text = AskMarkerText(c, shown.row(at).secondName());
    if (!text) return false;
    DetRow& r = shown.mutableRow(at);
    r.Name = CleanText(*text, c.fileOptions.Transliteration);
    r.Descr = std::move(*text);
    shown.markChanged();
    shown.StoreDetails(c.set);
    c.hooks.shownBouquetChanged();
    return true;
}

int InsertMarkersPerSatellite(ListsContext& c) {
    // Rows without a position text (their service is gone) start no group.
    auto key = [](const DetRow& r) -> std::optional<std::string> {
        if (r.T == kEntryMarker || r.T == kEntryFastscan || r.T == kEntryDescribed || r.satPos.empty())
            return std::nullopt;
        return r.satPos;
    };
    return InsertMarkersAtChanges(c, key, [&](const std::string& pos) { return PositionMarker(c.set, pos); });
}

int InsertMarkersPerPackage(ListsContext& c) {
    const bool transliteration = c.fileOptions.Transliteration;
    auto key = [&](const DetRow& r) -> std::optional<std::string> {
        if (r.T == kEntryMarker || r.AceNr == 0) return std::nullopt;
        long s = c.set.cdsSERV.findByAceNr(r.AceNr);
        if (s < 0) return std::nullopt;
        return CleanText(c.set.cdsSERV[static_cast<size_t>(s)].servPackage, transliteration);
    };
    return InsertMarkersAtChanges(c, key, [](const std::string& package) { return Framed(package); });
}

int RemoveEmptyMarkers(ListsContext& c) {
    ShownBouquet& shown = c.shown;
    if (!EditsMarkers(shown) || shown.size() == 0) return 0;
    Progress progress(c.ui, shown.size());
    // Removing a marker never changes the rows after it, so each marker is judged by its next row.
    std::vector<DetRow> out;
    out.reserve(shown.size());
    int removed = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        progress.at(i);
        const DetRow& r = shown.row(i);
        const bool empty =
            r.T == kEntryMarker && (i + 1 == shown.size() || shown.row(i + 1).T == kEntryMarker);
        if (empty) {
            ++removed;
        } else {
            out.push_back(r);
        }
    }
    if (removed > 0) shown.replaceRows(std::move(out));
    c.hooks.shownBouquetChanged();
    shown.StoreDetails(c.set);
    c.hooks.updateCounters();
    return removed;
}

}  // namespace kestrova
