#include "TFormOptions.h"

#include <QApplication>
#include <QColorDialog>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QMenu>
#include <QThread>
#include <algorithm>

#include "ConnectionTests.h"
#include "QtText.h"
#include "QtUiPort.h"
#include "ScreenTexts.h"
#include "Secrets.h"
#include "ui_TFormOptions.h"

namespace kestrova::ui {

namespace {

constexpr const char* kWindow = "FormOptions";
// Shown in place of a password in a box, whatever its length.
constexpr std::string_view kShownPasswordMask = "********";

QColor ColorOf(int bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}
int BgrOf(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// The ZAP key choice: Ctrl+Z, the space bar, a double click.
int ZapKeyIndex(int key) {
    return key == 26 ? 0 : key == 32 ? 1 : 2;
}
int ZapKeyOf(int index) {
    return index == 0 ? 26 : index == 1 ? 32 : 0;
}

void LetPaint() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    void restore() {
        if (!on_) return;
        on_ = false;
        QApplication::restoreOverrideCursor();
    }

  private:
    bool on_ = true;
};

}  // namespace

TFormOptions::TFormOptions(const OptionsContext& context, QWidget* parent)
    : QDialog(parent), context_(context), ui_(std::make_unique<Ui::TFormOptions>()) {
    ui_->setupUi(this);
    setObjectName(kWindow);
    ui_->cbSnapshotFormat->hide();
    ui_->cbSnapshotFormat->setEnabled(false);
    ui_->lvProfiles->viewport()->installEventFilter(this);
    ui_->lvProfiles->setAcceptDrops(true);
    for (QLineEdit* e : {ui_->eIP, ui_->eHTTPPort, ui_->eFTPPort, ui_->eUsername, ui_->ePathServices,
                         ui_->ePathUserBouquets, ui_->ePathSatellites, ui_->eProfilename})
        e->installEventFilter(this);

    clearMenu_ = new QMenu(this);
    clearMenu_->setObjectName("PopupMenu1");
    QAction* clear = clearMenu_->addAction("Clear");
    clear->setObjectName("C1");
    connect(clear, &QAction::triggered, this, [this] {
        if (sender1_) sender1_->clear();
    });
    for (QLineEdit* e : {ui_->ePathPicons, ui_->ePathLocalData, ui_->ePathGlobalData, ui_->eLpngDir,
                         ui_->eVLCDir, ui_->eSnapshotDir}) {
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(e, &QWidget::customContextMenuRequested, this, [this, e](const QPoint& at) {
            sender1_ = e;
            clearMenu_->popup(e->mapToGlobal(at));
        });
    }
    connectHandlers();
}

TFormOptions::~TFormOptions() = default;

std::string TFormOptions::ztLngTrns(std::string_view english,
                                    std::initializer_list<std::string_view> args) const {
    return context_.translator.ztLngTrns(kWindow, english, args);
}

QString TFormOptions::qtr(std::string_view english, std::initializer_list<std::string_view> args) const {
    return FromBytes(ztLngTrns(english, args));
}

void TFormOptions::errorBox(const std::string& text) {
    context_.port.message(BoxKind::Error, text);
}

void TFormOptions::connectHandlers() {
    Ui::TFormOptions& u = *ui_;
    connect(u.bSave, &QPushButton::clicked, this, [this] { bSaveClick(); });
    connect(u.bCancel, &QPushButton::clicked, this, &TFormOptions::reject);
    connect(u.PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0) ui_->lvProfiles->setFocus();
    });

    // Checks while typing; the switches that follow.
    connect(u.eIP, &QLineEdit::textChanged, this, &TFormOptions::eIPChange);
    for (QLineEdit* e : {u.eHTTPPort, u.eFTPPort, u.eUsername, u.ePathServices, u.ePathUserBouquets,
                         u.ePathSatellites, u.eProfilename})
        connect(e, &QLineEdit::textEdited, this, [this, e] { checkField(e); });
    connect(u.eIPV6, &QCheckBox::toggled, this, &TFormOptions::eIPV6Click);
    connect(u.eSSL, &QCheckBox::clicked, this, &TFormOptions::eSSLClick);
    connect(u.cbShowActiveService, &QCheckBox::toggled, u.cbShowSignalStrength, &QWidget::setEnabled);

    connect(u.bTestIP, &QPushButton::clicked, this, &TFormOptions::bTestIPClick);
    connect(u.bTestFTP, &QPushButton::clicked, this, &TFormOptions::bTestFTPClick);

    connect(u.lvProfiles, &QListWidget::currentRowChanged, this, &TFormOptions::lvProfilesSelectItem);
    connect(u.bNewProfile, &QPushButton::clicked, this, &TFormOptions::bNewProfileClick);
    connect(u.bSaveProfile, &QPushButton::clicked, this, &TFormOptions::bSaveProfileClick);
    connect(u.bDeleteProfile, &QPushButton::clicked, this, &TFormOptions::bDeleteProfileClick);

    connect(u.bResetTCPIP, &QPushButton::clicked, this, &TFormOptions::bResetTCPIPClick);
    connect(u.bDefaultsForSat, &QPushButton::clicked, this,
            [this] { receiverDefaultsClick(ReceiverKind::Satellite); });
    connect(u.bDefaultsForCable, &QPushButton::clicked, this,
            [this] { receiverDefaultsClick(ReceiverKind::Cable); });
    connect(u.bDefaultsForTerrestrial, &QPushButton::clicked, this,
            [this] { receiverDefaultsClick(ReceiverKind::Terrestrial); });
    connect(u.bDefaultsEnigma2, &QPushButton::clicked, this,
            [this] { receiverDefaultsClick(ReceiverKind::Enigma2); });
    connect(u.bSetOptionsToDefaults, &QPushButton::clicked, this, &TFormOptions::bSetOptionsToDefaultsClick);
    connect(u.bTVDefaults, &QPushButton::clicked, this,
            [this] { ui_->mTVTypes->setPlainText(DefaultTVTypesText()); });
    connect(u.bRDDefaults, &QPushButton::clicked, this,
            [this] { ui_->mRDTypes->setPlainText(DefaultRDTypesText()); });
    connect(u.Button1, &QPushButton::clicked, this,
            [this] { ui_->mTVTypes->setPlainText(AddSpecialServices(ui_->mTVTypes->toPlainText())); });
    connect(u.bDefaultColors, &QPushButton::clicked, this, &TFormOptions::bDefaultColorsClick);
    connect(u.bResetWidth, &QPushButton::clicked, this, &TFormOptions::bResetWidthClick);

    connect(u.pRowColor, &QPushButton::clicked, this, [this] {
        QColorDialog::setCustomColor(0, ColorOf(rowColor_));
        QColor c = QColorDialog::getColor(ColorOf(rowColor_), this);
        if (c.isValid()) setRowColor(BgrOf(c));
    });
    connect(u.PiconBackColor, &QPushButton::clicked, this, [this] {
        QColorDialog::setCustomColor(0, ColorOf(piconBackColor_));
        QColor c = QColorDialog::getColor(ColorOf(piconBackColor_), this);
        if (c.isValid()) setPiconBackColor(BgrOf(c));
    });

    connect(u.sButton1, &QPushButton::clicked, this, [this] { browseFolder(ui_->ePathPicons); });
    connect(u.sButton2, &QPushButton::clicked, this, [this] { browseFolder(ui_->ePathLocalData); });
    connect(u.sButton3, &QPushButton::clicked, this, [this] { browseFolder(ui_->ePathGlobalData); });
    connect(u.Browse, &QPushButton::clicked, this, [this] { browseFolder(ui_->eLpngDir); });
    connect(u.BrowseVLC, &QPushButton::clicked, this, [this] { browseFolder(ui_->eVLCDir); });
    connect(u.BrowseSnapshot, &QPushButton::clicked, this, [this] { browseFolder(ui_->eSnapshotDir); });
}

