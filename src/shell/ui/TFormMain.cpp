#include "TFormMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <sstream>

#include "BoxTexts.h"
#include "LanguageFlags.h"
#include "ListModels.h"
#include "MenuStates.h"
#include "QtUiPort.h"
#include "ScreenTexts.h"
#include "TFormAbout.h"
#include "TFormLog.h"
#include "TFormSelDir.h"
#include "TextUtil.h"
#include "ui_TFormMain.h"

static void InitKestrovaResources() {
    Q_INIT_RESOURCE(kestrova);
}

namespace kestrova::ui {

namespace {

QString FromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Hints wait 800 ms, follow each other after 250 ms and stay 2000 ms.
class HintTimingStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return 800;
        if (hint == SH_ToolTip_FallAsleepDelay) return 250;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
constexpr int kHintShowMs = 2000;

bool DebuggerAttached() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:")) return line.mid(10).trimmed() != "0";
    return false;
}

// Status bar panel widths; panel 1 takes what the others leave.
constexpr std::array<int, 6> kPanelWidths = {220, 400, 80, 130, 210, 50};
constexpr int kPanel1Margin = 745;

// Pane sizes when none are stored.
constexpr int kServicesPaneWidth = 526;
constexpr int kTreeColumnWidth = 182;
constexpr int kContentsPaneWidth = 305;
constexpr int kAlternativesPaneHeight = 200;
constexpr std::array<int, 4> kContentsColumnWidths = {38, 160, 40, 46};

// A status bar panel that asks for its width but gives way when the window is narrow.
class StatusPanel : public QLabel {
  public:
    StatusPanel(QWidget* parent, int width) : QLabel(parent), width_(width) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void setPreferredWidth(int width) {
        if (width == width_) return;
        width_ = width;
        updateGeometry();
    }
    QSize sizeHint() const override { return {width_, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override {
        return {keepWhole ? width_ : 20, QLabel::minimumSizeHint().height()};
    }
    bool keepWhole = false;  // never narrower than asked

  protected:
    // A text longer than the panel ends in an ellipsis; the hint shows it whole.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawFrame(&p);
        QRect r = contentsRect().adjusted(indent(), 0, -2, 0);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }

  private:
    int width_;
};

// Panel 0: the profile and the box to switch it.
class ProfilePanel : public QFrame {
  public:
    using QFrame::QFrame;
    QSize sizeHint() const override { return {kPanelWidths[0], QFrame::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {60, QFrame::minimumSizeHint().height()}; }
};

bool NamedForTranslation(const std::string& language) {
    return LowerAscii(language).find("english") == std::string::npos;
}

}  // namespace

TFormMain::TFormMain(ShellContext& context, PortFactory portFactory)
    : context_(context), ui_(std::make_unique<Ui::TFormMain>()) {
    InitKestrovaResources();
    ui_->setupUi(this);
    port_ = portFactory ? portFactory(*this) : std::make_unique<QtUiPort>(*this);
    options_ = context_.config.fileSetOptions();
    options_.AppVersion = context_.appVersion;
    session_ = std::make_unique<SetSession>(options_, *port_, *this);

    if (!dynamic_cast<HintTimingStyle*>(QApplication::style())) QApplication::setStyle(new HintTimingStyle);

    servModel_ = new ServicesListModel([this]() -> const FileSet& { return session_->set(); },
                                       [this] { return options_.Transliteration; }, this);
    ui_->lvServ->setModel(servModel_);
    detModel_ = new ContentsListModel(this);
    ui_->lvDet->setModel(detModel_);
    treeModel_ = new QStandardItemModel(this);
    ui_->tv->setModel(treeModel_);
    altModel_ = new QStandardItemModel(0, 4, this);
    ui_->lvAlt->setModel(altModel_);
    for (QTableView* v : {ui_->lvServ, ui_->lvDet, ui_->lvAlt}) {
        v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 4);
        v->horizontalHeader()->setStretchLastSection(false);
    }
    for (QComboBox* c : {ui_->cbTVRadio, ui_->cbSatName, ui_->cbSatSystem, ui_->cbCrypto}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(6);
    }
    // The logo stands at the right end of the top panel.
    auto* gap = new QWidget(ui_->ToolBar1);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui_->ToolBar1->addWidget(gap);
    auto* logo = new QLabel(ui_->ToolBar1);
    logo->setObjectName("imLogo");
    logo->setPixmap(QIcon(":/icons/logo.svg").pixmap(QSize(180, 40)));
    logo->setContentsMargins(0, 0, 8, 0);
    ui_->ToolBar1->addWidget(logo);
    ui_->ztPanelRRU->hide();
    ui_->spMain->setStretchFactor(0, 0);
    ui_->spMain->setStretchFactor(1, 1);
    ui_->ztPanelR->setStretchFactor(0, 1);
    ui_->ztPanelR->setStretchFactor(1, 0);
    buildStatusBar();
    lvServColumnsAdjust();

