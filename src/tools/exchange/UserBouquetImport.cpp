/*
 * Turns user bouquet files from a chosen folder into new bouquets of the loaded set. The listing
 * step classifies files by name and first line and ticks those that begin as a bouquet. The
 * processing step reads the ticked files, then hands each one's bytes to a BouquetImport object
 * made for that file alone. That object creates the bouquet, pairs each service line with the line
 * kept after it, and appends entries that carry the new bouquet's number. Counters travel down by
 * reference, so entries and skipped lines add up per kind over several files.
 */
#include "UserBouquetImport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "BouquetLines.h"
#include "CleanText.h"
#include "NewBouquet.h"
#include "Numbers.h"
#include "PaintTicker.h"
#include "Parsing.h"
#include "SetFolder.h"
#include "TextUtil.h"

namespace kestrova {

namespace fs = std::filesystem;

namespace {

// Log texts that differ between TV and radio; skip() fills the % of each with the file name.
struct KindTexts {
    const char* selfReference;
    const char* unsupported;
    const char* bouquetReference;
    const char* noService;
    const char* badIdentity;
};

// The texts are assigned by position, so one added to KindTexts must take the same place here and
// in kRadioTexts.
const KindTexts kTvTexts{
    "Unsupported reference in TV User Bouquet (%) to User Bouquet itself skipped:",
    "Unsupported reference in TV User Bouquet (%) skipped:",
    "Reference in TV User Bouquet (%) to bouquet skipped:",
    "TV Favourite (%) without corresponding service not loaded",
    "Invalid line in TV User Bouquet (%) skipped: SID, TSID, NID or namespace is not hexadecimal",
};
const KindTexts kRadioTexts{
    "Unsupported reference in Radio User Bouquet (%) to User Bouquet itself skipped:",
    "Unsupported reference in Radio User Bouquet (%) skipped:",
    "Reference in Radio User Bouquet (%) to bouquet skipped:",
    "Radio Favourite (%) without corresponding service not loaded",
    "Invalid line in Radio User Bouquet (%) skipped: SID, TSID, NID or namespace is not hexadecimal",
};

// The 12 is the length of "userbouquet.", and the strict comparison demands at least one character
// between prefix and suffix. "userbouquet.a.tv" has 16 characters against 12 + 3 and passes;
// "userbouquet..tv" has 15 and does not. Case matters.
bool Matches(std::string_view name, std::string_view suffix) {
    return name.size() > 12 + suffix.size() && name.starts_with("userbouquet.") && name.ends_with(suffix);
}

// A plain name of a regular file in the folder itself (a link could lead anywhere).
bool IsFolderFile(const fs::path& folder, std::string_view name) {
    // The name is tested before it is joined to the folder, because joining an absolute path would
    // replace the folder altogether.
    if (!IsPlainFileName(name)) return false;
    std::error_code ec;
    // symlink_status describes the link itself rather than its target. A missing file or a failed
    // query gives another type than regular, so both answer false without a separate test of ec.
    return fs::symlink_status(folder / fs::path(std::string(name)), ec).type() == fs::file_type::regular;
}

// The first line of a file without its end and without a byte-order mark; none when it cannot be read.
std::optional<std::string> FirstLine(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    // An empty file sets only the eof and fail bits, so it yields an empty line instead of
    // nullopt, and the listing marks it NotBouquet rather than OpenError.
    if (in.bad()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return std::string(SkipBom(line));
}

// An upper estimate for reserving room: it also counts lines that are skipped later and "#SERVICE"
// in the middle of a line. It must not be used as the number of entries.
size_t CountServiceLines(std::string_view content) {
    size_t n = 0;
    for (size_t p = content.find("#SERVICE"); p != std::string_view::npos;
         p = content.find("#SERVICE", p + 8))
        ++n;
    return n;
}

std::optional<std::time_t> ModifiedTime(const fs::path& path) {
    std::error_code ec;
    fs::file_time_type t = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(t));
}

// The state of one file's import. run() sets setNr_ before the first entry() call, and seq_
// numbers the accepted entries, so an object serves for a single run. The set, options, port and
// counters are held by reference and must outlive it.
class BouquetImport {
  public:
    BouquetImport(FileSet& set, BouquetKind kind, std::string_view fileName, const FileSetOptions& options,
                  UiPort& ui, int& imported, int& errors)
        : set_(set),
          kind_(kind),
          fileName_(fileName),
          options_(options),
          ui_(ui),
          texts_(kind == BouquetKind::Radio ? kRadioTexts : kTvTexts),
          table_(set.entries(kind)),
          imported_(imported),
          errors_(errors) {}

