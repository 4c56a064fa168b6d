/*
 * Reads another services file and lists what would turn the loaded set into it. CompareSets sorts
 * the rows of both tables by identity and walks them twice: the pass over the other set yields
 * additions and updates, the pass over the loaded set yields deletions. The resulting rows hold
 * cleaned copies of the texts, so they do not depend on the tables afterwards. SortDiffRows then
 * reorders that list by a column, keeping the previous order among equal values.
 */
#include "CompareSets.h"

#include <algorithm>

#include "CleanText.h"
#include "Parsing.h"
#include "ServicesDb.h"
#include "SetFolder.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

constexpr int kProgressStep = 25;

// A service's identity and its row, for walking a table in identity order.
struct KeyRef {
    ServiceKey key;
    // Index into the table the list was made from, so it holds only while that table is unchanged.
    size_t row;
};

// The rows of a table in identity order (equal identities in table order).
std::vector<KeyRef> IdentityOrder(const ServiceTable& table) {
    std::vector<KeyRef> order;
    order.reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i)
        order.push_back({table[i].key(), i});
    // std::sort does not keep the order of equal elements, so the row number decides between them.
    // This puts the first table row of a repeated identity in front, which CompareSets relies on.
    std::sort(order.begin(), order.end(), [](const KeyRef& x, const KeyRef& y) {
        return x.key < y.key || (x.key == y.key && x.row < y.row);
    });
    return order;
}

// Builds a row from whichever side holds the service to show: the other set for Add and Update,
// the loaded set for Delete. oldNamePackage stays empty and is filled by the caller for updates.
DiffRow MakeRow(const ServiceRow& s, DiffAction action, const FileSetOptions& options) {
    DiffRow r;
    r.action = action;
    // Deletions start unchecked, so they have to be ticked on purpose.
    r.checked = action != DiffAction::Delete;
    r.key = s.key();
    r.name = CleanText(s.servName, options.Transliteration);
    r.package = CleanText(s.servPackage, options.Transliteration);
    r.typeText = TrnsServType(s.servType, options);
    r.stc = s.servSTC;
    r.pos = s.servPos;
    r.freq = s.servFreq;
    r.pol = s.servPol;
    r.symb = s.servSymb;
    r.fec = s.servFEC;
    return r;
}

// Cleaned texts are equal; the cleaning runs only when the bytes differ.
bool SameClean(const std::string& a, const std::string& b, bool transliteration) {
    return a == b || CleanText(a, transliteration) == CleanText(b, transliteration);
}

// Advances the progress window every kProgressStep rows of both passes.
class Progress {
  public:
    // The window lives as long as this object: opened here with the total of both passes, closed
    // by the destructor on every way out of the scope.
    Progress(UiPort& ui, int max) : ui_(ui) {
        ui_.showWait(WaitCommand::Init, 0, max, 0);
        ui_.processEvents();
    }
    ~Progress() { ui_.showWait(WaitCommand::Free, 0, 0, 0); }
    void step() {
        // 60 rows move the bar at 25 and 50, so it need not reach the maximum before the window
        // closes.
        if (++count_ % kProgressStep == 0) ui_.showWait(WaitCommand::Pos, 0, 0, count_);
    }

  private:
    UiPort& ui_;
    int count_ = 0;
};

}  // namespace

// Returns the English words; SortDiffRows passes them through ui.tr before sorting by them.
const char* DiffActionText(DiffAction action) {
    switch (action) {
        case DiffAction::Add:
            return "Add";
        case DiffAction::Update:
            return "Update";
        case DiffAction::Delete:
            return "Delete";
    }
    return "";
}

const char* DiffColumnCaption(DiffCol col) {
    // Indexed by the column's enum value, so the captions must stay in the order of DiffCol.
    static const char* const kCaptions[kDiffColumnCount] = {
        "Servicename", "Package", "Type", "Satpos", "Frequency", "Pol",    "Symbolrate",
        "FEC",         "SID",     "TSID", "NID",    "Namespace", "Action", "Old Servicename / Package"};
    return kCaptions[static_cast<int>(col)];
}

int32_t DiffSortPosition(const DiffRow& row) {
    // Values above 1800 wrap to negative ones, giving one line through zero: 3590 becomes -10 and
    // sorts before 0, while 192 stays 192. Rows that are neither "s" nor "t" all sort as cable.
    if (row.stc == "s") return row.pos > 1800 ? row.pos - 3600 : row.pos;
    return row.stc == "t" ? kPosTerrestrial : kPosCable;
}

// Fills other from the file and tells three outcomes apart by the reader's result: negative is a
// failure, zero a full read, positive the number of faulty entries. Faulty entries only bring a
// warning, and the comparison goes on with the rest.
bool ReadOtherServices(const std::string& path, const FileSet& loaded, OtherSet& other,
                       const FileSetOptions& options, UiPort& ui) {
    other.set = FileSet{};
    other.file = path;
    // The reader takes the cache widths of the loaded set's version.
    other.set.SettingsVersion = loaded.SettingsVersion;
    other.set.SatCable = "s";
    // Starts as a failure, so an IoError thrown before the assignment ends in the error branch
    // below.
    int result = -1;
    try {
        std::string content = ReadWholeFile(path);
        result = ReadServices(content, path, other.set, true, options, ui);
    } catch (const IoError& e) {
        ui.log('e', e.what());
    }
    if (result < 0) {
        // Drops whatever was read before the failure; other.file keeps the path.
        other.set = FileSet{};
        ui.message(BoxKind::Error, ui.tr("Error reading services file"));
        return false;
    }
    if (result > 0)
        ui.message(BoxKind::Warning,
                   ui.tr("There were % service entries with errors found.~See the log for more information",
                         {std::to_string(result)}));
    return true;
}

