/*
 * Writes the loaded set as tab-separated text, one form for services and one for bouquets. Both
 * commands pass through RunExport, which asks about unsaved changes, gets a path, has a builder
 * make the whole text in memory and only then touches the disk. The two builders share
 * AppendServiceColumns, so a service has the same 22 columns in either file, and PositionTexts,
 * which remembers the last position's texts. The builders only read the set, and without a port
 * they run with no window at all. The header names and column order are a contract with the
 * re-import, which checks some of the names and reads fields by number.
 */
#include "TabExport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <optional>

#include "Numbers.h"
#include "PaintTicker.h"
#include "SafeWrite.h"
#include "ServiceColumns.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

constexpr size_t kProgressStep = 25;

// The order must match AppendServiceColumns field for field. The re-import accepts a file only if
// "Service Name" comes first here and "Modulation" last, so renaming or moving either one makes
// exported files unreadable to it.
const char* const kServiceColumnNames[kServiceColumns] = {
    "Service Name", "Package",       "Type",      "Satellite position", "Satellite name", "Frequency",
    "Symbolrate",   "Polarization",  "FEC",       "Service ID",         "Transponder ID", "Network ID",
    "Namespace",    "Channelnumber", "Video PID", "Audio PID",          "Teletext PID",   "PCR PID",
    "AC3 PID",      "Flags",         "System",    "Modulation",
};

// Indexed by servFEC, 0 to 9. The re-import trims the leading blank and maps the text back to the
// same index: " 3/4" is entry 3 here and comes back as 3.
const char* const kFecTexts[] = {"auto", " 1/2", " 2/3", " 3/4", " 5/6",
                                 " 7/8", " 8/9", " 3/5", " 4/5", " 9/10"};

// A text field: a TAB, CR or LF inside would split the row, so each becomes a blank.
void AppendText(std::string& out, std::string_view s) {
    // Only the part appended now is cleaned; the tabs already in the row are its separators and
    // must survive.
    size_t start = out.size();
    out.append(s);
    for (size_t i = start; i < out.size(); ++i) {
        if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n') out[i] = ' ';
    }
}

// Positions are held in tenths of a degree. The re-import looks for this same decimalPoint
// character, so a file has to be read with the separator it was written with.
void AppendPosition(std::string& out, int32_t tenths, char decimalPoint) {
    std::string s = FormatPosition(tenths);
    if (decimalPoint != '.') std::replace(s.begin(), s.end(), '.', decimalPoint);
    out.append(s);
}

void Tab(std::string& out) {
    out.push_back('\t');
}

// The position's two texts, kept while consecutive rows share the position.
class PositionTexts {
  public:
    // Keeps a reference to the position table, which must outlive this object.
    PositionTexts(const PosTable& positions, char decimalPoint) : positions_(positions), dp_(decimalPoint) {}
    void at(int32_t pos) {
        // Position 0 is a possible value and also the initial pos_, so valid_ is needed: without
        // it a first row at 0 would match and get two empty texts.
        if (valid_ && pos == pos_) return;
        valid_ = true;
        pos_ = pos;
        degrees.clear();
        AppendPosition(degrees, pos, dp_);
        name.clear();
        // A position with no row, or with an unnamed one, gets its plain number of tenths as the
        // name, such as 192, so the field is not left blank.
        if (const PosRow* p = FindPosition(positions_, pos); p && !p->PosName.empty())
            AppendText(name, p->PosName);
        else
            AppendDec(name, pos);
    }
    std::string degrees;
    std::string name;

  private:
    const PosTable& positions_;
    char dp_;
    bool valid_ = false;
    int32_t pos_ = 0;
};

