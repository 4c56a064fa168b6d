#pragma once
// The command table of one list (services, bouquet contents, bouquet tree): each row is one
// command with its object name, its English caption (the translation key, the key's name after
// two blanks), the submenu it sits in, the list key or double click that runs it, and its enable
// rule. The table builds the popup menu once; each opening applies the rules; a key, a double click
// and the popup entry run the same handler.
//
// How to add a command to a list:
//   1. One row in the list's table in ListMenus.cpp, in menu order. Its rule either takes an entry
//      the editing core's rules fill (PopupMenus.h), or is a lambda of its own over the opening's
//      facts (selected, rows, context):
//        T::Entry("DetFoo", "Foo  Ctrl+K", [](const S& s) { return On(s.selected == 1); }, K::Foo),
//        T::In("DetIPTV", "StreamEdit_Bar", "Bar", T::From(&S::iptvEdit)),   // in a submenu
//      The key (a ListKeys.h command, or a double click mapped to one) is optional.
//   2. One handler, bound once by the part that does the work (a dialog's public function):
//        lists.contentsCommands().bind("DetFoo", dialog, [dialog] { dialog->fooClick(); });
//   The popup entry, the key and the double click all run it; it goes when `dialog` goes. A row
//   without a handler shows as its rule says, disabled.
#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ListKeys.h"
#include "PopupMenus.h"
#include "UiPort.h"

namespace kestrova::ui {

// A menu caption as the menu shows it: "&" kept as text, the key name after two blanks in the
// menu's key column.
QString MenuCaption(std::string_view text);

// An entry enabled when `on`, with its own caption.
inline MenuEntry On(bool on) {
    return MenuEntry{on, true, {}};
}

template <class State, class Key>
class ListCommandTable {
  public:
    using Rule = std::function<MenuEntry(const State&)>;
    enum class Kind { Entry, Submenu, Separator, KeyOnly };
    struct Row {
        Kind kind = Kind::Entry;
        const char* id = nullptr;       // object name of the entry; a key-only command's name
        const char* english = nullptr;  // caption key
        const char* in = nullptr;       // the submenu row it sits in; null: the popup itself
        Key key{};                      // the key or double click that runs it; Key::None: none
        Rule rule;                      // null: always enabled and visible
    };

    // Row makers for the tables.
    static Row Entry(const char* id, const char* english, Rule rule, Key key = Key::None,
                     const char* in = nullptr) {
        return Row{Kind::Entry, id, english, in, key, std::move(rule)};
    }
    static Row In(const char* submenu, const char* id, const char* english, Rule rule) {
        return Row{Kind::Entry, id, english, submenu, Key::None, std::move(rule)};
    }
    static Row Submenu(const char* id, const char* english, Rule rule) {
        return Row{Kind::Submenu, id, english, nullptr, Key::None, std::move(rule)};
    }
    // A separator's rule only sets whether it shows.
    static Row Separator(Rule rule = {}) {
        return Row{Kind::Separator, nullptr, nullptr, nullptr, Key::None, std::move(rule)};
    }
    static Row KeyOnly(const char* id, Key key) { return Row{Kind::KeyOnly, id, nullptr, nullptr, key, {}}; }
    // The rule that takes an entry of the core's popup state.
    static Rule From(MenuEntry State::*entry) {
        return [entry](const State& s) { return s.*entry; };
    }

    ListCommandTable(QWidget* parent, const char* menuName, std::vector<Row> rows)
        : menu_(new QMenu(parent)), rows_(std::move(rows)) {
        menu_->setObjectName(menuName);
        std::map<std::string, QMenu*> submenus;
        for (Row& r : rows_) {
            QMenu* into = r.in ? submenus.at(r.in) : menu_;
            QAction* a = nullptr;
            switch (r.kind) {
                case Kind::Entry:
                    a = into->addAction(MenuCaption(r.english));
                    a->setObjectName(r.id);
                    break;
                case Kind::Submenu: {
                    auto* sub = new QMenu(menu_);
                    sub->setObjectName(r.id);
                    sub->setTitle(MenuCaption(r.english));
                    a = into->addMenu(sub);
                    submenus[r.id] = sub;
                    break;
                }
                case Kind::Separator:
                    a = into->addSeparator();
                    break;
                case Kind::KeyOnly:
                    break;
            }
            actions_.push_back(a);
        }
    }
    ListCommandTable(const ListCommandTable&) = delete;
    ListCommandTable& operator=(const ListCommandTable&) = delete;

    QMenu* menu() const { return menu_; }
    // The entry (or submenu entry) of that object name; null when there is none.
    QAction* action(std::string_view id) const {
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].id && rows_[i].id == id) return actions_[i];
        return nullptr;
    }
    QMenu* submenu(std::string_view id) const {
        QAction* a = action(id);
        return a ? a->menu() : nullptr;
    }

    // What the command runs: its entry, its key and its double click. It goes with `owner`.
    void bind(std::string_view id, QObject* owner, std::function<void()> run) {
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (!rows_[i].id || rows_[i].id != id) continue;
            if (QAction* a = actions_[i]) QObject::connect(a, &QAction::triggered, owner, run);
            handlers_[std::string(id)] = {QPointer<QObject>(owner), run};
            return;
        }
    }

    // Whether a handler (whose owner still lives) is bound to the command.
    bool bound(std::string_view id) const {
        auto h = handlers_.find(id);
        return h != handlers_.end() && h->second.owner;
    }

    // The list's key or double click: true when a row takes it (whether or not it runs anything).
    bool takes(Key key) const {
        if (key == Key::None) return false;
        for (const Row& r : rows_)
            if (r.key == key) return true;
        return false;
    }
    // Runs the handler of the row the key belongs to.
    void run(Key key) const {
        if (key == Key::None) return;
        for (const Row& r : rows_) {
            if (r.key != key || !r.id) continue;
            auto h = handlers_.find(r.id);
            if (h != handlers_.end() && h->second.owner) h->second.run();
            return;
        }
    }

    // An opening: every entry as its rule says, the caption translated unless the rule gives one.
    void apply(const State& state, UiPort& ui) {
        for (size_t i = 0; i < rows_.size(); ++i) {
            const Row& r = rows_[i];
            QAction* a = actions_[i];
            if (!a) continue;
            const MenuEntry e = r.rule ? r.rule(state) : MenuEntry{true, true, {}};
            a->setVisible(e.visible);
            if (r.kind == Kind::Separator) continue;
            // An entry no part has bound would do nothing: it stays off.
            a->setEnabled(e.enabled && (r.kind != Kind::Entry || bound(r.id)));
            const QString caption = MenuCaption(e.caption.empty() ? ui.tr(r.english) : e.caption);
            if (QMenu* sub = a->menu())
                sub->setTitle(caption);
            else
                a->setText(caption);
        }
    }

  private:
    struct Handler {
        QPointer<QObject> owner;
        std::function<void()> run;
    };
    QMenu* menu_;
    std::vector<Row> rows_;
    std::vector<QAction*> actions_;  // one per row; null for key-only rows
    std::map<std::string, Handler, std::less<>> handlers_;
};

using ServicesCommands = ListCommandTable<ServicesPopupState, ServiceListCommand>;
using ContentsCommands = ListCommandTable<DetPopupState, DetListCommand>;
using TreeCommands = ListCommandTable<TreePopupState, TreeCommand>;

// The three tables, in menu order.
std::vector<ServicesCommands::Row> ServicesCommandRows();
std::vector<ContentsCommands::Row> ContentsCommandRows();
std::vector<TreeCommands::Row> TreeCommandRows();

}  // namespace kestrova::ui
