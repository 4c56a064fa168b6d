#pragma once
// The import and export entries of the main window's Tools menu, and the window's side of their
// commands.
#include <QObject>

#include "ExchangeCommands.h"

namespace kestrova::ui {

class TFormMain;

// The window's state and views for the import and export commands: the loaded set and its
// unsaved changes, the save, the menu state, the caption and the lists.
class WindowExchangeHooks : public QObject, public QtExchangeHooks {
  public:
    explicit WindowExchangeHooks(TFormMain& main);

    bool setLoaded() override;
    bool unsavedChanges() override;
    bool save() override;
    void setMenu(MenuState state) override;
    void setCaption(const std::string& caption) override;
    void closeLoadedSet(FileSet& set) override;
    void storeDetails() override;
    void setContentsAdded() override;

  private:
    TFormMain& main_;
};

// Connects "Import User Bouquet Files...", the two exports and the two re-imports to their
// commands on the loaded set; the hooks live as long as the window.
WindowExchangeHooks* InstallExchangeCommands(TFormMain& main);

}  // namespace kestrova::ui
