/*
 * Keeps a folder of PNG picons in step with the services and packs it into one archive. PiconFiles
 * supplies the sorted list that both the clean-up and the packing walk, and MovePiconToBackup does
 * the moving for removal and clean-up. The backup folder lies inside the picon folder but is not
 * descended into, so moved files are neither scanned again nor packed. New pictures and archives
 * get a temporary name in the same folder first and are renamed into place when complete. File
 * system calls take an error_code, so their failures come back as results and not as exceptions.
 */
#include "Picons.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "FtpLog.h"
#include "Numbers.h"
#include "Parsing.h"

namespace kestrova {

namespace fs = std::filesystem;

namespace {

// Folds only A to Z by hand, so the match does not depend on the locale: "a.PNG" and "a.Png" both
// pass.
bool EndsWithPng(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return ext == ".png";
}

std::string BackupText(const fs::path& folder) {
    return (folder / std::string(kPiconBackupFolder)).string();
}

void MovedBox(UiPort& ui, int count, const fs::path& folder) {
    ui.message(BoxKind::Info, ui.tr("% Picon(s) was/were moved to the backup directory~%.",
                                    {std::to_string(count), BackupText(folder)}));
}

}  // namespace

int32_t PiconRefType(char entryKind, int32_t streamRefType) {
    if (entryKind != kEntryStream4097) return kPiconRefService;
    return streamRefType > 0 ? streamRefType : kPiconRefStream;
}

std::string EntryPiconStem(const EntryRow& entry) {
    return PiconStem(entry.key(), PiconRefType(entry.T, entry.RefType));
}

bool LooksLikePng(const fs::path& file) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::ifstream in(file, std::ios::binary);
    // Sixteen bytes hold the 8 signature bytes, the 4-byte length of the first chunk and its
    // 4-byte type at offset 12. A shorter file fails the read and is refused.
    char head[16] = {};
    if (!in.read(head, sizeof head)) return false;
    return std::memcmp(head, kSignature, 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0;
}

std::optional<fs::path> AssignPicon(const fs::path& chosen, const fs::path& folder, const std::string& stem,
                                    UiPort& ui) {
    std::error_code ec;
    // Checked before the folder is made, so a refused picture leaves nothing behind on disk.
    if (!fs::is_regular_file(chosen, ec) || !LooksLikePng(chosen)) {
        ui.message(BoxKind::Error, ui.tr("The file \"%\" is not a readable PNG picture.", {chosen.string()}));
        return std::nullopt;
    }
    // The error is not looked at here: without the folder the copy below fails and sets ec itself.
    fs::create_directories(folder, ec);
    const fs::path target = folder / (stem + ".png");
    // Copied under a name no picon pattern matches, then renamed over the old picon.
    const fs::path part = folder / ("." + stem + ".png.part");
    fs::copy_file(chosen, part, fs::copy_options::overwrite_existing, ec);
    // The old picon stays whole until this rename, so a copy that breaks off does not damage it.
    if (!ec) fs::rename(part, target, ec);
    if (ec) {
        fs::remove(part, ec);
        ui.log('e', ui.tr("Picon could not be copied to %", {target.string()}));
        return std::nullopt;
    }
    return target;
}

bool MovePiconToBackup(const fs::path& folder, const std::string& fileName) {
    std::error_code ec;
    const fs::path from = folder / fileName;
    // A missing picon is an ordinary case that returns false, so callers may pass names without
    // checking them.
    if (!fs::is_regular_file(from, ec)) return false;
    const fs::path backup = folder / std::string(kPiconBackupFolder);
    fs::create_directories(backup, ec);
    // rename replaces a file of the same name in "backup".
    fs::rename(from, backup / fileName, ec);
    return !ec;
}

int RemovePicons(const fs::path& folder, const std::vector<std::string>& stems, UiPort& ui) {
    std::error_code ec;
    fs::create_directories(folder / std::string(kPiconBackupFolder), ec);
    int count = 0;
    for (const std::string& stem : stems) {
        // The result is not used: three stems with one picon on disk still give a count of 3.
        MovePiconToBackup(folder, stem + ".png");
        ++count;
    }
    if (count > 0) MovedBox(ui, count, folder);
    return count;
}

std::vector<fs::path> PiconFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A folder that cannot be opened sets ec and yields an empty list. The loop steps with
    // increment(ec) because the plain ++ would throw on an error.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (EndsWithPng(name) && it->is_regular_file(ec)) files.push_back(it->path());
    }
    // A directory is read in no set order; sorting makes the clean-up stop at the same file each
    // time and keeps the archive's order stable.
    std::sort(files.begin(), files.end());
    return files;
}

PiconCleanUpResult CleanUpPicons(const FileSet& set, const fs::path& folder, UiPort& ui) {
    PiconCleanUpResult result;
    std::error_code ec;
    fs::create_directories(folder / std::string(kPiconBackupFolder), ec);
    TokenList parts;
    // The list is complete before the first move, so renaming files inside the loop cannot disturb
    // the directory walk.
    for (const fs::path& file : PiconFiles(folder)) {
        const std::string name = file.filename().string();
        ParseString3(name, parts);
        // Names with nine parts or fewer skip the key check and go straight to the move below.
        if (parts.size() > 9) {
            std::optional<int32_t> v[5];
            for (size_t i = 0; i < 5; ++i)
                v[i] = ParseHex(parts[i + 2]);
            // One unreadable number ends the whole run. Files moved before it stay in the backup
            // folder and remain counted in result.moved.
            if (!std::all_of(std::begin(v), std::end(v), [](const auto& x) { return x.has_value(); })) {
                result.invalid = name;
                ui.message(BoxKind::Error,
                           ui.tr("An invalid picon filename has been detected.~Please remove the following "
                                 "file and restart the cleanup process.~~%\\%",
                                 {folder.string(), name}));
                break;
            }
            // The key takes the numbers in another order than the name does: v of 1, 6DCA, 44D, 1,
            // C00000 becomes 6DCA, C00000, 44D, 1, 1.
            const ServiceKey key{*v[1], *v[4], *v[2], *v[3], *v[0]};
            if (set.cdsSERV.get(key)) continue;
        }
        if (MovePiconToBackup(folder, name)) ++result.moved;
    }
    if (result.moved == 0) {
        ui.message(BoxKind::Info, ui.tr("No Picons without corresponding service found."));
    } else {
        MovedBox(ui, result.moved, folder);
    }
    return result;
}

