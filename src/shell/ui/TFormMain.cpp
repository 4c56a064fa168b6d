/*
 * Runs the program's main window and links the file-set session, the lists and the dialogs. The
 * constructor builds the session and the lists, binds the commands and loads the start language;
 * FormShow then reads the configuration, restores the layout and may open the last folder.
 * Commands go to the session, which is given this window as its hooks, and menu states are turned
 * here into enabled and disabled actions. Dialogs are made at first use and translated from the
 * same language table as the window. The configuration in the shared context is what options,
 * profiles and layout are read from and written back to.
 */
#include "TFormMain.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPainter>
#include <QProxyStyle>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "BoxTexts.h"
#include "LanguageFlags.h"
#include "ListModels.h"
#include "MenuCaptions.h"
#include "MenuStates.h"
#include "OptionsModel.h"
#include "Profiles.h"
#include "QtText.h"
#include "QtUiPort.h"
#include "ScreenTexts.h"
#include "TFormAbout.h"
#include "TFormLog.h"
#include "TFormOptions.h"
#include "TFormSelDir.h"
#include "TextUtil.h"
#include "ui_TFormMain.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares an external function where it is
// used; inside a namespace the name would not match the generated one and linking would fail.
static void InitKestrovaResources() {
    Q_INIT_RESOURCE(kestrova);
}

namespace kestrova::ui {

namespace {

// Hints wait 800 ms, follow each other after 250 ms and stay 2000 ms.
class HintTimingStyle : public QProxyStyle {
  public:
    // Answers just the two delays; all other hints pass to the base style. The time a hint stays
    // is not a style hint in this class, so the constructor sets it on the widgets.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return 800;
        if (hint == SH_ToolTip_FallAsleepDelay) return 250;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
// Set through setToolTipDuration in the constructor's last loop, which reaches the widgets that
// exist by then; a widget added later needs its own call.
constexpr int kHintShowMs = 2000;

// Linux names the tracing process in the TracerPid line of this file, 0 when there is none. The
// prefix is 10 characters long, so "TracerPid:\t0" leaves "\t0", which is trimmed to "0" and gives
// false. A file that cannot be opened also counts as no debugger.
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

// A status bar panel that asks for its width but gives way when the window is narrow.
class StatusPanel : public QLabel {
  public:
    StatusPanel(QWidget* parent, int width) : QLabel(parent), width_(width) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // Called at each resize of the window, so an unchanged width returns early and causes no new
    // layout pass. For a new width updateGeometry is needed, as the layout would otherwise go on
    // using the old size hint.
    void setPreferredWidth(int width) {
        if (width == width_) return;
        width_ = width;
        updateGeometry();
    }
    QSize sizeHint() const override { return {width_, QLabel::sizeHint().height()}; }
    // The low minimum of 20 pixels lets the status bar shrink this panel, and with it the window,
    // below the asked width. With keepWhole set the minimum equals the asked width, so the layout
    // takes the space from other panels.
    QSize minimumSizeHint() const override {
        return {keepWhole ? width_ : 20, QLabel::minimumSizeHint().height()};
    }
    bool keepWhole = false;  // never narrower than asked