    connect(ui_->tbOpen, &QAction::triggered, this, &TFormMain::tbOpenClick);
    connect(ui_->fmOpen, &QAction::triggered, this, &TFormMain::tbOpenClick);
    connect(ui_->tbSave, &QAction::triggered, this, &TFormMain::tbSaveClick);
    connect(ui_->fmSave, &QAction::triggered, this, &TFormMain::tbSaveClick);
    connect(ui_->fmSaveAs, &QAction::triggered, this, &TFormMain::fmSaveAsClick);
    connect(ui_->tbExit, &QAction::triggered, this, &TFormMain::tbExitClick);
    connect(ui_->fmExit, &QAction::triggered, this, &TFormMain::tbExitClick);
    connect(ui_->tbLog, &QAction::triggered, this, &TFormMain::tbLogClick);
    connect(ui_->fmLog, &QAction::triggered, this, &TFormMain::tbLogClick);
    connect(ui_->tbAbout, &QAction::triggered, this, &TFormMain::tbAboutClick);
    connect(ui_->fmAbout, &QAction::triggered, this, &TFormMain::tbAboutClick);
    connect(ui_->S1, &QAction::triggered, this, &TFormMain::S1Click);
    connect(ui_->S2, &QAction::triggered, this, &TFormMain::S2Click);

    KeepBuiltInTexts(this);
    loadStartLanguage();
    buildLanguageMenu();

    SatCable = "s";
    SetMenu("off");
    ui_->_fmUpdateLanguage->setVisible(DebuggerAttached());

    for (QLabel* l : {ui_->_lServT, ui_->_lServD, ui_->_lBouqT, ui_->_lDetT})
        l->setText("0");
    DetType.clear();
    DetName = ". . .";
    ui_->_lDetName->clear();
    session_->set().AutoOpen = false;
    LastWidth = 0;
    for (QWidget* w : findChildren<QWidget*>())
        w->setToolTipDuration(kHintShowMs);
}

TFormMain::~TFormMain() {
    if (waitCursor_) QApplication::restoreOverrideCursor();
}

std::string TFormMain::ztLngTrns(std::string_view english,
                                 std::initializer_list<std::string_view> args) const {
    return translator_.ztLngTrns("FormMain", english, args);
}

QWidget* TFormMain::boxParent() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : this;
}

// --- windows ----------------------------------------------------------------------------------

namespace {
// A dialog translates itself once when it is created.
void TranslateAtCreation(QWidget* window, const std::string& language,
                         const std::vector<std::string>& lines) {
    KeepBuiltInTexts(window);
    if (NamedForTranslation(language)) ApplyScreenTexts(window, window->objectName().toStdString(), lines);
}
}  // namespace

void TFormMain::createDialogs() {
    formLog();
    formSelDir();
    formAbout();
    formWait();
    formLoadPicon();
}

TFormLog* TFormMain::formLog() {
    if (!formLog_) {
        formLog_ = new TFormLog(
            runLog_, translator_, *port_, [this] { return session_->set().Dir; }, this);
        TranslateAtCreation(formLog_, language_, msgTable_);
    }
    return formLog_;
}

TFormSelDir* TFormMain::formSelDir() {
    if (!formSelDir_) {
        formSelDir_ = new TFormSelDir(*port_, translator_, this);
        TranslateAtCreation(formSelDir_, language_, msgTable_);
    }
    return formSelDir_;
}

