/*
 * Applies the ticked difference rows to the loaded set in one run of a Merge object. The row loop
 * adds and updates services at once, but only notes deletions in deleteRows_ and new names in
 * renamed_; renameEntries() and deleteServices() then work through the bouquet tables in single
 * passes. Along the way counts_, logs_, entriesRemoved_ and touched_ collect what happened. The
 * log is written after the table passes because it reports how many entries each deletion took.
 * finish() comes last, when the tables are complete, and brings the shown bouquet and the window
 * up to date.
 */
#include "MergeSets.h"

#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "BouquetTreeEditor.h"
#include "CleanText.h"
#include "NewBouquet.h"
#include "Parsing.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

// The bytes of a provider bouquet entry's name.
constexpr size_t kMaxEntryNameBytes = 255;

constexpr std::string_view kProviderNotSaved =
    "Provider bouquets are saved only in settings version 2.~The bouquet \"%\" will not be saved with this "
    "file-set.";

// Builds the loaded set's copy of a service of the other file. The type text is made anew with the
// current options instead of being copied. The running numbers servNr and servAceNr are left out
// because they count within one set only; add() assigns them.
ServiceRow AddedService(const ServiceRow& theirs, const FileSetOptions& options) {
    ServiceRow n;
    n.servSTC = theirs.servSTC;
    n.servSID = theirs.servSID;
    n.servUniq = theirs.servUniq;
    n.servTSID = theirs.servTSID;
    n.servNID = theirs.servNID;
    n.servType = theirs.servType;
    n.servTypeTxt = TrnsServType(theirs.servType, options);
    n.servName = theirs.servName;
    n.servPackage = theirs.servPackage;
    n.servPackageUpper = theirs.servPackageUpper;
    n.servFreq = theirs.servFreq;
    n.servSymb = theirs.servSymb;
    n.servPol = theirs.servPol;
    n.servFEC = theirs.servFEC;
    n.servPos = theirs.servPos;
    n.servVPID = theirs.servVPID;
    n.servAPID = theirs.servAPID;
    n.servTPID = theirs.servTPID;
    n.servPPID = theirs.servPPID;
    n.serv3PID = theirs.serv3PID;
    // The mark is OR-ed in, so the flags read from the other file stay beside it. The closing box
    // tells the user of this mark as flag "X".
    n.servFlags = theirs.servFlags | kFlagOwnMark;
    n.servFileFlag80 = theirs.servFileFlag80;
    n.servTrExtra = theirs.servTrExtra;
    n.servTrRaw = theirs.servTrRaw;
    n.servSatSystem = theirs.servSatSystem;
    n.servModulation = theirs.servModulation;
    n.servCleanName = theirs.servCleanName;
    n.servCleanNameUpper = theirs.servCleanNameUpper;
    return n;
}

// The positions table gets the new position of an added service, as the reader would add it.
void AddPosition(PosTable& positions, const ServiceRow& s) {
    // One row per position is enough, so a position the table already has keeps its row and its
    // texts.
    if (positions.contains(s.servPos)) return;
    if (s.servSTC == "s") {
        std::string text = FormatPosition(s.servPos);
        positions.add(PosRow{s.servPos, text, text});
    } else if (s.servPos == kPosTerrestrial) {
        positions.add(PosRow{kPosTerrestrial, "Ter", "Terrestrial"});
    } else if (s.servPos == kPosCable) {
        positions.add(PosRow{kPosCable, "Cab", "Cable"});
    }
}

// The position as the dialog's row shows it.
std::string ShownPosition(const DiffRow& row, UiPort& ui) {
    // Only the log rows of deleted services use this text; added and updated ones are logged with
    // FormatPosition() whatever their kind.
    if (row.stc == "s") return FormatPosition(row.pos);
    return ui.tr(row.stc == "t" ? "Terrestrial" : "Cable");
}

// A log row of the merge, written once the batched work has its counts.
struct LogItem {
    enum Kind { Added, InBouquet, Updated, Deleted } kind;
    std::string name;
    std::string pos;
    std::string extra;  // bouquet name, or the new name/package
    ServiceKey key;     // deleted service
};

// Good for one run only: the counters, maps and log rows start empty and are never cleared. The
// context and the bouquet name are held by reference and must outlive the object.
class Merge {
  public:
    Merge(MergeContext& c, const std::string& bouquetName) : c_(c), bouquetName_(bouquetName) {}

