#include "TabExport.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "Numbers.h"
#include "SafeWrite.h"
#include "ServiceColumns.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

constexpr size_t kProgressStep = 25;

const char* const kServiceColumnNames[kServiceColumns] = {
    "Service Name", "Package",       "Type",      "Satellite position", "Satellite name", "Frequency",
    "Symbolrate",   "Polarization",  "FEC",       "Service ID",         "Transponder ID", "Network ID",
    "Namespace",    "Channelnumber", "Video PID", "Audio PID",          "Teletext PID",   "PCR PID",
    "AC3 PID",      "Flags",         "System",    "Modulation",
};

const char* const kFecTexts[] = {"auto", " 1/2", " 2/3", " 3/4", " 5/6",
                                 " 7/8", " 8/9", " 3/5", " 4/5", " 9/10"};

// A text field: a TAB, CR or LF inside would split the row, so each becomes a blank.
void AppendText(std::string& out, std::string_view s) {
    size_t start = out.size();
    out.append(s);
    for (size_t i = start; i < out.size(); ++i) {
        if (out[i] == '\t' || out[i] == '\r' || out[i] == '\n') out[i] = ' ';
    }
}

void AppendPosition(std::string& out, int32_t tenths, char decimalPoint) {
    std::string s = FormatPosition(tenths);
    if (decimalPoint != '.') std::replace(s.begin(), s.end(), '.', decimalPoint);
    out.append(s);
}

void Tab(std::string& out) {
    out.push_back('\t');
}

// Columns 1 to 22 of a satellite or cable service, without a line end.
void AppendServiceColumns(std::string& out, const ServiceRow& s, const PosTable& positions,
                          char decimalPoint) {
    const bool sat = s.servSTC == "s";
    AppendText(out, s.servName);
    Tab(out);
    AppendText(out, s.servPackage);
    Tab(out);
    AppendDec(out, s.servType);
    Tab(out);
    if (sat) AppendPosition(out, s.servPos, decimalPoint);
    Tab(out);
    if (const PosRow* p = FindPosition(positions, s.servPos); p && !p->PosName.empty())
        AppendText(out, p->PosName);
    else
        AppendDec(out, s.servPos);
    Tab(out);
    AppendDec(out, s.servFreq);
    Tab(out);
    AppendDec(out, s.servSymb);
    Tab(out);
    if (sat) out.append(s.servPol == 0 ? "H" : s.servPol == 1 ? "V" : s.servPol == 2 ? "L" : "R");
    Tab(out);
    if (sat) out.append(s.servFEC >= 0 && s.servFEC <= 9 ? kFecTexts[s.servFEC] : "invalid");
    for (int32_t v : {s.servSID, s.servTSID, s.servNID, s.servUniq}) {
        Tab(out);
        AppendDec(out, v);
    }
    Tab(out);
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
    if (kind == BouquetKind::Provider && setNr >= 0) {
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            int c = CompareNoCaseAscii(table[a].Name, table[b].Name);
            return c != 0 ? c < 0 : table[a].SeqNr < table[b].SeqNr;
        });
    }
    return order;
}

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
    const auto& rows = set.cdsSERV.rows();
    std::vector<size_t> order;
    order.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (SatOrCable(rows[i])) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const ServiceRow& x = rows[a];
        const ServiceRow& y = rows[b];
        if (x.servPos != y.servPos) return x.servPos < y.servPos;
        int c = CompareNoCaseAscii(x.servName, y.servName);
        if (c != 0) return c < 0;
        return x.servFreq < y.servFreq;
    });

    std::string out;
    out.reserve(160 * order.size() + 256);
    out.append(ExportServicesHeader());
    out.append("\r\n");
    size_t written = 0;
    for (size_t i : order) {
        AppendServiceColumns(out, rows[i], set.cdsPos, decimalPoint);
        out.append("\r\n");
        if (progress && ++written % kProgressStep == 0)
            progress->showWait(WaitCommand::Pos, 0, 0, static_cast<int>(written));
    }
    return out;
}

std::string ExportBouquetsText(const FileSet& set, char decimalPoint, UiPort* progress) {
    std::string out;
    out.reserve(200 * (set.cdsFTV.size() + set.cdsFRD.size() + set.cdsFBQ.size()) + 256);
    out.append(ExportBouquetsHeader());
    out.append("\r\n");
    int done = 0;
    for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio, BouquetKind::Provider}) {
        const char* type = kind == BouquetKind::TV      ? "User Bouquets TV"
                           : kind == BouquetKind::Radio ? "User Bouquets Radio"
                                                        : "Bouquets";
        const BouquetRoot& root = set.tree.root(kind);
        const EntryTable& table = set.entries(kind);
        for (size_t b = 0; b < root.size(); ++b) {
            const BouquetNode& node = root.child(b);
            int seq = 0;
            for (size_t r : ExportOrder(table, kind, node.data.Number)) {
                const EntryRow& e = table[r];
                if (kind != BouquetKind::Provider && e.T != kEntryService && e.T != kEntryRenamed) continue;
                long s = set.cdsSERV.findByAceNr(e.AceNr);
                if (e.AceNr == 0 || s < 0) continue;
                const ServiceRow& service = set.cdsSERV[static_cast<size_t>(s)];
                if (kind == BouquetKind::Provider ? service.servSTC != "s" : !SatOrCable(service)) continue;
                AppendDec(out, node.data.Number);
                Tab(out);
                AppendDec(out, seq++);
                Tab(out);
                out.append(type);
                Tab(out);
                AppendText(out, node.text);
                Tab(out);
                AppendServiceColumns(out, service, set.cdsPos, decimalPoint);
                out.append("\r\n");
            }
            if (progress) progress->showWait(WaitCommand::Pos, 0, 0, ++done);
        }
    }
    return out;
}

bool WriteExportFile(const std::string& path, std::string_view content, UiPort& ui, std::string* error) {
    std::filesystem::path p(path);
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    // No backups of an export: the file is replaced as the save dialog promised.
    FileSetOptions noBackup;
    noBackup.DeleteBackup = true;
    return WriteSetFile(SetFolder(folder), p.filename().string(), content, noBackup, ui, error);
}

bool ExportServices(const FileSet& set, UiPort& ui, ExchangeHooks& hooks, const ExchangeOptions& options) {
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