// --- showing -------------------------------------------------------------------------------------

void TFormOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFormOptions::FormShow() {
    onShowTime_ = true;
    setWindowTitle(qtr("Kestrova Options"));
    ui_->PageControl1->setCurrentIndex(0);
    ui_->cbZAPKey->setItemText(0, qtr("Ctrl+Z"));
    ui_->cbZAPKey->setItemText(1, qtr("Spacebar"));
    ui_->cbZAPKey->setItemText(2, qtr("Double Click"));
    setHints();

    Config& config = context_.config;
    shown_ = LoadOptionsForm(context_.settings, config);
    oldRowColor_ = config.RowColor;
    vers_ = 0;

    loading_ = true;
    profiles_.load(context_.settings, context_.secrets, config.ProfilesName);
    fillProfileList();
    loading_ = false;
    if (ui_->lvProfiles->currentItem()) ui_->lvProfiles->scrollToItem(ui_->lvProfiles->currentItem());

    fill(shown_);
    ui_->_lVLCversion->clear();
    if (config.VLCActive && !playerVersion_.empty())
        ui_->_lVLCversion->setText("VLC " + FromBytes(playerVersion_));
    onShowTime_ = false;
    if (context_.secrets.takeNotice())
        context_.port.message(BoxKind::Warning, ztLngTrns(SecretStore::NoticeText()));
}

