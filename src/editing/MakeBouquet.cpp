/*
 * Fills provider bouquets with services, by satellite position or by package, and holds the logic
 * of the dialog that picks or creates a target bouquet. Runs go through ProviderFill, which writes
 * rows straight into the entry table and puts off sorting, redisplay and the not-saved notice
 * until finish(). RunBouquets sits on top and maps each name to one bouquet number, making the
 * bouquet when there is none. A service already in its target is logged and skipped. When
 * NewBouquet gives nothing, a run stops but keeps and finishes what it has added.
 */
#include "MakeBouquet.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "BouquetRows.h"
#include "NewBouquet.h"
#include "ProviderNotice.h"
#include "ServiceColumns.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

constexpr size_t kProgressStep = 25;

// Orders names for RunBouquets' map; two names that compare equal share one entry and so one
// bouquet.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return CompareNoCaseAscii(a, b) < 0; }
};

// Appends provider rows for one command: the shown bouquet is stored first and shown again at the
// end when it got rows; new bouquets get their nodes, sorted once at the end.
class ProviderFill {
  public:
    explicit ProviderFill(ListsContext& c) : c_(c), table_(c.set.cdsFBQ) {
        // holds() and NextSeqNr read the table, so edits still in the shown bouquet must be
        // written there before the first row is added.
        if (c_.shown.shown()) c_.shown.StoreDetails(c_.set);
    }

    // The set number of the first provider bouquet named exactly so.
    std::optional<int32_t> existing(const std::string& name) {
        // Built on the first call and not refreshed: bouquets made later are missing, so callers
        // must remember those, as RunBouquets does. emplace keeps the first of two equal names.
        if (!existingBuilt_) {
            const BouquetRoot& root = c_.set.tree.providers();
            for (size_t i = 0; i < root.size(); ++i)
                existing_.emplace(root.child(i).text, root.child(i).data.Number);
            existingBuilt_ = true;
        }
        auto it = existing_.find(name);
        if (it == existing_.end()) return std::nullopt;
        return it->second;
    }

    // A new provider bouquet with its node; none when NewBouquet is at its limit.
    std::optional<int32_t> make(const std::string& name) {
        std::optional<TListData> data = NewBouquet(c_.set, BouquetKind::Provider, c_.ui);
        if (!data) return std::nullopt;
        c_.set.tree.providers().add(name, *data);
        nodesAdded_ = true;
        return data->Number;
    }

    bool holds(int32_t setNr, const ServiceRow& s) const { return table_.find(setNr, s.key()) >= 0; }

    void append(int32_t setNr, const ServiceRow& s) {
        // NextSeqNr is asked once per bouquet, then counted on from here: a first answer of 5
        // gives three appended services 5, 6 and 7. Nothing else may add rows to that bouquet
        // during the run.
        auto [it, fresh] = next_.try_emplace(setNr, 0);
        if (fresh) it->second = NextSeqNr(table_, setNr);
        table_.append(ServiceEntry(s, setNr, it->second++));
        touched_.insert(setNr);
    }

    void finish() {
        if (nodesAdded_) {
            c_.set.tree.providers().sortByText();
            c_.hooks.treeChanged();
        }
        // Rows were appended to the table behind the displayed bouquet, so it is loaded again, but
        // only if it is a provider bouquet that got some.
        if (c_.shown.isProvider() && touched_.count(c_.shown.DetSetNr())) {
            c_.shown.ShowDetails(c_.set, BouquetKind::Provider, c_.shown.DetSetNr());
            c_.shown.markChanged();
        }
        if (!touched_.empty() || nodesAdded_) NoteProviderBouquetsNotSaved(c_.set, c_.ui);
    }

  private:
    ListsContext& c_;
    EntryTable& table_;
    std::unordered_map<std::string, int32_t> existing_;
    bool existingBuilt_ = false;
    std::unordered_map<int32_t, int32_t> next_;
    std::set<int32_t> touched_;
    bool nodesAdded_ = false;
};

