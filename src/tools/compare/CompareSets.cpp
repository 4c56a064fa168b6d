#include "CompareSets.h"

#include <algorithm>
#include <numeric>

#include "CleanText.h"
#include "Parsing.h"
#include "ServicesDb.h"
#include "SetFolder.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

constexpr int kProgressStep = 25;

// Row positions of a table in identity order (equal identities in table order).
std::vector<size_t> IdentityOrder(const ServiceTable& table) {
    std::vector<size_t> order(table.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return table[a].key() < table[b].key(); });
    return order;
}

DiffRow MakeRow(const ServiceRow& s, DiffAction action, const FileSetOptions& options) {
    DiffRow r;
    r.action = action;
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
    Progress(UiPort& ui, int max) : ui_(ui) {
        ui_.showWait(WaitCommand::Init, 0, max, 0);
        ui_.processEvents();
    }
    ~Progress() { ui_.showWait(WaitCommand::Free, 0, 0, 0); }
    void step() {
        if (++count_ % kProgressStep == 0) ui_.showWait(WaitCommand::Pos, 0, 0, count_);
    }

  private:
    UiPort& ui_;
    int count_ = 0;
};

}  // namespace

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
    static const char* const kCaptions[kDiffColumnCount] = {
        "Servicename", "Package", "Type", "Satpos", "Frequency", "Pol",    "Symbolrate",
        "FEC",         "SID",     "TSID", "NID",    "Namespace", "Action", "Old Servicename / Package"};
    return kCaptions[static_cast<int>(col)];
}

int32_t DiffSortPosition(const DiffRow& row) {
    if (row.stc == "s") return row.pos > 1800 ? row.pos - 3600 : row.pos;
    return row.stc == "t" ? kPosTerrestrial : kPosCable;
}

bool ReadOtherServices(const std::string& path, const FileSet& loaded, OtherSet& other,
                       const FileSetOptions& options, UiPort& ui) {
    other.set = FileSet{};
    other.file = path;
    // The reader takes the cache widths of the loaded set's version.
    other.set.SettingsVersion = loaded.SettingsVersion;
    other.set.SatCable = "s";
    int result = -1;
    try {
        std::string content = ReadWholeFile(path);
        result = ReadServices(content, path, other.set, true, options, ui);
    } catch (const IoError& e) {
        ui.log('e', e.what());
    }
    if (result < 0) {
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
    std::vector<DiffRow> rows;
    {
        Progress progress(ui, static_cast<int>(a.size() + c.size()));
        for (size_t i : IdentityOrder(c)) {
            progress.step();
            const ServiceRow& theirs = c[i];
            const ServiceRow* ours = a.get(theirs.key());
            if (!ours) {
                rows.push_back(MakeRow(theirs, DiffAction::Add, options));
                continue;
            }
            if (SameClean(theirs.servName, ours->servName, translit) &&
                SameClean(theirs.servPackage, ours->servPackage, translit) &&
                theirs.servModulation == ours->servModulation && theirs.servSatSystem == ours->servSatSystem)
                continue;
            DiffRow r = MakeRow(theirs, DiffAction::Update, options);
            r.oldNamePackage =
                CleanText(ours->servName, translit) + "/" + CleanText(ours->servPackage, translit);
            rows.push_back(std::move(r));
        }
        for (size_t i : IdentityOrder(a)) {
            progress.step();
            if (!c.get(a[i].key())) rows.push_back(MakeRow(a[i], DiffAction::Delete, options));
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const DiffRow& x, const DiffRow& y) {
        return CompareNoCaseAscii(x.name, y.name) < 0;
    });
    return rows;
}

void SortDiffRows(std::vector<DiffRow>& rows, DiffCol col, UiPort& ui) {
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
            return byText(
                [&](const DiffRow& r) -> const std::string& { return words[static_cast<int>(r.action)]; });
        }
        case DiffCol::Satpos:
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