// Columns 1 to 22 of a satellite or cable service, without a line end.
void AppendServiceColumns(std::string& out, const ServiceRow& s, PositionTexts& position) {
    // Satellite-only fields stay empty for cable, but their tabs are still written. Dropping a tab
    // would shift the later columns and break the count of 22.
    const bool sat = s.servSTC == "s";
    position.at(s.servPos);
    AppendText(out, s.servName);
    Tab(out);
    AppendText(out, s.servPackage);
    Tab(out);
    AppendDec(out, s.servType);
    Tab(out);
    if (sat) out.append(position.degrees);
    Tab(out);
    out.append(position.name);
    Tab(out);
    AppendDec(out, s.servFreq);
    Tab(out);
    AppendDec(out, s.servSymb);
    Tab(out);
    // Values other than 0, 1 and 2 all come out as "R"; the re-import likewise turns any text but
    // H, V and L into 3.
    if (sat) out.append(s.servPol == 0 ? "H" : s.servPol == 1 ? "V" : s.servPol == 2 ? "L" : "R");
    Tab(out);
    // The range test guards the array access. "invalid" matches no rate on re-import and so comes
    // back as 0, the same as "auto".
    if (sat) out.append(s.servFEC >= 0 && s.servFEC <= 9 ? kFecTexts[s.servFEC] : "invalid");
    for (int32_t v : {s.servSID, s.servTSID, s.servNID, s.servUniq}) {
        Tab(out);
        AppendDec(out, v);
    }
    Tab(out);
    // A service without a channel number leaves the field empty instead of writing 0, and the
    // re-import then leaves servNr unset.
    if (s.servNr) AppendDec(out, *s.servNr);
    for (int32_t v : {s.servVPID, s.servAPID, s.servTPID, s.servPPID, s.serv3PID}) {
        Tab(out);
        AppendDec(out, v);
    }
    Tab(out);
    // The program's own mark is left out; every bit the receiver's file set stays.
    if (sat) AppendDec(out, s.writtenFlags());
    Tab(out);
    if (sat) out.append(s.servSatSystem == 1 ? "DVB-S2" : "DVB-S");
    Tab(out);
    if (sat) out.append(s.servModulation == 2 ? "8PSK" : "QPSK");
}

bool SatOrCable(const ServiceRow& s) {
    return s.servSTC == "s" || s.servSTC == "c";
}

// Each lead name brings its own tab and the service names have tabs only between them, so the row
// ends without one: 4 lead names plus 22 give the 26 bouquet columns.
std::string JoinHeader(std::initializer_list<const char*> lead) {
    std::string h;
    for (const char* c : lead) {
        h += c;
        h += '\t';
    }
    for (size_t i = 0; i < kServiceColumns; ++i) {
        if (i) h += '\t';
        h += kServiceColumnNames[i];
    }
    return h;
}

// The rows of one bouquet in the export's order: by sequence number, or for a provider bouquet of
// a number 0 or more by name, then sequence number.
std::vector<size_t> ExportOrder(const EntryTable& table, BouquetKind kind, int32_t setNr) {
    std::vector<size_t> order = table.rowsOfSet(setNr);
    // The comparison ignores ASCII case and falls back on SeqNr for equal names. Rows equal in
    // both keep the order rowsOfSet gave them, because the sort is stable.
    if (kind == BouquetKind::Provider && setNr >= 0) {
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            int c = CompareNoCaseAscii(table[a].Name, table[b].Name);
            return c != 0 ? c < 0 : table[a].SeqNr < table[b].SeqNr;
        });
    }
    return order;
}

// True means the export may go on. "No" continues with the tables as they are in memory, unsaved
// changes included; "Yes" continues only if the save succeeds.
bool AskToSaveFirst(UiPort& ui, ExchangeHooks& hooks) {
    if (!hooks.unsavedChanges()) return true;
    Answer a =
        ui.ask(BoxKind::Warning,
               ui.tr("You made changes that are not yet saved!~~Do you want to save them before making an "
                     "export file?"),
               Buttons::YesNoCancel);
    if (a == Answer::Cancel) return false;
    return a != Answer::Yes || hooks.save();
}

using TextBuilder = std::string (*)(const FileSet&, char, UiPort*);

