#pragma once
// The main window's bouquet clean-up and satellite prefix (bouquet tree popup), the version switch
// 2 <-> 4 and the file info and restore dialog.
#include <QObject>

namespace kestrova::ui {

class EditingLists;
class TFormMain;

class PeripheryCommands : public QObject {
    Q_OBJECT
  public:
    PeripheryCommands(TFormMain& main, EditingLists& lists);

    // The bouquets removed; -1 when cancelled or nothing is selected.
    int removeEmptyBouquets();
    int removeSmallBouquets();
    // The bouquets made.
    int prefixWithPosition();
    // True when the set now has the other version.
    bool switchVersion();
    void fileInfo();

  private:
    TFormMain& main_;
    EditingLists& lists_;
};

PeripheryCommands* InstallPeripheryCommands(TFormMain& main);

}  // namespace kestrova::ui