    bool run(std::string_view content) {
        LineReader lines(content);
        std::string_view first;
        lines.next(first);
        // The bouquet is created before any line is examined, so a refusal leaves the tree and the
        // entry table without additions from this file.
        std::optional<TListData> data = NewBouquet(set_, kind_, ui_);
        if (!data) return false;
        setNr_ = data->Number;
        // The first line is taken as the name line without a test here; the listing has already
        // demanded "#NAME ". Dropping six characters turns "#NAME News" into "News", and a line of
        // six or fewer gives an empty name.
        set_.tree.root(kind_).add(std::string(first.size() > 6 ? first.substr(6) : std::string_view{}),
                                  *data);

        // Only service and description lines are kept, so a description still follows its service
        // directly when other lines stand between them in the file. The elements are views, not
        // copies of the text.
        std::vector<std::string_view> kept;
        std::string_view line;
        while (lines.next(line)) {
            if (line.starts_with("#SERVICE") || IsDescriptionLine(line)) kept.push_back(line);
        }
        // The following line is passed on whatever it is, and entry() decides whether it is a
        // description. The last service line gets an empty view. A description without a service
        // line directly before it is passed over and not counted as an error.
        for (size_t j = 0; j < kept.size(); ++j) {
            if (!kept[j].starts_with("#SERVICE")) continue;
            entry(kept[j], j + 1 < kept.size() ? kept[j + 1] : std::string_view{});
        }
        return true;
    }

  private:
    // Two log lines but one error: the reason with the file name, then the offending line itself.
    void skip(const char* text, std::string_view dataPrefix, std::string_view line) {
        ui_.logTr('w', text, {fileName_});
        ui_.log('w', std::string(dataPrefix) + std::string(line));
        ++errors_;
    }

    void entry(std::string_view line, std::string_view next) {
        ParseString(line, tokens_);
        const std::string_view ref = Token(tokens_, 1), flags = Token(tokens_, 2), url = Token(tokens_, 11);
        // The order of the tests decides which text is logged: the reference first, then the
        // flags, then the identity. A line with several faults is counted once.
        if (ref != "1" && ref != "4097") return skip(texts_.selfReference, "--data: ", line);
        if (flags == "15") {
            // This only selects the wording, since both cases are skipped. The comparison ignores
            // case, so "FFFFFFFD" is recognised too.
            bool bouquet = LowerAscii(Token(tokens_, 3)) == "fffffffd";
            return skip(bouquet ? texts_.bouquetReference : texts_.unsupported, "--data: ", line);
        }

        ServiceKey key;
        struct Field {
            size_t token;
            int32_t* value;
        } fields[] = {{4, &key.sid}, {5, &key.tsid}, {6, &key.nid}, {7, &key.uniq}};
        // One unreadable field rejects the whole line, markers included, before a row exists. The
        // values are hexadecimal: "1F" in token 4 gives a sid of 31.
        for (const Field& f : fields) {
            std::optional<int32_t> v = ParseHex(Trim(Token(tokens_, f.token)));
            if (!v) return skip(texts_.badIdentity, "--data: ", line);
            *f.value = *v;
        }
        // The type is part of the lookup key, but unlike the four fields above it has no failure
        // path that rejects the line.
        key.type = HexToInt(Trim(Token(tokens_, 3)));
        const bool described = IsDescriptionLine(next);

        EntryRow row;
        // Declared outside the branches because text may be a view of it, and text is still read
        // when row.Descr is filled.
        std::string streamWords;
        std::string_view text;
        const ServiceRow* service = nullptr;
        if (flags == "64") {
            // A marker has nothing but its description to show, so one without it is dropped. It
            // counts as an error, though the line itself is not logged.
            if (!described) {
                ui_.logTr('w', "Empty marker ignored (%)", {fileName_});
                ++errors_;
                return;
            }
            row.T = kEntryMarker;
            key.type = 0;
            text = DescriptionText(next);
        } else if (service = set_.cdsSERV.get(key); service && url.empty()) {
            // The name comes from the service found, also for a renamed entry; the differing text
            // goes into Descr alone.
            row.T = described ? kEntryRenamed : kEntryService;
            if (described) text = DescriptionText(next);
        } else if (url.empty()) {
            // With neither a service nor a URL, the description is the last source for a name.
            if (!described) return skip(texts_.noService, "-- data: ", line);
            row.T = kEntryDescribed;
            text = DescriptionFrom(next, 13);
        } else {
            // A 4097 reference stays one, as the open keeps it, also where a service has the identity.
            service = nullptr;
            // With service cleared, Name and AceNr below come from this line's data and not from a
            // service that happens to match.
            row.T = ref == "4097" ? kEntryStream4097 : kEntryStream;
            row.StreamURL = std::string(url);
            if (described) {
                text = DescriptionFrom(next, 13);
            } else {
                // Without a description the name is put together from the remaining tokens, with a
                // space between them: "My" and "Radio" become "My Radio".
                for (size_t i = 12; i < RealTokens(tokens_); ++i) {
                    if (!streamWords.empty()) streamWords += ' ';
                    streamWords += tokens_[i];
                }
                text = streamWords;
            }
        }

        // Counted up only for accepted lines, so skipped ones leave no gap: if the second of three
        // is skipped, the others get 1 and 2.
        row.SeqNr = ++seq_;
        // Name holds the cleaned form, while Descr below keeps the text as it was read.
        row.Name = CleanText(service ? std::string_view(service->servName) : text, options_.Transliteration);
        row.SID = key.sid;
        row.Uniq = key.uniq;
        row.TSID = key.tsid;
        row.NID = key.nid;
        row.ServType = key.type;
        row.SetNr = setNr_;
        row.Descr = std::string(text);
        row.AceNr = service ? service->servAceNr : 0;
        table_.append(std::move(row));
        ++imported_;
    }