TFormAbout* TFormMain::formAbout() {
    // Translated only by a language switch.
    if (!formAbout_) {
        formAbout_ = new TFormAbout(context_.appVersion, this);
        KeepBuiltInTexts(formAbout_);
    }
    return formAbout_;
}

TFormWait* TFormMain::formWait() {
    if (!formWait_) {
        formWait_ = new TFormWait(this);
        TranslateAtCreation(formWait_, language_, msgTable_);
    }
    return formWait_;
}

TFormLoadPicon* TFormMain::formLoadPicon() {
    if (!formLoadPicon_) {
        formLoadPicon_ = new TFormLoadPicon(this);
        TranslateAtCreation(formLoadPicon_, language_, msgTable_);
    }
    return formLoadPicon_;
}

std::vector<QWidget*> TFormMain::translatedWindows() {
    std::vector<QWidget*> out{this};
    for (QWidget* w :
         std::initializer_list<QWidget*>{formLog_, formSelDir_, formAbout_, formWait_, formLoadPicon_})
        if (w) out.push_back(w);
    return out;
}

// --- progress windows -------------------------------------------------------------------------

void TFormMain::setBusy(bool busy) {
    cbProfileName_->setEnabled(!busy);
    ui_->ToolBar1->setEnabled(!busy);
    if (busy && !waitCursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor_ = true;
    } else if (!busy && waitCursor_) {
        QApplication::restoreOverrideCursor();
        waitCursor_ = false;
    }
    if (!busy) ui_->sb->repaint();
}

void TFormMain::ShowWait(WaitCommand cmd, int min, int max, int pos) {
    DriveProgress(*formWait(), cmd, min, max, pos, *this);
}

void TFormMain::ShowWait(std::string_view cmd, int min, int max, int pos) {
    if (auto c = ParseWaitCommand(cmd))
        ShowWait(*c, min, max, pos);
    else
        port_->message(
            BoxKind::Error,
            ztLngTrns("Internal error: invalid call to progressbar routine, command is \"%\"", {cmd}));
}

void TFormMain::ShowLoadPicon(std::string_view cmd, int min, int max, int pos) {
    if (auto c = ParseWaitCommand(cmd))
        DriveProgress(*formLoadPicon(), *c, min, max, pos, *this);
    else
        port_->message(
            BoxKind::Error,
            ztLngTrns("Internal error: invalid call to progressbar routine, command is \"%\"", {cmd}));
}

void TFormMain::setToolbarEnabled(bool enabled) {
    ui_->ToolBar1->setEnabled(enabled);
}

// --- menu states ------------------------------------------------------------------------------

void TFormMain::SetMenu(std::string_view option) {
    std::optional<MenuState> state = ParseMenuOption(option);
    if (!state) {
        port_->message(BoxKind::Error, "Internal error: invalid option passed for menu settings");
        return;
    }
    session_->setMenu(*state);
}

void TFormMain::setMenu(MenuState state) {
    applyMenuState(state);
}

void TFormMain::applyMenuState(MenuState state) {
    MenuInputs inputs{!SearchArg.empty(), config().QuickFTPEnabled};
    for (const MenuChange& c : MenuChanges(state, inputs))
        if (auto* a = findChild<QAction*>(QString::fromStdString(c.objectName))) a->setEnabled(c.enabled);
}

// --- counters and status bar ------------------------------------------------------------------

void TFormMain::UpdateCounters() {
    const FileSet& set = session_->set();
    ui_->_lServT->setText(QString::number(set.cdsSERV.size()));
    ui_->_lServD->setText(QString::number(servModel_->rowCount()));
    // No filter yet: the list shows every service.
    servModel_->setRowCountTo(static_cast<int>(set.cdsSERV.size()));
    size_t bouquets = 0;
    for (const BouquetRoot& r : set.tree.roots())
        bouquets += r.size();
    ui_->_lBouqT->setText(QString::number(bouquets));
    ui_->_lDetT->setText(QString::number(detModel_->rowCount()));
    std::string shown = ui_->_lDetName->text().toStdString();
    size_t alt = 0;
    for (const AltRow& a : set.cdsAlt.rows())
        if (a.altFileName == AltNameGlobal && a.altBName == shown) ++alt;
    ui_->_lAltT->setText(" " + QString::number(alt));
}

