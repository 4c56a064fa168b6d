#pragma once
// The main window's IPTV and picon commands: the IPTV submenu of the contents list (the stream
// entry dialog, pasting bouquet lines, Ctrl+B), assigning and removing picons from both lists,
// the Tools picon clean-up, and the picon cache the contents list paints from.
#include <QObject>
#include <QPointer>

#include "PiconCache.h"

namespace kestrova::ui {

class EditingLists;
class TFormMain;
class TFormStreamEdit;

class IptvPiconCommands : public QObject {
    Q_OBJECT
  public:
    IptvPiconCommands(TFormMain& main, EditingLists& lists);

    bool streamAdd();
    bool streamEdit();
    int pasteStreams();
    bool assignPiconToEntry();
    int removePiconsOfEntries();
    bool assignPiconToService();
    int removePiconsOfServices();
    int cleanUpPicons();

    PiconCache& cache() { return cache_; }
    // "Show picons for services in bouquets list".
    bool piconsShown() const { return piconsShown_; }
    // The picon folder, size and background colour of the configuration.
    void configureCache();

  private:
    bool loaded() const;

    TFormMain& main_;
    EditingLists& lists_;
    QPointer<TFormStreamEdit> streamEdit_;
    PiconCache cache_;
    bool piconsShown_ = false;
    int rowHeight_ = 0;  // the list's own row height
};

IptvPiconCommands* InstallIptvPiconCommands(TFormMain& main);

}  // namespace kestrova::ui