    MergeCounts run(const std::vector<DiffRow>& rows) {
        // Must come before the first table change: finish() loads the shown bouquet again from the
        // set, so details not stored by then would be replaced.
        if (c_.shown && c_.shown->shown()) c_.shown->StoreDetails(c_.set);
        // The numbering runs on this copy and goes back to HighAceNr after the table passes. With
        // HighAceNr at 500, two added services get 501 and 502, and 502 is written back.
        nextAceNr_ = c_.set.HighAceNr;
        // Room for the added services at once, so the table and its indexes grow once.
        size_t adds = 0;
        // A ticked "Add" row counts as 1, any other row as 0.
        for (const DiffRow& row : rows)
            adds += row.checked && row.action == DiffAction::Add;
        if (adds) c_.set.cdsSERV.reserve(c_.set.cdsSERV.size() + adds);
        UiPort& ui = c_.ui;
        ui.showWait(WaitCommand::Init, 0, static_cast<int>(rows.size()) - 1, 0);
        ui.processEvents();
        for (size_t i = 0; i < rows.size(); ++i) {
            ui.showWait(WaitCommand::Pos, 0, 0, static_cast<int>(i + 1));
            const DiffRow& row = rows[i];
            // Skipped after the progress step, so unticked rows still move the progress window on.
            if (!row.checked) continue;
            switch (row.action) {
                case DiffAction::Add:
                    add(row);
                    break;
                case DiffAction::Update:
                    update(row);
                    break;
                case DiffAction::Delete:
                    remove(row);
                    break;
            }
        }
        // Both passes need the complete maps, so they wait for the end of the row loop. writeLog()
        // in turn needs entriesRemoved_, which deleteServices() fills.
        renameEntries();
        deleteServices();
        c_.set.HighAceNr = nextAceNr_;
        writeLog();
        ui.showWait(WaitCommand::Free, 0, 0, 0);
        finish();
        return counts_;
    }

  private:
    // Puts one service of the other set into the loaded one and, when a bouquet name was given, an
    // entry for it into that bouquet. A row whose identity the loaded set already has, or the
    // other set lacks, is passed over without being counted or logged.
    void add(const DiffRow& row) {
        FileSet& set = c_.set;
        if (set.cdsSERV.find(row.key) >= 0) return;
        const ServiceRow* theirs = c_.other.cdsSERV.get(row.key);
        if (!theirs) return;
        ServiceRow n = AddedService(*theirs, c_.options);
        n.servNr = set.MaxNr + 1;
        n.servAceNr = ++nextAceNr_;
        set.MaxNr += 1;
        AddPosition(set.cdsPos, n);
        // Kept for the bouquet entry, since the row itself is moved into the table on the next
        // line.
        const int32_t aceNr = n.servAceNr;
        set.cdsSERV.append(std::move(n));
        ++counts_.added;
        logs_.push_back({LogItem::Added, theirs->servName, FormatPosition(theirs->servPos), {}, {}});
        if (bouquetName_.empty()) return;
        std::optional<int32_t> setNr = bouquet();
        // Without a bouquet the service still stays added and counted; it just gets no entry.
        if (!setNr) return;
        EntryRow e;
        e.SetNr = *setNr;
        e.SeqNr = counts_.inBouquet;
        e.Name = std::string(Utf8Prefix(row.name, kMaxEntryNameBytes));
        e.SID = row.key.sid;
        e.Uniq = row.key.uniq;
        e.TSID = row.key.tsid;
        e.NID = row.key.nid;
        e.ServType = row.key.type;
        e.AceNr = aceNr;
        e.T = kEntryService;
        EntryTable& fbq = set.cdsFBQ;
        // A bouquet that existed before may already hold this service. Its entry is then
        // overwritten in place, so the service does not appear there twice.
        long at = fbq.find(*setNr, row.key);
        if (at >= 0)
            fbq.mutableRow(static_cast<size_t>(at)) = std::move(e);
        else
            fbq.append(std::move(e));
        // finish() looks here to decide whether the shown bouquet has to be marked changed.
        touched_.insert({BouquetKind::Provider, *setNr});
        logs_.push_back({LogItem::InBouquet, row.name, FormatPosition(theirs->servPos), bouquetName_, {}});
        ++counts_.inBouquet;
    }