void TFormMain::buildStatusBar() {
    QStatusBar* sb = ui_->sb;
    auto* panel0 = new ProfilePanel(sb);
    panel0->setObjectName("_sbPanel0");
    panel0->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(panel0);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(4);
    profileLabel_ = new QLabel(panel0);
    profileLabel_->setObjectName("_lProfile");
    profileLabel_->setTextFormat(Qt::PlainText);
    cbProfileName_ = new QComboBox(panel0);
    cbProfileName_->setObjectName("cbProfileName");
    cbProfileName_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbProfileName_->setMinimumContentsLength(8);
    cbProfileName_->hide();
    layout->addWidget(profileLabel_);
    layout->addWidget(cbProfileName_, 1);
    sb->addWidget(panel0);
    statusPanels_[0] = profileLabel_;
    for (size_t i = 1; i < kPanelWidths.size(); ++i) {
        auto* l = new StatusPanel(sb, i == 1 ? 160 : kPanelWidths[i]);
        l->setObjectName(QString("_sbPanel%1").arg(i));
        l->setTextFormat(Qt::PlainText);
        l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        l->setIndent(3);
        sb->addWidget(l);
        statusPanels_[i] = l;
    }
    sb->setStyleSheet("QStatusBar::item { border: none; }");
}

void TFormMain::setStatusPanel(int panel, std::string_view text) {
    if (panel < 0 || panel >= static_cast<int>(statusText_.size())) return;
    statusText_[static_cast<size_t>(panel)] = std::string(text);
    if (panel == 0) {
        // The profile box shows the name itself when there are profiles to choose from.
        bool box = cbProfileName_->count() > 0;
        profileLabel_->setText(box ? FromBytes(ztLngTrns("Profile:")) : FromBytes(text));
        profileLabel_->setToolTip(PlainToolTip(FromBytes(text)));
        cbProfileName_->setVisible(box);
        return;
    }
    statusPanels_[static_cast<size_t>(panel)]->setText(FromBytes(text));
    if (panel == 5) {
        // The version is shown whole.
        auto* p = static_cast<StatusPanel*>(statusPanels_[5]);
        p->keepWhole = true;
        p->setPreferredWidth(std::max(kPanelWidths[5], p->fontMetrics().horizontalAdvance(p->text()) + 12));
    }
    statusPanels_[static_cast<size_t>(panel)]->setToolTip(PlainToolTip(FromBytes(text)));
}

void TFormMain::StatusBarShowIPInfo() {
    const Config& c = config();
    setStatusPanel(
        0, ztLngTrns("Profile:") + " " + (c.ProfilesName.empty() ? std::string("(none)") : c.ProfilesName));
    setStatusPanel(1, ztLngTrns("IP Address") + ": " + c.DBIP + " / " + "FTP Port: " + c.DBFTPPort + " / " +
                          "HTTP Port: " + c.DBHTTPPort);
    setStatusPanel(3, ztLngTrns("Settings-type") + ": " + std::to_string(session_->set().SettingsVersion));
    setStatusPanel(
        4, ztLngTrns("Parental control") + (session_->set().BlackList ? ": Blacklist" : ": Whitelist"));
}

void TFormMain::placeStatusPanels() {
    static_cast<StatusPanel*>(statusPanels_[1])->setPreferredWidth(std::max(100, width() - kPanel1Margin));
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeStatusPanels();
    if (std::abs(width() - LastWidth) >= 16) LastWidth = width();
}

// --- folder choice ----------------------------------------------------------------------------

