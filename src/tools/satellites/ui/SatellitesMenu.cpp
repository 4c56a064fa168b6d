/*
 * Ties three command names to their functions; the set, configuration and port are fetched from
 * the window when a command runs, so the window must outlive the commands.
 */
#include "SatellitesMenu.h"

#include "QtUiPort.h"
#include "SatellitesCommands.h"
#include "TFormMain.h"

namespace kestrova::ui {

void InstallSatellitesCommands(TFormMain& main) {
    TFormMain* w = &main;
    main.addCommands(
        &main, {{{"fmUpdSatXML"}, [w] { runUpdateSatXML(w, w->session().set(), w->config(), w->port()); }},
                {{"fmClearSatXML"}, [w] { runClearSatXML(w, w->session().set(), w->config(), w->port()); }},
                {{"fmEditSatXML"},
                 [w] { runEditSatXML(w, w->session().set(), w->config(), w->port(), w->translator()); }}});
}

}  // namespace kestrova::ui