void TFormOptions::setHints() {
    Ui::TFormOptions& u = *ui_;
    auto hint = [](QWidget* w, const QString& text) { w->setToolTip(PlainToolTip(text)); };
    hint(u.bTestIP,
         qtr("Test the IP address by trying to connect to the Dreambox (this might take up to a minute)"));
    hint(u.bTestFTP, qtr("Test the IP address and Username / Password by trying to connect to the Dreambox "
                         "(this might ake up to a minute)"));
    hint(u.eHTTPPort, qtr("Enter the port used for HTTP by the Dreambox (normally 80)"));
    hint(u.eFTPPort, qtr("Enter the port used for FTP by the Dreambox (normally 21)"));
    hint(u.eUsername, qtr("Enter the username for the Dreambox (normally: root)"));
    hint(u.eIP, qtr("Enter the IP address of the Dreambox (like 192.168.0.5 or ") + kExampleHostName +
                    qtr(" etc.)"));
    hint(u.ePassword,
         qtr("Enter the password for the Dreambox (normally: %)", {ToBytes(DefaultReceiverPassword())}));
    const char* where = "Enter the file path on the Dreambox where Kestrova should read and write ";
    hint(u.ePathServices, qtr(std::string(where) + "the services and bouquet files to and from"));
    hint(u.ePathUserBouquets, qtr(std::string(where) + "the user bouquet files to and from"));
    hint(u.ePathSatellites, qtr(std::string(where) + "the satellites.xml file to and from"));
    hint(u.eUserTelnetCmd,
         qtr("Here you can enter a command that can be send to the Dreambox from the FTP panel, "
             "for instance to start a script for a customised reboot."));
    hint(u.eDreamboxCmdPrompt,
         qtr("Here you can enter (part of) the command prompt on the DreamBox. Kestrova "
             "waits for this prompt when sending Telnet commands like Reboot."));
}

void TFormOptions::applyPasswordMask(bool hide) {
    ui_->ePassword->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
}

void TFormOptions::showColor(QWidget* panel, int bgr) {
    const QColor c = ColorOf(bgr);
    const QString text = c.lightness() < 128 ? "#ffffff" : "#000000";
    panel->setStyleSheet(QString("background-color: %1; color: %2;").arg(c.name(), text));
}

void TFormOptions::fill(const OptionsForm& form) {
    Ui::TFormOptions& u = *ui_;
    const Config& v = form.values;
    showConnection(CurrentProfile(v));
    u.ePathGlobalData->setText(v.GlobalPathData);

    u.cbAutoload->setChecked(v.Autoload);
    u.cbSaveTVRadio->setChecked(v.SaveTVRadio);
    u.cbSortUseService->setChecked(v.SortUseService);
    u.cbEnableZAP->setChecked(v.EnableZAP);
    u.cbZAPKey->setCurrentIndex(ZapKeyIndex(v.ZAPKey));
    u.cbZAPNoErrorCheck->setChecked(v.ZAPNoErrorCheck);
    u.cbAutoCheckVersion->setChecked(v.AutoCheckVersion);
    u.SpinEdit1->setValue(std::clamp(v.AutoCheckDays, 0, 31));
    u.cbHidePassword->setChecked(v.HidePassword);
    applyPasswordMask(v.HidePassword);
    u.cbDeleteBackup->setChecked(v.DeleteBackup);
    u.cbTransliteration->setChecked(v.Transliteration);
    u.cbOldStyleSelDir->setChecked(v.OldStyleSelDir);

    u.cbShowResult->setChecked(v.ShowResultMsg);
    u.cbConfirmDelete->setChecked(v.ConfirmDelete);
    u.cbShowDetHint->setChecked(v.ShowDetHint);
    u.cbConfirmSort->setChecked(v.ConfirmSort);
    u.cbShowActiveService->setChecked(v.ShowActiveService);
    u.cbShowSignalStrength->setChecked(v.ShowSignalStrength);
    u.cbShowSignalStrength->setEnabled(v.ShowActiveService);

    u.eUserTelnetCmd->setText(v.UserTelnetCmd);
    u.eDreamboxCmdPrompt->setText(v.DreamboxCmdPrompt);
    u.cbQuickFTP->setChecked(v.QuickFTPEnabled);
    // One choice: the first switch that is on.
    QRadioButton* quick = v.QuickFTPReload      ? u.rbReload
                          : v.QuickFTPReboot    ? u.rbReboot
                          : v.QuickFTPCustomCmd ? u.rbCustomCmd
                          : v.QuickFTPNothing   ? u.rbNothing
                                                : u.rbReload;
    quick->setChecked(true);

    u.cbNewSatXMLBottom->setChecked(v.NewSatXMLBottom);
    u.cbAllowDuplicates->setChecked(v.AllowDuplicates);
    u.cbShowReboot->setChecked(v.ShowReboot);
    u.cbAllowFastscan->setChecked(v.AllowFastscan);
    u.mWordList->setPlainText(form.wordList);
    u.mTVTypes->setPlainText(form.tvTypes);
    u.mRDTypes->setPlainText(form.rdTypes);

    rowColor_ = v.RowColor;
    piconBackColor_ = v.PiconBackColor;
    showColor(u.pRowColor, rowColor_);
    showColor(u.PiconBackColor, piconBackColor_);
    u.sTrackBar1->setValue(form.skinHue);
    u.sTrackBar2->setValue(form.skinSaturation);
    u.sTrackBar3->setValue(form.skinBrightness);
    u.cbFontSize->setCurrentIndex(std::clamp(v.FontSize, 8, 14) - 8);
    u.cbPiconActivate->setChecked(v.PiconActivate);
    u.cbPiconDim->setCurrentIndex(std::clamp(v.PiconDim, 0, u.cbPiconDim->count() - 1));
    u.eLpngDir->setText(v.LocalPathPicons);
    u.cbVLCActive->setChecked(v.VLCActive);
    u.eVLCDir->setText(v.VLCInstallDir);
    u.eSnapshotDir->setText(v.LocalPathSnapshots);
    u.cbZAPStream->setChecked(v.ZAPToServiceStream);
    u.cbSnapshotFormat->setCurrentIndex(v.VLCSnapshotFormat == 1 ? 1 : 0);
}