// All the early exits come before the progress window opens. Keep it that way: a return added
// between Init and Free would leave the window standing. The steps value is the window's total and
// should be in the unit the builder counts in.
bool RunExport(const FileSet& set, UiPort& ui, ExchangeHooks& hooks, const ExchangeOptions& options,
               std::string_view defaultName, int steps, TextBuilder build) {
    if (!hooks.setLoaded() || !AskToSaveFirst(ui, hooks)) return false;
    std::optional<std::string> path = hooks.saveFileName(set.Dir + "/" + std::string(defaultName));
    if (!path || path->empty()) return false;
    ui.showWait(WaitCommand::Init, 0, steps, 0);
    ui.processEvents();
    ui.logTr('i', "Exporting services to %", {*path});
    std::string content = build(set, options.decimalPoint, &ui);
    std::string error;
    bool ok = WriteExportFile(*path, content, ui, &error);
    // The window closes before either closing box is shown, on failure as well as on success.
    ui.showWait(WaitCommand::Free, 0, 0, 0);
    if (!ok) {
        ui.log('e', error);
        ui.message(BoxKind::Error, ui.tr("Export file % could not be written:~%", {*path, error}));
        return false;
    }
    ui.message(BoxKind::Info, ui.tr("Export file saved to %", {*path}));
    return true;
}

}  // namespace

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const std::string& ExportServicesHeader() {
    static const std::string h = JoinHeader({});
    return h;
}

const std::string& ExportBouquetsHeader() {
    static const std::string h =
        JoinHeader({"Bouquetnumber", "Sequence nr in Bouquet", "Bouquet Type", "Bouquet Name"});
    return h;
}

std::string ExportServicesText(const FileSet& set, char decimalPoint, UiPort* progress) {
    // Sort keys kept together (the rows are large): position, then the name upper-cased (ASCII)
    // into one buffer so that names compare with memcmp, the frequency and the table order.
    struct Key {
        int32_t pos;
        int32_t freq;
        // An offset and not a pointer, because names may move in memory while it is still growing.
        uint32_t offset;
        uint32_t size;
        size_t row;
    };
    const auto& rows = set.cdsSERV.rows();
    std::vector<Key> keys;
    keys.reserve(rows.size());
    std::string names;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ServiceRow& s = rows[i];
        // Terrestrial services are left out here; the remaining columns describe satellite and
        // cable only.
        if (!SatOrCable(s)) continue;
        keys.push_back({s.servPos, s.servFreq, static_cast<uint32_t>(names.size()),
                        static_cast<uint32_t>(s.servName.size()), i});
        for (char c : s.servName)
            names.push_back(AsciiUpper(c));
    }
    // Taken once names is complete; a further push_back could invalidate it.
    const char* base = names.data();
    std::sort(keys.begin(), keys.end(), [base](const Key& x, const Key& y) {
        if (x.pos != y.pos) return x.pos < y.pos;
        // Compares the common length first, then lets the shorter name win: "ARD" and "ARD HD"
        // agree over 3 bytes, and 3 < 6 puts "ARD" first. Bytes compare as unsigned, so non-ASCII
        // letters follow the ASCII ones.
        if (int c = std::memcmp(base + x.offset, base + y.offset, std::min(x.size, y.size)); c != 0)
            return c < 0;
        if (x.size != y.size) return x.size < y.size;
        if (x.freq != y.freq) return x.freq < y.freq;
        // The table row settles full ties, which makes the result repeatable although std::sort is
        // not stable.
        return x.row < y.row;
    });
    std::vector<size_t> order;
    order.reserve(keys.size());
    for (const Key& k : keys)
        order.push_back(k.row);

    std::string out;
    // A rough size per row that saves regrowing; longer rows still fit, as the string grows when
    // needed.
    out.reserve(160 * order.size() + 256);
    out.append(ExportServicesHeader());
    out.append("\r\n");
    size_t written = 0;
    std::optional<PaintTicker> painter;
    // Made only when there is a port, so each use of painter below must stay behind the same test
    // of progress.
    if (progress) painter.emplace(*progress);
    PositionTexts position(set.cdsPos, decimalPoint);
    for (size_t k = 0; k < order.size(); ++k) {
        // The rows are visited out of table order: fetch a later one while this one is written.
        if (k + 6 < order.size()) {
            // Touches the row in steps of 64 bytes. This is a hint to the processor and has no
            // effect on the text; the test above keeps the index inside order.
            const char* ahead = reinterpret_cast<const char*>(&rows[order[k + 6]]);
            for (size_t line = 0; line < sizeof(ServiceRow); line += 64)
                __builtin_prefetch(ahead + line);
        }
        const size_t i = order[k];
        AppendServiceColumns(out, rows[i], position);
        out.append("\r\n");
        // At 25, 50, 75 rows and so on the bar moves; the ticker then decides whether enough time
        // has passed to repaint.
        if (progress && ++written % kProgressStep == 0) {
            progress->showWait(WaitCommand::Pos, 0, 0, static_cast<int>(written));
            painter->tick();
        }
    }
    return out;
}