// The bouquets one "for each" run has made or found, by name.
template <class Less>
class RunBouquets {
  public:
    explicit RunBouquets(ProviderFill& fill) : fill_(fill) {}
    struct Found {
        int32_t number;
        bool fresh;
    };
    std::optional<Found> resolve(const std::string& name) {
        // run_ compares with Less, while existing() below wants the exact spelling. Under
        // NoCaseLess, "ABC" then "abc" gives one bouquet, that of the first spelling met; "abc" is
        // then not looked up in the tree.
        if (auto it = run_.find(name); it != run_.end()) return Found{it->second, false};
        // Found bouquets join the run at once, so a second run sends a package's other spellings
        // where the first did, even when everything is in that bouquet already.
        if (auto nr = fill_.existing(name)) {
            run_.emplace(name, *nr);
            return Found{*nr, false};
        }
        std::optional<int32_t> made = fill_.make(name);
        if (!made) return std::nullopt;
        run_.emplace(name, *made);
        created_.push_back(name);
        return Found{*made, true};
    }
    void note(const std::string& name, int32_t number) { run_.emplace(name, number); }
    size_t createdCount() const { return created_.size(); }
    std::string createdNames() const {
        std::string out;
        for (const std::string& n : created_) {
            if (!out.empty()) out += ", ";
            out += n;
        }
        return out;
    }

  private:
    ProviderFill& fill_;
    std::map<std::string, int32_t, Less> run_;
    std::vector<std::string> created_;
};

