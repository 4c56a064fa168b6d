/*
 * Ties the two comparison commands to the main window: each handler gathers the window's current
 * set, port, settings and lists through WithTargets() when it is called and passes them to the
 * matching run function.
 */
#include "CompareWindowCommands.h"

#include "CompareCommandsUi.h"
#include "EditingLists.h"
#include "FtpCommands.h"
#include "QtUiPort.h"
#include "SetSession.h"
#include "TFormMain.h"

namespace kestrova::ui {

namespace {

// The loaded set as it is now, with a fresh dialog state for this run.
template <class F>
bool WithTargets(TFormMain& main, EditingLists& lists, F&& f) {
    // Tested at each call, since a set may be loaded or closed after the commands were installed.
    // The dialog state lives on this stack frame, so f must not keep the targets.
    if (!main.session().loaded()) return false;
    CompareDialogState state;
    CompareTargets targets{main.session().set(), main.port(), main.config(), lists,
                           CompareDialogLinks{&lists.shown(), &main.settings(), &state, &main.translator()}};
    return f(targets);
}

}  // namespace

void InstallCompareCommands(TFormMain& main, FtpCommands* ftp) {
    auto* lists = dynamic_cast<EditingLists*>(&main.lists());
    if (!lists) return;
    main.addCommands(lists, {{{"fmCompareDisk"}, [&main, lists] {
                                  WithTargets(main, *lists, [&main](const CompareTargets& t) {
                                      return runCompareWithDisk(&main, t);
                                  });
                              }}});
    // Without FTP commands the disk comparison stays available on its own.
    if (!ftp) return;
    main.addCommands(ftp, {{{"fmCompareDB"}, [&main, lists, ftp] {
                                // The whole run, dialog included, takes place inside exclusive().
                                ftp->exclusive([&] {
                                    return WithTargets(main, *lists, [&](const CompareTargets& t) {
                                        FtpContext context = ftp->context("FormMain");
                                        return runCompareWithReceiver(&main, t, context);
                                    });
                                });
                            }}});
}

}  // namespace kestrova::ui
