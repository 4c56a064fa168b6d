/*
 * Opens and saves a file-set folder on behalf of the user interface. Both ways of opening end in
 * openChosen(), which has readInto() fill a fresh FileSet, swaps it in for the loaded one only on
 * success and then reports the errors met. save() makes the content of each file, hands it to a
 * SaveQueue and puts the files in place in a fixed order on the calling thread, while other
 * threads may still be making or writing later ones. Clean-up and the folder sync come last.
 * saveAs() only settles the folder and then runs save().
 */
#include "SetSession.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Alternatives.h"
#include "CleanUp.h"
#include "LockFile.h"
#include "MadeInOrder.h"
#include "ProviderBouquets.h"
#include "SafeWrite.h"
#include "SatelliteNames.h"
#include "SaveQueue.h"
#include "ServicesDb.h"
#include "SetFolder.h"
#include "Shares.h"
#include "UserBouquets.h"

namespace kestrova {

namespace detail {
namespace {
// A plain bool without a lock: set it before a save starts, as save() reads it several times while
// choosing its threads.
bool gOneThread = false;
}
void SaveOnOneThread(bool on) {
    gOneThread = on;
}
}  // namespace detail

namespace {

constexpr char Q = '"';

// Threads that write a save's temporary files while the contents are made (more would only
// contend with the saving thread for the allocator).
constexpr size_t kSaveWriterThreads = 1;

bool IsFolder(const std::string& dir) {
    if (dir.empty()) return false;
    // The error_code form does not throw, so a path that cannot be looked up simply counts as no
    // folder.
    std::error_code ec;
    return std::filesystem::is_directory(dir, ec);
}

std::string Quoted(const std::string& s) {
    return std::string(1, Q) + s + Q;
}

// A bouquet or alternatives file made and written on a maker's thread.
struct MadeFile {
    std::string name;
    size_t number;                   // in the save's queue
    std::vector<std::string> named;  // the bouquet files it names, for the clean-up
};

// Moves the progress window at every 25th written row.
class SaveProgress {
  public:
    explicit SaveProgress(UiPort& ui) : ui_(ui) {}
    // Begins at the first multiple of 25 above count_, so a position already shown is not sent
    // again. With count_ 20 and 60 rows, next is 80 and the window moves to 25, 50 and 75; a
    // further 10 rows reach 90 and move nothing.
    void advance(size_t rows) {
        size_t next = count_ + rows;
        for (size_t p = (count_ / 25 + 1) * 25; p <= next; p += 25)
            ui_.showWait(WaitCommand::Pos, 0, 0, static_cast<int>(p));
        count_ = next;
    }

