/*
 * Reads exported services or bouquets text back into the set. RunReimport makes sure a set is
 * open, if need be an empty one from PrepareEmptySet, reads the file and hands the text to one of
 * two import functions; Finish then updates the window. Per line, ServiceColumnsReader checks and
 * stores the columns, ServiceCompleter fills in what the file does not carry, and the row goes
 * into the set's tables. A bad line is logged, counted and skipped, and the import goes on.
 * Services are matched by key, so one that is already in the set is kept and not added again.
 */
#include "TabReimport.h"

#include <filesystem>
#include <limits>
#include <optional>
#include <unordered_set>

#include "CleanText.h"
#include "CleanUp.h"
#include "NewBouquet.h"
#include "Numbers.h"
#include "PaintTicker.h"
#include "Parsing.h"
#include "SetFolder.h"
#include "TabExport.h"
#include "TextUtil.h"

namespace kestrova {

namespace fs = std::filesystem;

namespace {

// Upper limit for the service, transponder and network IDs and the PIDs, which are 16-bit values.
constexpr int32_t kMax16 = 65535;
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr size_t kProgressStep = 25;

// Column c (one-based) of a line, empty past its end.
std::string_view Col(const ExportFields& f, size_t c) {
    // Short lines need no length check by the caller: a missing column reads as an empty one.
    // Column 0 would wrap to a huge index and also give an empty view.
    return c - 1 < f.size() ? f[c - 1] : std::string_view{};
}

// A whole number of tenths in the locale's format: an optional "-", digits, then optionally the
// decimal separator and digits of which only the first may differ from 0.
std::optional<int32_t> ParseTenths(std::string_view s, char decimalPoint) {
    // "19.2" gives 19, then 190, then 192. The sign is taken off first and put back last, since in
    // "-0.8" the whole part is 0 and could not carry it; that text gives -8.
    if (s.empty()) return std::nullopt;
    bool negative = s.front() == '-';
    if (negative) s.remove_prefix(1);
    size_t dp = s.find(decimalPoint);
    std::string_view whole = s.substr(0, dp);
    std::string_view frac = dp == std::string_view::npos ? std::string_view{} : s.substr(dp + 1);
    // Rejects a lone "-" or separator. A missing whole part alone is accepted, so ".5" gives 5.
    if (whole.empty() && frac.empty()) return std::nullopt;
    int64_t v = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // Tested after each digit, so a very long run of digits stops here before the 64-bit value
        // can overflow.
        if (v > kIntMax / 10) return std::nullopt;
    }
    v *= 10;
    for (size_t i = 0; i < frac.size(); ++i) {
        char c = frac[i];
        if (c < '0' || c > '9') return std::nullopt;
        // Only the first decimal counts as tenths. "19.20" passes as 192, but "19.25" is refused
        // because rounding it would move the service to another position.
        if (i == 0)
            v += c - '0';
        else if (c != '0')
            return std::nullopt;
    }
    // A separator must be followed by a digit: "19." is bad.
    if (dp != std::string_view::npos && frac.empty()) return std::nullopt;
    return static_cast<int32_t>(negative ? -v : v);
}

// The service columns 1 to 22 of a line (shifted by off), checked in the file's order and stored.
class ServiceColumnsReader {
  public:
    // The offset is 0 for a services line and 4 for a bouquets line, whose first four columns
    // describe the bouquet. The fields are held by reference and must outlive the reader.
    ServiceColumnsReader(const ExportFields& f, size_t off, char decimalPoint)
        : f_(f), off_(off), dp_(decimalPoint) {}