void TFormOptions::showConnection(const ReceiverProfile& c) {
    Ui::TFormOptions& u = *ui_;
    u.eProfilename->setText(c.prName);
    u.eIP->setText(c.prIPAddress);
    u.eHTTPPort->setText(c.prHTTPPort);
    u.eSSL->setChecked(c.prSSL);
    u.eUsername->setText(c.prUsername);
    u.ePassword->setText(c.prPassword.value());
    u.eFTPPort->setText(c.prFTPPort);
    u.eFTPSSL->setChecked(c.prFTPSSL);
    (c.prFTPPassive ? u.eFTPPassive : u.eFTPActive)->setChecked(true);
    // After the address, which may fix the switch.
    if (u.eIPV6->isEnabled()) u.eIPV6->setChecked(c.prIPV6);
    eIPV6Click();
    u.ePathServices->setText(c.prPathServices);
    u.ePathUserBouquets->setText(c.prPathUserbouquets);
    u.ePathSatellites->setText(c.prPathSatellites);
    u.eRemotePathPicons->setText(c.prRemotePathPicons);
    u.ePathPicons->setText(c.prLocalPathPicons);
    u.ePathLocalData->setText(c.prLocalPathData);
    (c.prPIDCacheFormat == QLatin1String("1") ? u.rbPIDPLi : u.rbPIDOriginal)->setChecked(true);
    connectionFingerprint_ = c.prFTPTLSFingerprint;
    connectionWebFingerprint_ = c.prWebTLSFingerprint;
    emit connectionShown();
}

ReceiverProfile TFormOptions::connectionEdits() const {
    const Ui::TFormOptions& u = *ui_;
    ReceiverProfile c;
    c.prName = u.eProfilename->text();
    c.prIPAddress = u.eIP->text();
    c.prHTTPPort = u.eHTTPPort->text();
    c.prFTPPort = u.eFTPPort->text();
    c.prUsername = u.eUsername->text();
    c.prPassword = u.ePassword->text();
    c.prFTPPassive = u.eFTPPassive->isChecked() || u.eIPV6->isChecked();
    c.prSSL = u.eSSL->isChecked();
    c.prFTPSSL = u.eFTPSSL->isChecked();
    c.prIPV6 = u.eIPV6->isChecked();
    c.prPathServices = u.ePathServices->text();
    c.prPathUserbouquets = u.ePathUserBouquets->text();
    c.prPathSatellites = u.ePathSatellites->text();
    c.prRemotePathPicons = u.eRemotePathPicons->text();
    c.prLocalPathPicons = u.ePathPicons->text();
    c.prLocalPathData = u.ePathLocalData->text();
    c.prPIDCacheFormat = u.rbPIDPLi->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    c.prFTPTLSFingerprint = connectionFingerprint_;
    c.prWebTLSFingerprint = connectionWebFingerprint_;
    return c;
}