    // The provider bouquet of the merge: looked up or made at the first added service.
    std::optional<int32_t> bouquet() {
        // The flag is set before the search, so a failed attempt is remembered as well: later
        // services get the empty result at once, and neither NewBouquet() nor the version warning
        // comes up again for each of them.
        if (bouquetLooked_) return bouquetNr_;
        bouquetLooked_ = true;
        BouquetRoot& root = c_.set.tree.providers();
        // The loop ends at the first match, so of several bouquets with the same name the first in
        // the tree is used.
        for (size_t i = 0; i < root.size() && !bouquetNr_; ++i)
            if (root.child(i).text == bouquetName_) bouquetNr_ = root.child(i).data.Number;
        if (!bouquetNr_) {
            std::optional<TListData> data = NewBouquet(c_.set, BouquetKind::Provider, c_.ui);
            if (!data) return std::nullopt;
            data->Locked = false;
            root.add(bouquetName_, *data);
            // Sorting can move the new node, which is why the bouquet's number is remembered and
            // not its index in the tree.
            root.sortByText();
            treeChanged_ = true;
            bouquetNr_ = data->Number;
        }
        // Only the version-2 "bouquets" file holds provider bouquets.
        if (c_.set.SettingsVersion != 2)
            c_.ui.message(BoxKind::Warning, c_.ui.tr(kProviderNotSaved, {bouquetName_}));
        return bouquetNr_;
    }

    // Takes over the descriptive values and flags only. Identity, running numbers, position,
    // frequency and PIDs stay those of the loaded service, so bouquet entries that refer to it
    // remain valid. If either set lacks the identity, the row is passed over.
    void update(const DiffRow& row) {
        ServiceRow* ours = c_.set.cdsSERV.getMutable(row.key);
        const ServiceRow* theirs = c_.other.cdsSERV.get(row.key);
        if (!ours || !theirs) return;
        ours->servName = theirs->servName;
        ours->servCleanName = theirs->servCleanName;
        ours->servCleanNameUpper = theirs->servCleanNameUpper;
        ours->servPackage = theirs->servPackage;
        ours->servPackageUpper = theirs->servPackageUpper;
        ours->servSatSystem = theirs->servSatSystem;
        ours->servModulation = theirs->servModulation;
        ours->servTrExtra = theirs->servTrExtra;
        // The other file's flags replace the loaded service's flags; they are not combined with
        // them.
        ours->servFlags = theirs->servFlags | kFlagOwnMark;
        ours->servFileFlag80 = theirs->servFileFlag80;
        const bool translit = c_.options.Transliteration;
        std::string newName = CleanText(theirs->servName, translit);
        // The old text comes from the row, because the loaded service already holds the new name
        // here. A service "One/PackA" renamed to "Two" with package "PackB" is logged as
        // "One/PackA" with the new text "Two/PackB".
        logs_.push_back({LogItem::Updated,
                         row.oldNamePackage,
                         FormatPosition(ours->servPos),
                         newName + "/" + CleanText(theirs->servPackage, translit),
                         {}});
        // Keyed by servAceNr, the number by which bouquet entries refer to their service. The name
        // is moved only now, after the log row has used it.
        renamed_[ours->servAceNr] = std::move(newName);
        ++counts_.updated;
    }

    // Only notes the deletion; the service stays in the table until deleteServices(). Its name
    // goes into the log row now, because the service is gone when the log is written. Two ticked
    // rows of one identity raise its count to 2.
    void remove(const DiffRow& row) {
        const ServiceRow* ours = c_.set.cdsSERV.get(row.key);
        if (!ours) return;
        ++deleteRows_[row.key];
        logs_.push_back({LogItem::Deleted, ours->servName, ShownPosition(row, c_.ui), {}, row.key});
        ++counts_.deleted;
    }

