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
#include "WindowCommands.h"

class QComboBox;
class QLabel;
class QSplitter;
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
    // the views of the services list, the bouquet contents and the bouquet tree on the widgets of
    // the lists pane.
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
    // "off", "loaded" or "changed"; anything else is an internal error.
    void SetMenu(std::string_view option);
    void UpdateCounters();
    void StatusBarShowIPInfo();
    // The status bar's profile box anew from the stored profiles, the current one chosen.
    void refreshProfileBox() { fillProfileBox(); }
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
    // the options asked for (0: none); then optionsApplied is emitted.
    void ApplyOptions(int settingsVersion);
    // "Reset width of mainscreen lists to defaults".
    void ResetListWidths();
    // Redraws the lists (a new row colour).
    void RepaintLists();
    MainLists& lists() { return *lists_; }

    // What the window's parts contribute (see WindowCommands.h).
    // Connects the form's menu items and toolbar buttons of each row to its handler, for as long
    // as owner lives.
    void addCommands(QObject* owner, std::initializer_list<WindowCommand> commands);
    // The menu and toolbar entries that run a command (no submenus, separators or embedded widgets).
    std::vector<QAction*> commandActions() const;
    // Whether a command is bound to the entry (anything listens to its trigger or toggle).
    static bool HasHandler(const QAction* a);
    // A menu item or toolbar button of the form by its object name; null when there is none.
    QAction* action(const char* objectName) const;
    void addToolBarButton(QAction* button);
    void addStatusBarWidget(QWidget* widget);
    // A line of its own above the services list.
    void addAboveServicesList(QWidget* line);
    // A panel above the whole right-hand pane, in a vertical splitter (named splitterName) that
    // takes the pane's place; returns that splitter.
    QSplitter* addPanelAboveRightPane(QWidget* panel, const char* splitterName);
    // A dialog of a part: translated now, and with the window's dialogs at each language switch.
    void addDialog(QWidget* dialog);
    // The player's version text, for the options dialog (empty: no player).
    void setPlayerVersion(const std::string& version);
    const std::string& playerVersion() const { return playerVersion_; }
    // The file-set values in use (read again with the configuration).
    const FileSetOptions& fileSetOptions() const { return options_; }
    // The session's own options: a command that changes them for the rest of the run.
    FileSetOptions& fileSetOptions() { return options_; }
    QWidget* boxParent();
    // ztLngTrns with this window as the caller.
    std::string ztLngTrns(std::string_view english, std::initializer_list<std::string_view> args = {}) const;

    const std::string& Language() const { return language_; }
    // The current language file, for the windows made each time they are shown; null in English.
    const LanguageTable* screenTextTable() const;
    bool OriginalEnglish() const { return originalEnglish_; }
    bool OnStart() const { return onStart_; }
    // The width the window had at its last resize by 16 or more pixels.
    int LastWidth() const { return lastWidth_; }
    const std::string& statusPanelText(int panel) const { return statusText_.at(static_cast<size_t>(panel)); }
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
    void atFirstShow(QObject* context, const std::function<void()>& f);

    // Current state as "name=value" lines, for the start-up check of the program.
    std::string stateDump() const;

  signals:
    // A language switch has set the window's texts and the message table; extensions that make
    // texts of their own follow it.
    void languageSwitched();
    // The options were saved and the window follows them; the configuration holds the new values.
    void optionsApplied();
    // The window was shown for the first time.
    void firstShown();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void setMenu(MenuState state) override;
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

    std::vector<QPointer<QWidget>> partDialogs_;  // the parts' own dialogs
    bool firstShown_ = false;
    int lastWidth_ = 0;
    std::string playerVersion_;
    std::string language_ = "English";
    LanguageTable msgTable_;  // the lines of the current language file
    bool originalEnglish_ = false;
    bool onStart_ = false;
    bool shown_ = false;
    bool waitCursor_ = false;
    int altPaneHeight_ = 200;
    // The stored pane widths, applied once the window has its size (a maximised one: once it is
    // maximised, in the stored proportions).
    struct PaneWidths {
        int services = 0;
        int contents = 0;
        int tree = 0;
        bool maximized = false;
    };
    std::optional<PaneWidths> paneWidths_;
    void applyPaneWidths();
};

}  // namespace kestrova::ui
