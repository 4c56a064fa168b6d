/*
 * Connects the list menus, their keys and two window commands to the functions of the editing
 * core. Nearly all the work passes through run(), which checks that a set is loaded, takes the
 * views' selections into the core, calls the command and shows the core's selections again. Cut,
 * copy and paste of both lists share one pair of clipboard members, so what is cut in one command
 * is there for a later paste. The "Delete Satellite" entries take a detour: the chosen entry's
 * index is turned into a caption before run() is called.
 */
#include "ServiceEditCommands.h"

#include <QAction>
#include <QMenu>

#include "ClipboardCommands.h"
#include "EditingLists.h"
#include "FlagsAndLocks.h"
#include "ServiceCommands.h"
#include "TFormMain.h"

namespace kestrova::ui {

// The window is the QObject parent and deletes this object with itself. The handlers below capture
// this pointer, so they rely on the object living as long as they can be called.
ServiceEditCommands::ServiceEditCommands(TFormMain& main, EditingLists& lists)
    : QObject(&main), main_(main), lists_(lists) {
    ServicesCommands& sc = lists_.servicesCommands();
    // The ClipboardContext is made anew for each command and only gathers the two members; the
    // flag at the end tells cutting (true) from copying (false).
    sc.bind("ServCut", this, [this] {
        run([this](ListsContext& c) {
            ClipboardContext clip{records_, system_};
            CutOrCopyServices(c, clip, true);
        });
    });
    sc.bind("ServCopy", this, [this] {
        run([this](ListsContext& c) {
            ClipboardContext clip{records_, system_};
            CutOrCopyServices(c, clip, false);
        });
    });
    sc.bind("ServPaste", this, [this] {
        // The key runs it whatever the popup's rule: the same rule holds here.
        if (!system_.hasBlock()) return;
        // The count is checked inside run(), because only there has the view's selection reached
        // the core. Checked earlier, it could be the selection of a previous command. With none or
        // several services selected nothing is pasted.
        run([this](ListsContext& c) {
            if (c.services.selectedCount() != 1) return;
            ClipboardContext clip{records_, system_};
            PasteIntoServices(c, clip);
        });
    });
    sc.bind("CopyservicereferenceServ", this,
            [this] { run([this](ListsContext& c) { CopyServiceReference(c, system_); }); });
    sc.bind("DeleteServiceFromAllBouquets", this,
            [this] { run([](ListsContext& c) { DeleteFromAllBouquets(c); }); });
    sc.bind("DeleteService1", this, [this] { run([](ListsContext& c) { DeleteServices(c); }); });
    sc.bind("EditPackageName1", this, [this] { run([](ListsContext& c) { EditPackageName(c); }); });
    sc.bind("ChangeTypeToTV1", this, [this] { run([](ListsContext& c) { ChangeTypeToTV(c); }); });
    sc.bind("Renumberallservices1", this, [this] { run([](ListsContext& c) { RenumberAllServices(c); }); });
    sc.bind("servLock", this, [this] { run([](ListsContext& c) { ToggleServiceLocks(c); }); });
    // Both keep flag entries set a fixed value, so choosing "On" twice leaves the flag on; neither
    // toggles it.
    sc.bind("ToggleKeepFlag1", this, [this] { run([](ListsContext& c) { SetKeepFlag(c, true); }); });
    sc.bind("SetKeepFlagOff1", this, [this] { run([](ListsContext& c) { SetKeepFlag(c, false); }); });
    sc.bind("MarkservicesnotinBouquet1", this,
            [this] { run([](ListsContext& c) { MarkServicesNotInUserbouquets(c); }); });
    sc.bind("ClearNXFlags1", this, [this] { run([](ListsContext& c) { ClearNewAndMarkOfSelected(c); }); });
    // The "Delete Satellite" entries are made at each opening.
    if (QMenu* satellites = sc.submenu("DeleteSatellite"))
        connect(satellites, &QMenu::triggered, this, [this, satellites](QAction* entry) {
            // An action that is not directly in this menu gives -1 here, which deleteOfPosition
            // turns away.
            deleteOfPosition(satellites->actions().indexOf(entry));
        });

    ContentsCommands& dc = lists_.contentsCommands();
    dc.bind("DetCut", this, [this] {
        run([this](ListsContext& c) {
            ClipboardContext clip{records_, system_};
            CutOrCopyEntries(c, clip, true);
        });
    });
    dc.bind("DetCopy", this, [this] {
        run([this](ListsContext& c) {
            ClipboardContext clip{records_, system_};
            CutOrCopyEntries(c, clip, false);
        });
    });
    // Unlike the paste into the services list, this one sets no condition on the number of
    // selected entries.
    dc.bind("DetPaste", this, [this] {
        if (!system_.hasBlock()) return;
        run([this](ListsContext& c) {
            ClipboardContext clip{records_, system_};
            PasteIntoShownBouquet(c, clip);
        });
    });
    dc.bind("CopyservicereferenceDet", this,
            [this] { run([this](ListsContext& c) { CopyEntryReference(c, system_); }); });
    dc.bind("DetLock", this, [this] { run([](ListsContext& c) { ToggleEntryLocks(c); }); });

    main_.addCommands(this,
                      {
                          {{"fmClearLocks"}, [this] { run([](ListsContext& c) { ClearAllLocks(c); }); }},
                          {{"fmClearNew"}, [this] { run([](ListsContext& c) { ClearAllNewAndMark(c); }); }},
                      });
}

template <class F>
void ServiceEditCommands::run(F&& command) {
    // A key runs its command whatever the menus show; without a set there is nothing to work on.
    const QAction* files = main_.action("tbFiles");
    // The "tbFiles" action stands for a loaded set: if it is missing or disabled, the command is
    // dropped without a message.
    if (!files || !files->isEnabled()) return;
    // The order matters: the core works on its own selections, so they are filled first, and the
    // views are updated last because the command may have changed them.
    lists_.takeViewSelections();
    ListsContext c = lists_.context();
    command(c);
    lists_.showCoreSelections();
}

// The index counts in the menu as last opened, and the choices must be in the same order as its
// actions. With 3 choices, 0 to 2 are taken; -1 and 3 do nothing.
void ServiceEditCommands::deleteOfPosition(qsizetype i) {
    const auto& choices = lists_.deleteSatelliteChoices();
    if (i < 0 || static_cast<size_t>(i) >= choices.size()) return;
    // A copy, so the caption stays valid even if the choices change while services are being
    // deleted. The lambda may hold it by reference since run() calls it before returning.
    const std::string caption = choices[static_cast<size_t>(i)].text;
    run([&caption](ListsContext& c) { DeleteServicesOfPosition(c, caption); });
}

ServiceEditCommands* InstallServiceEditCommands(TFormMain& main) {
    auto* lists = dynamic_cast<EditingLists*>(&main.lists());
    if (!lists) return nullptr;
    auto* commands = new ServiceEditCommands(main, *lists);
    commands->setObjectName("ServiceEditCommands");
    return commands;
}

}  // namespace kestrova::ui
