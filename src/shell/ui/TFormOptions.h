#pragma once
// The options dialog: every configuration value of the program and the receiver profiles, on six
// pages. Showing fills it from the configuration and the settings file; Save checks the fields,
// writes every value to the settings file and its field, and says so (optionsSaved): the window
// and its parts apply the new values.
#include <QDialog>
#include <memory>
#include <string>
#include <string_view>

#include "OptionsModel.h"
#include "ProfileList.h"
#include "Secrets.h"
#include "SetSession.h"
#include "SettingsStore.h"
#include "Translate.h"
#include "UiPort.h"

class QLineEdit;
class QMenu;
namespace Ui {
class TFormOptions;
}

namespace kestrova::ui {

// What the options dialog works on.
struct OptionsContext {
    SettingsStore& settings;
    SecretStore& secrets;
    Config& config;
    UiPort& port;
    const Translator& translator;
    const SetSession& session;
};

class TFormOptions : public QDialog {
    Q_OBJECT
  public:
    TFormOptions(const OptionsContext& context, QWidget* parent);
    ~TFormOptions() override;

    Ui::TFormOptions& form() { return *ui_; }
    const ProfileList& profiles() const { return profiles_; }
    // The settings version the path default buttons asked for since the showing; 0 for none.
    int vers() const { return vers_; }
    // The pause after a successful address test.
    int afterConnectWaitMs = 1000;
    // The player's version text shown with "EnableVLC" on; empty: none loaded.
    void setPlayerVersion(const std::string& version) { playerVersion_ = version; }
    // The trusted web interface certificate of the connection in the edits; a cleared one is
    // dropped from its profile by Save.
    const QString& webFingerprint() const { return connectionWebFingerprint_; }
    void clearWebFingerprint() { connectionWebFingerprint_.clear(); }

    // Handlers, callable as a user's action would run them.
    void FormShow();
    // True when the values were saved and the dialog closed.
    bool bSaveClick();
    void bTestIPClick();
    void bTestFTPClick();
    void bNewProfileClick();
    void bSaveProfileClick();
    void bDeleteProfileClick();
    // A drop of the selected profile rows on the row `target` (-1: below the last one).
    void lvProfilesDragDrop(int target);
    void bResetTCPIPClick();
    void receiverDefaultsClick(ReceiverKind kind);
    void bSetOptionsToDefaultsClick();
    void bDefaultColorsClick();
    // The colour dialogs' results, taken at once.
    void setRowColor(int bgr);
    void setPiconBackColor(int bgr);
    // "Browse" beside one of the five folder fields.
    void browseFolder(QLineEdit* field);
    // Cancel, Escape and closing the window.
    void reject() override;

  signals:
    // The values were saved; settingsVersion is the one the path defaults asked for (0: none).
    void optionsSaved(int settingsVersion);
    // The row colour shown in the lists changed (a choice, or its undoing by Cancel).
    void rowColorChanged();
    // "Reset width of mainscreen lists to defaults".
    void listWidthsResetAsked();
    // The path defaults of another settings version mark the loaded set changed.
    void setChangedAsked();
    // The edits show the values of another connection (the showing, a picked, new or deleted row).
    void connectionShown();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void connectHandlers();
    std::string ztLngTrns(std::string_view english, std::initializer_list<std::string_view> args = {}) const;
    QString qtr(std::string_view english, std::initializer_list<std::string_view> args = {}) const;
    void errorBox(const std::string& text);
    void setHints();

    // The controls <-> what the dialog holds.
    void fill(const OptionsForm& form);
    OptionsForm collect() const;
    void showConnection(const ReceiverProfile& connection);
    ReceiverProfile connectionEdits() const;
    void applyPasswordMask(bool hide);

    // Field checks: one failed rule a time, in an error box; the focus goes back to the field.
    QLineEdit* editOf(OptionsField field) const;
    bool checkField(QLineEdit* edit);
    void reportField(OptionsField field);
    // The Save-time checks in their fixed order; an empty address passes (no receiver yet).
    bool checkAll();

    // The switches that follow other controls.
    void eIPChange();
    void eIPV6Click();
    void eSSLClick();

    // Profiles.
    void fillProfileList();
    void lvProfilesSelectItem(int row);
    void refuseProfile(ProfileRefusal refusal, const QString& name = {});

    void showColor(QWidget* panel, int bgr);
    void bResetWidthClick();
    // Lets the windows paint while a test runs.
    template <class Result>
    Result waitFor(std::function<Result()> job);

    OptionsContext context_;
    std::unique_ptr<Ui::TFormOptions> ui_;
    std::string playerVersion_;
    ProfileList profiles_;
    // What the showing filled in; values without a control of their own come from here.
    OptionsForm shown_;
    // The trusted FTP certificate of the connection in the edits.
    QString connectionFingerprint_;
    QString connectionWebFingerprint_;
    int vers_ = 0;
    int oldRowColor_ = 0;
    int rowColor_ = 0;
    int piconBackColor_ = 0;
    bool onShowTime_ = false;
    bool loading_ = false;
    bool checking_ = false;
    bool busy_ = false;
    QMenu* clearMenu_ = nullptr;
    QLineEdit* sender1_ = nullptr;
};

}  // namespace kestrova::ui