    // 0 when every checked column passed, else the first bad one (one-based, in the file).
    int read(ServiceRow& s) {
        // The checks stop at the first failure, so their order decides which column the log names.
        // A failed read may leave the row half filled, and callers must then discard it.
        if (!number(3, kIntMin, kIntMax, s.servType)) return bad_;
        std::string_view pos = col(4);
        if (!StrIsNumeric(pos, true)) return column(4);
        std::optional<int32_t> tenths = ParseTenths(pos, dp_);
        if (!tenths) return column(4);
        s.servPos = *tenths;
        if (!number(6, kIntMin, kIntMax, s.servFreq) || !number(7, kIntMin, kIntMax, s.servSymb) ||
            !number(10, 0, kMax16, s.servSID) || !number(11, 0, kMax16, s.servTSID) ||
            !number(12, 0, kMax16, s.servNID) || !number(13, kIntMin, kIntMax, s.servUniq))
            return bad_;
        int32_t nr = 0;
        if (!number(14, kIntMin, kIntMax, nr)) return bad_;
        // Reading through nr keeps "no number" apart from 0: an empty column leaves servNr unset.
        if (!col(14).empty()) s.servNr = nr;
        if (!number(15, 0, kMax16, s.servVPID) || !number(16, 0, kMax16, s.servAPID) ||
            !number(17, 0, kMax16, s.servTPID) || !number(18, 0, kMax16, s.servPPID) ||
            !number(19, 0, kMax16, s.serv3PID) || !number(20, kIntMin, kIntMax, s.servFlags))
            return bad_;

        // From here on nothing can fail. The text columns accept any content, and unknown words
        // fall back to a default.
        s.servName = std::string(col(1));
        s.servPackage = std::string(col(2));
        std::string_view pol = col(8);
        s.servPol = pol == "H" ? 0 : pol == "V" ? 1 : pol == "L" ? 2 : 3;
        s.servFEC = FecValue(Trim(col(9)));
        // The file has no column for the kind of service; two special position values mark
        // terrestrial and cable, and any other position means satellite.
        s.servSTC.assign(1, s.servPos == kPosTerrestrial ? 't' : s.servPos == kPosCable ? 'c' : 's');
        s.servFileFlag80 = (s.servFlags & kFlagOwnMark) != 0;
        const bool s2 = col(21) == "DVB-S2";
        s.servSatSystem = s2 ? 1 : 0;
        s.servModulation = col(22) == "8PSK" ? 2 : 1;
        // Must come after the system and modulation are set, as it depends on both. Modulation
        // matters only for DVB-S2; a DVB-S line gets the short form even if column 22 says 8PSK.
        s.servTrExtra = !s2 ? ":2:0" : s.servModulation == 2 ? ":2:0:1:2:1:2" : ":2:0:1:1:1:2";
        return 0;
    }

    std::string_view col(size_t c) const { return Col(f_, c + off_); }
    // Turns a service column into its place in the file for the log: column 4 of the service is
    // reported as 8 in a bouquets line.
    int column(size_t c) const { return static_cast<int>(c + off_); }

    // A numeric column: empty leaves the field as it is (0). Anything but an optional "-" and at
    // most ten digits in range is bad; one pass, as this runs for every column of every line.
    bool number(size_t c, int32_t min, int32_t max, int32_t& field) {
        std::string_view s = col(c);
        if (s.empty()) return true;
        const bool negative = s.front() == '-';
        if (negative) s.remove_prefix(1);
        int64_t v = 0;
        // Ten digits fit easily in 64 bits, so the range can be tested after the loop.
        // "2147483648" is too large, yet "-2147483648" passes, because the sign is applied before
        // the comparison. Leading zeros count towards the ten.
        bool ok = !s.empty() && s.size() <= 10;
        for (size_t i = 0; ok && i < s.size(); ++i) {
            const char d = s[i];
            ok = d >= '0' && d <= '9';
            v = v * 10 + (d - '0');
        }
        if (negative) v = -v;
        if (!ok || v < min || v > max) {
            // Remembers the column for read(), which returns it once its chain of checks breaks
            // off.
            bad_ = column(c);
            return false;
        }
        field = static_cast<int32_t>(v);
        return true;
    }

  private:
    // The result is the place in the list plus one, matching the export's table: "1/2" gives 1 and
    // "9/10" gives 9. Any other text, "auto" included, gives 0.
    static int32_t FecValue(std::string_view s) {
        static const char* const kFec[] = {"1/2", "2/3", "3/4", "5/6", "7/8", "8/9", "3/5", "4/5", "9/10"};
        for (int32_t i = 0; i < 9; ++i) {
            if (s == kFec[i]) return i + 1;
        }
        return 0;
    }