namespace {

std::string ZipError(zip_t* za) {
    // A std::string must not be built from a null pointer, hence the fallback text.
    const char* s = zip_strerror(za);
    return s ? s : "zip error";
}

// libzip calls this from inside zip_close, on the packing thread, which is why the counters are
// atomic. The fraction runs from 0 to 1: 0.5 of 40 files stores 20.
void OnZipProgress(zip_t*, double fraction, void* state) {
    auto* p = static_cast<PackProgress*>(state);
    const int total = p->total.load();
    p->done.store(std::clamp(static_cast<int>(fraction * total), 0, total));
}

}  // namespace

PackResult PackPicons(const fs::path& folder, PackProgress* progress) {
    PackResult result;
    const std::vector<fs::path> files = PiconFiles(folder);
    if (progress) {
        progress->total.store(static_cast<int>(files.size()));
        progress->done.store(0);
    }
    const fs::path target = folder / std::string(kPiconArchive);
    const fs::path part = folder / ".picon.zip.part";
    std::error_code ec;
    fs::remove(part, ec);
    int err = 0;
    zip_t* za = zip_open(part.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) {
        // Without an archive handle the reason is known only through err. The text belongs to ze,
        // so it is copied into the result before ze is released.
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        result.error = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return result;
    }
    for (const fs::path& file : files) {
        // This only notes the file, whose bytes are read during zip_close; the pictures must stay
        // in place until then. The length -1 means up to the end of the file.
        zip_source_t* src = zip_source_file(za, file.c_str(), 0, -1);
        const std::string member = file.filename().string();
        if (!src || zip_file_add(za, member.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_RAW) < 0) {
            // A successful add hands the source to the archive; after a failed one it is still
            // ours to free.
            if (src) zip_source_free(src);
            // The error text has to be taken before zip_discard destroys the archive that holds
            // it.
            result.error = ZipError(za) + ": " + member;
            zip_discard(za);
            fs::remove(part, ec);
            return result;
        }
    }
    // Registered just before the close because that is where the compressing happens. The 0.01
    // limits the calls to steps of about one percent. No free function is given, so progress stays
    // the caller's and must outlive the close.
    if (progress) zip_register_progress_callback_with_state(za, 0.01, OnZipProgress, nullptr, progress);
    if (zip_close(za) != 0) {
        result.error = ZipError(za);
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(za);
        fs::remove(part, ec);
        return result;
    }
    // An empty archive is never written by libzip; the receiver then gets an empty one.
    if (files.empty()) {
        // The bytes not listed are zero, which makes this a bare end record with no entries.
        static constexpr char kEmptyZip[22] = {'P', 'K', 5, 6};
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(kEmptyZip, sizeof kEmptyZip);
        if (!out) {
            result.error = "cannot write " + part.string();
            return result;
        }
    }
    fs::rename(part, target, ec);
    if (ec) {
        // Read the message first, since the remove below overwrites ec.
        result.error = ec.message();
        fs::remove(part, ec);
        return result;
    }
    if (progress) progress->done.store(progress->total.load());
    result.ok = true;
    result.files = static_cast<int>(files.size());
    return result;
}

std::future<PackResult> StartPackPicons(fs::path folder, std::shared_ptr<PackProgress> progress) {
    // The task shares ownership of progress, so the counters live as long as the packing does. The
    // returned future blocks in its destructor until the task has ended.
    return std::async(std::launch::async,
                      [folder = std::move(folder), progress] { return PackPicons(folder, progress.get()); });
}

bool PreparePiconsforUpload(const fs::path& folder, UiPort& ui) {
    auto progress = std::make_shared<PackProgress>();
    std::future<PackResult> job = StartPackPicons(folder, progress);
    ui.showWait(WaitCommand::Init, 0, 100, 0);
    while (job.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready) {
        const int total = progress->total.load();
        // The total is 0 until the worker has listed the folder, so the division is guarded. With
        // 25 of 200 done the position is 12.
        ui.showWait(WaitCommand::Pos, 0, 100, total > 0 ? progress->done.load() * 100 / total : 0);
        // Other UI handlers can run in here, before this function has returned.
        ui.processEvents();
    }
    ui.showWait(WaitCommand::Free, 0, 0, 0);
    const PackResult r = job.get();
    if (!r.ok) {
        const std::string text = "Exception: " + r.error;
        ui.log('e', text);
        ui.message(BoxKind::Error, text);
    }
    return r.ok;
}

bool PreparePiconsforUpload(const fs::path& folder, FtpReport& report) {
    const PackResult r = PackPicons(folder);
    if (!r.ok) report.verbatim(FtpTarget::Both, 'e', "Exception: " + r.error);
    return r.ok;
}

}  // namespace kestrova
