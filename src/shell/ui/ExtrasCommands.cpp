/*
 * Adds the extra entries to the main window's menus and runs the start-up questions and notes. The
 * constructor first prepares the version check environment, which the menu handlers and the
 * start-up sequence share, then builds the menus, watches the two filter fields and schedules
 * started() for shortly after the first showing. Later work arrives through menu signals, the
 * language switch signal and eventFilter. Menus and fields are looked up by object name, and a
 * menu or field that is not found is skipped, so the main window's widgets must exist beforehand.
 */
#include "ExtrasCommands.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "InfoDialogs.h"
#include "MenuCaptions.h"
#include "Paths.h"
#include "PopupFormatter.h"
#include "QtText.h"
#include "QtUiPort.h"
#include "Skins.h"
#include "TFormLanguageTool.h"
#include "TFormMain.h"
#include "VersionCheckUi.h"

namespace kestrova::ui {

namespace {

// The start-up timers' delay after the window is up.
constexpr int kStartTimerMs = 100;

// The menu owns the new action. With a null before, Qt appends the entry at the end.
QAction* AddItem(QMenu* menu, QAction* before, const char* name, const char* text) {
    auto* a = new QAction(QString::fromLatin1(text), menu);
    a->setObjectName(QString::fromLatin1(name));
    menu->insertAction(before, a);
    return a;
}

// The entry's keys go to an action of the window that runs the entry while it is enabled.
void MoveKeysToWindow(QWidget& window, QAction* entry) {
    if (!entry || entry->shortcuts().isEmpty()) return;
    // As a child of the entry, the key action is destroyed together with it.
    auto* keys = new QAction(entry);
    keys->setShortcuts(entry->shortcuts());
    keys->setShortcutContext(entry->shortcutContext());
    // The present state is copied once and later changes follow through the signal, so the keys do
    // nothing while the entry is disabled.
    keys->setEnabled(entry->isEnabled());
    QObject::connect(entry, &QAction::enabledChanged, keys, &QAction::setEnabled);
    QObject::connect(keys, &QAction::triggered, entry, [entry] {
        if (entry->isEnabled()) entry->trigger();
    });
    window.addAction(keys);
    // Cleared only after the keys have been copied. Left on both actions, the same keys would be
    // ambiguous to Qt and would not trigger either one normally.
    entry->setShortcuts({});
}

}  // namespace

// The main window is the QObject parent and deletes this object. The environment must be filled
// before buildMenus, whose handlers use it.
ExtrasCommands::ExtrasCommands(TFormMain& main, ShellContext& context)
    : QObject(&main),
      main_(main),
      context_(context),
      env_(std::make_unique<VersionCheckEnv>(context.config, context.settings, main.port())) {
    env_->dataFolder = InstalledDataFolder();
    // The check's windows are made at each showing, in the language of the moment.
    env_->language = main_.screenTextTable();
    connect(&main_, &TFormMain::languageSwitched, this, [this] { env_->language = main_.screenTextTable(); });
    buildMenus();
    for (const char* name : {"eName", "ePackage"})
        if (auto* edit = main_.findChild<QLineEdit*>(QString::fromLatin1(name)))
            edit->installEventFilter(this);
    // Two steps: wait for the first showing, then let the event loop run for 100 ms. Using this
    // object as the timer's context drops the call if the object is gone by then.
    main_.atFirstShow(this, [this] { QTimer::singleShot(kStartTimerMs, this, [this] { started(); }); });
}

// Defined here rather than in the header, where VersionCheckEnv is only declared: unique_ptr needs
// the complete type to delete it.
ExtrasCommands::~ExtrasCommands() = default;

// Gives 0 as long as no formatter has been made.
int ExtrasCommands::LastPopupWidth() const {
    return popups_ ? popups_->lastPopupWidth() : 0;
}

// Each Help entry is inserted before the same anchor, so the order of the calls is the order in
// the menu, with the separator last, just above the anchor.
void ExtrasCommands::buildMenus() {
    QMenu* help = main_.findChild<QMenu*>(QStringLiteral("Help1"));
    QMenu* tools = main_.findChild<QMenu*>(QStringLiteral("Tools1"));
    if (help) {
        QAction* about = main_.action("fmAbout");
        QAction* update = AddItem(help, about, "fmCheckfornewversion", "Check for Update...");
        connect(update, &QAction::triggered, this, [this] { runCheckForUpdate(&main_, *env_, true); });
        QAction* notes = AddItem(help, about, "fmReleaseNotes", "Release Notes...");
        connect(notes, &QAction::triggered, this, [this] { runReadVersionNotes(&main_, *env_); });
        QAction* tool = AddItem(help, about, "fmLanguageTool", "Language Tool...");
        connect(tool, &QAction::triggered, this, [this] {
            runLanguageTool(&main_, context_.settings, context_.config.RowColor, InstalledDataFolder());
        });
        auto* tutorials = new QMenu(QStringLiteral("Tutorials"), help);
        tutorials->setObjectName(QStringLiteral("fmTutorials"));
        const QStringList items = TutorialItems();
        // The index is captured by value and is the number openTutorial expects, so the menu must
        // keep the order of TutorialItems. The object names count from fmTutorial0.
        for (int i = 0; i < items.size(); ++i) {
            QAction* a = tutorials->addAction(items[i]);
            a->setObjectName(QStringLiteral("fmTutorial%1").arg(i));
            connect(a, &QAction::triggered, this, [i] { openTutorial(i); });
        }
        help->insertMenu(about, tutorials);
        QAction* web = AddItem(help, about, "fmVisitWebsite", "Visit Website...");
        connect(web, &QAction::triggered, this, [] { openWebsite(); });
        help->insertSeparator(about);
    }
    if (tools) {
        auto* skins = new QMenu(QStringLiteral("Skins"), tools);
        skins->setObjectName(QStringLiteral("fmSkins"));
        BuildSkinsMenu(skins, context_.config, context_.settings, context_.secrets);
        QMenu* language = main_.findChild<QMenu*>(QStringLiteral("fmLanguage"));
        // Placed before the language submenu, or at the end of the menu when that submenu is not
        // found.
        tools->insertMenu(language ? language->menuAction() : nullptr, skins);
    }
    if (QMenu* edit = main_.findChild<QMenu*>(QStringLiteral("Edit1"))) {
        // The two searches show their keys in their captions; a key left on the menu entry would be
        // drawn beside it a second time.
        for (const char* name : {"fmSearch", "fmSearchRepeat"})
            MoveKeysToWindow(main_, main_.action(name));
        // Runs at each opening of the menu, so the translated key name is looked up at that moment
        // and not fixed at start.
        connect(edit, &QMenu::aboutToShow, this, [this] {
            Edit1Click(main_.action("fmSearch"), main_.action("fmSearchRepeat"),
                       FromBytes(main_.ztLngTrns("Ctrl+F")));
        });
    }
    popups_ = new PopupFormatter(main_);
}

// The order counts: whether a check is due is tested only after the question has been asked, with
// the settings as they stand then. The check gets false here, where the menu entry passes true.
void ExtrasCommands::started() {
    askAutoCheckVersion(*env_);
    showReleaseNotesAtStart(&main_, *env_);
    if (UpdateCheckDue(context_.config, QDateTime::currentDateTime()))
        runCheckForUpdate(&main_, *env_, false);
    showDeveloperNote(&main_, context_.config, context_.settings);
}

bool ExtrasCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Only a user entering the field: focus coming back after the help box closed is not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Without this limit, closing the help would give the focus back to the field and open the
        // help again, without end.
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
            reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
            auto* edit = qobject_cast<QWidget*>(watched);
            // The zero timer postpones the modal window until the focus event has been fully
            // handled, so no nested event loop starts inside its delivery.
            QTimer::singleShot(0, this, [this, edit] {
                showFilterHelp(edit ? edit->window() : &main_, context_.config, context_.settings,
                               main_.screenTextTable());
            });
        }
    }
    // The event is only observed; the base class result lets the field handle it as usual.
    return QObject::eventFilter(watched, event);
}

// The result belongs to the main window; callers must not delete it.
ExtrasCommands* InstallExtrasCommands(TFormMain& main, ShellContext& context) {
    return new ExtrasCommands(main, context);
}

}  // namespace kestrova::ui