std::string ExportBouquetsText(const FileSet& set, char decimalPoint, UiPort* progress) {
    std::string out;
    out.reserve(200 * (set.cdsFTV.size() + set.cdsFRD.size() + set.cdsFBQ.size()) + 256);
    out.append(ExportBouquetsHeader());
    out.append("\r\n");
    // Runs on through all three kinds and counts empty bouquets too, so it ends at the sum
    // ExportBouquets passes as the total.
    int done = 0;
    std::optional<PaintTicker> painter;
    if (progress) painter.emplace(*progress);
    PositionTexts position(set.cdsPos, decimalPoint);
    for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio, BouquetKind::Provider}) {
        // The re-import compares these texts exactly: the two "User Bouquets" ones select TV and
        // radio, and any other text is taken as a provider bouquet.
        const char* type = kind == BouquetKind::TV      ? "User Bouquets TV"
                           : kind == BouquetKind::Radio ? "User Bouquets Radio"
                                                        : "Bouquets";
        const BouquetRoot& root = set.tree.root(kind);
        const EntryTable& table = set.entries(kind);
        for (size_t b = 0; b < root.size(); ++b) {
            const BouquetNode& node = root.child(b);
            // Counts written rows instead of copying SeqNr, so skipped entries leave no gap: if
            // the second of three entries is skipped, the rows get 0 and 1.
            int seq = 0;
            for (size_t r : ExportOrder(table, kind, node.data.Number)) {
                const EntryRow& e = table[r];
                if (kind != BouquetKind::Provider && e.T != kEntryService && e.T != kEntryRenamed) continue;
                long s = set.cdsSERV.findByAceNr(e.AceNr);
                // Entries that refer to no service, or to one that is not in the table, have no
                // columns to write and are dropped.
                if (e.AceNr == 0 || s < 0) continue;
                const ServiceRow& service = set.cdsSERV[static_cast<size_t>(s)];
                // Provider bouquets export satellite services only, while user bouquets may hold
                // cable services as well.
                if (kind == BouquetKind::Provider ? service.servSTC != "s" : !SatOrCable(service)) continue;
                AppendDec(out, node.data.Number);
                Tab(out);
                AppendDec(out, seq++);
                Tab(out);
                out.append(type);
                Tab(out);
                AppendText(out, node.text);
                Tab(out);
                // Gets the service and not the entry, so a renamed entry goes out under the
                // service's own name.
                AppendServiceColumns(out, service, position);
                out.append("\r\n");
            }
            if (progress) {
                progress->showWait(WaitCommand::Pos, 0, 0, ++done);
                painter->tick();
            }
        }
    }
    return out;
}

bool WriteExportFile(const std::string& path, std::string_view content, UiPort& ui, std::string* error) {
    std::filesystem::path p(path);
    // A bare file name has no parent path and is written to the current folder.
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    // No backups of an export: the file is replaced as the save dialog promised.
    FileSetOptions noBackup;
    noBackup.DeleteBackup = true;
    return WriteSetFile(SetFolder(folder), p.filename().string(), content, noBackup, ui, error);
}

bool ExportServices(const FileSet& set, UiPort& ui, ExchangeHooks& hooks, const ExchangeOptions& options) {
    // The total counts all services, including those the export leaves out, so the bar may stop
    // short of its end.
    return RunExport(set, ui, hooks, options, kExportServicesFile, static_cast<int>(set.cdsSERV.size()),
                     [](const FileSet& s, char d, UiPort* p) { return ExportServicesText(s, d, p); });
}

bool ExportBouquets(const FileSet& set, UiPort& ui, ExchangeHooks& hooks, const ExchangeOptions& options) {
    const int bouquets =
        static_cast<int>(set.tree.tv().size() + set.tree.radio().size() + set.tree.providers().size());
    return RunExport(set, ui, hooks, options, kExportBouquetsFile, bouquets,
                     [](const FileSet& s, char d, UiPort* p) { return ExportBouquetsText(s, d, p); });
}

}  // namespace kestrova
