/*
 * Works out which entries of three popup menus are enabled, visible or given a new caption. Each
 * function reads the current selection and the context into a few flags, derives the entries from
 * them and returns a fresh state, so nothing is kept between calls and a changed selection needs a
 * new call. The functions run no command, and a caption left empty means the entry keeps its own.
 * Later steps may override earlier ones, so the order of the steps matters.
 */
#include "PopupMenus.h"

#include "BouquetTreeEditor.h"
#include "ServiceView.h"
#include "ShownBouquet.h"
#include "UiPort.h"

namespace kestrova {

namespace {

void Enable(MenuEntry& e, bool on) {
    e.enabled = on;
}

}  // namespace

std::string ZapCaption(const ListOptions& options, UiPort& ui) {
    if (!options.EnableZAP) return ui.tr("ZAP to service (disabled in options)");
    // 26 is the control code of Ctrl+Z and 32 the space character; any other value falls back to
    // the double click.
    const char* key = options.ZAPKey == 26 ? "Ctrl+Z" : options.ZAPKey == 32 ? "Spacebar" : "Dbl-Click";
    return ui.tr("Zap to service") + "  " + ui.tr(key);
}

ServicesPopupState ServicesPopup(const ServiceView& view, const ListOptions& options,
                                 const PopupContext& context, UiPort& ui) {
    ServicesPopupState st;
    const size_t selected = view.selectedCount();
    st.selected = selected;
    st.rows = view.rowCount();
    st.context = context;
    const bool one = selected == 1;
    const bool any = selected > 0;
    const bool rows = view.rowCount() > 0;

    st.zap.caption = ZapCaption(options, ui);
    Enable(st.zap, one && options.EnableZAP);

    Enable(st.createBouquet, any);
    Enable(st.makeForSatellite, one);
    Enable(st.makeForEachSatellite, any);
    Enable(st.makeForPackage, one);
    Enable(st.makeForEachPackage, any);
    // The captions name the satellite and package of the single selected row. With several rows
    // they turn general, and with none they stay empty.
    if (one) {
        size_t row = *view.firstSelected();
        st.makeForSatellite.caption =
            ui.tr("Make Bouquet for satellite %", {view.cellText(row, ServCol::Satellite)});
        st.makeForPackage.caption =
            ui.tr("Make Bouquet for package %", {view.cellText(row, ServCol::Package)});
    } else if (selected > 1) {
        st.makeForSatellite.caption = ui.tr("Make Bouquet for this satellite");
        st.makeForPackage.caption = ui.tr("Make Bouquet for this package");
    }

    Enable(st.deleteFromAllBouquets, any);
    Enable(st.deleteServices, any);
    Enable(st.deleteSatellite, one);
    // The choices are built only when the entry is usable and the view has a set, since the set
    // pointer is dereferenced here.
    if (one && view.set()) st.deleteSatelliteEntries = DeleteSatelliteChoices(*view.set());
    Enable(st.showEditDetails, one);
    Enable(st.copyAndEdit, one);
    Enable(st.editTransponder, one);
    Enable(st.addNewService, rows);
    Enable(st.setKeepFlag, any);
    Enable(st.cut, any);
    Enable(st.copy, any);
    // Needs exactly one selected service, unlike the paste of the bouquet contents, which also
    // works without a selection.
    Enable(st.paste, context.setLoaded && context.clipboardHasPrivate && one);
    Enable(st.editPackageName, any);
    Enable(st.toggleLock, any);
    Enable(st.changeTypeToTV, any);
    Enable(st.markNotInUserbouquets, rows);
    // Tied to the rows and the settings version alone, so it needs no selection.
    Enable(st.renumberAll, rows && context.settingsVersion == 2);
    Enable(st.clearNXFlags, any);
    Enable(st.assignPicon, one);
    Enable(st.copyServiceReference, one);
    Enable(st.removePicon, any);
    st.stream.visible = context.playerAvailable;
    Enable(st.stream, one && context.playerAvailable);
    return st;
}

DetPopupState DetPopup(const ShownBouquet& shown, const ListOptions& options, const PopupContext& context,
                       UiPort& ui) {
    DetPopupState st;
    const size_t selected = shown.selectedCount();
    st.selected = selected;
    st.rows = shown.size();
    st.context = context;
    const bool one = selected == 1;
    const bool any = selected > 0;
    // Rules on the kind of entry look at the first selected row only. With several rows selected,
    // locking and formatting follow that row. The pointer is null when nothing is selected, so
    // each use must be guarded.
    const DetRow* entry = any ? &shown.row(*shown.firstSelected()) : nullptr;
    const bool marker = entry && entry->isMarker();
    const char kind = entry ? entry->T : '\0';
    // Both stream kinds count as streams: neither can be zapped to, renamed or formatted here, but
    // they are what the IPTV edit entry needs.
    const bool stream = kind == kEntryStream || kind == kEntryStream4097;
    const bool userBouquet = shown.shown() && !shown.isProvider();
    const bool v4 = context.settingsVersion == 4;

    st.zap.caption = ZapCaption(options, ui);
    Enable(st.zap, one && options.EnableZAP && !stream);
    Enable(st.deleteEntry, any);
    Enable(st.sortAlphabetically, shown.size() > 1);
    Enable(st.cut, any);
    Enable(st.copy, any);
    Enable(st.paste, context.setLoaded && context.clipboardHasPrivate);
    Enable(st.locate, one);
    Enable(st.toggleLock, any && !marker && kind != kEntryDescribed);
    Enable(st.insertMarker, one);
    Enable(st.autoInsertMarkers, one);
    Enable(st.autoInsertMarkersAll, one);
    Enable(st.removeEmptyMarkers, one);
    Enable(st.editMarkerText, one && kind == kEntryMarker);
    // Renaming and formatting need a real service entry without alternatives.
    const bool renamable =
        entry && !marker && kind != kEntryDescribed && !stream && !(v4 && entry->hasAlternatives());
    // Renaming takes one entry, formatting takes several, yet both share the same test of the
    // first row.
    Enable(st.rename, one && renamable);
    Enable(st.format, any && renamable);
    const bool altsPossible = v4 && userBouquet;
    st.addAlternatives.visible = altsPossible;
    // The test for one selected row must stand before the last operand, because it guarantees that
    // the entry pointer is not null.
    Enable(st.addAlternatives, altsPossible && one && (kind == kEntryService || kind == kEntryRenamed) &&
                                   !entry->hasAlternatives());
    Enable(st.assignPicon, one && !marker);
    Enable(st.copyServiceReference, one && !marker);
    Enable(st.removePicon, any);
    st.stream.visible = context.playerAvailable;
    Enable(st.stream, one && !marker && kind != kEntryDescribed && !stream && context.playerAvailable);
    st.iptv.visible = v4;
    // In a provider bouquet of version 4 settings the submenu stays visible but disabled. Its
    // three entries read this flag, so it must be set before them.
    Enable(st.iptv, v4 && userBouquet);
    Enable(st.iptvAdd, st.iptv.enabled);
    Enable(st.iptvEdit, st.iptv.enabled && one && stream);
    Enable(st.iptvPaste, st.iptv.enabled && context.clipboardHasText);
    // Only visibility changes here. With one row selected the insert entry of a provider bouquet
    // is still marked enabled, so a caller must respect both flags.
    if (shown.isProvider()) {
        for (MenuEntry* e : {&st.insertMarker, &st.autoInsertMarkers, &st.autoInsertMarkersAll,
                             &st.removeEmptyMarkers, &st.editMarkerText, &st.rename, &st.format})
            e->visible = false;
        st.markerSeparatorsVisible = false;
    }
    return st;
}

TreePopupState TreePopup(const BouquetTreeEditor& tree, const PopupContext& context) {
    TreePopupState st;
    st.selected = tree.selection().size();
    st.context = context;
    // Set before the early return, so the entry is hidden even when no set is loaded.
    st.showServices.visible = false;
    // Without a set all entries keep their disabled default, and the tree is not asked for its
    // current node.
    if (!context.setLoaded) return st;
    const std::optional<TreeItem> cur = tree.current();
    // False for a root node as well as for no node, which keeps rename, remove and lock away from
    // the roots.
    const bool bouquet = cur && !cur->isRoot();
    Enable(st.insert, cur.has_value());
    // Works on a root or a bouquet alike, as long as it is not of the provider kind.
    Enable(st.sort, cur && cur->kind != BouquetKind::Provider);
    for (MenuEntry* e : {&st.collapseAll, &st.expandAll, &st.removeEmpty, &st.removeSmall})
        Enable(*e, true);
    Enable(st.prefix, bouquet && cur->kind == BouquetKind::Provider);
    Enable(st.rename, bouquet);
    Enable(st.remove, bouquet);
    Enable(st.toggleLock, bouquet);
    // Must come last, as it takes back what the current node allowed. Removal is left out of the
    // list, so with several nodes it still depends on the current one being a bouquet.
    if (tree.selection().size() > 1) {
        for (MenuEntry* e : {&st.rename, &st.insert, &st.sort, &st.collapseAll, &st.expandAll, &st.prefix,
                             &st.removeEmpty, &st.removeSmall, &st.toggleLock})
            Enable(*e, false);
    }
    return st;
}

}  // namespace kestrova