std::vector<DiffRow> CompareSets(const FileSet& loaded, const FileSet& other, const FileSetOptions& options,
                                 UiPort& ui) {
    const ServiceTable& a = loaded.cdsSERV;
    const ServiceTable& c = other.cdsSERV;
    const bool translit = options.Transliteration;
    // Both passes walk the tables in identity order side by side: a merge of two sorted compact
    // key lists instead of a hash lookup (and a cache miss) per service.
    const std::vector<KeyRef> ours = IdentityOrder(a);
    const std::vector<KeyRef> theirs = IdentityOrder(c);
    std::vector<DiffRow> rows;
    {
        // The enclosing block ends the progress window before the final sort. The maximum counts
        // both passes, so tables of 100 and 120 rows give 220.
        Progress progress(ui, static_cast<int>(a.size() + c.size()));
        size_t p = 0;
        for (const KeyRef& t : theirs) {
            progress.step();
            // p only moves forward, since both lists ascend, and it stays on a match so that a
            // repeated identity in the other set meets the same row again. With ours 1, 3, 3, 5
            // and theirs 2, 3, 3, the 2 is an addition and both 3s are compared with our first 3;
            // the second pass then reports 1 and 5 as deletions.
            while (p < ours.size() && ours[p].key < t.key)
                ++p;
            const ServiceRow& theirsRow = c[t.row];
            if (p == ours.size() || ours[p].key != t.key) {
                rows.push_back(MakeRow(theirsRow, DiffAction::Add, options));
                continue;
            }
            // The first row of an identity is the one a lookup finds.
            const ServiceRow& mine = a[ours[p].row];
            // Only these four fields make an update; a service that differs just in frequency or
            // FEC gives no row. Modulation and satellite system are not copied into the row, so an
            // update can show the same name and package as before.
            if (SameClean(theirsRow.servName, mine.servName, translit) &&
                SameClean(theirsRow.servPackage, mine.servPackage, translit) &&
                theirsRow.servModulation == mine.servModulation &&
                theirsRow.servSatSystem == mine.servSatSystem)
                continue;
            DiffRow r = MakeRow(theirsRow, DiffAction::Update, options);
            r.oldNamePackage =
                CleanText(mine.servName, translit) + "/" + CleanText(mine.servPackage, translit);
            rows.push_back(std::move(r));
        }
        size_t q = 0;
        for (const KeyRef& o : ours) {
            progress.step();
            while (q < theirs.size() && theirs[q].key < o.key)
                ++q;
            // Only the identity counts here, so further rows of ours with a matched identity are
            // neither compared nor deleted.
            if (q == theirs.size() || theirs[q].key != o.key)
                rows.push_back(MakeRow(a[o.row], DiffAction::Delete, options));
        }
    }
    // Name order; within a name the rows stay as the passes made them (the other file's first).
    std::stable_sort(rows.begin(), rows.end(), [](const DiffRow& x, const DiffRow& y) {
        return CompareNoCaseAscii(x.name, y.name) < 0;
    });
    return rows;
}

void SortDiffRows(std::vector<DiffRow>& rows, DiffCol col, UiPort& ui) {
    // The field functions passed in spell out a reference as their return type; without it each
    // comparison would copy two strings.
    auto byText = [&](auto field) {
        std::stable_sort(rows.begin(), rows.end(), [&](const DiffRow& x, const DiffRow& y) {
            return CompareNoCaseAscii(field(x), field(y)) < 0;
        });
    };
    auto byNumber = [&](auto field) {
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const DiffRow& x, const DiffRow& y) { return field(x) < field(y); });
    };
    switch (col) {
        case DiffCol::Name:
            return byText([](const DiffRow& r) -> const std::string& { return r.name; });
        case DiffCol::Package:
            return byText([](const DiffRow& r) -> const std::string& { return r.package; });
        case DiffCol::Type:
            return byText([](const DiffRow& r) -> const std::string& { return r.typeText; });
        case DiffCol::OldNamePackage:
            return byText([](const DiffRow& r) -> const std::string& { return r.oldNamePackage; });
        case DiffCol::Action: {
            // The words as shown, in the current language.
            const std::string words[3] = {ui.tr(DiffActionText(DiffAction::Add)),
                                          ui.tr(DiffActionText(DiffAction::Update)),
                                          ui.tr(DiffActionText(DiffAction::Delete))};
            // The action's value is the index, so the words must stay in the enum's order. The
            // references point into the local array, which outlives the sort.
            return byText(
                [&](const DiffRow& r) -> const std::string& { return words[static_cast<int>(r.action)]; });
        }
        case DiffCol::Satpos:
            // Sorts by the wrapped position, not the stored one, which also groups terrestrial and
            // cable rows by their fixed values.
            return byNumber([](const DiffRow& r) { return DiffSortPosition(r); });
        case DiffCol::Frequency:
            return byNumber([](const DiffRow& r) { return r.freq; });
        case DiffCol::Pol:
            return byNumber([](const DiffRow& r) { return r.pol; });
        case DiffCol::Symbolrate:
            return byNumber([](const DiffRow& r) { return r.symb; });
        case DiffCol::FEC:
            return byNumber([](const DiffRow& r) { return r.fec; });
        case DiffCol::SID:
            // The identity columns compare the key's numbers, so 9 comes before 10, unlike in a
            // text sort.
            return byNumber([](const DiffRow& r) { return r.key.sid; });
        case DiffCol::TSID:
            return byNumber([](const DiffRow& r) { return r.key.tsid; });
        case DiffCol::NID:
            return byNumber([](const DiffRow& r) { return r.key.nid; });
        case DiffCol::Namespace:
            return byNumber([](const DiffRow& r) { return r.key.uniq; });
    }
}

}  // namespace kestrova