    const ExportFields& f_;
    size_t off_;
    char dp_;
    int bad_ = 0;
};

// An empty sequence column is allowed and leaves seqNr at 0.
struct BouquetLine {
    int32_t number = 0;
    int32_t seqNr = 0;
};

// Columns 1 and 2 of a bouquets line; 0 or the bad column.
int ReadBouquetColumns(const ExportFields& f, BouquetLine& b) {
    // The number has to parse, whereas the sequence number below may be missing. The first bad
    // column is returned, so column 1 is reported even if both are wrong.
    std::string_view number = Col(f, 1);
    std::optional<int32_t> n;
    if (!StrIsNumeric(number, false) || !(n = ParseDec(number))) return 1;
    b.number = *n;
    std::string_view seq = Col(f, 2);
    if (!StrIsNumeric(seq, false)) return 2;
    if (!seq.empty()) {
        std::optional<int32_t> s = ParseDec(seq);
        if (!s) return 2;
        b.seqNr = *s;
    }
    return 0;
}

// Every further field of a new service, as the services reader gives them. Keeps what repeats
// from one service to the next (type texts, the positions seen).
class ServiceCompleter {
  public:
    // Make one per import: it holds references to the set and the options, and its caches pay off
    // only across many services.
    ServiceCompleter(FileSet& set, const FileSetOptions& options) : set_(set), options_(options) {}

    void complete(ServiceRow& s) {
        s.servLock = 0;
        // Takes the next number above the highest given so far. Starting from 0, the first service
        // gets 1, which matters because the export treats an entry's AceNr of 0 as having no
        // service.
        s.servAceNr = ++set_.HighAceNr;
        s.servTypeTxt = typeText(s.servType);
        s.servCleanName = CleanText(s.servName, options_.Transliteration);
        // The list's search, filters and sorts read the upper-case copies.
        s.servCleanNameUpper = UpperAscii(s.servCleanName);
        s.servPackageUpper = UpperAscii(s.servPackage);
        // Looks at the position table only when the position changes. The flag havePos_ is needed
        // because 0, the initial lastPos_, can be a real position.
        if (s.servSTC == "s" && !(havePos_ && lastPos_ == s.servPos)) {
            havePos_ = true;
            lastPos_ = s.servPos;
            if (!set_.cdsPos.contains(s.servPos)) {
                std::string text = FormatPosition(s.servPos);
                // A position new to the set gets its formatted degrees for both texts. The
                // satellite name in the file is not read.
                set_.cdsPos.add(PosRow{s.servPos, text, text});
            }
        }
    }

  private:
    // A plain search, as a file is expected to hold few different types. The returned reference is
    // good only until the next type is added, so the caller copies it at once.
    const std::string& typeText(int32_t type) {
        for (const auto& [t, text] : types_) {
            if (t == type) return text;
        }
        types_.emplace_back(type, TrnsServType(type, options_));
        return types_.back().second;
    }