bool TFormMain::SelDir(std::string& dir, bool allowCreate) {
    std::string chosen = dir;
    bool ok = false;
    if (config().OldStyleSelDir) {
        ok = formSelDir()->choose(chosen, allowCreate);
    } else {
        QFileDialog setPath(boxParent());
        setPath.setObjectName("setPath");
        setPath.setWindowTitle(FromBytes(ztLngTrns("Select Directory")));
        setPath.setFileMode(QFileDialog::Directory);
        setPath.setOption(QFileDialog::ShowDirsOnly);
        setPath.setOption(QFileDialog::DontUseNativeDialog);
        setPath.setOption(QFileDialog::ReadOnly, !allowCreate);
        setPath.setLabelText(QFileDialog::Accept, FromBytes(ztLngTrns("OK")));
        setPath.setLabelText(QFileDialog::Reject, FromBytes(ztLngTrns("Cancel")));
        if (!dir.empty()) setPath.setDirectory(FromBytes(dir));
        ok = setPath.exec() == QDialog::Accepted && !setPath.selectedFiles().isEmpty();
        if (ok) chosen = setPath.selectedFiles().front().toStdString();
    }
    if (!ok) return false;
    dir = chosen;
    config().GlobalPathData = dir;
    return true;
}

// --- language ---------------------------------------------------------------------------------

std::vector<std::string> TFormMain::languageFileLines(const std::string& language, bool& found) const {
    found = false;
    for (const LanguageFile& f : FindLanguages(context_.languageFolders)) {
        if (f.name != language) continue;
        if (auto lines = ReadLanguageLines(f.path)) {
            found = true;
            return *lines;
        }
    }
    return {};
}

void TFormMain::loadStartLanguage() {
    SettingsStore& s = settings();
    if (s.exists("Language")) {
        language_ = s.readString("Language", "English", false);
    } else {
        language_ = "English";
        s.writeString("Language", language_);
    }
    originalEnglish_ = false;
    bool ok = true;
    bool found = false;
    std::vector<std::string> lines = languageFileLines(language_, found);
    if (NamedForTranslation(language_)) {
        ok = found;
        if (found) ApplyScreenTexts(this, "FormMain", lines);
    }
    if (ok) {
        if (found) msgTable_ = std::move(lines);
        if (language_ == "English") originalEnglish_ = true;
    } else {
        // This warning cannot be translated: the language it would need is the one missing.
        std::string text =
            "Error initializing language to " + language_ + ", defaulted to original English version";
        port_->log('w', text);
        port_->message(BoxKind::Warning, text);
        originalEnglish_ = true;
        language_ = "English";
        msgTable_.clear();
        s.writeString("Language", language_);
    }
    translator_.setLanguage(language_, MessageTable(msgTable_));
}

void TFormMain::buildLanguageMenu() {
    QMenu* menu = ui_->fmLanguage;
    for (QAction* a : menu->actions()) {
        menu->removeAction(a);
        a->deleteLater();
    }
    std::vector<std::string> names;
    for (const LanguageFile& f : FindLanguages(context_.languageFolders))
        names.push_back(f.name);
    // English is built in, so it can always be chosen.
    if (std::find(names.begin(), names.end(), "English") == names.end()) names.push_back("English");
    std::sort(names.begin(), names.end());
    int i = 0;
    for (const std::string& name : names) {
        QString caption = FromBytes(name);
        QAction* a = menu->addAction(QString(caption).replace("&", "&&"));
        a->setObjectName(QString("ntLanguage%1").arg(i++));
        a->setData(caption);
        a->setCheckable(true);
        a->setChecked(name == language_);
        a->setIcon(LanguageFlag(LanguagePictureIndex(name)));
        connect(a, &QAction::triggered, this, [this, name] { fmLanguageClick(name); });
    }
}

