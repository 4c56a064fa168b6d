// Switching the shown bouquet in the program's window, every part installed, on the offscreen
// platform: a click on another node of the bouquet tree stores the shown bouquet, shows the next,
// lays out the contents list and paints it once. 100,000 services in 500 TV bouquets of 200 entries,
// the shown bouquet unchanged or edited; and a tenth of that set, whose bouquets are as large, which
// shows what of the time grows with the set. Built where the window's libraries are linked in.
#if __has_include("InstallParts.h")

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <array>
#include <memory>
#include <string>

#include "EditingLists.h"
#include "InstallParts.h"
#include "QtUiPort.h"
#include "Secrets.h"
#include "SettingsStore.h"
#include "SyntheticServices.h"
#include "TFormMain.h"

namespace {

using namespace kestrova;
using namespace kestrova::ui;

constexpr size_t kPerBouquet = 200;

QApplication& App() {
    // Kept to the end of the process: the window's statics may still reach it at exit.
    static int argc = 1;
    static char name[] = "kestrova_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// No box may wait for a user here.
class SilentPort : public QtUiPort {
  public:
    using QtUiPort::QtUiPort;
    void message(BoxKind, std::string_view) override {}
    Answer ask(BoxKind, std::string_view, Buttons) override { return Answer::Cancel; }
    bool selectDir(std::string&, bool) override { return false; }
};

// Runs the event loop for a while, so the start's timers have fired.
void Settle(int ms = 600) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct Window {
    QTemporaryDir dir;
    QTemporaryDir setDir;
    SettingsStore settings{dir.path() + "/Kestrova.ini"};
    SecretStore secrets{std::make_unique<MemorySecretBackend>()};
    Config config;
    ShellContext context{settings, secrets, config, {}, "0.1.0.0"};
    QTimer closer;
    std::unique_ptr<TFormMain> main;
    QTreeView* tree = nullptr;
    QTableView* contents = nullptr;
    bool ready = false;

    explicit Window(size_t services) {
        App();
        const std::string folder = setDir.path().toStdString();
        if (!bench::WriteSyntheticSet(folder, services, services / kPerBouquet, services, 0)) return;
        main = std::make_unique<TFormMain>(
            context, [](TFormMain& m) { return std::make_unique<SilentPort>(m); }, &MakeEditingLists);
        // The start's own notes and questions are closed as they come.
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        closer.start(20);
        main->createDialogs();
        InstallParts(*main, context);
        main->FormShow();
        main->resize(1400, 900);
        main->show();
        Settle();
        if (!main->session().openFolder(folder)) return;
        Settle();
        tree = main->findChild<QTreeView*>("tv");
        contents = main->findChild<QTableView*>("lvDet");
        ready = tree && contents && tree->model()->rowCount() > 0;
    }

    // The node of TV bouquet b (the first root holds the TV bouquets).
    QModelIndex node(int b) const {
        QAbstractItemModel* m = tree->model();
        return m->index(b, 0, m->index(0, 0));
    }

    // What a plain click on a node does to the tree's selection. The phases' times add up in
    // `spent` (store and show, the contents list's paint, the rest of the frame).
    void click(int b) {
        QElapsedTimer t;
        t.start();
        const QModelIndex i = node(b);
        tree->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        spent[0] += t.nsecsElapsed();
        t.restart();
        // The layout and one paint of the contents list, then the rest of the frame: what the
        // switch left for the event loop, the other widgets it marked for painting included.
        contents->viewport()->repaint();
        spent[1] += t.nsecsElapsed();
        t.restart();
        QApplication::processEvents();
        spent[2] += t.nsecsElapsed();
    }
    std::array<qint64, 3> spent{};
};

void BM_WindowSwitchBouquet(benchmark::State& state) {
    Window w(static_cast<size_t>(state.range(0)));
    const bool edited = state.range(1) == 1;
    if (!w.ready) {
        state.SkipWithError("the window did not load the set");
        return;
    }
    const int bouquets = w.tree->model()->rowCount(w.tree->model()->index(0, 0));
    ShownBouquet& shown = static_cast<EditingLists&>(w.main->lists()).shown();
    const std::string first = shown.DetName();
    w.click(1);
    if (shown.DetName() == first || w.contents->model()->rowCount() < int(kPerBouquet)) {
        state.SkipWithError(("the click did not show the next bouquet: " + first + " / " + shown.DetName() +
                             ", " + std::to_string(w.contents->model()->rowCount()) + " rows")
                                .c_str());
        return;
    }
    int next = 2;
    w.spent = {};
    for (auto _ : state) {
        if (edited) shown.markChanged();
        w.click(next);
        next = (next + 1) % bouquets;
        benchmark::DoNotOptimize(w.contents->model()->rowCount());
    }
    const double n = static_cast<double>(state.iterations()) * 1e6;
    state.counters["show_ms"] = static_cast<double>(w.spent[0]) / n;
    state.counters["paint_ms"] = static_cast<double>(w.spent[1]) / n;
    state.counters["rest_ms"] = static_cast<double>(w.spent[2]) / n;
}
BENCHMARK(BM_WindowSwitchBouquet)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

#endif