// The toolbar off and the progress window up for a run over n services.
class Progress {
  public:
    Progress(UiPort& ui, size_t n) : ui_(ui) {
        ui_.setToolbarEnabled(false);
        ui_.showWait(WaitCommand::Init, 0, static_cast<int>(n), 0);
        ui_.processEvents();
    }
    void at(size_t i) {
        if (i % kProgressStep == 0) ui_.showWait(WaitCommand::Pos, 0, 0, static_cast<int>(i));
    }
    // May be called more than once; the destructor relies on that, and it covers any way out of
    // the block.
    void close() {
        if (closed_) return;
        closed_ = true;
        ui_.showWait(WaitCommand::Free, 0, 0, 0);
        ui_.setToolbarEnabled(true);
    }
    ~Progress() { close(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

  private:
    UiPort& ui_;
    bool closed_ = false;
};

void SelectFirstTvBouquet(ListsContext& c) {
    BouquetRoot& tv = c.set.tree.tv();
    // With no TV bouquet the selection stays as it was and no hook is called.
    if (tv.empty()) return;
    c.tree.selectOnly(TreeItem{BouquetKind::TV, &tv.child(0)});
    c.hooks.treeSelectionChanged();
}

std::string SatelliteBouquetName(const FileSet& set, int32_t pos) {
    // A position without a row, or with a nameless one, is named by its number: 192 gives
    // "@Satellite at 192".
    if (const PosRow* p = FindPosition(set.cdsPos, pos); p && !p->PosName.empty()) return "@" + p->PosName;
    return "@Satellite at " + std::to_string(pos);
}

// The "for each" runs: every service the list shows goes into the bouquet its name gives.
template <class Less, class NameOf>
int FillPerName(ListsContext& c, NameOf nameOf, std::string_view duplicateWarning, std::string_view summary) {
    const size_t n = c.services.rowCount();
    ProviderFill fill(c);
    RunBouquets<Less> run(fill);
    int added = 0;
    {
        // This inner block ends the progress display and enables the toolbar again before the
        // result message appears.
        Progress progress(c.ui, n);
        for (size_t i = 0; i < n; ++i) {
            progress.at(i);
            const ServiceRow& s = c.services.service(i);
            // Three different services named A, B, A with no such bouquets yet: the first two make
            // one each, the third finds A in the run, and the summary gets 3 added, 2 created and
            // "A, B".
            const std::string name = nameOf(i, s);
            auto found = run.resolve(name);
            if (!found) break;
            if (fill.holds(found->number, s)) {
                c.ui.logTr('w', duplicateWarning, {s.servCleanName, name});
                continue;
            }
            fill.append(found->number, s);
            ++added;
            c.ui.logTr('i', "Service % added to bouquet % (%)",
                       {s.servCleanName, name, std::to_string(found->number)});
            run.note(name, found->number);
        }
        if (added > 0) c.hooks.setChanged();
        fill.finish();
        c.hooks.updateCounters();
        SelectFirstTvBouquet(c);
    }
    if (c.options.ShowResultMsg) {
        c.ui.message(BoxKind::Info,
                     c.ui.tr(summary, {std::to_string(added), std::to_string(run.createdCount()),
                                       run.createdNames()}));
    }
    return added;
}

}  // namespace

// names_ and numbers_ run in parallel, in the tree's order at this moment. A proposal that names
// an existing bouquet becomes the selection instead of a new name; otherwise ok() would refuse it
// as a duplicate.
void AddToBouquet::show(const FileSet& set, std::string proposal) {
    names_.clear();
    numbers_.clear();
    selected_.reset();
    result_.reset();
    const BouquetRoot& root = set.tree.providers();
    for (size_t i = 0; i < root.size(); ++i) {
        names_.push_back(root.child(i).text);
        numbers_.push_back(root.child(i).data.Number);
    }
    newName_ = std::move(proposal);
    if (newName_.empty()) return;
    auto it = std::find(names_.begin(), names_.end(), newName_);
    if (it != names_.end()) {
        selected_ = static_cast<size_t>(it - names_.begin());
        newName_.clear();
    }
}

void AddToBouquet::select(std::optional<size_t> index) {
    // An index past the end counts as no selection, and then a typed name is kept.
    if (index && *index >= names_.size()) index.reset();
    selected_ = index;
    if (selected_) newName_.clear();
}

// A new name takes precedence over a selection. result_ is set only on the way to true, so after a
// refusal it is empty.
bool AddToBouquet::ok(ListsContext& c) {
    result_.reset();
    if (newName_.empty() && !selected_) {
        c.ui.message(BoxKind::Error, c.ui.tr("No selection made and no new Bouquet name provided!"));
        return false;
    }
    if (newName_.empty()) {
        result_ = AddBouquetResult{names_[*selected_], numbers_[*selected_], false};
        return true;
    }
    if (std::find(names_.begin(), names_.end(), newName_) != names_.end()) {
        c.ui.message(
            BoxKind::Error,
            c.ui.tr("Bouquet % already exists, enter a different name or leave the new name blank and "
                    "click on a existing bouquet.",
                    {newName_}));
        return false;
    }
    if (!c.tree.acceptsName(BouquetKind::Provider, newName_)) return false;
    std::optional<TListData> data = NewBouquet(c.set, BouquetKind::Provider, c.ui);
    if (!data) return false;
    BouquetRoot& root = c.set.tree.providers();
    // The node is used again after the sort, so this counts on sortByText not relocating nodes.
    BouquetNode& node = root.add(newName_, *data);
    root.sortByText();
    c.hooks.treeChanged();
    c.tree.clearSelection();
    c.tree.selectOnly(TreeItem{BouquetKind::Provider, &node});
    c.hooks.treeSelectionChanged();
    result_ = AddBouquetResult{newName_, data->Number, true};
    return true;
}

int MakeBouquetForSatellite(ListsContext& c, AddBouquetDialog& dialog) {
    if (c.services.selectedCount() != 1) return 0;
    const size_t row = *c.services.firstSelected();
    // Both values are copied now; the dialog may create a bouquet and change the tree, and the
    // selected row is not read again after it.
    const int32_t pos = c.services.service(row).servPos;
    const std::string posText = c.services.cellText(row, ServCol::SatPos);
    if (c.shown.shown()) c.shown.StoreDetails(c.set);

    std::string proposal;
    if (const PosRow* p = FindPosition(c.set.cdsPos, pos); p && !p->PosName.empty())
        proposal = "@" + p->PosName;
    std::optional<AddBouquetResult> choice = dialog.choose(proposal);
    if (!choice) return 0;

    // Built only after the dialog, so a cancel returns before any row work. A bouquet made through
    // AddToBouquet::ok already has its sorted node, which leaves finish() only the rows to deal
    // with.
    ProviderFill fill(c);
    const int32_t setNr = choice->number;
    const std::string& name = choice->name;
    // Both sides are normalised, so servPos values that differ but have the same NormalPosition
    // count as one satellite.
    const int32_t wanted = NormalPosition(pos);
    int added = 0;
    // The whole table in the list's order, whatever the filter shows.
    for (uint32_t t : c.services.preparedOrder(c.services.order())) {
        // t is a row of cdsSERV, not of the visible list, so the service is read from the table
        // and not through c.services.
        const ServiceRow& s = c.set.cdsSERV[t];
        if (NormalPosition(s.servPos) != wanted) continue;
        if (fill.holds(setNr, s)) {
            c.ui.logTr('w', "Create bouquet % for satellite position %: service % already in bouquet %",
                       {name, posText, s.servCleanName, name});
            continue;
        }
        fill.append(setNr, s);
        ++added;
        c.ui.logTr('i', choice->isNew ? "Service % added to new bouquet %" : "Service % added to bouquet %",
                   {s.servCleanName, name});
    }
    fill.finish();
    c.hooks.updateCounters();
    if (c.options.ShowResultMsg)
        c.ui.message(BoxKind::Info, c.ui.tr("% Services added to Bouquet %", {std::to_string(added), name}));
    if (added > 0) c.hooks.setChanged();
    return added;
}

int MakeBouquetsPerSatellite(ListsContext& c) {
    return FillPerName<std::less<std::string>>(
        c, [&](size_t, const ServiceRow& s) { return SatelliteBouquetName(c.set, s.servPos); },
        "Creating bouquet per position: service % already in bouquet %",
        "% services added to bouquets per satellite.~~% new bouquets created:~%");
}

int MakeBouquetForPackage(ListsContext& c) {
    if (c.services.selectedCount() != 1) return 0;
    const std::string package = c.services.cellText(*c.services.firstSelected(), ServCol::Package);
    const size_t n = c.services.rowCount();
    ProviderFill fill(c);
    RunBouquets<NoCaseLess> run(fill);
    int added = 0;
    {
        Progress progress(c.ui, n);
        // One buffer serves all rows, so it has to be cleared before each append.
        std::string text;
        for (size_t i = 0; i < n; ++i) {
            progress.at(i);
            text.clear();
            c.services.appendCellText(i, ServCol::Package, text);
            if (text != package) continue;
            const ServiceRow& s = c.services.service(i);
            // Resolved only once a row matches: the first match finds or makes the bouquet, later
            // ones get it from the run.
            auto found = run.resolve(package);
            if (!found) break;
            if (fill.holds(found->number, s)) {
                c.ui.logTr('w', "Creating bouquet per package: service % already in bouquet %",
                           {s.servCleanName, package});
                continue;
            }
            fill.append(found->number, s);
            ++added;
            c.ui.logTr('i', "Service % added to bouquet % (%)",
                       {s.servCleanName, package, std::to_string(found->number)});
            run.note(package, found->number);
        }
        if (added > 0) c.hooks.setChanged();
        fill.finish();
        c.hooks.updateCounters();
        SelectFirstTvBouquet(c);
    }
    if (c.options.ShowResultMsg)
        c.ui.message(BoxKind::Info,
                     c.ui.tr("% Services added to Bouquet %", {std::to_string(added), package}));
    return added;
}

// NoCaseLess joins packages that differ only in case, unlike MakeBouquetForPackage, which takes
// just the rows whose text equals the selected one exactly.
int MakeBouquetsPerPackage(ListsContext& c) {
    return FillPerName<NoCaseLess>(
        c, [&](size_t i, const ServiceRow&) { return c.services.cellText(i, ServCol::Package); },
        "Creating bouquet per package: service % already in bouquet %",
        "% Services added to Bouquets per package.~~% new Bouquets created:~%");
}

}  // namespace kestrova