OptionsForm TFormOptions::collect() const {
    const Ui::TFormOptions& u = *ui_;
    OptionsForm f = shown_;
    Config& v = f.values;
    SetCurrentProfile(v, connectionEdits());
    v.GlobalPathData = u.ePathGlobalData->text();

    v.Autoload = u.cbAutoload->isChecked();
    v.SaveTVRadio = u.cbSaveTVRadio->isChecked();
    v.SortUseService = u.cbSortUseService->isChecked();
    v.EnableZAP = u.cbEnableZAP->isChecked();
    v.ZAPKey = ZapKeyOf(u.cbZAPKey->currentIndex());
    v.ZAPNoErrorCheck = u.cbZAPNoErrorCheck->isChecked();
    v.AutoCheckVersion = u.cbAutoCheckVersion->isChecked();
    v.AutoCheckDays = u.SpinEdit1->value();
    v.HidePassword = u.cbHidePassword->isChecked();
    v.DeleteBackup = u.cbDeleteBackup->isChecked();
    v.Transliteration = u.cbTransliteration->isChecked();
    v.OldStyleSelDir = u.cbOldStyleSelDir->isChecked();

    v.ShowResultMsg = u.cbShowResult->isChecked();
    v.ConfirmDelete = u.cbConfirmDelete->isChecked();
    v.ShowDetHint = u.cbShowDetHint->isChecked();
    v.ConfirmSort = u.cbConfirmSort->isChecked();
    v.ShowActiveService = u.cbShowActiveService->isChecked();
    v.ShowSignalStrength = u.cbShowSignalStrength->isChecked();

    v.UserTelnetCmd = u.eUserTelnetCmd->text();
    v.DreamboxCmdPrompt = u.eDreamboxCmdPrompt->text();
    v.QuickFTPEnabled = u.cbQuickFTP->isChecked();
    v.QuickFTPReload = u.rbReload->isChecked();
    v.QuickFTPReboot = u.rbReboot->isChecked();
    v.QuickFTPCustomCmd = u.rbCustomCmd->isChecked();
    v.QuickFTPNothing = u.rbNothing->isChecked();

    v.NewSatXMLBottom = u.cbNewSatXMLBottom->isChecked();
    v.AllowDuplicates = u.cbAllowDuplicates->isChecked();
    v.ShowReboot = u.cbShowReboot->isChecked();
    v.AllowFastscan = u.cbAllowFastscan->isChecked();
    f.wordList = u.mWordList->toPlainText();
    f.tvTypes = u.mTVTypes->toPlainText();
    f.rdTypes = u.mRDTypes->toPlainText();

    v.RowColor = rowColor_;
    v.PiconBackColor = piconBackColor_;
    f.skinHue = u.sTrackBar1->value();
    f.skinSaturation = u.sTrackBar2->value();
    f.skinBrightness = u.sTrackBar3->value();
    v.FontSize = u.cbFontSize->currentIndex() + 8;
    v.PiconActivate = u.cbPiconActivate->isChecked();
    v.PiconDim = u.cbPiconDim->currentIndex();
    v.LocalPathPicons = u.eLpngDir->text();
    v.VLCActive = u.cbVLCActive->isChecked();
    v.VLCInstallDir = u.eVLCDir->text();
    v.LocalPathSnapshots = u.eSnapshotDir->text();
    v.ZAPToServiceStream = u.cbZAPStream->isChecked();
    // The snapshot format has no visible choice: it is written back as it was read.
    return f;
}

// --- checks --------------------------------------------------------------------------------------

QLineEdit* TFormOptions::editOf(OptionsField field) const {
    switch (field) {
        case OptionsField::Address:
            return ui_->eIP;
        case OptionsField::HTTPPort:
            return ui_->eHTTPPort;
        case OptionsField::FTPPort:
            return ui_->eFTPPort;
        case OptionsField::Username:
            return ui_->eUsername;
        case OptionsField::PathServices:
            return ui_->ePathServices;
        case OptionsField::PathUserBouquets:
            return ui_->ePathUserBouquets;
        case OptionsField::PathSatellites:
            return ui_->ePathSatellites;
        case OptionsField::ProfileName:
            return ui_->eProfilename;
    }
    return nullptr;
}

void TFormOptions::reportField(OptionsField field) {
    std::string text = ztLngTrns(CheckMessage(field));
    if (field == OptionsField::Address) text += kExampleHostName + ztLngTrns(kAddressMessageEnd);
    checking_ = true;
    errorBox(text);
    QLineEdit* e = editOf(field);
    ui_->PageControl1->setCurrentWidget(ui_->tsProfiles);
    e->setFocus();
    checking_ = false;
}

bool TFormOptions::checkField(QLineEdit* edit) {
    if (onShowTime_ || checking_) return true;
    Config v;
    SetCurrentProfile(v, connectionEdits());
    for (OptionsField f : kCheckedFields) {
        if (editOf(f) == edit && !FieldPasses(f, v)) {
            reportField(f);
            return false;
        }
    }
    return true;
}

bool TFormOptions::checkAll() {
    Config v;
    SetCurrentProfile(v, connectionEdits());
    for (OptionsField f : kCheckedFields) {
        // No address yet is a state Save keeps (the ZAP rule speaks about it); a wrong one is not.
        if (f == OptionsField::Address && v.DBIP.isEmpty()) continue;
        if (!FieldPasses(f, v)) {
            reportField(f);
            return false;
        }
    }
    return true;
}