    FileSet& set_;
    BouquetKind kind_;
    std::string fileName_;
    const FileSetOptions& options_;
    UiPort& ui_;
    const KindTexts& texts_;
    EntryTable& table_;
    int& imported_;
    int& errors_;
    int32_t setNr_ = 0;
    int32_t seq_ = 0;
    TokenList tokens_;
};

}  // namespace

std::vector<UserBouquetFileRow> ListUserBouquetFiles(const std::string& folder, bool transliteration,
                                                     const FileNameLess& less) {
    std::vector<UserBouquetFileRow> rows;
    const fs::path dir(folder);
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    // A folder that cannot be opened gives an empty list, and an error during the walk ends it
    // with the rows found so far; neither throws.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        BouquetKind kind;
        if (Matches(name, ".tv")) {
            kind = BouquetKind::TV;
        } else if (Matches(name, ".radio")) {
            kind = BouquetKind::Radio;
        } else {
            continue;
        }
        if (!IsFolderFile(dir, name)) continue;
        UserBouquetFileRow row;
        row.fileName = name;
        row.kind = kind;
        const fs::path path = dir / name;
        std::optional<std::string> first = FirstLine(path);
        if (!first) {
            // The row stays in the list, unticked and without time or size, so the user can see
            // that the file was found but not read.
            row.state = UserBouquetFileState::OpenError;
        } else {
            row.modified = ModifiedTime(path);
            std::error_code sizeError;
            uintmax_t size = fs::file_size(path, sizeError);
            if (!sizeError) row.size = size;
            if (first->starts_with("#NAME ")) {
                row.bouquetName = CleanText(std::string_view(*first).substr(6), transliteration);
                row.checked = true;
            } else {
                row.state = UserBouquetFileState::NotBouquet;
            }
        }
        rows.push_back(std::move(row));
    }
    // An empty less falls back to byte order. A given one must be a strict weak ordering, as
    // std::sort requires.
    std::sort(rows.begin(), rows.end(), [&less](const UserBouquetFileRow& a, const UserBouquetFileRow& b) {
        return less ? less(a.fileName, b.fileName) : a.fileName < b.fileName;
    });
    return rows;
}

void CheckAllRows(std::vector<UserBouquetFileRow>& rows) {
    for (UserBouquetFileRow& r : rows)
        r.checked = r.importable();
}

void UncheckAllRows(std::vector<UserBouquetFileRow>& rows) {
    for (UserBouquetFileRow& r : rows)
        r.checked = false;
}

bool ImportUserBouquetText(FileSet& set, BouquetKind kind, std::string_view fileName,
                           std::string_view content, const FileSetOptions& options, UiPort& ui, int& imported,
                           int& errors) {
    return BouquetImport(set, kind, fileName, options, ui, imported, errors).run(content);
}