  private:
    UiPort& ui_;
    size_t count_ = 0;
};

}  // namespace

SetSession::SetSession(FileSetOptions& options, UiPort& ui, SessionHooks& hooks)
    : options_(options), ui_(ui), hooks_(hooks), set_(std::make_unique<FileSet>()) {
    // options_ is read at each call, not when the session is made, so a later change of AppVersion
    // counts.
    stamp = [this] { return WriteStamp{options_.AppVersion, std::chrono::system_clock::now()}; };
}

// Any state but Off marks a set as loaded; nothing here takes loaded_ back, not even Off.
void SetSession::setMenu(MenuState state) {
    menu_ = state;
    if (state != MenuState::Off) loaded_ = true;
    hooks_.setMenu(state);
}

// AutoOpen is cleared on the loaded set, so if this open fails and that set stays, the next open()
// shows the folder choice again.
bool SetSession::openFolder(const std::string& dir, bool askToSave) {
    if (askToSave && !askToSaveFirst()) return false;
    set_->AutoOpen = false;
    return openChosen(IsFolder(dir) ? dir : std::string());
}

// True means the open may go on: nothing was changed, the user chose No and gives the changes up,
// or chose Yes and save() succeeded.
bool SetSession::askToSaveFirst() {
    if (!changed()) return true;
    Answer a =
        ui_.ask(BoxKind::Warning,
                ui_.tr("You made changes that are not yet saved!~~Do you want to save them before opening a "
                       "new set?~(Choosing \"No\" means any changes you made, will be lost)"),
                Buttons::YesNoCancel);
    if (a == Answer::Cancel) return false;
    // A failed or cancelled save must not let the open throw the changes away.
    return a != Answer::Yes || save();
}

bool SetSession::open() {
    if (!askToSaveFirst()) return false;
    std::string dir = set_->AutoOpen ? set_->Dir : hooks_.lastUsedDirectory();
    if (!IsFolder(dir)) dir.clear();
    // With AutoOpen the set's own folder is taken without asking. Otherwise dir is both where the
    // dialog starts and what it returns, and cancelling leaves the loaded set and its AutoOpen
    // alone.
    if (!set_->AutoOpen) {
        if (!ui_.selectDir(dir, false)) return false;
    }
    set_->AutoOpen = false;
    return openChosen(std::move(dir));
}

bool SetSession::openChosen(std::string dir) {
    ui_.logTr('i', "Directory % selected", {dir});
    SetFolder folder(dir);

    // The new set is read into a fresh FileSet and replaces the loaded one only when the read succeeded.
    auto fresh = std::make_unique<FileSet>();
    fresh->Dir = dir;
    fresh->MaxNr = set_->MaxNr;  // only grows during a run
    // Only a first guess from the folder, needed to know which services file to look for;
    // ReadServices() sets the real version from that file's header, so a "lamedb" may still turn
    // out to be version 3.
    SetVersionDefaults(*fresh, folder.exists("lamedb") ? 4 : 2, ui_);

    if (!folder.exists(fresh->ServFilename)) {
        ui_.message(
            BoxKind::Error,
            ui_.tr(
                "The directory % contains no file %.~~First use the FTP option to copy all necessary files "
                "from your receiver to the PC.",
                {Quoted(dir), Quoted(fresh->ServFilename)}));
        ui_.logTr('e', "File services not found in \"%\"", {dir});
        SetVersionDefaults(*set_, set_->SettingsVersion, ui_);
        return false;
    }
    // A missing "bouquets" is an error only without "lamedb", since versions 3 and 4 do without
    // that file. Both checks come before the toolbar is disabled, so their early returns have
    // nothing to enable again.
    if (!folder.exists("bouquets") && !folder.exists("lamedb")) {
        ui_.message(BoxKind::Error,
                    ui_.tr("The directory % contains no file \"bouquets\".~~First use the FTP option to "
                           "copy all necessary files from your receiver to the PC.",
                           {Quoted(dir)}));
        ui_.logTr('e', "File % not found in \"%\"", {"bouquets", dir});
        SetVersionDefaults(*set_, set_->SettingsVersion, ui_);
        return false;
    }

    ui_.setToolbarEnabled(false);
    ui_.showWait(WaitCommand::Init, 0, 9, 0);
    ui_.processEvents();
    ui_.setStatusPanel(2, fresh->SettingsVersion == 2 ? ui_.tr("Satellite") : std::string());

    OpenErrors errors;
    bool ok = false;
    // An IoError is caught here rather than passed on, so that the toolbar and the progress window
    // are restored below whether the read succeeded, found bad content or failed.
    try {
        ok = readInto(*fresh, errors);
    } catch (const IoError& e) {
        ui_.message(BoxKind::Error, e.what());
        ui_.log('e', e.what());
        ok = false;
    }
    ui_.setToolbarEnabled(true);
    ui_.showWait(WaitCommand::Free, 0, 0, 0);
    if (!ok) {
        // The loaded set stays as it was; its version shows again in the status bar.
        SetVersionDefaults(*set_, set_->SettingsVersion, ui_);
        return false;
    }

    hooks_.setLastUsedDirectory(dir);
    // The hooks rely on this order: beforeSetReplaced() runs while set_ is still the old set,
    // afterSetLoaded() when it is the new one. report() comes after setMenu(Loaded) because it may
    // raise the state to Changed, and it gets *set_ because fresh is empty after the move.
    hooks_.beforeSetReplaced();
    set_ = std::move(fresh);
    hooks_.setCaption("Kestrova - " + set_->Dir);
    setMenu(MenuState::Loaded);
    hooks_.afterSetLoaded();
    lastErrors_ = errors;
    report(*set_, errors);
    return true;
}

// Fills fresh file by file, services first, as their header settles the version the later readers
// find in fresh. Bad lines are counted and reading goes on; only a services file that is none (-1)
// returns false, and an unreadable file may throw IoError, which openChosen() catches.
bool SetSession::readInto(FileSet& fresh, OpenErrors& errors) {
    SetFolder folder(fresh.Dir);
    ui_.showWait(WaitCommand::Pos, 0, 0, 1);
    std::string services = folder.read(fresh.ServFilename);
    int n = ReadServices(services, folder.path(fresh.ServFilename).string(), fresh, false, options_, ui_);
    if (n < 0) return false;
    errors.services = n;
    // The text of the services file can be large and is not needed once parsed, so its memory is
    // given up before the other files are read.
    services.clear();
    services.shrink_to_fit();

    ui_.showWait(WaitCommand::Pos, 0, 0, 2);
    // Errors in the lock file are added to those of the services file; report() shows the two as
    // one number.
    errors.services += ReadLockFile(fresh, folder, ui_);
    ui_.showWait(WaitCommand::Pos, 0, 0, 3);
    errors.bouquets = ReadProviderBouquets(fresh, folder, options_, ui_);
    ui_.showWait(WaitCommand::Pos, 0, 0, 4);
    errors.tv = ReadUserBouquets(fresh, BouquetKind::TV, folder, options_, ui_);
    ui_.showWait(WaitCommand::Pos, 0, 0, 6);
    errors.radio = ReadUserBouquets(fresh, BouquetKind::Radio, folder, options_, ui_);
    ui_.showWait(WaitCommand::Pos, 0, 0, 8);
    ReadSatelliteNames(folder, fresh.cdsPos);
    // A newer database form beside lamedb: the receiver may read it rather than what a save writes.
    if (folder.exists("lamedb5"))
        ui_.logTr('w', "% in % is neither read nor written: the receiver may read it instead of %",
                  {"lamedb5", fresh.Dir, fresh.ServFilename});
    return true;
}

void SetSession::report(const FileSet& fresh, const OpenErrors& errors) {
    if (errors.total() != 0) {
        auto n = [](int v) { return std::to_string(v); };
        ui_.logTr('w', "Files loaded with errors");
        ui_.logTr('w', "-  errors in services file: %", {n(errors.services)});
        ui_.logTr('w', "-  errors in bouquets file: %", {n(errors.bouquets)});
        ui_.logTr('w', "-  errors in userbouquet.xxxxx.tv file(s) (TV): %", {n(errors.tv)});
        ui_.logTr('w', "-  errors in userbouquet.xxxxx.radio file(s) (Radio): %", {n(errors.radio)});
        ui_.logTr('w', "See earlier logged messages for more details");
        if (errors.tv != 0 || errors.radio != 0) {
            ui_.logTr('w', "Explanation of errors found within TV and/or Radio User Bouquet:");
            ui_.logTr('w',
                      ".. All files are loaded but unsupported  references were found in the TV and/or Radio "
                      "User Bouquet list!");
            ui_.logTr(
                'w',
                ".. Those references were skipped as they were references to the complete services list, "
                "the complete bouquets list");
            ui_.logTr('w', ".. or a circular reference to User Bouquet itself, probably created by accident");
            ui_.logTr('w',
                      ".. Although you will loose these unsupported references, you can still go on editing "
                      "and saving.");
        }
        ui_.message(
            BoxKind::Warning,
            ui_.tr(
                "All files are loaded, but with errors:~ errors in services file: %~ errors in bouquets "
                "file: %~ errors in userbouquet.xxxxx.tv file(s) (TV): %~ errors in "
                "userbouquet.xxxxx.radio file(s) (Radio): %~~Check the log file for more information!~~All "
                "errors are related to invalid definitions and references within the selected settings "
                "files.~This means the files are now cleaned up and contain only valid items. You can now "
                "go on editing the settings.",
                {n(errors.services), n(errors.bouquets), n(errors.tv), n(errors.radio)}));
        // Invalid items were dropped while reading, so the set in memory no longer matches the
        // folder and counts as changed although the user has edited nothing.
        setMenu(MenuState::Changed);
    } else {
        ui_.logTr('i', "Files loaded");
    }
    // Only a set whose SatCable is "s" needs the satellite names. The missing file is a warning,
    // not a load error: it neither adds to the counts nor marks the set as changed.
    if (fresh.SatCable == "s" && !SetFolder(fresh.Dir).exists("satellites.xml")) {
        ui_.message(
            BoxKind::Warning,
            ui_.tr("The directory % contains no file called \"satellites.xml\".~You can go on editing, but "
                   "satellite positions will not be translated into satellite names.~~You might first copy "
                   "all necessary files from your receiver to the PC with the FTP function.",
                   {Quoted(fresh.Dir)}));
        ui_.logTr('w', "File % not found in \"%\"", {"satellites.xml", fresh.Dir});
    }
}

// Returns true only when every file is in place and the folder is synced. A set without a folder
// goes to saveAs(), which sets Dir and calls back here.
bool SetSession::save() {
    FileSet& set = *set_;
    if (set.Dir.empty()) return saveAs();
    hooks_.storeDetails();
    ui_.logTr('i', "Saving file-set in %", {set.Dir});

    SetFolder folder(set.Dir);
    BackupSession backups;
    std::string error;
    // The one way out after a failure: the failing call has filled error, and the false returned
    // lets callers write "return fail()". The menu state is not touched, so a set marked as
    // changed stays so.
    auto fail = [&] {
        ui_.setToolbarEnabled(true);
        ui_.showWait(WaitCommand::Free, 0, 0, 0);
        ui_.log('e', error);
        ui_.message(BoxKind::Error, error);
        return false;
    };
    // The files go to their temporary files on writer threads while the next contents are made,
    // and are put in place here, one after the other in this order; then comes what follows each.
    SaveQueue queue(folder, set.SettingsVersion == 2 || detail::gOneThread ? 0 : kSaveWriterThreads,
                    !options_.DeleteBackup);
    // Each step is a file's number in the queue and what to do once that file is in place. Steps
    // are added and run on this thread only and never removed, so placed is both the count done
    // and the index of the next one.
    std::vector<std::pair<size_t, std::function<void()>>> steps;
    size_t placed = 0;
    // Puts in place what is written (or every file, waiting for them), in order.
    auto putAll = [&](bool wait = true) {
        // Without wait this stops at the first file not yet written, even if later ones are ready,
        // which keeps the order. With five steps, placed at 2, file 2 written and file 3 not, it
        // puts file 2 and leaves placed at 3. A failed put() returns before the step's function
        // runs, so nothing is logged as saved that is not.
        for (; placed < steps.size() && (wait || queue.written(steps[placed].first)); ++placed) {
            if (!queue.put(steps[placed].first, options_, backups, ui_, &error)) return false;
            if (steps[placed].second) steps[placed].second();
        }
        return true;
    };
    // The new step is the last in steps when this returns; code below uses steps.back() to attach
    // or extend what follows the file.
    auto write = [&]<class Content>(const std::string& name, Content content,
                                    std::function<void()> then = {}) {
        steps.emplace_back(queue.add(name, std::move(content)), std::move(then));
    };
    // Bouquet lists are remembered for the clean-up, which would otherwise read them back.
    WrittenLists written;
    auto writeList = [&](const std::string& name, std::string content, std::function<void()> then = {}) {
        // Has to come before the next line, which moves the content away.
        if (set.SettingsVersion == 4) written.add(name, content);
        write(name, std::move(content), std::move(then));
    };

    // "bouquets" is not rewritten in versions 3 and 4: it ends up as a backup.
    if (set.SettingsVersion != 2 && !BackupFile(folder, "bouquets", options_, backups, ui_, &error))
        return fail();

    ui_.setToolbarEnabled(false);
    ui_.processEvents();
    hooks_.resetServiceFilters();

    // Comes before the count and before any content is made: both the total and the services file
    // take cdsTSID as rebuilt here.
    RebuildTransponders(set);
    size_t total =
        set.cdsTSID.size() + set.cdsSERV.size() + set.cdsFTV.size() + set.cdsFRD.size() + set.cdsFBQ.size();
    ui_.showWait(WaitCommand::Init, 0, static_cast<int>(total), 0);
    SaveProgress progress(ui_);
    // Taken once, so all contents that carry a stamp show the same time.
    const WriteStamp st = stamp();

    // A large kind's bouquet files are made and written on a few threads, each from the marker
    // number it starts at, and put in place in order while the next ones are made.
    int markers = 0;
    const bool listed = set.SettingsVersion == 4;
    using Makers = MadeInOrder<std::vector<MadeFile>>;
    // Returns null when the kind is too small to share out, when one thread is asked for, or when
    // the starting marker numbers cannot be told beforehand. The caller then makes the bouquets
    // one after the other, carrying markers along.
    auto startMakers = [&](BouquetKind kind) -> std::unique_ptr<Makers> {
        const size_t threads = detail::gOneThread ? 1 : ShareThreads(set.entries(kind).size(), 4096);
        if (threads <= 1) return nullptr;
        std::optional<std::vector<int>> starts = MarkerStarts(set, kind, markers);
        if (!starts) return nullptr;
        // The indexes the makers look into are built before they are shared.
        set.entries(kind).countOfSet(0);
        set.cdsAlt.withKey(ServiceKey{});
        const BouquetRoot& root = set.tree.root(kind);
        // The maker function runs after startMakers() has returned, so kind and starts are held by
        // value. What it takes by reference, such as set and queue, belongs to save() and must
        // stay alive and, for the set, unchanged while makers run.
        return std::make_unique<Makers>(
            root.size(), threads, [&, kind, starts = std::move(*starts)](size_t i) {
                std::vector<MadeFile> files;
                auto add = [&](const std::string& name, std::string content) {
                    std::vector<std::string> named;
                    if (listed) named = WrittenLists::namedIn(content);
                    // Queued and written from the maker's thread, but not added to steps, which
                    // belongs to the saving thread; the number kept here lets that thread add the
                    // step later, in bouquet order.
                    files.push_back(MadeFile{name, queue.addWritten(name, content), std::move(named)});
                };
                const BouquetNode& node = set.tree.root(kind).child(i);
                // A copy for this bouquet alone: makers running side by side must not count on one
                // shared number.
                int counter = starts[i];
                std::vector<AltFileToWrite> groups;
                add(node.data.FileName, UserBouquetContent(set, kind, node, counter, groups));
                for (const AltFileToWrite& a : groups)
                    add(a.altFileName, AlternativesContent(set, a.altFileName, a.altName, a.altBName));
                return files;
            });
    };
    // A large services file is made in pieces on a few threads and written as each is made.
    const size_t serviceThreads = ServicesPieces::threadsFor(set);
    // With 3 threads the file is cut into 12 pieces, so the first can be written while later ones
    // are still being made; with one thread it is a single piece.
    auto pieces = std::make_shared<const ServicesPieces>(set, options_, st,
                                                         serviceThreads > 1 ? 4 * serviceThreads : 1);
    auto servicesMade = std::make_shared<MadeInOrder<std::string>>(
        pieces->size(), serviceThreads, [pieces](size_t i) { return pieces->piece(i); });
    steps.emplace_back(queue.add(set.ServFilename, pieces->size(),
                                 [servicesMade](size_t i) { return servicesMade->take(i); }),
                       [&] {
                           progress.advance(set.cdsTSID.size() + set.cdsSERV.size());
                           ui_.logTr('i', "services saved in %", {set.Dir});
                       });
    // Leaves the queue's function holding the maker, so it is not kept alive to the end of the
    // save by this pointer.
    servicesMade.reset();
    // The TV bouquets are made while the services file is (their names are settled already, but
    // in version 2).
    const bool tvStarted = set.SettingsVersion != 2;
    std::unique_ptr<Makers> tvMade = tvStarted ? startMakers(BouquetKind::TV) : nullptr;

    // The version-2 file names are settled before the lock file names them, once the services
    // file is in place.
    if (set.SettingsVersion == 2) {
        // Waiting here does more than keep the order: ServicesPieces refers to the set, which must
        // not change until its last piece is made, and the renaming below changes it.
        if (!putAll()) return fail();
        RenameV2BouquetFiles(set);
    }

    write(set.lockFilename(), LockFileContent(set, options_),
          [&] { ui_.logTr('i', "services.lock saved in %", {set.Dir}); });

    if (set.SettingsVersion == 2) {
        write("bouquets", ProviderBouquetsContent(set, st),
              [&] { ui_.logTr('i', "bouquets saved in %", {set.Dir}); });
    }
    // Extends the last step, "bouquets" in version 2 and the lock file otherwise, so the provider
    // bouquets count as progress either way. The old function is moved into the new one before the
    // assignment replaces it, and still runs first.
    steps.back().second = [&, then = std::move(steps.back().second)] {
        if (then) then();
        progress.advance(set.cdsFBQ.size());
    };

    for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio}) {
        BouquetRoot& root = set.tree.root(kind);
        // Called when a bouquet's own file and its alternatives are all in steps, so the message
        // and the progress wait for the last of them. It replaces only empty functions. The step
        // keeps the node's address, so the tree must not change before the step has run.
        auto logSaved = [&, kind](const BouquetNode& node) {
            steps.back().second = [&, kind, bouquet = &node] {
                progress.advance(set.entries(kind).countOfSet(bouquet->data.Number));
                ui_.logTr('i',
                          kind == BouquetKind::TV ? "TV User Bouquet % saved in %"
                                                  : "Radio User Bouquet % saved in %",
                          {bouquet->text, set.Dir});
            };
        };
        // tvStarted and not the pointer decides: a null tvMade after a start means that TV is to
        // be made one by one, not that it should be tried again. In version 2 the TV makers start
        // only here, after the renaming.
        std::unique_ptr<Makers> made =
            kind == BouquetKind::TV && tvStarted ? std::move(tvMade) : startMakers(kind);
        if (made) {
            bool allPlaced = true;
            for (size_t i = 0; i < root.size(); ++i) {
                for (MadeFile& f : made->take(i)) {
                    if (listed) written.add(f.name, std::move(f.named));
                    steps.emplace_back(f.number, nullptr);
                }
                logSaved(root.child(i));
                // Puts in place what is ready without waiting, so finished files do not pile up
                // while later bouquets are made. A failure leaves the loop instead of returning,
                // so that the makers are stopped first.
                if (!putAll(false)) {
                    allPlaced = false;
                    break;
                }
            }
            made->stop();
            if (!allPlaced) return fail();
        } else {
            for (size_t i = 0; i < root.size(); ++i) {
                const BouquetNode& node = root.child(i);
                std::vector<AltFileToWrite> alternatives;
                // markers is passed on from bouquet to bouquet and from TV to radio, so these
                // calls have to run in this order.
                writeList(node.data.FileName, UserBouquetContent(set, kind, node, markers, alternatives));
                for (const AltFileToWrite& a : alternatives)
                    writeList(a.altFileName, AlternativesContent(set, a.altFileName, a.altName, a.altBName));
                logSaved(node);
            }
        }
        const std::string& index = kind == BouquetKind::TV ? set.EplTVFilename : set.EplRDFilename;
        // The index is queued after its kind's bouquets, so it is put in place only when their
        // files are there. The name is copied into the step because that runs after this turn of
        // the loop has ended.
        writeList(index, IndexContent(set, kind, options_), [&, kind, indexName = index] {
            ui_.logTr('i',
                      kind == BouquetKind::TV ? "TV User Bouquet index file % saved in %"
                                              : "Radio User Bouquet index file % saved in %",
                      {indexName, set.Dir});
        });
    }
    if (!putAll()) return fail();

    // Runs when every file is in place, going by the lists gathered in written rather than reading
    // them back. The sync follows it so that the clean-up's changes to the folder are covered too.
    CleanSaveDirectory(folder, set.SettingsVersion, options_, backups, ui_, &written);
    if (!SyncFolder(folder, &error)) return fail();

    ui_.setToolbarEnabled(true);
    ui_.showWait(WaitCommand::Free, 0, 0, 0);
    setMenu(MenuState::Loaded);
    return true;
}

