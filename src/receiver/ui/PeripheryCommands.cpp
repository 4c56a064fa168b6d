/*
 * Connects bouquet removal, position prefixing, the settings version switch and the file dialog to
 * the main window's commands. The constructor binds three of them to the tree's commands and two
 * to the window's own, and each handler first checks that a set is loaded. The bouquet handlers
 * share one sequence: take over the view's selections, run the core function on a fresh context,
 * then show the core's selections again. The version switch also changes the paths in the
 * configuration in use.
 */
#include "PeripheryCommands.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <algorithm>

#include "BouquetCleanUp.h"
#include "EditingLists.h"
#include "QtText.h"
#include "QtUiPort.h"
#include "ServicesModel.h"
#include "TFormFiles.h"
#include "TFormMain.h"
#include "VersionSwitch.h"

namespace kestrova::ui {

PeripheryCommands::PeripheryCommands(TFormMain& main, EditingLists& lists)
    : QObject(&main), main_(main), lists_(lists) {
    TreeCommands& tc = lists_.treeCommands();
    tc.bind("tvRemoveEmpty", this, [this] { removeEmptyBouquets(); });
    tc.bind("tvRemoveSmall", this, [this] { removeSmallBouquets(); });
    tc.bind("tvPrefix", this, [this] { prefixWithPosition(); });
    // Two command names lead to the same handler here, so the dialog opens alike from either one.
    main_.addCommands(this, {{{"fmSwitchVersion2and3"}, [this] { switchVersion(); }},
                             {{"tbFiles", "fmFiles"}, [this] { fileInfo(); }}});
    // The switch knows only versions 2 and 4: off for a version 3 set, checked as its menu opens.
    if (QAction* toggle = main_.action("fmSwitchVersion2and3")) {
        for (QObject* o : toggle->associatedObjects()) {
            // An action can also sit in objects that are no menus; the cast gives null for those
            // and they are skipped.
            if (auto* menu = qobject_cast<QMenu*>(o)) {
                // The action is the context object, so Qt drops the connection when the action is
                // destroyed and the lambda cannot use a dangling pointer.
                connect(menu, &QMenu::aboutToShow, toggle, [this, toggle] {
                    if (main_.session().loaded() && main_.session().set().SettingsVersion == 3)
                        toggle->setEnabled(false);
                });
            }
        }
    }
}

int PeripheryCommands::removeEmptyBouquets() {
    if (!main_.session().loaded()) return -1;
    // Must come before context(), so that the removal works on what is selected in the view now.
    lists_.takeViewSelections();
    ListsContext c = lists_.context();
    const int n = RemoveBouquetsBySize(c, CleanUpSize::Empty);
    lists_.showCoreSelections();
    return n;
}

int PeripheryCommands::removeSmallBouquets() {
    if (!main_.session().loaded()) return -1;
    lists_.takeViewSelections();
    ListsContext c = lists_.context();
    const int n = RemoveBouquetsBySize(c, CleanUpSize::AskForCount);
    lists_.showCoreSelections();
    return n;
}

int PeripheryCommands::prefixWithPosition() {
    if (!main_.session().loaded()) return 0;
    const std::optional<TreeItem> cur = lists_.tree().current();
    // Only an item below the root of the provider kind qualifies; otherwise the result is 0, the
    // same as when no bouquet was prefixed.
    if (!cur || cur->isRoot() || cur->kind != BouquetKind::Provider) return 0;
    lists_.takeViewSelections();
    ListsContext c = lists_.context();
    const PrefixResult r = PrefixBouquetsWithPosition(c);
    lists_.showCoreSelections();
    return r.prefixed;
}

bool PeripheryCommands::switchVersion() {
    if (!main_.session().loaded()) return false;
    const VersionSwitch s = SwitchSettingsVersion(main_.session(), main_.fileSetOptions(), main_.port());
    // Leaving here keeps the configured paths and the column width as they were when no switch
    // took place.
    if (!s.switched) return false;
    // For this run only: the next send goes to the new version's folders; nothing is stored.
    Config& c = main_.config();
    c.PathServices = FromBytes(s.folders.PathServices);
    c.PathUserBouquets = FromBytes(s.folders.PathUserBouquets);
    c.PathSatellites = FromBytes(s.folders.PathSatellites);
    QHeaderView* header = lists_.widgets().lvServ->horizontalHeader();
    // The header counts sections by position, so columnOf() is asked which section holds the
    // channel number. Only that one is resized, and a negative width such as -1 is raised to 0.
    for (int i = 0; i < kServColumnCount; ++i) {
        if (ServicesModel::columnOf(i) == ServCol::ChNr)
            header->resizeSection(i, std::max(s.channelColumnWidth, 0));
    }
    return true;
}

void PeripheryCommands::fileInfo() {
    if (!main_.session().loaded()) return;
    runFileInfo(main_.boxParent(), main_.session(), main_.port(), main_.translator(),
                static_cast<uint32_t>(main_.config().RowColor));
}

PeripheryCommands* InstallPeripheryCommands(TFormMain& main) {
    auto* lists = dynamic_cast<EditingLists*>(&main.lists());
    if (!lists) return nullptr;
    auto* commands = new PeripheryCommands(main, *lists);
    commands->setObjectName("PeripheryCommands");
    return commands;
}

}  // namespace kestrova::ui
