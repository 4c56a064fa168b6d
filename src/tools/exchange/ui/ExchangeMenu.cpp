#include "ExchangeMenu.h"

#include "MainLists.h"
#include "QtUiPort.h"
#include "TFormMain.h"

namespace kestrova::ui {

WindowExchangeHooks::WindowExchangeHooks(TFormMain& main)
    : QObject(&main), QtExchangeHooks(&main, main.settings(), main.port()), main_(main) {}

bool WindowExchangeHooks::setLoaded() {
    return main_.session().loaded();
}

bool WindowExchangeHooks::unsavedChanges() {
    return main_.session().changed();
}

bool WindowExchangeHooks::save() {
    return main_.tbSaveClick();
}

void WindowExchangeHooks::setMenu(MenuState state) {
    main_.session().setMenu(state);
}

void WindowExchangeHooks::setCaption(const std::string& caption) {
    main_.setCaption(caption);
}

void WindowExchangeHooks::closeLoadedSet(FileSet& set) {
    // The views let go of the old rows before the tables are emptied, and then show the empty set,
    // so that a command stopped after this point leaves a window over what the set holds.
    main_.lists().beforeSetReplaced();
    set.clearTables();
    main_.lists().afterSetLoaded();
    main_.UpdateCounters();
}

void WindowExchangeHooks::storeDetails() {
    main_.storeDetails();
}

void WindowExchangeHooks::setContentsAdded() {
    // The shown bouquet was stored before the command added to the tables; the views take the
    // tables anew (new services, new bouquets in the tree).
    main_.lists().beforeSetReplaced();
    main_.lists().afterSetLoaded();
    main_.UpdateCounters();
}

WindowExchangeHooks* InstallExchangeCommands(TFormMain& main) {
    auto* hooks = new WindowExchangeHooks(main);
    TFormMain* w = &main;
    main.addCommands(
        hooks, {{{"fmImportUserBouquets"},
                 [w, hooks] {
                     runImportUserBouquets(w, w->session().set(), w->port(), w->config(), w->translator(),
                                           *hooks);
                 }},
                {{"fmExportServicesExcel"},
                 [w, hooks] { runExportServices(w->session().set(), w->port(), w->config(), *hooks); }},
                {{"fmExportBouquetsExcel"},
                 [w, hooks] { runExportBouquets(w->session().set(), w->port(), w->config(), *hooks); }},
                {{"fmImportExportedServices"},
                 [w, hooks] { runReimportServices(w->session().set(), w->port(), w->config(), *hooks); }},
                {{"fmImportExportedBouquets"},
                 [w, hooks] { runReimportBouquets(w->session().set(), w->port(), w->config(), *hooks); }}});
    return hooks;
}

}  // namespace kestrova::ui