bool TFormOptions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->lvProfiles->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDropEvent*>(event);
            // Only rows of this list are moved here.
            if (e->source() == ui_->lvProfiles) {
                e->setDropAction(Qt::MoveAction);
                e->accept();
            } else {
                e->ignore();
            }
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            if (e->source() == ui_->lvProfiles) {
                QListWidgetItem* target = ui_->lvProfiles->itemAt(e->position().toPoint());
                lvProfilesDragDrop(target ? ui_->lvProfiles->row(target) : -1);
            }
            // The rows are moved here; the view must not remove the dragged ones itself.
            e->setDropAction(Qt::IgnoreAction);
            e->accept();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A box or menu taking the focus, another window, or the way out through Cancel.
        bool leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                       QApplication::focusWidget() != ui_->bCancel && isVisible();
        if (edit && leaving) checkField(edit);
    }
    return QDialog::eventFilter(watched, event);
}

// --- switches that follow ------------------------------------------------------------------------

void TFormOptions::eIPChange() {
    IPv6SwitchState s = IPv6SwitchFor(ui_->eIP->text());
    ui_->eIPV6->setEnabled(s.enabled);
    if (s.checked) ui_->eIPV6->setChecked(*s.checked);
}

void TFormOptions::eIPV6Click() {
    // IPv6 always uses passive FTP.
    const bool v6 = ui_->eIPV6->isChecked();
    if (v6) ui_->eFTPPassive->setChecked(true);
    ui_->lFTPType->setVisible(!v6);
    ui_->pFTPType->setVisible(!v6);
}

void TFormOptions::eSSLClick() {
    ui_->eHTTPPort->setText(PortAfterSSLClick(ui_->eHTTPPort->text(), ui_->eSSL->isChecked()));
}

// --- the two tests -------------------------------------------------------------------------------

template <class Result>
Result TFormOptions::waitFor(std::function<Result()> job) {
    busy_ = true;
    Result r = RunOffThread<Result>(std::move(job), LetPaint);
    busy_ = false;
    return r;
}

void TFormOptions::bTestIPClick() {
    if (busy_) return;
    const std::string address = ToBytes(ui_->eIP->text().trimmed());
    const std::string port = ToBytes(ui_->eHTTPPort->text().trimmed());
    if (address.empty()) {
        errorBox(ztLngTrns("You must first enter the Dreambox IP Address."));
        return;
    }
    if (port.empty()) {
        errorBox(ztLngTrns("You must enter the Dreambox HTTP port (normally 80)."));
        return;
    }
    const bool ipv6 = ui_->eIPV6->isChecked();
    WaitCursor cursor;
    const bool connected = waitFor<bool>(
        [address, port, ipv6] { return TestTcpConnection(address, port, ipv6, kAddressTestTimeoutMs); });
    cursor.restore();
    if (!connected) {
        errorBox(ztLngTrns("Failed to connect to the Dreambox on IP address % (port %)", {address, port}));
        return;
    }
    context_.port.message(
        BoxKind::Info,
        ztLngTrns("Successfully connected to the Dreambox on IP address % (port %)", {address, port}));
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < afterConnectWaitMs) {
        LetPaint();
        QThread::msleep(10);
    }
}

void TFormOptions::bTestFTPClick() {
    if (busy_) return;
    const FtpSettings settings = FtpSettingsFor(connectionEdits());
    WaitCursor cursor;
    FtpLoginOutcome out = waitFor<FtpLoginOutcome>([settings] { return TestFtpLogin(settings); });
    if (out.result == FtpLoginResult::CertificateNotTrusted) {
        std::optional<std::string> sha256 =
            waitFor<std::optional<std::string>>([settings] { return ReadFtpCertificate(settings); });
        cursor.restore();
        if (!sha256) {
            out.result = FtpLoginResult::ConnectFailed;
        } else {
            std::string question;
            if (!connectionFingerprint_.isEmpty())
                question =
                    ztLngTrns("The certificate of the Dreambox is not the one you trusted before.") + "\n\n";
            question += ztLngTrns(
                "The Dreambox on address %, port % presents a certificate that is not "
                "trusted.~SHA-256 fingerprint:~%~~Only trust it if this is the fingerprint of your "
                "Dreambox. Do you trust this certificate?",
                {settings.host, settings.port, FormatFingerprint(*sha256)});
            if (context_.port.ask(BoxKind::Question, question, Buttons::YesNo) != Answer::Yes) return;
            // Trusted for this profile: kept with it on Save, checked at every connection.
            connectionFingerprint_ = FromBytes(*sha256);
            FtpSettings pinned = settings;
            pinned.trust.pinnedSha256 = *sha256;
            WaitCursor again;
            out = waitFor<FtpLoginOutcome>([pinned] { return TestFtpLogin(pinned); });
        }
    }
    cursor.restore();
    switch (out.result) {
        case FtpLoginResult::Ok:
            context_.port.message(BoxKind::Info,
                                  ztLngTrns("Successfully connected to the Dreambox FTP server!~IP address, "
                                            "FTP port number, username and password are correct."));
            break;
        case FtpLoginResult::LoginFailed:
            // The password is never shown, not even its length.
            errorBox(ztLngTrns("Could not login to the Dreambox with username ") + "\"" + settings.user +
                     "\"" + ztLngTrns(" and password ") + "\"" + std::string(kShownPasswordMask) + "\"" +
                     ztLngTrns(".~~Check the username and password and try again."));
            break;
        case FtpLoginResult::TlsRequired:
            errorBox(ztLngTrns(
                "The Dreambox FTP server on address %, port % only accepts a login over SSL/TLS.~~Tick "
                "\"SSL/TLS\" beside the FTP port and try again.",
                {settings.host, settings.port}));
            break;
        case FtpLoginResult::ConnectFailed:
        case FtpLoginResult::CertificateNotTrusted:
            errorBox(ztLngTrns(
                "Could not connect to the Dreambox on address %, port %.~~Check the IP address and the "
                "port number and try again.",
                {settings.host, settings.port}));
            break;
    }
}