    FileSet& set_;
    const FileSetOptions& options_;
    std::vector<std::pair<int32_t, std::string>> types_;
    bool havePos_ = false;
    int32_t lastPos_ = 0;
};

// On success the reader stands at the first data line, so callers can go straight on to the rows.
// The header must have the exact number of columns, the given name in its place and "Modulation"
// at the end.
bool HeaderAccepted(std::string_view content, size_t columns, size_t nameColumn, std::string_view name,
                    LineReader& lines) {
    std::string_view header;
    // A header with nothing after it counts as an empty file and is refused.
    if (!lines.next(header) || lines.atEnd()) return false;
    ExportFields f;
    SplitExportLine(header, f);
    return f.size() == columns && Col(f, nameColumn) == name && Col(f, columns) == "Modulation" &&
           !content.empty();
}

// Takes the reader by value: counting runs on a copy and leaves the caller's reader at the first
// data line.
size_t CountLines(LineReader lines) {
    size_t n = 0;
    std::string_view l;
    while (lines.next(l))
        ++n;
    return n;
}

// Counts the lines and gives each entry table room for the lines of its kind (the third column),
// so that a large file does not grow the tables again and again. One pass over the text.
size_t ReserveEntries(FileSet& set, LineReader lines) {
    size_t n = 0, tv = 0, radio = 0, providers = 0;
    std::string_view l;
    while (lines.next(l)) {
        ++n;
        size_t a = l.find('\t');
        size_t b = a == std::string_view::npos ? a : l.find('\t', a + 1);
        if (b == std::string_view::npos) continue;
        // If the third field is the last one, the inner find returns npos and the length becomes
        // huge; substr cuts it to the end of the line.
        std::string_view type = l.substr(b + 1, l.find('\t', b + 1) - (b + 1));
        // Anything but the two user texts counts as provider, the same choice the import makes.
        // Lines skipped later only leave some spare room.
        ++(type == "User Bouquets TV" ? tv : type == "User Bouquets Radio" ? radio : providers);
    }
    set.cdsFTV.reserve(set.cdsFTV.size() + tv);
    set.cdsFRD.reserve(set.cdsFRD.size() + radio);
    set.cdsFBQ.reserve(set.cdsFBQ.size() + providers);
    return n;
}

// Opens the progress window when made and closes it when destroyed, so every way out of an import
// function closes it, and it is gone before Finish shows its box.
class Progress {
  public:
    Progress(UiPort& ui, size_t lines) : ui_(ui), painter_(ui) {
        ui_.showWait(WaitCommand::Init, 0, static_cast<int>(lines), 0);
        ui_.processEvents();
    }
    ~Progress() { ui_.showWait(WaitCommand::Free, 0, 0, 0); }
    void line(int counter) {
        // Most calls end here; the window moves at 25, 50, 75 and so on.
        if (counter % static_cast<int>(kProgressStep) != 0) return;
        ui_.showWait(WaitCommand::Pos, 0, 0, counter);
        painter_.tick();
    }

  private:
    UiPort& ui_;
    PaintTicker painter_;
};

// An error, such as a missing path or no access, counts as "not a folder" and does not throw.
bool IsFolder(const std::string& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_directory(dir, ec);
}

// Looks at the folder itself and not into its subfolders. If the folder cannot be read, the loop
// does not run or ends early, and the answer is false.
bool HoldsSetFiles(const std::string& dir) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsSetFileName(it->path().filename().string())) return true;
    }
    return false;
}

void Finish(FileSet& set, const ReimportResult& r, UiPort& ui, ExchangeHooks& hooks,
            const ExchangeOptions& options, bool bouquets) {
    // The views are refreshed even when nothing was added.
    hooks.setContentsAdded();
    auto n = [](int v) { return std::to_string(v); };
    std::string text =
        bouquets
            ? ui.tr(
                  "Import of exported bouquets file finished. There were % services added, % bouquet "
                  "entries added and % error(s) found (see log).",
                  {n(r.servicesAdded), n(r.entriesAdded), n(r.errors)})
            : ui.tr(
                  "Import of exported services file finished. There were % services added and % error(s) "
                  "found (see log).",
                  {n(r.servicesAdded), n(r.errors)});
    ui.log('i', text);
    // An import that found only known services leaves the menu and the caption alone, so the set
    // is not marked changed without a reason.
    if (r.servicesAdded > 0 || r.entriesAdded > 0) {
        hooks.setMenu(MenuState::Loaded);
        hooks.setMenu(MenuState::Changed);
        hooks.setCaption("Kestrova - " + set.Dir);
    }
    // The option hides only the box; the result is in the log either way.
    if (options.ShowResultMsg) ui.message(BoxKind::Info, text);
}

