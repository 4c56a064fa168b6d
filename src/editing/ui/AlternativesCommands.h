#pragma once
// The main window's alternatives, marker and entry-name commands: the alternatives panel below
// the bouquet tree (shown for a selected entry with alternatives), its list with its popup, Delete
// key and drops, and the contents list's "Add alternatives", marker, rename and format entries.
#include <QObject>
#include <optional>

#include "AlternativesEditor.h"
#include "DragDrop.h"

class QAction;
class QLabel;
class QMenu;
class QTableView;
class QWidget;

namespace kestrova::ui {

class AlternativesModel;
class EditingLists;
class TFormMain;

class AlternativesCommands : public QObject {
    Q_OBJECT
  public:
    AlternativesCommands(TFormMain& main, EditingLists& lists);

    // lvDetSelectItem: the group of the selected contents entry, or the panel hidden.
    void showSelectedGroup();
    // AddAlternatives.
    bool addAlternatives();
    // AltDeleteEntryClick.
    int deleteMembers();
    // lvAltDragDrop: services join the group or members move, at the row (none: the end).
    void drop(DragSource source, std::optional<size_t> row);
    // FormatEntryNames with the user's word list.
    int formatNames();

    const AlternativesPanel& panel() const { return panel_; }
    // puAlt as an opening sets it up (not shown).
    QMenu& preparedPopup();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The panel's state onto the widgets: visibility, captions, rows, selection.
    void showPanel();
    void takeAltSelection();
    void afterMembersChanged();

    TFormMain& main_;
    EditingLists& lists_;
    AlternativesPanel panel_;
    AlternativesModel* model_ = nullptr;
    QTableView* lvAlt_ = nullptr;
    QWidget* pane_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* count_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* deleteAction_ = nullptr;
    bool settingAlt_ = false;
};

// Installs the commands on the window's lists; null without the editing lists.
AlternativesCommands* InstallAlternativesCommands(TFormMain& main);

}  // namespace kestrova::ui