// --- profiles ------------------------------------------------------------------------------------

void TFormOptions::fillProfileList() {
    const bool was = loading_;
    loading_ = true;
    QListWidget* list = ui_->lvProfiles;
    list->clear();
    for (const QString& name : profiles_.names()) {
        auto* item = new QListWidgetItem(name, list);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    }
    const int selected = profiles_.selected();
    if (selected >= 0) {
        list->setCurrentRow(selected);
    } else {
        list->setCurrentRow(-1);
        list->clearSelection();
    }
    loading_ = was;
}

void TFormOptions::lvProfilesSelectItem(int row) {
    if (loading_) return;
    std::optional<ReceiverProfile> picked = profiles_.select(row);
    if (picked) showConnection(*picked);
}

void TFormOptions::refuseProfile(ProfileRefusal refusal, const QString& name) {
    switch (refusal) {
        case ProfileRefusal::None:
            return;
        case ProfileRefusal::NewProfileExists:
            errorBox(ztLngTrns(kNewProfileExistsMessage) + "\"" + kNewProfileExistsName + "\"" +
                     ztLngTrns(kNewProfileExistsEnd));
            return;
        case ProfileRefusal::NameTaken:
            errorBox(ztLngTrns(kNameTakenMessage, {ToBytes(name)}));
            ui_->eProfilename->setFocus();
            return;
        case ProfileRefusal::NoSelection:
            errorBox(ztLngTrns(kDeleteNoSelectionMessage));
            return;
        case ProfileRefusal::LastProfile:
            errorBox(ztLngTrns(kDeleteLastMessage));
            return;
    }
}

void TFormOptions::bNewProfileClick() {
    ReceiverProfile picked;
    ProfileRefusal r = profiles_.addNew(connectionEdits(), &picked);
    if (r != ProfileRefusal::None) return refuseProfile(r);
    fillProfileList();
    showConnection(picked);
}

void TFormOptions::bSaveProfileClick() {
    if (loading_ || profiles_.selected() < 0) return;
    if (!checkAll()) return;
    ReceiverProfile edits = connectionEdits();
    ProfileRefusal r = profiles_.storeSelected(edits);
    if (r != ProfileRefusal::None) return refuseProfile(r, edits.prName);
    ui_->lvProfiles->item(profiles_.selected())->setText(edits.prName);
    // The edits show the folders as stored.
    ui_->ePathServices->setText(edits.prPathServices);
    ui_->ePathUserBouquets->setText(edits.prPathUserbouquets);
    ui_->ePathSatellites->setText(edits.prPathSatellites);
    ui_->eRemotePathPicons->setText(edits.prRemotePathPicons);
}

void TFormOptions::bDeleteProfileClick() {
    ReceiverProfile picked;
    loading_ = true;
    ProfileRefusal r = profiles_.removeSelected(&picked);
    if (r == ProfileRefusal::None) fillProfileList();
    loading_ = false;
    if (r != ProfileRefusal::None) return refuseProfile(r);
    showConnection(picked);
}

void TFormOptions::lvProfilesDragDrop(int target) {
    std::vector<int> moved;
    for (QListWidgetItem* item : ui_->lvProfiles->selectedItems())
        moved.push_back(ui_->lvProfiles->row(item));
    profiles_.move(moved, target);
    fillProfileList();
}

// --- defaults ------------------------------------------------------------------------------------