bool RunReimport(FileSet& set, UiPort& ui, ExchangeHooks& hooks, const ExchangeOptions& options,
                 bool bouquets) {
    // Without a loaded set, an empty one has to be built first; a refusal there ends the command
    // before a file is asked for.
    if (!hooks.setLoaded() && !PrepareEmptySet(set, ui, hooks, bouquets)) return false;
    std::optional<std::string> path =
        hooks.openFileName(ui.tr(bouquets ? "Select the exported bouquets file to import"
                                          : "Select the exported services file to import"));
    if (!path || path->empty()) return false;
    std::string content;
    try {
        // The file is read whole before the tables are touched, so a read error leaves them as
        // they were.
        content = ReadWholeFile(*path);
    } catch (const IoError& e) {
        ui.log('e', e.what());
        ui.message(BoxKind::Error, e.what());
        return false;
    }
    // Has to come before the import: the shown bouquet must be back in its table when rows are
    // added.
    hooks.storeDetails();
    ReimportResult r = bouquets ? ReimportBouquetsText(set, content, *path, options, ui)
                                : ReimportServicesText(set, content, *path, options, ui);
    // The import function has already told the user why the file was refused, so nothing more is
    // shown.
    if (!r.accepted) return false;
    Finish(set, r, ui, hooks, options, bouquets);
    return true;
}

}  // namespace

// The fields are views into the line and stay valid only as long as its text does. There is one
// field more than there are tabs: an empty line gives one empty field, and a tab at the end gives
// an empty last one.
void SplitExportLine(std::string_view line, ExportFields& fields) {
    fields.clear();
    // Fields are mostly a few bytes long: a plain walk beats a search call per field.
    const char* start = line.data();
    const char* const end = start + line.size();
    for (const char* p = start; p != end; ++p) {
        if (*p != '\t') continue;
        fields.emplace_back(start, static_cast<size_t>(p - start));
        start = p + 1;
    }
    fields.emplace_back(start, static_cast<size_t>(end - start));
}

// Runs the same checks as the import on a row that is thrown away, so both agree on what a good
// line is.
int CheckExportedServiceLine(const ExportFields& fields, char decimalPoint) {
    ServiceRow s;
    int bad = ServiceColumnsReader(fields, 0, decimalPoint).read(s);
    return bad == 0 ? kLineOk : bad;
}

int CheckExportedBouquetLine(const ExportFields& fields, char decimalPoint) {
    BouquetLine b;
    if (int bad = ReadBouquetColumns(fields, b)) return bad;
    // The service columns are read only once the bouquet columns have passed, which keeps the
    // reported column the leftmost bad one.
    ServiceRow s;
    int bad = ServiceColumnsReader(fields, 4, decimalPoint).read(s);
    return bad == 0 ? kLineOk : bad;
}

ReimportResult ReimportServicesText(FileSet& set, std::string_view content, std::string_view fileName,
                                    const ExchangeOptions& options, UiPort& ui) {
    ReimportResult r;
    LineReader lines(content);
    if (!HeaderAccepted(content, kServiceColumns, 1, "Service Name", lines)) {
        ui.message(
            BoxKind::Error,
            ui.tr("Empty or invalid file for import.~~A valid file:~- is a by Kestrova exported services "
                  "file,~- has 22 columns (tab delimted),~- starts with a row containing the fieldnames."));
        return r;
    }
    r.accepted = true;
    const size_t count = CountLines(lines);
    // Assumes that every line is a new service; duplicates and bad lines only leave unused room.
    set.cdsSERV.reserve(set.cdsSERV.size() + count);
    Progress progress(ui, count);
    ServiceCompleter completer(set, options.fileOptions);
    ui.logTr('i', "Starting import of exported services file \"%\"", {fileName});
    int counter = 1;
    ExportFields f;
    std::string_view line;
    while (lines.next(line)) {
        SplitExportLine(line, f);
        std::string_view system = Col(f, 21);
        // Passes over lines of any other system without an error. Exported cable services end
        // here, since the export leaves their System column empty.
        if (system != "DVB-S" && system != "DVB-S2") continue;
        progress.line(++counter);
        ServiceRow s;
        if (int bad = ServiceColumnsReader(f, 0, options.decimalPoint).read(s)) {
            ui.logTr('w', "Import of exported services file: error in line %, column %",
                     {std::to_string(counter), std::to_string(bad)});
            ++r.errors;
            continue;
        }
        // Skips a service the set already has and also a repeat within the file, as services added
        // earlier are in the index by then. It comes before complete() so that a duplicate uses up
        // no number.
        if (set.cdsSERV.find(s.key()) >= 0) continue;
        completer.complete(s);
        // Only the identity index is read while the file comes in; the others are built at their next use.
        set.cdsSERV.appendIndexed(std::move(s));
        ++r.servicesAdded;
    }
    return r;
}

