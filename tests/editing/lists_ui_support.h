#pragma once
// The main window with the editing lists over a settings file of its own, a port that also
// answers input boxes, and helpers to click and read the lists.
#include <QAbstractItemView>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTreeView>
#include <deque>
#include <functional>
#include <optional>

#include "BouquetTreeModel.h"
#include "ContentsModel.h"
#include "EditingLists.h"
#include "RealSet.h"
#include "ServicesModel.h"
#include "test_ui_support.h"

namespace kestrova::ui::test {

class ListsUi : public ScriptedQtUi {
  public:
    using ScriptedQtUi::ScriptedQtUi;
    bool inputBox(std::string_view caption, std::string_view prompt, std::string& value) override {
        inputs.push_back({std::string(caption), std::string(prompt), value});
        if (inputAnswers.empty()) return false;
        std::optional<std::string> a = inputAnswers.front();
        inputAnswers.pop_front();
        if (!a) return false;
        value = *a;
        return true;
    }
    struct Input {
        std::string caption, prompt, prefilled;
    };
    std::vector<Input> inputs;
    std::deque<std::optional<std::string>> inputAnswers;  // nullopt: cancel
};

struct ListsWindow {
    explicit ListsWindow(const std::function<void(SettingsStore&)>& presets = {})
        : settings(dir.path() + "/Kestrova.ini"), context{settings, secrets, config, {}, "1.2.3.4"} {
        if (presets) presets(settings);
        main = std::make_unique<TFormMain>(
            context,
            [this](TFormMain& m) {
                auto p = std::make_unique<ListsUi>(m);
                ui = p.get();
                return p;
            },
            &MakeEditingLists);
    }
    void show() {
        main->createDialogs();
        BindUnbound(lists().servicesCommands());
        BindUnbound(lists().contentsCommands());
        BindUnbound(lists().treeCommands());
        main->FormShow();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    }
    // Opens a writable copy of a fixture folder.
    bool open(const std::string& fixture) {
        QString to = dir.path() + "/set";
        QDir(to).removeRecursively();
        CopySet(fixture, to);
        ui->dirAnswers.push_back(to.toStdString());
        return main->tbOpenClick();
    }
    QString setPath() const { return dir.path() + "/set"; }
    // The popup rules are tried without the parts that bind most commands; an entry without a
    // handler is disabled, so those get one that does nothing.
    template <class Table>
    void BindUnbound(Table& table) {
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            for (QAction* a : menu->actions()) {
                if (QMenu* sub = a->menu()) walk(sub);
                const std::string id = a->objectName().toStdString();
                if (!id.empty() && table.action(id) == a && !table.bound(id))
                    table.bind(id, main.get(), [] {});
            }
        };
        walk(table.menu());
    }
    // Settings as another instance would read them from the file.
    std::unique_ptr<SettingsStore> reread() {
        settings.sync();
        return std::make_unique<SettingsStore>(dir.path() + "/Kestrova.ini");
    }

    EditingLists& lists() { return static_cast<EditingLists&>(main->lists()); }
    // Looked up once: the widgets live as long as the window.
    MainForm& form() {
        if (!form_) form_.emplace(main.get());
        return *form_;
    }
    QTableView* lvServ() { return form().lvServ; }
    QTableView* lvDet() { return form().lvDet; }
    QTreeView* tv() { return form().tv; }

    // The text of a services-list cell by its column.
    QString servText(int row, ServCol col) {
        return lvServ()->model()->index(row, ServicesModel::columnFor(col)).data().toString();
    }
    QString detText(int row, DetCol col) {
        return lvDet()->model()->index(row, *ContentsModel::columnFor(col)).data().toString();
    }
    // The row of the services list that shows a name; -1 when none.
    int servRowOf(const QString& name) {
        for (int r = 0; r < lvServ()->model()->rowCount(); ++r)
            if (servText(r, ServCol::Service) == name) return r;
        return -1;
    }
    int detRowOf(const QString& name) {
        for (int r = 0; r < lvDet()->model()->rowCount(); ++r)
            if (detText(r, DetCol::Service) == name) return r;
        return -1;
    }
    // The tree index of a node by its text.
    QModelIndex node(const QString& text) {
        QAbstractItemModel* m = tv()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QModelIndex root = m->index(r, 0);
            if (root.data().toString() == text) return root;
            for (int c = 0; c < m->rowCount(root); ++c)
                if (m->index(c, 0, root).data().toString() == text) return m->index(c, 0, root);
        }
        return {};
    }
    void clickRow(QAbstractItemView* v, int row, Qt::KeyboardModifiers mods = {}) {
        QModelIndex i = v->model()->index(row, 1);
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, v->visualRect(i).center());
    }
    void clickNode(const QString& text, Qt::KeyboardModifiers mods = {}) {
        QModelIndex i = node(text);
        QVERIFY2(i.isValid(), qPrintable(text));
        tv()->scrollTo(i);
        QTest::mouseClick(tv()->viewport(), Qt::LeftButton, mods, tv()->visualRect(i).center());
    }
    void clickHeader(QTableView* v, int logical) {
        QHeaderView* h = v->horizontalHeader();
        QTest::mouseClick(
            h->viewport(), Qt::LeftButton, {},
            QPoint(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2, h->height() / 2));
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : ui->boxes)
            out.push_back(b.text);
        return out;
    }

    QTemporaryDir dir;
    SettingsStore settings;
    SecretStore secrets{std::make_unique<MemorySecretBackend>()};
    Config config;
    ShellContext context;
    ListsUi* ui = nullptr;
    std::unique_ptr<TFormMain> main;
    std::optional<MainForm> form_;
};

inline QString Utf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace kestrova::ui::test