    // Every entry of an updated service takes its new cleaned name: one pass per entry table. An entry
    // that stands for an alternatives group keeps the group's name, by which its members are found.
    void renameEntries() {
        if (renamed_.empty()) return;
        for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio, BouquetKind::Provider}) {
            EntryTable& table = c_.set.entries(kind);
            for (size_t i = 0; i < table.size(); ++i) {
                auto it = renamed_.find(table[i].AceNr);
                // AceNr 0 marks an entry without a service, as keepGroups() sets it when it finds
                // none, so it must not match any name.
                if (it == renamed_.end() || table[i].AceNr == 0 || !table[i].AltFilename.empty()) continue;
                EntryRow& e = table.mutableRow(i);
                e.Name = it->second;
                touched_.insert({kind, e.SetNr});
            }
        }
    }

    // Deleted services leave with their bouquet entries and alternatives members: one pass per table.
    void deleteServices() {
        // The order of the steps matters. Alternatives members go first, so that keepGroups() sees
        // only those that remain. It then gives group entries a remaining member's identity before
        // the entries are erased, as they would otherwise go with the deleted service.
        if (deleteRows_.empty()) return;
        FileSet& set = c_.set;
        set.cdsAlt.eraseIf([&](const AltRow& a) { return deleteRows_.count(a.key()) != 0; });
        keepGroups();
        for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio, BouquetKind::Provider}) {
            // The test also counts and notes the bouquets it touches, so it has to run exactly
            // once for an entry. A service with two TV entries and one provider entry ends up with
            // a count of 3.
            set.entries(kind).eraseIf([&](const EntryRow& e) {
                auto it = deleteRows_.find(e.key());
                if (it == deleteRows_.end()) return false;
                ++entriesRemoved_[e.key()];
                touched_.insert({kind, e.SetNr});
                return true;
            });
        }
        // As many rows of an identity as there were ticked rows for it.
        std::unordered_map<ServiceKey, int, ServiceKeyHash> left = deleteRows_;
        // With two rows of an identity and one ticked, the first row brings the count from 1 to 0
        // and goes; the second meets 0 and stays.
        set.cdsSERV.eraseIf([&](const ServiceRow& s) {
            auto it = left.find(s.key());
            if (it == left.end() || it->second == 0) return false;
            --it->second;
            return true;
        });
    }

    // A bouquet entry that stands for an alternatives group carries its first member's identity. When
    // that member goes and the group keeps others, the entry takes the next member's identity, so the
    // group stays in its bouquet.
    void keepGroups() {
        // Relies on deleteServices() having erased the deleted members already and not yet the
        // bouquet entries. The provider table is not searched.
        FileSet& set = c_.set;
        // The first remaining member of each group (file name and group name), made at the first need.
        std::unordered_map<std::string, const AltRow*> firstMember;
        bool built = false;
        // The zero byte keeps the two parts apart: without it, file "ab" with group "c" and file
        // "a" with group "bc" would give the same key.
        auto groupKey = [](const std::string& file, const std::string& name) { return file + '\0' + name; };
        for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio}) {
            EntryTable& table = set.entries(kind);
            bool rekeyed = false;
            for (size_t i = 0; i < table.size(); ++i) {
                const EntryRow& e = table[i];
                if (e.AltFilename.empty() || !deleteRows_.count(e.key())) continue;
                if (!built) {
                    // The map points into the rows of cdsAlt, so that table must not change while
                    // it is in use.
                    for (const AltRow& a : set.cdsAlt.rows()) {
                        const AltRow*& first = firstMember[groupKey(a.altFileName, a.altDescr)];
                        // The lowest sequence number wins. When member 0 of the group 0, 1, 2 has
                        // been deleted, member 1 becomes the first.
                        if (!first || a.altSeqNr < first->altSeqNr) first = &a;
                    }
                    built = true;
                }
                auto found = firstMember.find(groupKey(e.AltFilename, e.Name));
                // The group has no members left. Its entry keeps the deleted identity, and
                // deleteServices() then erases it with the others.
                if (found == firstMember.end()) continue;
                const AltRow* next = found->second;
                EntryRow& keep = table.mutableRow(i);
                keep.SID = next->altSID;
                keep.Uniq = next->altUniq;
                keep.TSID = next->altTSID;
                keep.NID = next->altNID;
                keep.ServType = next->altServType;
                // The key is built from the fields just set, so this finds the next member's
                // service. A member without a service in the set leaves the entry with number 0.
                const ServiceRow* service = set.cdsSERV.get(keep.key());
                keep.AceNr = service ? service->servAceNr : 0;
                touched_.insert({kind, keep.SetNr});
                rekeyed = true;
            }
            // The identity fields were changed in place, so the lookup by identity has to be
            // rebuilt; once per table is enough.
            if (rekeyed) table.reindex();
        }
    }

    void writeLog() {
        UiPort& ui = c_.ui;
        for (const LogItem& l : logs_) {
            switch (l.kind) {
                case LogItem::Added:
                    ui.logTr('i', "Compare services: service % on satellite at % added", {l.name, l.pos});
                    break;
                case LogItem::InBouquet:
                    ui.logTr('i', "Compare services: service % on satellite at % added to bouquet %",
                             {l.name, l.pos, l.extra});
                    break;
                case LogItem::Updated:
                    ui.logTr('i',
                             "Compare services: service/package % on satellite at % updated. New "
                             "servicename/package: %",
                             {l.name, l.pos, l.extra});
                    break;
                case LogItem::Deleted: {
                    // A service that was in no bouquet has no count here and is logged with 0.
                    auto it = entriesRemoved_.find(l.key);
                    std::string n = std::to_string(it == entriesRemoved_.end() ? 0 : it->second);
                    ui.logTr('i',
                             "Compare services: service % on satellite at % deleted from services and from % "
                             "bouquets",
                             {l.name, l.pos, n});
                    break;
                }
            }
        }
        const std::string added = std::to_string(counts_.added);
        const std::string deleted = std::to_string(counts_.deleted);
        const std::string updated = std::to_string(counts_.updated);
        ui.logTr('i', "Compare and merge services files:");
        ui.logTr('i', " % services added to active fileset", {added});
        ui.logTr('i', " % services deleted from active fileset", {deleted});
        ui.logTr('i', " % servicenames updated in active fileset", {updated});
    }

    // The tree is reported only when the merge made a bouquet; entries put into an existing one do
    // not change it.
    void finish() {
        EditorHooks& hooks = c_.hooks;
        if (treeChanged_) hooks.treeChanged();
        ShownBouquet* shown = c_.shown;
        if (shown && shown->shown()) {
            // Kind and number are taken before ShowDetails() loads the bouquet again, and kind()
            // is read only while a bouquet is shown.
            const BouquetKind kind = *shown->kind();
            const int32_t setNr = shown->DetSetNr();
            shown->ShowDetails(c_.set, kind, setNr);
            if (touched_.count({kind, setNr})) shown->markChanged();
            hooks.shownBouquetChanged();
        }
        hooks.setChanged();
        hooks.updateCounters();
        hooks.repaintServices();
        // The option silences only this box; the same three counts are in the log either way.
        if (c_.showResultMsg)
            c_.ui.message(
                BoxKind::Info,
                c_.ui.tr("Compare and merge services files:~ % services added to active fileset~ % "
                         "services deleted from active fileset~ % servicenames updated in active "
                         "fileset~~New and updated services are marked with flag \"X\" and different "
                         "line color in the serviceslist.",
                         {std::to_string(counts_.added), std::to_string(counts_.deleted),
                          std::to_string(counts_.updated)}));
    }

    MergeContext& c_;
    const std::string& bouquetName_;
    MergeCounts counts_;
    int32_t nextAceNr_ = 0;
    bool bouquetLooked_ = false;
    std::optional<int32_t> bouquetNr_;
    bool treeChanged_ = false;
    // New cleaned name by servAceNr, filled by update() and used by renameEntries().
    std::unordered_map<int32_t, std::string> renamed_;
    // Number of ticked "Delete" rows for each identity.
    std::unordered_map<ServiceKey, int, ServiceKeyHash> deleteRows_;
    // Bouquet entries erased for each deleted identity, over all three tables.
    std::unordered_map<ServiceKey, int, ServiceKeyHash> entriesRemoved_;
    // Bouquets whose entries were added, renamed, given another identity or erased.
    std::set<std::pair<BouquetKind, int32_t>> touched_;
    std::vector<LogItem> logs_;
};

}  // namespace

// An empty name passes both tests; for the merge it means that no bouquet is wanted.
bool AcceptsMergeBouquetName(std::string_view name, UiPort& ui) {
    for (char ch : name) {
        // Without the cast, bytes of UTF-8 letters could be negative where char is signed and
        // would count as control characters: the first byte of "é", 0xC3, would be -61 and thus
        // below 0x20.
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7f) {
            ui.message(BoxKind::Error, ui.tr("A bouquet name cannot contain control characters."));
            return false;
        }
    }
    // The limit is in bytes, not characters, so a name with accented letters reaches it sooner. A
    // name of exactly the limit is accepted.
    if (name.size() > BouquetTreeEditor::kMaxProviderNameBytes) {
        ui.message(BoxKind::Error, ui.tr("A provider bouquet name can have at most % bytes.",
                                         {std::to_string(BouquetTreeEditor::kMaxProviderNameBytes)}));
        return false;
    }
    return true;
}

// The name is taken as it is; the dialog has it tested by AcceptsMergeBouquetName() before it
// calls this.
MergeCounts MergeDifferences(MergeContext& c, const std::vector<DiffRow>& rows,
                             const std::string& bouquetName) {
    return Merge(c, bouquetName).run(rows);
}

}  // namespace kestrova
