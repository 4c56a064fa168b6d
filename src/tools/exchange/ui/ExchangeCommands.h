#pragma once
// The menu commands of the import and export tools as one function each, for the window's command
// table, and the Qt side they share: the file dialogs and the stored folders.
#include <QPointer>
#include <QWidget>
#include <string>

#include "Config.h"
#include "ExchangeHooks.h"
#include "FileSet.h"
#include "SettingsStore.h"
#include "Translate.h"
#include "UiPort.h"

namespace kestrova::ui {

// The file dialogs (text-file filter; the save dialog replaces an existing file without asking)
// and "LastUsedDirectory" / "User Bouquet Directory" in the settings. The window derives from it
// and adds its own state: setLoaded, unsavedChanges, save, setMenu, setCaption, closeLoadedSet,
// storeDetails and setContentsAdded.
class QtExchangeHooks : public ExchangeHooks {
  public:
    QtExchangeHooks(QWidget* parent, SettingsStore& settings, UiPort& port);

    std::optional<std::string> saveFileName(const std::string& proposal) override;
    std::optional<std::string> openFileName(const std::string& title) override;
    std::string lastUsedDirectory() override;
    void setLastUsedDirectory(const std::string& dir) override;
    std::optional<std::string> userBouquetDirectory() override;
    void setUserBouquetDirectory(const std::string& dir) override;

  private:
    QPointer<QWidget> parent_;
    SettingsStore& settings_;
    UiPort& port_;
};

// The options of the commands from the configuration, with the locale's decimal separator.
ExchangeOptions ExchangeOptionsFrom(const Config& config);

// Tools > Import > "Import User Bouquet Files...".
bool runImportUserBouquets(QWidget* parent, FileSet& set, UiPort& port, const Config& config,
                           const Translator& translator, ExchangeHooks& hooks);
// Tools > Export > "Export all services in Excel readable format..." and "... bouquets ...".
bool runExportServices(const FileSet& set, UiPort& port, const Config& config, ExchangeHooks& hooks);
bool runExportBouquets(const FileSet& set, UiPort& port, const Config& config, ExchangeHooks& hooks);
// Tools > Import > "Re-import exported services file..." and "Re-import exported bouquet file...".
bool runReimportServices(FileSet& set, UiPort& port, const Config& config, ExchangeHooks& hooks);
bool runReimportBouquets(FileSet& set, UiPort& port, const Config& config, ExchangeHooks& hooks);

}  // namespace kestrova::ui
