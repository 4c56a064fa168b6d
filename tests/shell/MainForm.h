/*
 * Resolves typed pointers to the window's widgets and actions once, while a MainForm is being
 * constructed, so tests can then use them as plain fields. FormOf or the constructor takes the
 * window, and each field's initializer calls find on it. The window must therefore have its named
 * children before a MainForm is made, and must outlive it, since the pointers are neither owned
 * nor refreshed.
 */
#pragma once
// The main window's widgets for the tests, found by their object names.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

namespace kestrova::ui::test {

// The main window's widgets by their object names, as a user and the language files know them;
// the tests never include the window's generated form.
struct MainForm {
    explicit MainForm(QObject* window) : w(window) {}
    template <class T>
    T* find(const char* name) const {
        // The search is recursive, so nested children match too; the result is null both for an
        // unknown name and for an object of another type.
        T* found = w->findChild<T*>(QString::fromLatin1(name));
        if (!found) qFatal("no %s in the main window", name);
        return found;
    }
    // Must stay declared above the fields below: members initialize in declaration order, and
    // their initializers read w through find.
    QObject* w;
// The field name doubles as the object name: (QTableView, lvServ) becomes QTableView* lvServ =
// find<QTableView>("lvServ"), so renaming a field changes the lookup.
#define KESTROVA_MAIN_WIDGET(Type, name) Type* name = find<Type>(#name)
    KESTROVA_MAIN_WIDGET(QTableView, lvServ);
    KESTROVA_MAIN_WIDGET(QTableView, lvDet);
    KESTROVA_MAIN_WIDGET(QTableView, lvAlt);
    KESTROVA_MAIN_WIDGET(QTreeView, tv);
    KESTROVA_MAIN_WIDGET(QLineEdit, eName);
    KESTROVA_MAIN_WIDGET(QLineEdit, ePackage);
    KESTROVA_MAIN_WIDGET(QComboBox, cbTVRadio);
    KESTROVA_MAIN_WIDGET(QComboBox, cbSatName);
    KESTROVA_MAIN_WIDGET(QComboBox, cbSatSystem);
    KESTROVA_MAIN_WIDGET(QComboBox, cbCrypto);
    KESTROVA_MAIN_WIDGET(QLabel, _lDetName);
    KESTROVA_MAIN_WIDGET(QLabel, lServTotal);
    KESTROVA_MAIN_WIDGET(QLabel, _lServT);
    KESTROVA_MAIN_WIDGET(QLabel, _lServD);
    KESTROVA_MAIN_WIDGET(QLabel, _lBouqT);
    KESTROVA_MAIN_WIDGET(QLabel, _lDetT);
    KESTROVA_MAIN_WIDGET(QLabel, sLabel1);
    KESTROVA_MAIN_WIDGET(QLabel, sLabel2);
    KESTROVA_MAIN_WIDGET(QSplitter, spMain);
    KESTROVA_MAIN_WIDGET(QSplitter, ztPanelR);
    // Looked up by base class, so a widget of a derived class matches as well.
    KESTROVA_MAIN_WIDGET(QWidget, ztPanelRRU);
    KESTROVA_MAIN_WIDGET(QToolBar, ToolBar1);
    KESTROVA_MAIN_WIDGET(QStatusBar, sb);
    KESTROVA_MAIN_WIDGET(QMenu, fmLanguage);
    KESTROVA_MAIN_WIDGET(QAction, tbOpen);
    KESTROVA_MAIN_WIDGET(QAction, tbSave);
    KESTROVA_MAIN_WIDGET(QAction, tbExit);
    KESTROVA_MAIN_WIDGET(QAction, tbLog);
    KESTROVA_MAIN_WIDGET(QAction, tbOptions);
    KESTROVA_MAIN_WIDGET(QAction, tbFiles);
    KESTROVA_MAIN_WIDGET(QAction, tbFTP);
    KESTROVA_MAIN_WIDGET(QAction, tbFFTPDown);
    KESTROVA_MAIN_WIDGET(QAction, tbFFTPUp);
    KESTROVA_MAIN_WIDGET(QAction, fmSaveAs);
    KESTROVA_MAIN_WIDGET(QAction, fmOptions);
    KESTROVA_MAIN_WIDGET(QAction, fmSearch);
    KESTROVA_MAIN_WIDGET(QAction, fmSearchRepeat);
    KESTROVA_MAIN_WIDGET(QAction, S1);
    KESTROVA_MAIN_WIDGET(QAction, S2);
#undef KESTROVA_MAIN_WIDGET
};

inline MainForm FormOf(QObject& window) {
    return MainForm(&window);
}

}  // namespace kestrova::ui::test