ReimportResult ReimportBouquetsText(FileSet& set, std::string_view content, std::string_view fileName,
                                    const ExchangeOptions& options, UiPort& ui) {
    ReimportResult r;
    LineReader lines(content);
    if (!HeaderAccepted(content, kBouquetColumns, 3, "Bouquet Type", lines)) {
        ui.message(
            BoxKind::Error,
            ui.tr("Empty or invalid file for import.~~A valid file:~- is a by Kestrova exported bouquets "
                  "file,~- has 26 columns (tab delimted),~- starts with a row containing the fieldnames."));
        return r;
    }
    r.accepted = true;
    const size_t count = ReserveEntries(set, lines);
    // The worst case is a new service on each line.
    set.cdsSERV.reserve(set.cdsSERV.size() + count);
    Progress progress(ui, count);
    ServiceCompleter completer(set, options.fileOptions);
    ui.logTr('i', "Starting import of exported bouquets file \"%\"", {fileName});

    struct Current {
        int32_t number = 0;
        BouquetKind kind = BouquetKind::TV;
        std::optional<int32_t> setNr;  // none: NewBouquet failed, the bouquet's lines are skipped
    };
    std::optional<Current> current;
    // Kinds for which NewBouquet failed. It is not tried again for them during this import, so a
    // failure is not repeated for each further bouquet.
    std::unordered_set<char> failedKinds;
    bool providersAdded = false, providerNoticeShown = false;

    int counter = 1;
    ExportFields f;
    std::string_view line;
    while (lines.next(line)) {
        SplitExportLine(line, f);
        std::string_view system = Col(f, 25);
        if (system != "DVB-S" && system != "DVB-S2") continue;
        progress.line(++counter);
        BouquetLine b;
        ServiceRow s;
        int bad = ReadBouquetColumns(f, b);
        // Skipped when the bouquet columns are already bad, so that their column is the one
        // reported.
        if (bad == 0) bad = ServiceColumnsReader(f, 4, options.decimalPoint).read(s);
        if (bad != 0) {
            ui.logTr('w', "Import of exported bouquets file: error in line %, column %",
                     {std::to_string(counter), std::to_string(bad)});
            ++r.errors;
            continue;
        }

        std::string_view type = Col(f, 3);
        BouquetKind kind = type == "User Bouquets TV"      ? BouquetKind::TV
                           : type == "User Bouquets Radio" ? BouquetKind::Radio
                                                           : BouquetKind::Provider;
        // A new bouquet whenever the kind or the number changes.
        if (!current || current->number != b.number || current->kind != kind) {
            // Starts without a set number, and keeps none if the bouquet cannot be made, which is
            // what the test further down relies on.
            current = Current{b.number, kind, std::nullopt};
            if (!failedKinds.count(static_cast<char>(kind))) {
                std::optional<TListData> data = NewBouquet(set, kind, ui);
                if (!data) {
                    failedKinds.insert(static_cast<char>(kind));
                } else {
                    current->setNr = data->Number;
                    set.tree.root(kind).add(std::string(Col(f, 4)), *data);
                    if (kind == BouquetKind::Provider) {
                        providersAdded = true;
                        // Shown once per import, however many provider bouquets follow; the import
                        // itself goes on.
                        if (set.SettingsVersion != 2 && !providerNoticeShown) {
                            providerNoticeShown = true;
                            ui.message(BoxKind::Warning,
                                       ui.tr("Provider bouquets are saved only in settings version 2.~The "
                                             "provider bouquets of this import will not be saved in this "
                                             "version."));
                        }
                    }
                }
            }
        }
        // Stands before the service lookup, so the lines of a failed bouquet add no services
        // either.
        if (!current->setNr) continue;

        long found = set.cdsSERV.find(s.key());
        EntryRow e;
        if (found >= 0) {
            // The known service keeps its own name and data; the name in the file is used for the
            // entry alone.
            e.Name = CleanText(Col(f, 5), options.fileOptions.Transliteration);
        } else {
            completer.complete(s);
            // Copied before the row is moved into the table; after the move, s must not be read.
            e.Name = s.servCleanName;  // column 5 is the name the new service was given
            set.cdsSERV.appendIndexed(std::move(s));
            ++r.servicesAdded;
            // The new row was just appended, so it is the last one.
            found = static_cast<long>(set.cdsSERV.size() - 1);
        }
        // The entry takes its IDs from the table row and not from s, which has been moved from if
        // the service was new.
        const ServiceRow& service = set.cdsSERV[static_cast<size_t>(found)];
        const int32_t aceNr = service.servAceNr;
        // The file's sequence number is taken over as it is, so skipped lines leave gaps.
        e.SeqNr = b.seqNr;
        e.SID = service.servSID;
        e.Uniq = service.servUniq;
        e.TSID = service.servTSID;
        e.NID = service.servNID;
        e.ServType = service.servType;
        e.SetNr = *current->setNr;
        e.AceNr = aceNr;
        // The file does not say whether an entry was renamed, so each one comes back as a plain
        // service entry.
        e.T = kEntryService;
        set.entries(kind).appendKeepingSets(std::move(e));
        ++r.entriesAdded;
    }
    // Sorted once at the end instead of after each new bouquet. TV and radio bouquets keep the
    // order of the file.
    if (providersAdded) set.tree.providers().sortByText();
    return r;
}