  protected:
    // A text longer than the panel ends in an ellipsis; the hint shows it whole.
    void paintEvent(QPaintEvent*) override {
        // Replaces QLabel's own painting, so the frame has to be drawn here as well. The text
        // rectangle starts after the indent and ends 2 pixels before the right edge, and the text
        // is shortened to that width at each paint; text() itself stays whole.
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

}  // namespace

TFormMain::TFormMain(ShellContext& context, PortFactory portFactory, MainListsFactory lists)
    : context_(context), ui_(std::make_unique<Ui::TFormMain>()) {
    // Comes before setupUi so that pictures under ":/" can be found while the widgets are being
    // built.
    InitKestrovaResources();
    ui_->setupUi(this);
    // The factory lets the caller supply another port for messages and logging. The port must
    // exist before the session and before loadStartLanguage, which both use it.
    port_ = portFactory ? portFactory(*this) : std::make_unique<QtUiPort>(*this);
    // A first filling, made before the configuration is read; FormShow fills it again afterwards.
    // AppVersion is set separately each time because the assignment replaces the whole structure.
    options_ = context_.config.fileSetOptions();
    options_.AppVersion = context_.appVersion;
    session_ = std::make_unique<SetSession>(options_, *port_, *this);

    // The style belongs to the application, not to this window, and QApplication takes ownership
    // of it. The check keeps a second window from installing another one.
    if (!dynamic_cast<HintTimingStyle*>(QApplication::style())) QApplication::setStyle(new HintTimingStyle);

    // The lists part works on the widgets of this form. It gets them here in one bundle, after
    // setupUi has created them.
    const ListWidgets listWidgets{ui_->lvServ,      ui_->lvDet,    ui_->lvAlt,     ui_->tv,
                                  ui_->eName,       ui_->ePackage, ui_->cbTVRadio, ui_->cbSatName,
                                  ui_->cbSatSystem, ui_->cbCrypto, ui_->_lDetName, ui_->ztPanelRL,
                                  ui_->sLabel2};
    lists_ = lists ? lists(*this, listWidgets) : MakePlaceholderLists(*this, listWidgets);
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
    // The expanding width pushes the logo to the right. Gap and logo have to stay the last two
    // entries of the toolbar, since addToolBarButton counts back from the end to find its place.
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui_->ToolBar1->addWidget(gap);
    auto* logo = new QLabel(ui_->ToolBar1);
    logo->setObjectName("imLogo");
    logo->setPixmap(QIcon(":/icons/logo.svg").pixmap(QSize(180, 40)));
    logo->setContentsMargins(0, 0, 8, 0);
    ui_->ToolBar1->addWidget(logo);
    ui_->ztPanelRRU->hide();
    // A stretch factor of 0 keeps the services pane at its width when the window grows, and the
    // right side takes the gain. Within the right side the contents pane grows and the tree column
    // keeps its width.
    ui_->spMain->setStretchFactor(0, 0);
    ui_->spMain->setStretchFactor(1, 1);
    ui_->ztPanelR->setStretchFactor(0, 1);
    ui_->ztPanelR->setStretchFactor(1, 0);
    // Qt emits splitterMoved when a handle is dragged, not for setSizes. A drag therefore drops
    // the stored widths, and from then on applyPaneWidths leaves the user's choice alone.
    for (QSplitter* sp : {ui_->spMain, ui_->ztPanelR})
        connect(sp, &QSplitter::splitterMoved, this, [this] { paneWidths_.reset(); });
    buildStatusBar();
    lvServColumnsAdjust();

    // The window's own commands.
    addCommands(this, {
                          {{"tbOpen", "fmOpen"}, [this] { tbOpenClick(); }},
                          {{"tbSave", "fmSave"}, [this] { tbSaveClick(); }},
                          {{"fmSaveAs"}, [this] { fmSaveAsClick(); }},
                          {{"tbExit", "fmExit"}, [this] { tbExitClick(); }},
                          {{"tbLog", "fmLog"}, [this] { tbLogClick(); }},
                          {{"tbOptions", "fmOptions"}, [this] { tbOptionsClick(); }},
                          {{"tbAbout", "fmAbout"}, [this] { tbAboutClick(); }},
                          {{"S1"}, [this] { S1Click(); }},
                          {{"S2"}, [this] { S2Click(); }},
                          {{"_fmUpdateLanguage"}, [this] { _fmUpdateLanguageClick(); }},
                      });

    // Records the English texts before loadStartLanguage overwrites them; applyLanguageTo needs
    // them to go back to English. Widgets that are to be translated must exist by this point.
    KeepBuiltInTexts(this);
    // Runs before the language menu is built because it may fall back to English and change
    // language_, which decides the entry that gets the tick.
    loadStartLanguage();
    buildLanguageMenu();

    lists_->state().SatCable = "s";
    SetMenu("off");
    // The command that rewrites the language files is shown only if the process was being traced
    // when the window was created.
    ui_->_fmUpdateLanguage->setVisible(DebuggerAttached());

    for (QLabel* l : {ui_->_lServT, ui_->_lServD, ui_->_lBouqT, ui_->_lDetT})
        l->setText("0");
    lists_->state().DetType.clear();
    lists_->state().DetName = ". . .";
    ui_->_lDetName->clear();
    session_->set().AutoOpen = false;
    lastWidth_ = 0;
    for (QWidget* w : findChildren<QWidget*>())
        w->setToolTipDuration(kHintShowMs);
}

TFormMain::~TFormMain() {
    // The override cursor belongs to the whole application. If the window goes away while busy,
    // the wait cursor would otherwise stay.
    if (waitCursor_) QApplication::restoreOverrideCursor();
}

std::string TFormMain::ztLngTrns(std::string_view english,
                                 std::initializer_list<std::string_view> args) const {
    return translator_.ztLngTrns("FormMain", english, args);
}

QWidget* TFormMain::boxParent() {
    // A box opened over a modal dialog must have that dialog as its parent, or it could end up
    // behind it.
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : this;
}

// --- windows ----------------------------------------------------------------------------------

namespace {
// A dialog translates itself once when it is created.
void TranslateAtCreation(QWidget* window, const std::string& language, const LanguageTable& table) {
    // The built-in texts are kept even when English is active, because a later language switch
    // restores from them before it applies the new ones.
    KeepBuiltInTexts(window);
    if (!IsEnglishName(FromBytes(language)))
        ApplyScreenTexts(window, ScreenTexts(table, ToBytes(window->objectName())));
}
}  // namespace

// The getters create their dialog on first call, so calling each one builds them all. Those of the
// lists part are registered through addDialog and so take part in language switches.
void TFormMain::createDialogs() {
    formLog();
    formOptions();
    formSelDir();
    formAbout();
    formWait();
    formLoadPicon();
    for (QWidget* w : lists_->createDialogs())
        addDialog(w);
}

void TFormMain::addDialog(QWidget* dialog) {
    // Null and an already registered dialog are ignored, so repeated calls are harmless. The list
    // holds QPointers: a dialog deleted by its owner turns into null there and is skipped by
    // translatedWindows.
    if (!dialog || std::find(partDialogs_.begin(), partDialogs_.end(), dialog) != partDialogs_.end()) return;
    TranslateAtCreation(dialog, language_, msgTable_);
    partDialogs_.push_back(dialog);
}

const LanguageTable* TFormMain::screenTextTable() const {
    // Null stands for an English name, where no screen texts are to be applied. Otherwise the
    // pointer leads to the member table, whose contents a language switch replaces.
    return IsEnglishName(FromBytes(language_)) ? nullptr : &msgTable_;
}

TFormLog* TFormMain::formLog() {
    if (!formLog_) {
        // The window is the parent and deletes the dialog. The folder is passed as a function and
        // not as a text, so the dialog gets the set's folder of the moment, even after another set
        // has been opened.
        formLog_ = new TFormLog(
            runLog_, translator_, *port_, [this] { return session_->set().Dir; }, this);
        TranslateAtCreation(formLog_, language_, msgTable_);
    }
    return formLog_;
}

TFormOptions* TFormMain::formOptions() {
    if (!formOptions_) {
        formOptions_ =
            new TFormOptions({settings(), secrets(), config(), *port_, translator_, *session_}, this);
        // The version may have arrived before the dialog existed; setPlayerVersion stores it for
        // this case.
        formOptions_->setPlayerVersion(playerVersion_);
        connect(formOptions_, &TFormOptions::optionsSaved, this, &TFormMain::ApplyOptions);
        connect(formOptions_, &TFormOptions::rowColorChanged, this, &TFormMain::RepaintLists);
        connect(formOptions_, &TFormOptions::listWidthsResetAsked, this, &TFormMain::ResetListWidths);
        connect(formOptions_, &TFormOptions::setChangedAsked, this, [this] { SetMenu("changed"); });
        TranslateAtCreation(formOptions_, language_, msgTable_);
    }
    return formOptions_;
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
        // Needed although nothing is translated here: applyLanguageTo restores the built-in texts
        // before it applies the new ones, and this call is what keeps them.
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

// Holds the main window and the dialogs that exist now. One created later needs no entry, as it is
// translated from msgTable_ when it is made; formAbout is the exception.
std::vector<QWidget*> TFormMain::translatedWindows() {
    std::vector<QWidget*> out{this};
    for (QWidget* w : std::initializer_list<QWidget*>{formLog_, formOptions_, formSelDir_, formAbout_,
                                                      formWait_, formLoadPicon_})
        if (w) out.push_back(w);
    for (const QPointer<QWidget>& w : partDialogs_)
        if (w) out.push_back(w);
    return out;
}

// --- progress windows -------------------------------------------------------------------------

void TFormMain::setBusy(bool busy) {
    // Blocks the profile box and the toolbar during work, since both could start another action on
    // the same data.
    cbProfileName_->setEnabled(!busy);
    ui_->ToolBar1->setEnabled(!busy);
    // Override cursors form a stack, and each push needs its own pop. waitCursor_ remembers this
    // window's push, so a repeated setBusy(true) adds none and a repeated setBusy(false) takes
    // away no cursor set by others.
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
    // An unknown command word opens no progress window and shows an error with the word in it; a
    // known one goes to the overload that takes the parsed command.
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
    // An unknown option reports an error and leaves the state as it is. A valid one goes to the
    // session, which keeps it; addCommands and ApplyOptions read it back from there to apply it
    // again.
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

// The state's changes come first and the pass over unbound entries second. That pass can only
// switch off, so in the other order a change could enable an entry without a handler. Names
// without an action in this window are skipped.
void TFormMain::applyMenuState(MenuState state) {
    // Besides the state, two inputs decide what is enabled: whether a search text is set and
    // whether quick FTP is on. When one of them changes, the state has to be applied again, as
    // ApplyOptions does.
    MenuInputs inputs{!lists_->state().SearchArg.empty(), config().QuickFTPEnabled};
    for (const MenuChange& c : MenuChanges(state, inputs))
        if (auto* a = findChild<QAction*>(QString::fromStdString(c.objectName))) a->setEnabled(c.enabled);
    // An entry whose command no part has bound would do nothing: it stays off.
    for (QAction* a : commandActions())
        if (!HasHandler(a)) a->setEnabled(false);
}

// Counts a connection to triggered or to toggled, so a checkable entry bound to just one of the
// two is still taken as handled.
bool TFormMain::HasHandler(const QAction* a) {
    // isSignalConnected is protected; its member pointer can be taken through a subclass.
    struct Peek : QAction {
        static bool connected(const QAction* action, const QMetaMethod& signal) {
            // Named through Peek the protected member is accessible, yet the pointer's type is
            // that of the QObject member. It can therefore be called on a plain QAction without
            // casting the action to Peek.
            auto isConnected = &Peek::isSignalConnected;
            return (action->*isConnected)(signal);
        }
    };
    static const QMetaMethod triggered = QMetaMethod::fromSignal(&QAction::triggered);
    static const QMetaMethod toggled = QMetaMethod::fromSignal(&QAction::toggled);
    return Peek::connected(a, triggered) || Peek::connected(a, toggled);
}

std::vector<QAction*> TFormMain::commandActions() const {
    std::vector<QAction*> out;
    // A lambda cannot call itself by name, so it is held in a std::function that it captures by
    // reference; submenus are collected by recursion.
    std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            // Widgets placed in a toolbar, such as the gap and the logo, appear there as
            // QWidgetAction. They are no commands and must not be switched off for lack of a
            // handler.
            if (a->isSeparator() || qobject_cast<QWidgetAction*>(a)) continue;
            // An entry that opens a submenu is replaced by the entries inside it. Were it listed
            // itself, it would have no handler and applyMenuState would grey out the whole
            // submenu.
            if (QMenu* sub = a->menu()) {
                collect(sub->actions());
                continue;
            }
            // The same action can stand in a menu and in the toolbar; it is taken once, at its
            // first place.
            if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(a);
        }
    };
    collect(menuBar()->actions());
    collect(ui_->ToolBar1->actions());
    return out;
}

// --- counters and status bar ------------------------------------------------------------------

void TFormMain::UpdateCounters() {
    const FileSet& set = session_->set();
    ui_->_lServT->setText(QString::number(set.cdsSERV.size()));
    ui_->_lServD->setText(QString::number(lists_->displayedServices()));
    // Bouquets are counted over all roots: two roots with 3 and 5 entries give 8.
    size_t bouquets = 0;
    for (const BouquetRoot& r : set.tree.roots())
        bouquets += r.size();
    ui_->_lBouqT->setText(QString::number(bouquets));
    ui_->_lDetT->setText(QString::number(lists_->shownEntries()));
    // The name is taken from the label, so the count of alternatives fits the entry shown on
    // screen. A row counts when both its file name and its bouquet name match.
    std::string shown = ui_->_lDetName->text().toStdString();
    size_t alt = 0;
    for (const AltRow& a : set.cdsAlt.rows())
        if (a.altFileName == lists_->state().AltNameGlobal && a.altBName == shown) ++alt;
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
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so
    // fillProfileBox can select an entry without applying the profile again.
    connect(cbProfileName_, &QComboBox::activated, this, &TFormMain::cbProfileNameSelect);
    layout->addWidget(profileLabel_);
    layout->addWidget(cbProfileName_, 1);
    sb->addWidget(panel0);
    // Slot 0 holds the plain label inside the profile panel, while slots 1 to 5 hold StatusPanel
    // objects. The static casts to StatusPanel elsewhere are therefore valid for 1 to 5 but not
    // for 0.
    statusPanels_[0] = profileLabel_;
    for (size_t i = 1; i < kPanelWidths.size(); ++i) {
        // Panel 1 starts at 160 instead of its table value; placeStatusPanels gives it its width
        // from the window at the first show and at each resize.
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
    // A panel number out of range is ignored. The text is also kept in statusText_, because panel
    // 0 may show a different one and stateDump reports what was passed in.
    if (panel < 0 || panel >= static_cast<int>(statusText_.size())) return;
    statusText_[static_cast<size_t>(panel)] = std::string(text);
    if (panel == 0) {
        // The profile box shows the name itself when there are profiles to choose from.
        bool box = cbProfileName_->count() > 0;
        // For "Profile: Home" the label reads just "Profile:" when the box is there to show
        // "Home", and the whole text when the box is empty. The hint carries the whole text in
        // both cases. The box must be filled before this call, as its count decides.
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
        // The 12 pixels leave room for frame and indent. A text 90 pixels wide asks for 102, a
        // short one keeps the 50 of the table.
        p->setPreferredWidth(std::max(kPanelWidths[5], p->fontMetrics().horizontalAdvance(p->text()) + 12));
    }
    statusPanels_[static_cast<size_t>(panel)]->setToolTip(PlainToolTip(FromBytes(text)));
}

// Rebuilds panels 0, 1, 3 and 4 from the configuration and the open set. It has to be called after
// a change of profile, options or language, since the panels keep finished texts and do not follow
// by themselves.
void TFormMain::StatusBarShowIPInfo() {
    const Config& c = config();
    setStatusPanel(0, ztLngTrns("Profile:") + " " +
                          (c.ProfilesName.isEmpty() ? std::string("(none)") : ToBytes(c.ProfilesName)));
    setStatusPanel(1, ztLngTrns("IP Address") + ": " + ToBytes(c.DBIP) + " / " + "FTP Port: " +
                          ToBytes(c.DBFTPPort) + " / " + "HTTP Port: " + ToBytes(c.DBHTTPPort));
    setStatusPanel(3, ztLngTrns("Settings-type") + ": " + std::to_string(session_->set().SettingsVersion));
    setStatusPanel(
        4, ztLngTrns("Parental control") + (session_->set().BlackList ? ": Blacklist" : ": Whitelist"));
}

void TFormMain::placeStatusPanels() {
    // What the other panels need is taken off the window's width, with 100 as the least: a width
    // of 1200 gives 455, a width of 800 would give 55 and is raised to 100.
    static_cast<StatusPanel*>(statusPanels_[1])->setPreferredWidth(std::max(100, width() - kPanel1Margin));
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeStatusPanels();
    if (std::abs(width() - lastWidth_) >= 16) lastWidth_ = width();
    applyPaneWidths();
}

void TFormMain::applyPaneWidths() {
    // Does nothing without stored widths or while the window is hidden; showEvent calls again once
    // it is visible.
    if (!paneWidths_ || !isVisible()) return;
    // Copied, because the member may be emptied below while the values are still needed.
    const PaneWidths p = *paneWidths_;
    // Only a shown splitter knows its width. A window stored maximised shows at its normal size
    // first and gets its final size later (from the window manager): until the user moves a pane
    // border its widths follow the stored proportions; absolute widths measured maximised would
    // squeeze the tree column in the smaller window.
    if (!p.maximized) paneWidths_.reset();
    const int handle = ui_->spMain->handleWidth();
    const int rh = ui_->ztPanelR->handleWidth();
    const int total = ui_->spMain->width() - handle;
    int servW = p.services;
    int treeW = p.tree;
    // The stored total counts the inner splitter's handle, so that it compares with the total of
    // now, which leaves out just the outer handle.
    const int stored = p.services + p.contents + p.tree + rh;
    if (p.maximized && stored > 0 && p.contents > 0) {
        // Stored widths of 500, 290 and 200 with a handle of 10 make 1000. At a total of 1500 the
        // scale is 1.5, so the services pane gets 750 and the tree column 300, and the contents
        // pane takes what is left.
        const double scale = static_cast<double>(total) / stored;
        servW = static_cast<int>(std::lround(servW * scale));
        treeW = static_cast<int>(std::lround(treeW * scale));
    }
    // The services pane and the tree column keep their widths; the contents pane takes the rest.
    servW = std::clamp(servW, 50, std::max(50, total - 100));
    const int right = std::max(0, total - servW);
    ui_->spMain->setSizes({servW, right});
    // Leaves at least 50 pixels to the contents pane where there is room. The inner max keeps the
    // upper limit from falling below 50, since std::clamp is undefined when its limits are
    // reversed.
    treeW = std::clamp(treeW, 50, std::max(50, right - rh - 50));
    ui_->ztPanelR->setSizes({std::max(0, right - rh - treeW), treeW});
}

// --- folder choice ----------------------------------------------------------------------------

bool TFormMain::SelDir(std::string& dir, bool allowCreate) {
    // Works on a copy: if the user cancels, neither dir nor the remembered path changes.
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
        // Qt's own dialog offers to create and rename folders unless it is read-only, so this
        // option carries out allowCreate.
        setPath.setOption(QFileDialog::ReadOnly, !allowCreate);
        setPath.setLabelText(QFileDialog::Accept, FromBytes(ztLngTrns("OK")));
        setPath.setLabelText(QFileDialog::Reject, FromBytes(ztLngTrns("Cancel")));
        if (!dir.empty()) setPath.setDirectory(FromBytes(dir));
        ok = setPath.exec() == QDialog::Accepted && !setPath.selectedFiles().isEmpty();
        if (ok) chosen = setPath.selectedFiles().front().toStdString();
    }
    if (!ok) return false;
    dir = chosen;
    config().GlobalPathData = FromBytes(dir);
    return true;
}

// --- language ---------------------------------------------------------------------------------

void TFormMain::loadStartLanguage() {
    SettingsStore& s = settings();
    // Taken from the settings store directly, because the constructor calls this long before
    // FormShow reads the whole configuration.
    language_ = ToBytes(ReadSetting(s, "Language").toString());
    originalEnglish_ = false;
    LanguageTable table;
    LanguageLoad load = LoadLanguage(context_.languageFolders, FromBytes(language_), table);
    // An English name is accepted even when no file for it could be loaded, as those texts are
    // built in. For another name a load that fails leads to the warning below.
    bool ok = load == LanguageLoad::Loaded || load == LanguageLoad::BuiltInEnglish ||
              IsEnglishName(FromBytes(language_));
    if (ok) {
        // A name with "english" in it loads no screen texts at start, only its messages.
        if (!IsEnglishName(FromBytes(language_))) ApplyScreenTexts(this, ScreenTexts(table, "FormMain"));
        // Moved after the screen texts have been applied, since the table is empty of use
        // afterwards; the translator below is filled from the member.
        msgTable_ = std::move(table);
        // Compared exactly: another name with "english" in it passes as loaded but does not set
        // this flag, which _fmUpdateLanguageClick requires.
        if (language_ == "English") originalEnglish_ = true;
    } else {
        // This warning cannot be translated: the language it would need is the one missing.
        std::string text = StartupLanguageWarning(language_);
        port_->log('w', text);
        port_->message(BoxKind::Warning, text);
        originalEnglish_ = true;
        language_ = "English";
        msgTable_ = LanguageTable();
        // Storing the fallback makes the next start load English directly instead of warning
        // again.
        WriteSetting(s, "Language", FromBytes(language_));
    }
    translator_.setLanguage(language_, MessageMap(msgTable_));
}

void TFormMain::buildLanguageMenu() {
    QMenu* menu = ui_->fmLanguage;
    // actions() returns a copy of the list, so entries can be removed while looping. deleteLater
    // puts off the deletion until control is back in the event loop, in case an entry's own signal
    // is still being handled.
    for (QAction* a : menu->actions()) {
        menu->removeAction(a);
        a->deleteLater();
    }
    int i = 0;
    // English is always among them: it is built in.
    for (const QString& caption : FindLanguages(context_.languageFolders)) {
        std::string name = ToBytes(caption);
        // A single "&" in a menu text would mark a shortcut letter and disappear, so it is
        // doubled. The data below keeps the name as it is, and fmLanguageClick compares with that.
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
    LanguageTable table;
    QString why;
    // Loads into a local table first, so a language that cannot be loaded leaves the current
    // texts, setting and translator untouched.
    LanguageLoad load = LoadLanguage(context_.languageFolders, FromBytes(language), table, &why);
    if (load != LanguageLoad::Loaded && load != LanguageLoad::BuiltInEnglish) {
        // The click has already toggled the tick of the chosen entry, so the ticks are set back to
        // the language still in use.
        for (QAction* a : ui_->fmLanguage->actions())
            a->setChecked(a->data().toString().toStdString() == language_);
        std::string text = ztLngTrns(kLanguageMissingMessage, {language, language_});
        if (load == LanguageLoad::Unreadable) text += "\n" + ToBytes(why);
        port_->message(BoxKind::Error, text);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WriteSetting(settings(), "Language", FromBytes(language));
    for (QAction* a : ui_->fmLanguage->actions())
        a->setChecked(a->data().toString().toStdString() == language);
    // Cleared for any choice, English included: after a switch the window no longer counts as
    // started in English, and the language files cannot be rewritten from it.
    originalEnglish_ = false;
    language_ = language;
    for (QWidget* w : translatedWindows())
        applyLanguageTo(w, table);
    // Comes after the loop, which still reads the local table. From here on, dialogs created later
    // use the new language.
    msgTable_ = std::move(table);
    translator_.setLanguage(language_, MessageMap(msgTable_));
    SetStandardBoxTexts(language_);
    // Titles, status texts and counters are put together in code and are not covered by the screen
    // texts, so they are built again. This needs the translator to be on the new language already.
    lvServColumnsAdjust();
    StatusBarShowIPInfo();
    UpdateCounters();
    setPaneTitles();
    emit languageSwitched();
    QApplication::restoreOverrideCursor();
}

void TFormMain::_fmUpdateLanguageClick() {
    if (!originalEnglish_) {
        port_->message(BoxKind::Error,
                       "This option is only available if the program is started in English \nand no language "
                       "selection is made");
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<QAction*> items = ui_->fmLanguage->actions();
    // The last position is one less than the number of languages: 5 languages run from 0 to 4, and
    // an empty menu gives 0.
    ShowWait(WaitCommand::Init, 0, std::max(0, static_cast<int>(items.size()) - 1), 0);
    const std::string version = "V" + context_.appVersion;
    std::vector<QWidget*> windows;
    // The about window is left out, so its texts are not collected into the language files.
    for (QWidget* w : translatedWindows())
        if (w != formAbout_) windows.push_back(w);
    for (int i = 0; i < items.size(); ++i) {
        ShowWait(WaitCommand::Pos, 0, 0, i);
        const QString language = items[i]->data().toString();
        QString path = LanguageFilePath(context_.languageFolders, language);
        if (path.isEmpty()) {
            // A language without a file yet (English) gets one in the user's own folder.
            path = context_.languageFolders.value(0) + "/" + language + ".lng";
            QDir().mkpath(QFileInfo(path).absolutePath());
        } else {
            // The existing file is copied aside before it is rewritten. QFile::copy does not
            // overwrite, so a copy with the same name, from a run within the same second, is
            // removed first.
            QString copy = path + "." + QDateTime::currentDateTime().toString("yyyyMMdd hhmmss") + ".save";
            QFile::remove(copy);
            QFile::copy(path, copy);
        }
        for (QWidget* w : windows) {
            QString why;
            if (!SaveLanguage(path, version, ToBytes(w->objectName()), ToBytes(language),
                              CollectScreenTexts(w), true, false, true, *port_, &why)) {
                port_->log('e', ToBytes(why));
                port_->message(BoxKind::Error, ToBytes(why));
                // Leaves the loop over the windows for this language; the next language is still
                // tried.
                break;
            }
        }
    }
    ShowWait(WaitCommand::Free, 0, 0, 0);
    QApplication::restoreOverrideCursor();
}

void TFormMain::applyLanguageTo(QWidget* window, const LanguageTable& table) {
    // Back to the built-in English first, so no text of the previous language stays behind.
    RestoreBuiltInTexts(window);
    // Texts are looked up under the window's object name, so renaming a window's object cuts it
    // off from its translations.
    ApplyScreenTexts(window, ScreenTexts(table, ToBytes(window->objectName())));
}

void TFormMain::lvServColumnsAdjust() {
    lists_->retranslate(TranslatedTitles(ServicesColumnTitles(), translator_),
                        TranslatedTitles(ContentsColumnTitles(), translator_));
}

void TFormMain::setPaneTitles() {
    // The titles are copied from the panes' Caption properties. It must run after a language has
    // been applied, or the labels keep the old titles.
    ui_->sLabel1->setText(ui_->ztPanelL->property("Caption").toString());
    ui_->sLabel2->setText(ui_->ztPanelRL->property("Caption").toString());
    ui_->sLabel3->setText(ui_->ztPanelRRR->property("Caption").toString());
    ui_->sLabel4->setText(ui_->ztPanelRRU->property("Caption").toString());
}

// --- first show and layout --------------------------------------------------------------------

void TFormMain::FormShow() {
    // The work is done once; later calls return here.
    if (shown_) return;
    shown_ = true;
    // Set until the end of this method. A message box or the loading of a folder can let a close
    // request through meanwhile, and closeEvent then skips saving a layout that is only half
    // restored.
    onStart_ = true;
    setStatusPanel(5, "Version " + context_.appVersion);
    // Passwords are read at their first use, so the keyring may turn out unusable at any action.
    context_.secrets.onUnusable([self = QPointer<TFormMain>(this)] {
        if (self && self->context_.secrets.takeNotice())
            self->port_->message(BoxKind::Warning, self->ztLngTrns(SecretStore::NoticeText()));
    });
    // Follows the handler above, because reading the configuration may already touch the secrets.
    ReadConfiguration(settings(), context_.secrets, config());
    options_ = config().fileSetOptions();
    options_.AppVersion = context_.appVersion;
    lists_->applyConfiguration();
    if (context_.secrets.takeNotice()) port_->message(BoxKind::Warning, ztLngTrns(SecretStore::NoticeText()));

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
    applyListFont();

    // A stored index outside the box goes to the nearest entry: with three entries 7 becomes 2 and
    // -1 becomes 0.
    ui_->cbTVRadio->setCurrentIndex(std::clamp(config().TVRadioSelection, 0, ui_->cbTVRadio->count() - 1));
    // Comes before StatusBarShowIPInfo below, which shows the profile box or a plain text
    // depending on whether the box has entries.
    fillProfileBox();

    resetServiceFilters();
    lvServColumnsAdjust();
    UpdateCounters();
    SetStandardBoxTexts(language_);
    port_->logTr('i', "Kestrova % started", {context_.appVersion});
    // The start value for a window without a set. The folder opened below may bring its own, and
    // StatusBarShowIPInfo then writes the panel anew from the set.
    session_->set().BlackList = true;
    setStatusPanel(4, ztLngTrns("Parental control") + ": Blacklist");

    if (config().Autoload && !config().Dir.isEmpty()) session_->openFolder(ToBytes(config().Dir));

    StatusBarShowIPInfo();
    setPaneTitles();
    onStart_ = false;
}

void TFormMain::restoreLayout() {
    const Config& c = config();
    // Kept apart from the splitter because the pane starts hidden, and a hidden pane has no useful
    // height to read back.
    altPaneHeight_ = c.ztPanelRRUHeight;
    // The normal geometry is set before the maximised state, so the window has a size to return to
    // when the user restores it.
    setGeometry(c.FormMainLeft, c.FormMainTop, c.FormMainWidth, c.FormMainHeight);
    if (c.WindowMaximized) setWindowState(windowState() | Qt::WindowMaximized);

    // The services pane and the tree column keep their widths; the contents pane takes the rest.
    ui_->spMain->setSizes({c.ztPanelLWidth, c.ztPanelRLWidth + c.ztPanelRRRWidth + 2});
    ui_->ztPanelR->setSizes({c.ztPanelRLWidth, c.ztPanelRRRWidth});
    ui_->ztPanelRR->setSizes({c.FormMainHeight, altPaneHeight_});
    // Sizes given to a splitter before it is shown need not last. They are kept here, and
    // applyPaneWidths sets them again when the window is shown or resized.
    paneWidths_ = PaneWidths{c.ztPanelLWidth, c.ztPanelRLWidth, c.ztPanelRRRWidth, c.WindowMaximized};

    lists_->restoreLayout(c);
}

void TFormMain::showEvent(QShowEvent* event) {
    // The base class goes first, and the panes are placed before firstShown is emitted, so code
    // waiting for that signal finds the window laid out.
    QMainWindow::showEvent(event);
    applyPaneWidths();
    placeStatusPanels();
    if (!firstShown_) {
        firstShown_ = true;
        emit firstShown();
    }
}

void TFormMain::atFirstShow(QObject* context, const std::function<void()>& f) {
    // Runs f at once in a visible window, otherwise once when firstShown comes. If context is
    // deleted before that, Qt drops the connection and f is not called.
    if (isVisible()) {
        f();
        return;
    }
    connect(this, &TFormMain::firstShown, context, f, Qt::SingleShotConnection);
}

// --- what the parts contribute ----------------------------------------------------------------

void TFormMain::addCommands(QObject* owner, std::initializer_list<WindowCommand> commands) {
    for (const WindowCommand& c : commands) {
        // One command can serve several actions, for example a toolbar button and its menu entry.
        // A name without an action is skipped. The connection ends with the owner, so a part that
        // is deleted leaves no dangling call behind.
        for (const char* name : c.actions) {
            if (QAction* a = action(name)) connect(a, &QAction::triggered, owner, c.run);
        }
    }
    // The entries bound now take the state's enable rule.
    if (session_ && lists_) applyMenuState(session_->menu());
}

QAction* TFormMain::action(const char* objectName) const {
    return findChild<QAction*>(QString::fromLatin1(objectName));
}

void TFormMain::addToolBarButton(QAction* button) {
    // Before the gap that keeps the logo at the right end.
    const QList<QAction*> items = ui_->ToolBar1->actions();
    // With open, save, gap and logo there are 4 actions, and index 2 is the gap. With fewer than
    // two, before is null and insertAction appends at the end.
    QAction* before = items.size() >= 2 ? items[items.size() - 2] : nullptr;
    ui_->ToolBar1->insertAction(before, button);
}

void TFormMain::addStatusBarWidget(QWidget* widget) {
    ui_->sb->addWidget(widget);
}

void TFormMain::addAboveServicesList(QWidget* line) {
    QWidget* pane = ui_->lvServ->parentWidget();
    line->setParent(pane);
    if (auto* box = qobject_cast<QBoxLayout*>(pane->layout())) {
        const int at = box->indexOf(ui_->lvServ);
        // Without the list in the layout indexOf gives -1 and the line goes to the top of the
        // pane.
        box->insertWidget(at < 0 ? 0 : at, line);
    }
}

QSplitter* TFormMain::addPanelAboveRightPane(QWidget* panel, const char* splitterName) {
    QSplitter* right = ui_->ztPanelR;
    QSplitter* outer = ui_->spMain;
    // The place has to be read while the right pane still stands there; after the replacement it
    // is no longer a child of the outer splitter.
    const int at = outer->indexOf(right);
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(splitterName);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(right->handleWidth());
    // The replaced pane is left without a parent until it is added to the new splitter below.
    // ui_->ztPanelR still points to it, so code that sets its inner widths goes on working one
    // level deeper.
    outer->replaceWidget(at, splitter);
    outer->setStretchFactor(at, 1);
    splitter->addWidget(panel);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    return splitter;
}

void TFormMain::setPlayerVersion(const std::string& version) {
    // Stored even if the dialog exists, as formOptions passes it on when it creates the dialog
    // later.
    playerVersion_ = version;
    if (formOptions_) formOptions_->setPlayerVersion(version);
}

void TFormMain::saveLayout() {
    Config& c = config();
    c.WindowMaximized = isMaximized();
    // A maximised window reports the screen's size as its geometry, so the last normal one in the
    // configuration is kept.
    if (!c.WindowMaximized) {
        QRect g = geometry();
        c.FormMainTop = g.y();
        c.FormMainLeft = g.x();
        c.FormMainWidth = g.width();
        c.FormMainHeight = g.height();
    }
    // Read only while the pane is visible; otherwise the last known height is saved again.
    if (ui_->ztPanelRRU->isVisible()) altPaneHeight_ = ui_->ztPanelRRU->height();
    c.ztPanelRRRWidth = ui_->ztPanelRR->width();
    c.ztPanelRRUHeight = altPaneHeight_;
    c.ztPanelRLWidth = ui_->ztPanelRL->width();
    c.ztPanelLWidth = ui_->ztPanelL->width();
    lists_->saveLayout(c);
    c.TVRadioSelection = ui_->cbTVRadio->currentIndex();
    WriteLayout(settings(), c);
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
    // Goes through closeEvent, so leaving by menu or button asks about unsaved changes just like
    // closing the window.
    close();
}

void TFormMain::tbLogClick() {
    formLog()->exec();
}

void TFormMain::tbOptionsClick() {
    formOptions()->exec();
}

void TFormMain::tbAboutClick() {
    formAbout()->exec();
}

void TFormMain::S1Click() {
    // isHidden tells whether the bar itself was hidden, whereas isVisible is also false when its
    // window is not shown. The tick is then set from the result, so that it agrees with the bar.
    bool visible = ui_->ToolBar1->isHidden();
    ui_->ToolBar1->setVisible(visible);
    ui_->S1->setChecked(visible);
    config().ToolbarEnabled = visible;
    WriteSettings(settings(), secrets(), config(), {"Toolbar Enabled"});
}

void TFormMain::S2Click() {
    bool visible = ui_->sb->isHidden();
    ui_->sb->setVisible(visible);
    ui_->S2->setChecked(visible);
    config().StatusbarEnabled = visible;
    WriteSettings(settings(), secrets(), config(), {"Statusbar Enabled"});
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // A close while the first show still runs saves nothing.
    if (onStart_) {
        event->accept();
        return;
    }
    // Saved before the question, so the layout is stored even if the user then cancels the close.
    saveLayout();
    // Cancel keeps the window open, No goes on to the close, and Yes depends on the result of the
    // save.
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
    return ToBytes(ReadSetting(settings(), "LastUsedDirectory").toString());
}

void TFormMain::setLastUsedDirectory(const std::string& dir) {
    WriteSetting(settings(), "LastUsedDirectory", FromBytes(dir));
    settings().sync();
}

void TFormMain::setCaption(const std::string& caption) {
    // "[*]" in a title is the window's modified mark; a folder name keeps it as it stands.
    setWindowTitle(FromBytes(caption).replace("[*]", "[*][*]"));
}

void TFormMain::beforeSetReplaced() {
    // The lists go first, while the old set is still in place. The details are then put back to
    // the values the constructor gives them.
    lists_->beforeSetReplaced();
    lists_->state().DetType.clear();
    lists_->state().DetName = ". . .";
    ui_->_lDetName->clear();
}

void TFormMain::afterSetLoaded() {
    // The lists must have taken in the new set before the counters are updated, as the numbers of
    // displayed services and entries come from them.
    lists_->afterSetLoaded();
    UpdateCounters();
}

void TFormMain::storeDetails() {
    lists_->storeDetails();
}

void TFormMain::cbProfileNameSelect(int index) {
    if (index < 0) return;
    // If the profile cannot be applied, status bar, folder and caption stay as they were.
    if (!ApplyProfile(settings(), context_.secrets, config(), cbProfileName_->itemText(index))) return;
    StatusBarShowIPInfo();
    // The open set stays as it is but now belongs to the profile's data folder; the caption says so.
    session_->set().Dir = ToBytes(config().Dir);
    if (session_->loaded()) setCaption("Kestrova - " + session_->set().Dir);
}

void TFormMain::fillProfileBox() {
    cbProfileName_->clear();
    cbProfileName_->addItems(StoredProfileNames(settings()));
    // If the configured profile is not among the stored ones, findText returns -1 and the box
    // shows no selection.
    cbProfileName_->setCurrentIndex(cbProfileName_->findText(config().ProfilesName, Qt::MatchExactly));
}

void TFormMain::applyListFont() {
    QFont listFont = ui_->lvServ->font();
    // A size of 0 or less keeps the present size of the services list, and all four lists then get
    // that same font.
    if (config().FontSize > 0) listFont.setPointSize(config().FontSize);
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->lvServ, ui_->lvDet, ui_->lvAlt, ui_->tv})
        w->setFont(listFont);
}

void TFormMain::ApplyOptions(int settingsVersion) {
    options_ = config().fileSetOptions();
    options_.AppVersion = context_.appVersion;
    applyListFont();
    // Profiles may have changed in the dialog, so the box is filled before StatusBarShowIPInfo
    // reads it further down.
    fillProfileBox();
    lvServColumnsAdjust();
    bool quick = config().QuickFTPEnabled;
    for (QAction* a : {ui_->tbFFTPDown, ui_->tbFFTPUp}) {
        a->setVisible(quick);
        a->setEnabled(quick);
    }
    // Runs after the two quick FTP actions were set above, so the rules of the current menu state
    // have the last word on whether they are enabled.
    applyMenuState(session_->menu());
    FileSet& set = session_->set();
    // A version of 0 or the one the set already has leaves the set alone; another one applies that
    // version's defaults to it.
    if (settingsVersion != 0 && settingsVersion != set.SettingsVersion)
        SetVersionDefaults(set, settingsVersion, *port_);
    StatusBarShowIPInfo();
    RepaintLists();
    emit optionsApplied();
}

void TFormMain::ResetListWidths() {
    Config& c = config();
    c.ztPanelLWidth = 526;
    c.ztPanelRRRWidth = 182;
    c.ztPanelRLWidth = 305;
    c.ztPanelRRUHeight = 200;
    altPaneHeight_ = 200;
    ui_->spMain->setSizes({526, 494});
    ui_->ztPanelR->setSizes({305, 182});
    // Gives the lower pane 200 pixels and the rest to the upper one: a height of 700 becomes 500
    // and 200. Below 200 the upper part is held at 0, not negative.
    ui_->ztPanelRR->setSizes({std::max(0, ui_->ztPanelRR->height() - 200), 200});
    const std::array<int, 24> widths = DefaultServiceColumnWidths(session_->set().SettingsVersion);
    // Emptied first, so that no stored width outside the default columns survives the reset.
    c.lvServWidths.clear();
    for (size_t i = 0; i < widths.size(); ++i)
        c.lvServWidths[static_cast<int>(i)] = widths[i];
    c.lvDetWidths = {38, 160, 40, 46};
    lists_->restoreLayout(c);
}

void TFormMain::RepaintLists() {
    lists_->applyConfiguration();
    // Item views paint on their viewport; an update of the view widget alone would not redraw the
    // rows.
    for (QAbstractItemView* v :
         std::initializer_list<QAbstractItemView*>{ui_->lvServ, ui_->lvDet, ui_->lvAlt})
        v->viewport()->update();
}

void TFormMain::resetServiceFilters() {
    lists_->resetServiceFilters();
}

// --- state dump -------------------------------------------------------------------------------

std::string TFormMain::stateDump() const {
    std::ostringstream out;
    // Once there is a native window, its title is used, in which the "[*]" marks have been
    // resolved; windowTitle would return them raw.
    out << "title=" << (windowHandle() ? windowHandle()->title() : windowTitle()).toStdString() << "\n";
    out << "menu=" << MenuOptionName(session_->menu()) << "\n";
    out << "loaded=" << (session_->loaded() ? 1 : 0) << "\n";
    out << "changed=" << (session_->changed() ? 1 : 0) << "\n";
    out << "dir=" << session_->set().Dir << "\n";
    out << "language=" << language_ << "\n";
    // The counters are read from the labels and not from the set, so the dump shows what is on
    // screen, even if UpdateCounters has not run since a change.
    out << "services.total=" << ui_->_lServT->text().toStdString() << "\n";
    out << "services.displayed=" << ui_->_lServD->text().toStdString() << "\n";
    out << "bouquets=" << ui_->_lBouqT->text().toStdString() << "\n";
    out << "items=" << ui_->_lDetT->text().toStdString() << "\n";
    for (size_t i = 0; i < statusText_.size(); ++i)
        out << "status." << i << "=" << statusText_[i] << "\n";
    for (const std::string& name : MenuCommandNames()) {
        auto* a = findChild<QAction*>(QString::fromStdString(name));
        // A command without an action in this window is written as 0, just like a disabled one.
        out << "enabled." << name << "=" << (a && a->isEnabled() ? 1 : 0) << "\n";
    }
    out << lists_->stateDump();
    // The number includes every row, while the lines below leave out those of severity "Info".
    out << "log.rows=" << runLog_.rows().size() << "\n";
    for (const LogRow& r : runLog_.rows())
        if (r.Severity != "Info") out << "log." << r.Severity << "=" << r.Text << "\n";
    return out.str();
}

}  // namespace kestrova::ui