void TFormMain::fmLanguageClick(const std::string& language) {
    bool found = false;
    std::vector<std::string> lines = languageFileLines(language, found);
    if (!found && language != "English") {
        for (QAction* a : ui_->fmLanguage->actions())
            a->setChecked(a->data().toString().toStdString() == language_);
        port_->message(BoxKind::Error,
                       ztLngTrns("The language file for % cannot be read; the language stays %.",
                                 {language, language_}));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    settings().writeString("Language", language);
    for (QAction* a : ui_->fmLanguage->actions())
        a->setChecked(a->data().toString().toStdString() == language);
    originalEnglish_ = false;
    language_ = language;
    for (QWidget* w : translatedWindows())
        applyLanguageTo(w, lines);
    msgTable_ = std::move(lines);
    translator_.setLanguage(language_, MessageTable(msgTable_));
    SetStandardBoxTexts(language_);
    lvServColumnsAdjust();
    StatusBarShowIPInfo();
    UpdateCounters();
    setPaneTitles();
    QApplication::restoreOverrideCursor();
}

void TFormMain::applyLanguageTo(QWidget* window, const std::vector<std::string>& lines) {
    // Back to the built-in English first, so no text of the previous language stays behind.
    RestoreBuiltInTexts(window);
    ApplyScreenTexts(window, window->objectName().toStdString(), lines);
}

void TFormMain::lvServColumnsAdjust() {
    QStringList serv, det;
    for (const char* t : ServicesColumnTitles())
        serv << FromBytes(ztLngTrns(t));
    for (const char* t : ContentsColumnTitles())
        det << FromBytes(ztLngTrns(t));
    servModel_->setTitles(serv);
    detModel_->setTitles(det);
}

void TFormMain::setPaneTitles() {
    ui_->sLabel1->setText(ui_->ztPanelL->property("Caption").toString());
    ui_->sLabel2->setText(ui_->ztPanelRL->property("Caption").toString());
    ui_->sLabel3->setText(ui_->ztPanelRRR->property("Caption").toString());
    ui_->sLabel4->setText(ui_->ztPanelRRU->property("Caption").toString());
}

// --- first show and layout --------------------------------------------------------------------

void TFormMain::FormShow() {
    if (shown_) return;
    shown_ = true;
    onStart_ = true;
    setStatusPanel(5, "Version " + context_.appVersion);
    ReadConfiguration(settings(), context_.secrets, config());
    options_ = config().fileSetOptions();
    options_.AppVersion = context_.appVersion;

    bool quick = config().QuickFTPEnabled;
    for (QAction* a : {ui_->tbFFTPDown, ui_->tbFFTPUp}) {
        a->setVisible(quick);
        a->setEnabled(quick);
    }
    ui_->ToolBar1->setVisible(config().ToolbarEnabled);
    ui_->S1->setChecked(config().ToolbarEnabled);
    ui_->sb->setVisible(config().StatusbarEnabled);
    ui_->S2->setChecked(config().StatusbarEnabled);

    restoreLayout();
    QFont listFont = ui_->lvServ->font();
    if (config().FontSize > 0) listFont.setPointSize(config().FontSize);
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->lvServ, ui_->lvDet, ui_->lvAlt, ui_->tv})
        w->setFont(listFont);

    ui_->cbTVRadio->setCurrentIndex(std::clamp(config().TVRadioSelection, 0, ui_->cbTVRadio->count() - 1));
    cbProfileName_->clear();
    for (const std::string& name : config().ProfileNames)
        cbProfileName_->addItem(FromBytes(name));
    cbProfileName_->setCurrentIndex(
        cbProfileName_->findText(FromBytes(config().ProfilesName), Qt::MatchExactly));

    resetServiceFilters();
    lvServColumnsAdjust();
    UpdateCounters();
    SetStandardBoxTexts(language_);
    port_->logTr('i', "Kestrova % started", {context_.appVersion});
    session_->set().BlackList = true;
    setStatusPanel(4, ztLngTrns("Parental control") + ": Blacklist");

    if (config().Autoload && !config().Dir.empty()) session_->openFolder(config().Dir);

    StatusBarShowIPInfo();
    setPaneTitles();
    onStart_ = false;
}