// Asks everything first and changes the set only afterwards, so a "No" or a cancelled dialog
// leaves the old contents in place. False means that the import must stop.
bool PrepareEmptySet(FileSet& set, UiPort& ui, ExchangeHooks& hooks, bool bouquetsFile) {
    Answer a =
        ui.ask(BoxKind::Question,
               ui.tr(bouquetsFile ? "No file-set open and no directory selected.~~You must first select or "
                                    "create a directory before you can import your exported bouquets file "
                                    "and save.~Do you want to select or create a directory now?"
                                  : "No file-set open and no directory selected.~~You must first select or "
                                    "create a directory before you can import your exported services file "
                                    "and save.~Do you want to select or create a directory now?"),
               Buttons::YesNo);
    if (a != Answer::Yes) return false;
    std::string dir = hooks.lastUsedDirectory();
    // A remembered folder that no longer exists is dropped, and the dialog gets an empty start
    // folder.
    if (!IsFolder(dir)) dir.clear();
    if (!ui.selectDir(dir, true) || dir.empty()) return false;
    if (HoldsSetFiles(dir)) {
        a = ui.ask(
            BoxKind::Question,
            ui.tr("You have selected a directory that already contains a file-set.~When you later save the "
                  "set you are now building, you will completely overwrite the existing set.~~Are you sure "
                  "want to continue with this directory?"),
            Buttons::YesNo);
        if (a != Answer::Yes) return false;
    }
    // The user has agreed to everything by now; from here on the state is changed.
    hooks.setLastUsedDirectory(dir);
    ui.logTr('i', "Directory % selected", {dir});

    // Must come before the resets and the new bouquets below: it clears the tree, and would remove
    // the "Favorites" added there.
    hooks.closeLoadedSet(set);
    // With the tables empty, numbering starts afresh and the first imported service gets 1.
    set.HighAceNr = 0;
    set.MaxNr = 0;
    set.V3OrderBy1.clear();
    set.V3OrderBy2.clear();
    set.BlackList = true;
    // A set built from exports is saved in the current format.
    SetVersionDefaults(set, 4, ui);
    set.Dir = dir;
    // Both user trees start with one empty bouquet numbered 0; imported bouquets are added beside
    // it.
    set.tree.tv().add("Favorites", TListData{"userbouquet.ace00.tv", 0, false});
    set.tree.radio().add("Favorites", TListData{"userbouquet.ace00.radio", 0, false});
    return true;
}

bool ReimportServices(FileSet& set, UiPort& ui, ExchangeHooks& hooks, const ExchangeOptions& options) {
    return RunReimport(set, ui, hooks, options, false);
}

bool ReimportBouquets(FileSet& set, UiPort& ui, ExchangeHooks& hooks, const ExchangeOptions& options) {
    return RunReimport(set, ui, hooks, options, true);
}

}  // namespace kestrova