// Settles the folder, brings along the files that save() does not write, and saves. Cancelling the
// choice, or a copy that fails, returns before Dir changes, so the set still belongs to its old
// folder.
bool SetSession::saveAs() {
    FileSet& set = *set_;
    std::string target = IsFolder(set.Dir) ? set.Dir : std::string();
    if (!ui_.selectDir(target, true)) {
        ui_.message(BoxKind::Warning, ui_.tr("No directory for file-set selected. Files are not saved."));
        return false;
    }
    std::error_code ec;
    // Compares the folders themselves, not their spelling: "/a/set" and "/a/./set" are one folder,
    // and nothing is copied onto itself. A failed comparison counts as different folders.
    bool sameFolder = !set.Dir.empty() && std::filesystem::equivalent(set.Dir, target, ec);
    if (!set.Dir.empty() && !sameFolder) {
        SetFolder from(set.Dir), to(target);
        BackupSession backups;
        // satellites.xml and "settings" (a whitelist set stays one) go along with the set.
        for (const char* name : {"satellites.xml", "settings"}) {
            if (!from.exists(name)) continue;
            std::string error;
            std::string content;
            try {
                content = from.read(name);
            } catch (const IoError& e) {
                error = e.what();
            }
            // A failed read has filled error, so the write is skipped and the empty content never
            // replaces a file in the target.
            if (error.empty() && WriteSetFile(to, name, content, options_, backups, ui_, &error)) {
                ui_.logTr('i', "File % copied from % to %", {name, set.Dir, target});
            } else {
                ui_.log('e', error);
                ui_.message(BoxKind::Error, error);
                return false;
            }
        }
    }
    // From here on the set belongs to the new folder, even if the save below fails.
    set.Dir = target;
    hooks_.setLastUsedDirectory(target);
    hooks_.setCaption("Kestrova - " + target);
    loaded_ = true;
    return save();
}

}  // namespace kestrova