void TFormMain::restoreLayout() {
    SettingsStore& s = settings();
    int servW = s.readInteger("ztPanelL.Width", kServicesPaneWidth, false);
    int treeW = s.readInteger("ztPanelRRR.Width", kTreeColumnWidth, false);
    int detW = s.readInteger("ztPanelRL.Width", kContentsPaneWidth, false);
    altPaneHeight_ = s.readInteger("ztPanelRRU.Height", kAlternativesPaneHeight, false);
    int top = s.readInteger("FormMain.Top", 200, false);
    int left = s.readInteger("FormMain.Left", 300, false);
    int height = s.readInteger("FormMain.Height", 567, false);
    int width = s.readInteger("FormMain.Width", 907, false);
    setGeometry(left, top, width, height);
    if (s.readBool("WindowMaximized", false, false)) setWindowState(windowState() | Qt::WindowMaximized);

    // The services pane and the tree column keep their widths; the contents pane takes the rest.
    ui_->spMain->setSizes({servW, detW + treeW + 2});
    ui_->ztPanelR->setSizes({detW, treeW});
    ui_->ztPanelRR->setSizes({height, altPaneHeight_});
    paneWidths_ = {servW, treeW};

    QHeaderView* serv = ui_->lvServ->horizontalHeader();
    for (int i = 0; i < servModel_->columnCount(); ++i) {
        std::string name = "lvServ." + std::to_string(i) + ".Width";
        int def = i == 0 ? 160 : i == 1 ? 110 : 60;
        if (s.exists(name))
            serv->resizeSection(i, s.readInteger(name, def, false));
        else
            serv->resizeSection(i, def);
    }
    ui_->lvServ->setColumnHidden(servModel_->columnCount() - 1, true);  // the running number
    QHeaderView* det = ui_->lvDet->horizontalHeader();
    for (int i = 0; i < detModel_->columnCount(); ++i) {
        if (i < 4) {
            det->resizeSection(i, s.readInteger("lvDet." + std::to_string(i) + ".Width",
                                                kContentsColumnWidths[static_cast<size_t>(i)], false));
        } else {
            ui_->lvDet->setColumnHidden(i, true);
        }
    }
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (paneWidths_) {
        // Only now the splitter knows its width: give the contents pane exactly what is left.
        auto [servW, treeW] = *paneWidths_;
        paneWidths_.reset();
        int handle = ui_->spMain->handleWidth();
        int total = ui_->spMain->width() - handle;
        servW = std::clamp(servW, 50, std::max(50, total - 100));
        int right = std::max(0, total - servW);
        ui_->spMain->setSizes({servW, right});
        int rh = ui_->ztPanelR->handleWidth();
        treeW = std::clamp(treeW, 50, std::max(50, right - rh - 50));
        ui_->ztPanelR->setSizes({std::max(0, right - rh - treeW), treeW});
    }
    placeStatusPanels();
}

void TFormMain::saveLayout() {
    SettingsStore& s = settings();
    if (isMaximized()) {
        s.writeBool("WindowMaximized", true);
    } else {
        s.writeBool("WindowMaximized", false);
        QRect g = geometry();
        s.writeInteger("FormMain.Top", g.y());
        s.writeInteger("FormMain.Left", g.x());
        s.writeInteger("FormMain.Width", g.width());
        s.writeInteger("FormMain.Height", g.height());
    }
    if (ui_->ztPanelRRU->isVisible()) altPaneHeight_ = ui_->ztPanelRRU->height();
    s.writeInteger("ztPanelRRR.Width", ui_->ztPanelRR->width());
    s.writeInteger("ztPanelRRU.Height", altPaneHeight_);
    s.writeInteger("ztPanelRL.Width", ui_->ztPanelRL->width());
    s.writeInteger("ztPanelL.Width", ui_->ztPanelL->width());
    QHeaderView* serv = ui_->lvServ->horizontalHeader();
    for (int i = 0; i < servModel_->columnCount(); ++i)
        s.writeInteger("lvServ." + std::to_string(i) + ".Width", serv->sectionSize(i));
    QHeaderView* det = ui_->lvDet->horizontalHeader();
    for (int i = 0; i < 4; ++i)
        s.writeInteger("lvDet." + std::to_string(i) + ".Width", det->sectionSize(i));
    if (config().SaveTVRadio)
        s.writeInteger("TV and Radio Services Selection", ui_->cbTVRadio->currentIndex());
    s.sync();
}

// --- commands ---------------------------------------------------------------------------------

bool TFormMain::tbOpenClick() {
    return session_->open();
}

bool TFormMain::tbSaveClick() {
    return session_->save();
}

bool TFormMain::fmSaveAsClick() {
    return session_->saveAs();
}

void TFormMain::tbExitClick() {
    close();
}

void TFormMain::tbLogClick() {
    formLog()->exec();
}

void TFormMain::tbAboutClick() {
    formAbout()->exec();
}

