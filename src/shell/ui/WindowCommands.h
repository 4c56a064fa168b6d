#pragma once
// What the window's parts are given and what they give back to the main window.
//
// The main window's form is its own: no part includes its generated header. A part (the lists,
// the receiver commands, the stream panel, a tool's dialog) is handed the widgets it owns or
// builds its own, and contributes through TFormMain:
//   addCommands(owner, {...})    menu items and toolbar buttons of the form, by object name, with
//                                 the handler they run (the rows of a window command table);
//   addToolBarButton(action)     a button of its own on the toolbar;
//   addStatusBarWidget(widget)   a widget of its own on the status bar;
//   addAboveServicesList(w), addPanelAboveRightPane(w)   a line or a panel of its own.
//
// How to add a menu command (File/Tools/... or a toolbar button):
//   The entry is in TFormMain.ui (object name, caption, shortcut); its enable states by menu state
//   are rows of MenuStates.cpp. The part that does the work registers the handler once, e.g. in its
//   install function:
//       main.addCommands(dialog, {{{"fmCompareDB"}, [dialog] { dialog->fmCompareDBClick(); }}});
// How to add a dialog opened from a menu entry:
//   Build it as its own class in its own files (it gets what it needs in its constructor: the
//   configuration, the port, the session; never TFormMain), make it with the window's dialogs
//   (main.addDialog(dialog) translates it now and at each language switch) and register its
//   opening as above. A dialog that changes options emits what changed; it never calls back.
// How to follow option changes:
//   connect(&main, &TFormMain::optionsApplied, part, [part] { ... config() holds the new values });
// How to add a list popup command or key: see ListCommands.h (one row, one bind).
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QTreeView;
class QWidget;

namespace kestrova::ui {

// One row of a window command table: the form's actions that run it (menu item and/or toolbar
// button) and what they run.
struct WindowCommand {
    std::vector<const char*> actions;
    std::function<void()> run;
};

// The widgets of the lists pane: the three lists, the alternatives list, the services filters,
// the contents list's title label and its pane.
struct ListWidgets {
    QTableView* lvServ = nullptr;
    QTableView* lvDet = nullptr;
    QTableView* lvAlt = nullptr;
    QTreeView* tv = nullptr;
    QLineEdit* eName = nullptr;
    QLineEdit* ePackage = nullptr;
    QComboBox* cbTVRadio = nullptr;
    QComboBox* cbSatName = nullptr;
    QComboBox* cbSatSystem = nullptr;
    QComboBox* cbCrypto = nullptr;
    QLabel* _lDetName = nullptr;   // the shown bouquet's name
    QWidget* ztPanelRL = nullptr;  // the contents pane; its "Caption" is the pane title
    QLabel* sLabel2 = nullptr;     // the contents pane's title
};

}  // namespace kestrova::ui
