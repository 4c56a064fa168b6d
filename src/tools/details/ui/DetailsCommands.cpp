/*
 * Creates the two editor dialogs and ties them to the main window's services list. A bound command
 * reads the selection and runs the matching dialog; after a successful save the dialog's signal
 * brings control back here to redraw the list, the bouquet view and the counters. The lambdas keep
 * raw pointers to the dialogs, which live as long as the main window, their parent.
 */
#include "DetailsCommands.h"

#include <QAbstractItemView>
#include <QTableView>

#include "Config.h"
#include "EditingLists.h"
#include "QtUiPort.h"
#include "SetSession.h"
#include "TFormDetail.h"
#include "TFormMain.h"
#include "TFormTransponder.h"

namespace kestrova::ui {

namespace {

// After a save the services list may have new or renamed rows and the shown bouquet new texts.
void ShowSaved(EditingLists& lists) {
    lists.services().refresh();
    lists.repaintServices();
    lists.widgets().lvDet->viewport()->update();
    lists.updateCounters();
}

}  // namespace

DetailsDialogs InstallDetailsCommands(TFormMain& main) {
    auto* lists = dynamic_cast<EditingLists*>(&main.lists());
    // With any other kind of lists the cast gives null, and the caller gets two null dialog
    // pointers.
    if (!lists) return {};
    auto* detail = new TFormDetail(main.session(), main.port(), main.config(), &main);
    detail->setObjectName("FormDetail");
    auto* transponder = new TFormTransponder(main.session(), main.port(), main.config(), &main);
    transponder->setObjectName("FormTransponder");
    main.addDialog(detail);
    main.addDialog(transponder);

    // The service number in the signal is dropped, since the whole list is refreshed. With lists
    // as context object, the connection ends when lists is destroyed.
    QObject::connect(detail, &TFormDetail::serviceSaved, lists, [lists] { ShowSaved(*lists); });
    QObject::connect(transponder, &TFormTransponder::transponderSaved, lists, [lists] { ShowSaved(*lists); });

    // Enter and the double click reach these handlers without the popup's rules: each checks its
    // own selection.
    ServicesCommands& commands = lists->servicesCommands();
    commands.bind("EditDetails1", detail, [lists, detail] {
        const auto selected = lists->services().selectedAceNrs();
        // Exactly one service must be selected: none or two open nothing.
        if (selected.size() != 1) return;
        detail->runEditDetails(selected.front(), &lists->shown());
    });
    commands.bind("CopyEditThisService1", detail, [lists, detail] {
        const auto selected = lists->services().selectedAceNrs();
        // A larger selection is accepted here, but only its first service is copied.
        if (selected.empty()) return;
        detail->runCopyAndEdit(selected.front());
    });
    commands.bind("AddNewService1", detail, [&main, detail] {
        // Needs a loaded set but no selection.
        if (!main.session().loaded()) return;
        detail->runAddNewService();
    });
    commands.bind("EditTransponder", transponder, [lists, transponder] {
        const auto selected = lists->services().selectedAceNrs();
        if (selected.size() != 1) return;
        transponder->runEditTransponder(selected.front(), &lists->shown());
    });
    return {detail, transponder};
}

}  // namespace kestrova::ui