void TFormMain::S1Click() {
    bool visible = ui_->ToolBar1->isHidden();
    ui_->ToolBar1->setVisible(visible);
    ui_->S1->setChecked(visible);
    settings().writeBool("Toolbar Enabled", visible);
}

void TFormMain::S2Click() {
    bool visible = ui_->sb->isHidden();
    ui_->sb->setVisible(visible);
    ui_->S2->setChecked(visible);
    settings().writeBool("Statusbar Enabled", visible);
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // A close while the first show still runs saves nothing.
    if (onStart_) {
        event->accept();
        return;
    }
    saveLayout();
    if (session_->changed()) {
        Answer a =
            port_->ask(BoxKind::Warning,
                       ztLngTrns("You made changes that are not yet saved!~~Do you want to save them before "
                                 "quiting?~(Choosing \"No\" means any changes you made, will be lost)"),
                       Buttons::YesNoCancel);
        if (a == Answer::Cancel) {
            event->ignore();
            return;
        }
        // A save that failed must not let the close throw the changes away.
        if (a == Answer::Yes && !tbSaveClick()) {
            event->ignore();
            return;
        }
    }
    hide();
    event->accept();
}

// --- session hooks ----------------------------------------------------------------------------

std::string TFormMain::lastUsedDirectory() {
    return settings().readString("LastUsedDirectory", "", false);
}

void TFormMain::setLastUsedDirectory(const std::string& dir) {
    settings().writeString("LastUsedDirectory", dir);
    settings().sync();
}

void TFormMain::setCaption(const std::string& caption) {
    // "[*]" in a title is the window's modified mark; a folder name keeps it as it stands.
    setWindowTitle(FromBytes(caption).replace("[*]", "[*][*]"));
}

void TFormMain::beforeSetReplaced() {
    servModel_->setRowCountTo(0);
    treeModel_->clear();
    DetType.clear();
    DetName = ". . .";
    ui_->_lDetName->clear();
}

void TFormMain::afterSetLoaded() {
    FillBouquetTree(*treeModel_, session_->set().tree, options_.Transliteration);
    ui_->tv->expandAll();
    if (treeModel_->rowCount() > 0)
        ui_->tv->scrollTo(treeModel_->index(0, 0), QAbstractItemView::PositionAtTop);
    servModel_->setRowCountTo(static_cast<int>(session_->set().cdsSERV.size()));
    UpdateCounters();
}

void TFormMain::resetServiceFilters() {
    ui_->eName->clear();
    ui_->ePackage->clear();
    ui_->cbSatSystem->setCurrentIndex(0);
    ui_->cbCrypto->setCurrentIndex(0);
}

// --- state dump -------------------------------------------------------------------------------

std::string TFormMain::stateDump() const {
    std::ostringstream out;
    out << "title=" << (windowHandle() ? windowHandle()->title() : windowTitle()).toStdString() << "\n";
    out << "menu=" << MenuOptionName(session_->menu()) << "\n";
    out << "loaded=" << (session_->loaded() ? 1 : 0) << "\n";
    out << "changed=" << (session_->changed() ? 1 : 0) << "\n";
    out << "dir=" << session_->set().Dir << "\n";
    out << "language=" << language_ << "\n";
    out << "services.total=" << ui_->_lServT->text().toStdString() << "\n";
    out << "services.displayed=" << ui_->_lServD->text().toStdString() << "\n";
    out << "bouquets=" << ui_->_lBouqT->text().toStdString() << "\n";
    out << "items=" << ui_->_lDetT->text().toStdString() << "\n";
    for (size_t i = 0; i < statusText_.size(); ++i)
        out << "status." << i << "=" << statusText_[i] << "\n";
    for (const std::string& name : MenuCommandNames()) {
        auto* a = findChild<QAction*>(QString::fromStdString(name));
        out << "enabled." << name << "=" << (a && a->isEnabled() ? 1 : 0) << "\n";
    }
    out << "log.rows=" << runLog_.rows().size() << "\n";
    for (const LogRow& r : runLog_.rows())
        if (r.Severity != "Info") out << "log." << r.Severity << "=" << r.Text << "\n";
    return out.str();
}

}  // namespace kestrova::ui
