/*
 * Drives the modal transfer dialog: it picks the data folder and profile, starts receiving and
 * sending, and displays the shared FTP log. FormShow fills the controls from the configuration and
 * the settings store at each opening, and FormClose writes the check boxes back. The folder choice
 * runs through applyDataPath, which keeps the radio buttons, the configuration and the open file
 * set in agreement. Transfers go through FtpCommands with the panel disabled, and its log signal
 * brings new lines into the memo.
 */
#include "TFormFTP.h"

#include <QComboBox>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>

#include "FtpCommands.h"
#include "Language.h"
#include "Profiles.h"
#include "QtUiPort.h"
#include "ScreenTexts.h"
#include "SettingsStore.h"
#include "TFormMain.h"
#include "TFormSelectiveReceive.h"
#include "ui_TFormFTP.h"

namespace kestrova::ui {

namespace {

QString FromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
std::string S(const QString& s) {
    return s.toStdString();
}

// The dialog's remembered check boxes and their defaults.
constexpr const char* kCleanUp = "CleanUpDreambox";
constexpr const char* kAutoReload = "AutoReload";
constexpr const char* kPiconUpload = "PiconUpload";
constexpr const char* kDataPathMode = "DataPathMode";

// Errors and warnings share red, and trace lines are grey. A step leaves the switch and ends as
// black.
QColor LineColor(FtpLog::Kind kind) {
    switch (kind) {
        case FtpLog::Kind::Error:
        case FtpLog::Kind::Warning:
            return Qt::red;
        case FtpLog::Kind::Trace:
            return Qt::darkGray;
        case FtpLog::Kind::Step:
            break;
    }
    return Qt::black;
}

}  // namespace

TFormFTP::TFormFTP(FtpCommands& commands, QWidget* parent)
    : QDialog(parent), commands_(commands), main_(commands.main()), ui_(std::make_unique<Ui::TFormFTP>()) {
    ui_->setupUi(this);
    setModal(true);
    // Log lines are inserted through a text cursor, and each insertion would otherwise be kept as
    // an undo step.
    ui_->Memo1->setUndoRedoEnabled(false);

    connect(ui_->bReceive, &QPushButton::clicked, this, &TFormFTP::bReceiveClick);
    connect(ui_->bSend, &QPushButton::clicked, this, &TFormFTP::bSendClick);
    connect(ui_->bBrowse, &QPushButton::clicked, this, &TFormFTP::bBrowseClick);
    // The clicked signal comes from the user only, so setChecked() in applyDataPath does not call
    // these handlers again.
    connect(ui_->DataPathGlobal, &QRadioButton::clicked, this, &TFormFTP::DataPathGlobalClick);
    connect(ui_->DataPathProfile, &QRadioButton::clicked, this, &TFormFTP::DataPathProfileClick);
    // The activated signal is sent only when the user picks an entry, so filling the box in
    // FormShow applies no profile.
    connect(ui_->cbProfileName, &QComboBox::activated, this, &TFormFTP::cbProfileNameSelect);
    connect(ui_->bReload, &QPushButton::clicked, this, [this] { commands_.reloadSettings(); });
    connect(ui_->bReboot, &QPushButton::clicked, this, [this] { commands_.reboot(); });
    connect(ui_->bCustomCmd, &QPushButton::clicked, this, [this] { commands_.runCustomCommand(); });
    // Back (and Escape) closes with OK.
    connect(ui_->bBack, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->bEnigma2Restart, &QPushButton::clicked, this, [this] { commands_.restartEnigma2(); });

    // The log is one for the run: lines written while the dialog is hidden are shown as well.
    connect(&commands_, &FtpCommands::ftpLogChanged, this, &TFormFTP::Memo1Change);
    // The signal reports later changes only, so lines already in the log are fetched once here.
    Memo1Change();

    // Translated once when created.
    KeepBuiltInTexts(this);
    // English needs no table. When loading another language fails, the built-in texts simply stay.
    if (!IsEnglishName(FromBytes(main_.Language()))) {
        LanguageTable table;
        if (LoadLanguage(commands_.shell().languageFolders, FromBytes(main_.Language()), table) ==
            LanguageLoad::Loaded)
            ApplyScreenTexts(this, ScreenTexts(table, "FormFTP"));
    }
}

// Defined here because the unique_ptr must see the complete Ui::TFormFTP to delete it, and
// ui_TFormFTP.h supplies that type.
TFormFTP::~TFormFTP() = default;

std::string TFormFTP::ztLngTrns(std::string_view english,
                                std::initializer_list<std::string_view> args) const {
    return main_.translator().ztLngTrns("FormFTP", english, args);
}

TFormSelectiveReceive* TFormFTP::formSelectiveReceive() {
    // Created at first use and kept as a child of this dialog, so the groups ticked in it are
    // still there for a later FTPGetFiles.
    if (!selective_)
        selective_ = new TFormSelectiveReceive(main_.settings(), main_.port(), main_.translator(), this);
    return selective_;
}

// --- show and close ---------------------------------------------------------------------------

void TFormFTP::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow then would empty the log and reset the boxes in the middle of a
    // session.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFormFTP::FormShow() {
    Config& c = main_.config();
    SettingsStore& store = main_.settings();
    setWindowTitle(FromBytes(ztLngTrns("FTP - Transfer Files")));
    ui_->cbProfileName->clear();
    ui_->cbProfileName->addItems(StoredProfileNames(store));
    // findText gives -1 for a profile name that is not stored, which leaves the box with nothing
    // selected.
    ui_->cbProfileName->setCurrentIndex(ui_->cbProfileName->findText(c.ProfilesName, Qt::MatchExactly));

