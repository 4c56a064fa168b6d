#pragma once
// The lists' cut, copy and paste through the program's clipboard block, the service commands
// (delete, package name, TV type, renumbering), the flags and the parental locks, bound to the
// services list, the contents list and the Edit menu of the window.
#include <QObject>

#include "ClipboardMime.h"
#include "PrivateClipboard.h"

namespace kestrova::ui {

class EditingLists;
class TFormMain;

class ServiceEditCommands : public QObject {
    Q_OBJECT
  public:
    ServiceEditCommands(TFormMain& main, EditingLists& lists);

  private:
    // Runs a command of the core over the views' selections when a set is loaded; the views then
    // show the core's selections again.
    template <class F>
    void run(F&& command);
    // The "Delete Satellite" entry of that index in the last opening.
    void deleteOfPosition(qsizetype index);

    TFormMain& main_;
    EditingLists& lists_;
    PrivateClipboard records_;
    SystemClipboard system_;
};

// Made once for the window; null when the window has no editing lists.
ServiceEditCommands* InstallServiceEditCommands(TFormMain& main);

}  // namespace kestrova::ui