void TFormOptions::bResetTCPIPClick() {
    Config v;
    SetCurrentProfile(v, connectionEdits());
    ResetConnectionDefaults(v);
    ReceiverProfile c = CurrentProfile(v);
    Ui::TFormOptions& u = *ui_;
    u.eIP->setText(c.prIPAddress);
    u.eHTTPPort->setText(c.prHTTPPort);
    u.eFTPPort->setText(c.prFTPPort);
    u.eUsername->setText(c.prUsername);
    u.ePassword->setText(c.prPassword.value());
    u.eFTPPassive->setChecked(true);
    u.eSSL->setChecked(false);
    u.eFTPSSL->setChecked(false);
    u.eIPV6->setChecked(false);
}

void TFormOptions::receiverDefaultsClick(ReceiverKind kind) {
    const ReceiverPathDefaults d = PathDefaultsFor(kind);
    ui_->ePathServices->setText(d.services);
    ui_->ePathUserBouquets->setText(d.userBouquets);
    ui_->ePathSatellites->setText(d.satellites);
    if (d.version) vers_ = d.version;
    const FileSet& set = context_.session.set();
    if (PathDefaultsMarkChanged(kind, set.SettingsVersion, !set.cdsSERV.empty())) emit setChangedAsked();
}

void TFormOptions::bSetOptionsToDefaultsClick() {
    OptionsForm f = collect();
    ResetGeneralDefaults(f.values);
    const ReceiverProfile connection = connectionEdits();
    fill(f);
    // The connection edits are not general options.
    showConnection(connection);
}

void TFormOptions::bDefaultColorsClick() {
    setRowColor(15461355);
    ui_->sTrackBar1->setValue(0);
    ui_->sTrackBar2->setValue(0);
    ui_->sTrackBar3->setValue(0);
}

void TFormOptions::bResetWidthClick() {
    emit listWidthsResetAsked();
}

void TFormOptions::setRowColor(int bgr) {
    rowColor_ = bgr;
    showColor(ui_->pRowColor, bgr);
    context_.config.RowColor = bgr;
    emit rowColorChanged();
}

void TFormOptions::setPiconBackColor(int bgr) {
    piconBackColor_ = bgr;
    showColor(ui_->PiconBackColor, bgr);
    context_.config.PiconBackColor = bgr;
}

void TFormOptions::browseFolder(QLineEdit* field) {
    Config& config = context_.config;
    const bool dataFolder = field == ui_->ePathLocalData || field == ui_->ePathGlobalData;
    const QString keptGlobal = config.GlobalPathData;
    std::string dir = ToBytes(field->text());
    const bool chosen = context_.port.selectDir(dir, dataFolder);
    // Only the data-folder buttons change the global data folder.
    if (!dataFolder) config.GlobalPathData = keptGlobal;
    if (!chosen) return;
    const QString folder = FromBytes(dir);
    field->setText(folder);
    if (field == ui_->ePathPicons) config.ProfilePathPicons = folder;
    if (field == ui_->ePathLocalData) config.ProfilePathData = folder;
    if (field == ui_->eLpngDir) config.LocalPathPicons = folder;
    if (field == ui_->eVLCDir) config.VLCInstallDir = folder;
    if (field == ui_->eSnapshotDir) config.LocalPathSnapshots = folder;
    if (dataFolder) config.GlobalPathData = folder;
}

// --- save and cancel -----------------------------------------------------------------------------

bool TFormOptions::bSaveClick() {
    if (busy_) return false;
    if (!checkAll()) return false;
    if (profiles_.selected() >= 0) {
        ReceiverProfile edits = connectionEdits();
        ProfileRefusal r = profiles_.storeSelected(edits);
        if (r != ProfileRefusal::None) {
            refuseProfile(r, edits.prName);
            return false;
        }
        ui_->lvProfiles->item(profiles_.selected())->setText(edits.prName);
    }
    bool stayOpen = false;
    if (ui_->cbEnableZAP->isChecked() && ui_->eIP->text().isEmpty()) {
        errorBox(ztLngTrns(kZAPWithoutAddressMessage));
        stayOpen = true;
    }

    OptionsForm form = collect();
    SettingsStore& settings = context_.settings;
    SecretStore& secrets = context_.secrets;
    SaveOptions(settings, secrets, form, context_.config);
    profiles_.write(settings, secrets);
    settings.sync();
    if (secrets.takeNotice()) context_.port.message(BoxKind::Warning, ztLngTrns(SecretStore::NoticeText()));
    // What is stored now is what a later Cancel returns to.
    oldRowColor_ = context_.config.RowColor;
    shown_ = form;
    showConnection(CurrentProfile(context_.config));
    applyPasswordMask(context_.config.HidePassword);
    emit optionsSaved(vers_);
    if (stayOpen) return false;
    accept();
    return true;
}

void TFormOptions::reject() {
    if (busy_) return;
    if (context_.config.RowColor != oldRowColor_) {
        context_.config.RowColor = oldRowColor_;
        emit rowColorChanged();
    }
    QDialog::reject();
}

}  // namespace kestrova::ui