    ui_->cbCleanUpDreambox->setChecked(store.readBool(kCleanUp, true, true));
    ui_->cbAutoReload->setChecked(store.readBool(kAutoReload, true, true));
    ui_->cbPiconUpload->setChecked(store.readBool(kPiconUpload, false, true));
    store.readBool(kDataPathMode, false, true);

    // A profile with its own data path selects that folder, any other the global one.
    applyDataPath(!c.ProfilePathData.isEmpty());
    // Must follow applyDataPath, which overwrites Dir. With both configured paths empty, Dir is
    // empty at this point and the last used directory steps in.
    if (main_.session().set().Dir.empty()) {
        std::string last = main_.lastUsedDirectory();
        if (!last.empty()) main_.session().set().Dir = last;
    }

    ui_->eIPAddress->setText(c.DBIP);
    ui_->eGLDir->setText(c.GlobalPathData);
    ui_->eLLDir->setText(c.ProfilePathData);
    commands_.ftpLog().clear();
    TelnetStage = 0;
    // Selective receiving is not remembered: it starts unticked each time the dialog is opened.
    ui_->cbSelectiveReceive->setChecked(false);

    ui_->bCustomCmd->setVisible(!c.UserTelnetCmd.isEmpty());
    // Restarting Enigma2 is offered for settings version 4 only. The set is asked at each opening,
    // so a version switch made in between is respected.
    ui_->bEnigma2Restart->setVisible(main_.session().set().SettingsVersion == 4);
    ui_->bReboot->setVisible(c.ShowReboot);
    applyProfileState();
    ui_->bBack->setEnabled(true);
    ui_->Panel1->setEnabled(true);
    setHints();
}

void TFormFTP::done(int result) {
    // QDialog leads accept, reject and closing through done(), so the boxes are saved however the
    // dialog ends. This has to happen while the widgets still hold their values.
    FormClose();
    QDialog::done(result);
}

void TFormFTP::FormClose() {
    SettingsStore& store = main_.settings();
    store.writeBool(kCleanUp, ui_->cbCleanUpDreambox->isChecked());
    store.writeBool(kAutoReload, ui_->cbAutoReload->isChecked());
    store.writeBool(kPiconUpload, ui_->cbPiconUpload->isChecked());
    store.writeBool(kDataPathMode, ui_->DataPathProfile->isChecked());
    store.sync();
}

