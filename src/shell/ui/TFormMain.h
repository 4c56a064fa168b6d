#pragma once
// The main window: the hub that owns the loaded set, the configuration in use, the run log and
// the dialogs, with the menu states, the progress protocol, the counters and the status bar.
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Config.h"
#include "Language.h"
#include "MainLists.h"
#include "ProgressWindows.h"
#include "RunLog.h"
#include "Secrets.h"
#include "SetSession.h"
#include "SettingsStore.h"
#include "Translate.h"

class QComboBox;
class QLabel;
class QStandardItemModel;
namespace Ui {
class TFormMain;
}

namespace kestrova::ui {

class QtUiPort;
class TFormAbout;
class TFormLog;
class TFormOptions;
class TFormSelDir;

// What the main window is given from outside.
struct ShellContext {
    SettingsStore& settings;
    SecretStore& secrets;
    Config& config;
    // Where ".lng" files are looked for, the first folder holding a language's file winning:
    // the user's own data folder, then the installed data.
    QStringList languageFolders;
    std::string appVersion;
};

class TFormMain : public QMainWindow, public SessionHooks, private ProgressTargets {
    Q_OBJECT
  public:
    using PortFactory = std::function<std::unique_ptr<QtUiPort>(TFormMain&)>;

    // Runs the creation step: hint timings, language, language menu, menu state "off".
    // A port factory lets tests script the boxes and folder questions; the lists factory installs
    // the views of the services list, the bouquet contents and the bouquet tree.
    explicit TFormMain(ShellContext& context, PortFactory portFactory = {}, MainListsFactory lists = {});
    ~TFormMain() override;

    // The dialogs that live for the run, created in start-up order (the ones built so far).
    void createDialogs();
    // The first show: configuration, layout, automatic open. Runs once, before the window is shown.
    void FormShow();

    // Frame operations other parts call.
    void ShowWait(WaitCommand cmd, int min, int max, int pos);
    void ShowWait(std::string_view cmd, int min, int max, int pos);
    void ShowLoadPicon(std::string_view cmd, int min, int max, int pos);
    void SetMenu(std::string_view option);
    void UpdateCounters();
    void StatusBarShowIPInfo();
    bool SelDir(std::string& dir, bool allowCreate);
    void setStatusPanel(int panel, std::string_view text);
    void setToolbarEnabled(bool enabled);

    // Commands.
    bool tbOpenClick();
    bool tbSaveClick();
    bool fmSaveAsClick();
    void tbExitClick();
    void tbLogClick();
    void tbOptionsClick();
    void tbAboutClick();
    void S1Click();
    void S2Click();
    void fmLanguageClick(const std::string& language);
    // Tools > "Update all language files" (a developer's command).
    void _fmUpdateLanguageClick();

    // SessionHooks.
    std::string lastUsedDirectory() override;
    void setLastUsedDirectory(const std::string& dir) override;
    void setCaption(const std::string& caption) override;
    void setMenu(MenuState state) override;
    void beforeSetReplaced() override;
    void afterSetLoaded() override;
    void storeDetails() override;
    void resetServiceFilters() override;

    SetSession& session() { return *session_; }
    RunLog& runLog() { return runLog_; }
    const Translator& translator() const { return translator_; }
    QtUiPort& port() { return *port_; }
    Config& config() { return context_.config; }
    SettingsStore& settings() { return context_.settings; }
    SecretStore& secrets() { return context_.secrets; }
    // After the options were saved: the window follows the new values (list fonts, fast FTP buttons,
    // profile box, column titles, status bar) and, when it really changes, takes the settings version
    // the options asked for (0: none).
    void ApplyOptions(int settingsVersion);
    // "Reset width of mainscreen lists to defaults".
    void ResetListWidths();
    // Redraws the lists (a new row colour).
    void RepaintLists();
    Ui::TFormMain& form() { return *ui_; }
    MainLists& lists() { return *lists_; }
    // The file-set values in use (read again with the configuration).
    const FileSetOptions& fileSetOptions() const { return options_; }
    QWidget* boxParent();
    // ztLngTrns with this window as the caller.
    std::string ztLngTrns(std::string_view english, std::initializer_list<std::string_view> args = {}) const;

    const std::string& Language() const { return language_; }
    bool OriginalEnglish() const { return originalEnglish_; }
    bool OnStart() const { return onStart_; }
    const std::string& statusPanelText(int panel) const { return statusText_.at(static_cast<size_t>(panel)); }
    // The working state named by the other parts.
    std::string SearchArg;
    std::string AltNameGlobal;
    std::string SatCable = "s";
    std::string DetType;
    std::string DetName = ". . .";
    bool ServEdit = false;
    int LastWidth = 0;
    // The libvlc version text, set when the streaming extension loaded libvlc.
    std::string vlcver;
    // The clipboard format of the private service records.
    const QString ClipBFormat = "application/x-kestrova-cut-and-paste-services";

    TFormLog* formLog();
    TFormOptions* formOptions();
    TFormSelDir* formSelDir();
    TFormAbout* formAbout();
    TFormWait* formWait();
    TFormLoadPicon* formLoadPicon();
    // Every window whose texts a language sets.
    std::vector<QWidget*> translatedWindows();

    // Runs f once the window has been shown (at once when it is); f is dropped when context goes.
    // Extensions installed before the first show start their own work with it.
    void atFirstShow(QObject* context, std::function<void()> f);

    // Current state as "name=value" lines, for the start-up check of the program.
    std::string stateDump() const;

  signals:
    // A language switch has set the window's texts and the message table; extensions that make
    // texts of their own follow it.
    void languageSwitched();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void setBusy(bool busy) override;
    void applyMenuState(MenuState state);
    void buildStatusBar();
    void buildLanguageMenu();
    void loadStartLanguage();
    void applyLanguageTo(QWidget* window, const LanguageTable& table);
    void lvServColumnsAdjust();
    void setPaneTitles();
    void restoreLayout();
    void saveLayout();
    void placeStatusPanels();
    void cbProfileNameSelect(int index);
    void fillProfileBox();
    void applyListFont();

    ShellContext& context_;
    std::unique_ptr<Ui::TFormMain> ui_;
    RunLog runLog_;
    Translator translator_;
    std::unique_ptr<QtUiPort> port_;
    FileSetOptions options_;
    std::unique_ptr<SetSession> session_;

    std::unique_ptr<MainLists> lists_;
    QStandardItemModel* altModel_ = nullptr;

    std::array<QLabel*, 6> statusPanels_{};
    std::array<std::string, 6> statusText_;
    QLabel* profileLabel_ = nullptr;
    QComboBox* cbProfileName_ = nullptr;

    QPointer<TFormLog> formLog_;
    QPointer<TFormOptions> formOptions_;
    QPointer<TFormSelDir> formSelDir_;
    QPointer<TFormAbout> formAbout_;
    QPointer<TFormWait> formWait_;
    QPointer<TFormLoadPicon> formLoadPicon_;

    std::vector<QPointer<QWidget>> listDialogs_;  // the lists' own dialogs
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> firstShowCalls_;
    std::string language_ = "English";
    LanguageTable msgTable_;  // the lines of the current language file
    bool originalEnglish_ = false;
    bool onStart_ = false;
    bool shown_ = false;
    bool waitCursor_ = false;
    int altPaneHeight_ = 200;
    // Services pane and tree column widths to apply once the window has its size.
    std::optional<std::pair<int, int>> paneWidths_;
};

}  // namespace kestrova::ui