UserBouquetCounts ImportUserBouquetFiles(FileSet& set, const std::string& folder,
                                         const std::vector<UserBouquetFileRow>& rows,
                                         const ExchangeOptions& options, UiPort& ui) {
    UserBouquetCounts counts;
    ui.showWait(WaitCommand::Init, 0, static_cast<int>(rows.size()), 0);
    ui.processEvents();
    const fs::path dir(folder);
    PaintTicker painter(ui);

    // The files are read first, so that each entry table makes room for all their lines at once.
    std::vector<std::optional<std::string>> contents(rows.size());
    // contents runs parallel to rows; an empty element marks a row to pass over, whether unticked,
    // gone from the folder or unreadable.
    size_t tvLines = 0, radioLines = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const UserBouquetFileRow& row = rows[i];
        // The folder may have changed since the listing, so the file is tested again right before
        // it is read.
        if (!row.checked || !row.importable() || !IsFolderFile(dir, row.fileName)) continue;
        try {
            contents[i] = ReadWholeFile(dir / row.fileName);
        } catch (const IoError& e) {
            // A failed read costs one error for the whole file, and the other files are still
            // imported.
            contents[i] = std::nullopt;
            ui.log('e', e.what());
            ++(row.kind == BouquetKind::Radio ? counts.radioErrors : counts.tvErrors);
            continue;
        }
        (row.kind == BouquetKind::Radio ? radioLines : tvLines) += CountServiceLines(*contents[i]);
    }
    // The present size is included because reserve takes a total: 200 entries and 50 new lines ask
    // for 250.
    set.cdsFTV.reserve(set.cdsFTV.size() + tvLines);
    set.cdsFRD.reserve(set.cdsFRD.size() + radioLines);

    for (size_t i = 0; i < rows.size(); ++i) {
        ui.showWait(WaitCommand::Pos, 0, 0, static_cast<int>(i + 1));
        painter.tick();
        const UserBouquetFileRow& row = rows[i];
        if (!contents[i]) continue;
        const bool radio = row.kind == BouquetKind::Radio;
        int& imported = radio ? counts.radioImported : counts.tvImported;
        int& errors = radio ? counts.radioErrors : counts.tvErrors;
        ui.logTr('i', "Importing user bouquet file %", {row.fileName});
        // Moved into a local so that each file's text is released after its import. The reset is
        // needed because a moved-from optional still holds a value.
        const std::string content = std::move(*contents[i]);
        contents[i].reset();
        if (!ImportUserBouquetText(set, row.kind, row.fileName, content, options.fileOptions, ui, imported,
                                   errors))
            break;  // NewBouquet is at its limit: every further file would fail as well
    }
    // Reached after a break as well, so the progress window is closed before the summary box
    // opens.
    ui.showWait(WaitCommand::Free, 0, 0, 0);

    auto n = [](int v) { return std::to_string(v); };
    // Errors are reported even when ShowResultMsg is off; that option silences only the box of a
    // run without errors.
    if (counts.errors() > 0) {
        ui.message(
            BoxKind::Error,
            ui.tr(
                "Services with User Bouquet imported from individual User Bouquet files:~~- Services "
                "with TV User Bouquet~  imported: %~  errors: %~~- Services with Radio User "
                "Bouquet~  imported: %~  errors: %~~See the log file for details about the errors.",
                {n(counts.tvImported), n(counts.tvErrors), n(counts.radioImported), n(counts.radioErrors)}));
    } else if (options.ShowResultMsg) {
        ui.message(
            BoxKind::Info,
            ui.tr("Services with User Bouquet imported from individual User Bouquet files:~~- Services "
                  "with TV User Bouquet imported: %~~- Services with Radio User Bouquet imported: %",
                  {n(counts.tvImported), n(counts.radioImported)}));
    }
    return counts;
}

bool ImportUserBouquets(FileSet& set, UiPort& ui, ExchangeHooks& hooks, UserBouquetImportDialog& dialog) {
    if (!hooks.setLoaded()) return false;
    std::string folder = hooks.userBouquetDirectory().value_or(set.Dir);
    if (!ui.selectDir(folder, false)) return false;
    // Stored before the dialog opens, so the chosen folder is remembered even if the dialog is
    // then cancelled.
    hooks.setUserBouquetDirectory(folder);
    hooks.storeDetails();
    if (!dialog.execute(folder)) return false;
    hooks.setMenu(MenuState::Changed);
    hooks.setContentsAdded();
    return true;
}

}  // namespace kestrova