void TFormFTP::setHints() {
    auto hint = [this](QWidget* w, std::string_view english,
                       std::initializer_list<std::string_view> args = {}) {
        w->setToolTip(PlainToolTip(FromBytes(ztLngTrns(english, args))));
    };
    hint(ui_->bReceive, "Receive the complete file-set from the Dreambox");
    hint(ui_->bSend, "Send the complete file-set to the Dreambox");
    hint(ui_->bBrowse, "Select and/or create a directory on your PC to store the file-set");
    hint(ui_->bReload,
         "Send a reload settings command to the Dreambox to activate the changed file-set. This might take a "
         "minute to complete!");
    hint(ui_->bReboot, "Send a reboot command to the Dreambox to activate the changed file-set.");
    // The custom command takes the place of the % in the text. As FormShow sets the hints anew, a
    // command changed in the options appears at the next opening.
    hint(ui_->bCustomCmd,
         "Send the on the option panel specified custom Telnet command.~Currenty defined command:~~"
         "----------------------------------------------~%~----------------------------------------------",
         {S(main_.config().UserTelnetCmd)});
    hint(ui_->bEnigma2Restart,
         "Restarts Enigma2 to activate any changes related to lamedb and/or black-/whitelist.~Any unsaved "
         "timer "
         "and the EPG cache may be lost during restart!~If you only want to reload your user bouquets, use "
         "the "
         "\"Reload settings on Dreambox\" button!");
}

// --- data folder and profile ------------------------------------------------------------------

void TFormFTP::applyDataPath(bool profile) {
    Config& c = main_.config();
    ui_->DataPathProfile->setChecked(profile);
    ui_->DataPathGlobal->setChecked(!profile);
    ui_->eLLDir->setEnabled(profile);
    ui_->eGLDir->setEnabled(!profile);
    // Browsing writes the global path, so the button is off while the profile's folder is in use.
    ui_->bBrowse->setEnabled(!profile);
    QString dir = profile ? c.ProfilePathData : c.GlobalPathData;
    // The configuration and the file set each hold the folder and have to change together, since
    // the transfer buttons take theirs from the set.
    c.Dir = dir;
    FileSet& set = main_.session().set();
    set.Dir = S(dir);
    // The open set now belongs to this folder: the caption says so.
    if (main_.session().loaded()) main_.setCaption("Kestrova - " + set.Dir);
}

void TFormFTP::DataPathGlobalClick() {
    applyDataPath(false);
}

void TFormFTP::DataPathProfileClick() {
    applyDataPath(true);
}

void TFormFTP::bBrowseClick() {
    std::string dir = main_.session().set().Dir;
    // Cancelling the choice leaves the paths and the selected radio button as they were.
    if (!main_.SelDir(dir, true)) return;
    ui_->eGLDir->setText(FromBytes(dir));
    // Has to be stored before applyDataPath(false), which reads GlobalPathData to set the folder
    // in use.
    main_.config().GlobalPathData = FromBytes(dir);
    applyDataPath(false);
}

void TFormFTP::applyProfileState() {
    // With IPv6 on, the three command buttons and the picon upload are disabled. Run this again
    // after each change of profile, because the flag belongs to the configuration.
    bool ipv6 = main_.config().IPV6;
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->bEnigma2Restart, ui_->bCustomCmd, ui_->bReboot,
                                                      ui_->cbPiconUpload})
        w->setEnabled(!ipv6);
}

void TFormFTP::cbProfileNameSelect(int index) {
    // Index -1 means no entry, so there is no name to look up.
    if (index < 0) return;
    Config& c = main_.config();
    // ApplyProfile writes the profile's values into c, so everything below must read c after it.
    // When it fails, the rest of the window is left alone.
    if (!ApplyProfile(main_.settings(), commands_.shell().secrets, c, ui_->cbProfileName->itemText(index)))
        return;
    // The main window's own profile box follows.
    main_.refreshProfileBox();
    main_.StatusBarShowIPInfo();
    ui_->eIPAddress->setText(c.DBIP);
    ui_->eLLDir->setText(c.ProfilePathData);
    // The same rule as on opening: the new profile's own folder if it has one, otherwise the
    // global folder.
    applyDataPath(!c.ProfilePathData.isEmpty());
    applyProfileState();
}

