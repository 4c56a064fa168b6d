// Cut, copy and paste, deleting and locking over 100,000 generated services: 10,000 of them
// copied into a clipboard block, the block pasted into an empty set and into a bouquet, deleted
// from the set and from every bouquet, and locked and unlocked. The work of a command includes
// the services list showing the table again.
#if __has_include("ClipboardCommands.h")

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BouquetTreeEditor.h"
#include "ClipboardCommands.h"
#include "EditorHooks.h"
#include "FileSet.h"
#include "FlagsAndLocks.h"
#include "ListOptions.h"
#include "ListsContext.h"
#include "Options.h"
#include "QuietUi.h"
#include "ServiceCommands.h"
#include "ServiceView.h"
#include "ServicesDb.h"
#include "ShownBouquet.h"
#include "SyntheticServices.h"

namespace {

using namespace kestrova;

constexpr size_t kServices = 100000;
constexpr size_t kSelected = 10000;
constexpr int32_t kBouquets = 50;

const std::string& Database() {
    static const std::string db = bench::SyntheticServicesDb(kServices, kServices / 20 + 1);
    return db;
}

// The generated set with every service in one of 50 TV bouquets.
void Fill(FileSet& s) {
    FileSetOptions options;
    bench::QuietUi ui;
    ReadServices(Database(), "lamedb", s, false, options, ui);
    for (int32_t b = 0; b < kBouquets; ++b)
        s.tree.tv().add("Bouquet " + std::to_string(b),
                        TListData{"userbouquet.b" + std::to_string(b) + ".tv", b, false});
    s.cdsFTV.reserve(s.cdsSERV.size());
    for (size_t i = 0; i < s.cdsSERV.size(); ++i) {
        const ServiceRow& r = s.cdsSERV[i];
        EntryRow e;
        e.SeqNr = static_cast<int32_t>(i);
        e.Name = r.servCleanName;
        e.SID = r.servSID;
        e.Uniq = r.servUniq;
        e.TSID = r.servTSID;
        e.NID = r.servNID;
        e.ServType = r.servType;
        e.SetNr = static_cast<int32_t>(i % kBouquets);
        e.AceNr = r.servAceNr;
        s.cdsFTV.append(std::move(e));
    }
}

struct Editor {
    FileSetOptions fileOptions;
    ListOptions options;
    bench::QuietUi ui;
    EditorHooks hooks;
    FileSet set;
    ServiceView view{fileOptions, options, ui, hooks};
    ShownBouquet shown{fileOptions, options, ui, hooks};
    BouquetTreeEditor tree{set, shown, options, ui, hooks};
    ListsContext ctx{set, view, shown, tree, fileOptions, options, ui, hooks};

    // filled: the generated set; else an empty one with one empty bouquet.
    explicit Editor(bool filled) {
        if (filled)
            Fill(set);
        else
            set.tree.tv().add("Empty", TListData{"userbouquet.empty.tv", 0, false});
        options.ShowResultMsg = false;
        options.ConfirmDelete = false;
        view.attach(set);
        tree.attach(set);
        shown.ShowDetails(set, BouquetKind::TV, 0);
    }
    // Every tenth row of the list.
    void selectSpread() {
        std::vector<size_t> rows;
        rows.reserve(kSelected);
        for (size_t i = 0; i < kSelected; ++i)
            rows.push_back(i * (view.rowCount() / kSelected));
        view.setSelection(std::move(rows));
    }
};

void BM_ClipboardCopy(benchmark::State& state) {
    Editor e(true);
    MemoryClipboard board;
    PrivateClipboard records;
    ClipboardContext clip{records, board};
    for (auto _ : state) {
        e.selectSpread();
        benchmark::DoNotOptimize(CutOrCopyServices(e.ctx, clip, false));
    }
    state.counters["bytes"] = static_cast<double>(board.data ? board.data->size() : 0);
}
BENCHMARK(BM_ClipboardCopy)->Unit(benchmark::kMillisecond);

// 0: into the services list of an empty set; 1: into an empty bouquet of the set. The block comes
// from another instance, so every record is read and checked.
void BM_ClipboardPaste(benchmark::State& state) {
    const bool bouquet = state.range(0) == 1;
    MemoryClipboard board;
    {
        Editor source(true);
        PrivateClipboard records;
        ClipboardContext clip{records, board};
        source.selectSpread();
        CutOrCopyServices(source.ctx, clip, false);
    }
    Editor e(bouquet);
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PrivateClipboard records;
        ClipboardContext clip{records, board};
        if (bouquet) {
            e.shown.discardRows();
            e.set.cdsFTV.eraseIf([](const EntryRow& r) { return r.SetNr == 0; });
            e.shown.ShowDetails(e.set, BouquetKind::TV, 0);
        } else {
            e.set.cdsSERV.clear();
            e.set.HighAceNr = 0;
            e.view.attach(e.set);
        }
        state.ResumeTiming();
        added = bouquet ? PasteIntoShownBouquet(e.ctx, clip) : PasteIntoServices(e.ctx, clip);
        benchmark::DoNotOptimize(added);
    }
    state.SetLabel(bouquet ? "into a bouquet" : "into an empty set");
    state.counters["added"] = added;
}
BENCHMARK(BM_ClipboardPaste)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DeleteServices(benchmark::State& state) {
    int deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Editor>(true);
        e->selectSpread();
        state.ResumeTiming();
        deleted = DeleteServices(e->ctx);
        benchmark::DoNotOptimize(deleted);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["deleted"] = deleted;
}
BENCHMARK(BM_DeleteServices)->Unit(benchmark::kMillisecond)->Iterations(10);

// One lock and one unlock of the same services.
void BM_LockServices(benchmark::State& state) {
    Editor e(true);
    int toggled = 0;
    for (auto _ : state) {
        e.selectSpread();
        toggled = ToggleServiceLocks(e.ctx);
        e.selectSpread();
        toggled += ToggleServiceLocks(e.ctx);
        benchmark::DoNotOptimize(toggled);
    }
    state.counters["toggled"] = toggled;
}
BENCHMARK(BM_LockServices)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