// --- transfers --------------------------------------------------------------------------------

template <class F>
bool TFormFTP::withPanelDisabled(F&& f) {
    // Disabling the panel keeps its controls from starting a second action or changing the folder
    // while this one runs.
    ui_->Panel1->setEnabled(false);
    bool ok = commands_.exclusive(std::forward<F>(f));
    ui_->Panel1->setEnabled(true);
    return ok;
}

bool TFormFTP::FTPGetFiles(const std::string& dir, bool silent, bool selective, bool compare) {
    FtpContext ctx = commands_.context("FormFTP");
    std::optional<ReceiveGroups> groups;
    // Takes the groups as they stand, without asking the user. When selective is false the
    // optional stays empty.
    if (selective) groups = formSelectiveReceive()->groups();
    return FtpGetFiles(ctx, dir, silent, groups, compare);
}

void TFormFTP::bReceiveClick() {
    bool received = withPanelDisabled([this] {
        FtpContext ctx = commands_.context("FormFTP");
        std::function<std::optional<ReceiveGroups>()> chooser;
        // The chooser stays an empty function unless the box is ticked. Passing it as a callback
        // lets ReceiveButton decide when to ask for the groups.
        if (ui_->cbSelectiveReceive->isChecked())
            chooser = [this] { return formSelectiveReceive()->choose(); };
        return ReceiveButton(ctx, main_.session().set().Dir, chooser);
    });
    // A successful receive closes the dialog, which also saves the boxes through done(). After a
    // failure it stays open with the log in view.
    if (received) accept();
}

void TFormFTP::bSendClick() {
    // The result is not used: the dialog stays open after sending, so reload and restart remain
    // within reach.
    withPanelDisabled([this] {
        FtpContext ctx = commands_.context("FormFTP");
        return SendButton(ctx, main_.session().set().Dir, commands_.sendOptions(false), commands_);
    });
}

bool TFormFTP::cleanUpTicked() const {
    return ui_->cbCleanUpDreambox->isChecked();
}
bool TFormFTP::autoReloadTicked() const {
    return ui_->cbAutoReload->isChecked();
}
bool TFormFTP::piconUploadTicked() const {
    // A tick counts only while the box is enabled. Under IPv6 the tick itself remains and is saved
    // on closing, but this returns false.
    return ui_->cbPiconUpload->isEnabled() && ui_->cbPiconUpload->isChecked();
}

// --- the log ----------------------------------------------------------------------------------

void TFormFTP::Memo1Change() {
    const auto& lines = commands_.ftpLog().lines();
    QTextEdit* memo = ui_->Memo1;
    // Fewer lines than already shown means the log was emptied. With 40 shown and 3 in the log,
    // the memo is cleared and all 3 are written afresh.
    if (lines.size() < shownLines_) {
        memo->clear();
        shownLines_ = 0;
    }
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    // Only new lines are added: with 40 shown and 43 in the log, indexes 40 to 42 are inserted and
    // the older text is not touched.
    for (size_t i = shownLines_; i < lines.size(); ++i) {
        QTextCharFormat format;
        format.setForeground(LineColor(lines[i].kind));
        // An empty document already has one block, which the first line fills. A block inserted
        // before it would leave a blank line at the top.
        if (i > 0) cursor.insertBlock();
        // Receiver texts stay plain text.
        cursor.insertText(FromBytes(lines[i].text), format);
    }
    shownLines_ = lines.size();
    // The newest line is visible.
    memo->setTextCursor(cursor);
    // Scrolls to the text cursor, which stands after the last inserted line, so a position the
    // user had scrolled to is given up at each change.
    memo->ensureCursorVisible();
}

}  // namespace kestrova::ui
