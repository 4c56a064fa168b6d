#include "ListMenus.h"
#include "QtText.h"

namespace kestrova::ui {

namespace {

PopupEntry Add(QMenu* menu, const char* objectName, const char* english) {
    QAction* a = menu->addAction(MenuCaption(english));
    a->setObjectName(objectName);
    return PopupEntry{a, english};
}

PopupEntry AddMenu(QMenu* menu, QMenu* sub, const char* objectName, const char* english) {
    sub->setObjectName(objectName);
    sub->setTitle(MenuCaption(english));
    QAction* a = menu->addMenu(sub);
    return PopupEntry{a, english};
}

}  // namespace

QString MenuCaption(std::string_view text) {
    QString s = FromBytes(text);
    s.replace("&", "&&");
    // "Delete entry  Del": the key name goes into the menu's key column.
    qsizetype gap = s.lastIndexOf("  ");
    if (gap > 0) {
        qsizetype start = gap;
        while (start > 0 && s[start - 1] == ' ')
            --start;
        s = s.left(start) + '\t' + s.mid(gap + 2).trimmed();
    }
    return s;
}

void PopupEntry::apply(const MenuEntry& state, UiPort& ui) const {
    const std::string caption = state.caption.empty() ? ui.tr(english) : state.caption;
    if (QMenu* sub = action->menu())
        sub->setTitle(MenuCaption(caption));
    else
        action->setText(MenuCaption(caption));
    action->setVisible(state.visible);
    action->setEnabled(state.enabled);
}

ServicesPopupMenu::ServicesPopupMenu(QWidget* parent)
    : menu(new QMenu(parent)),
      createBouquetMenu(new QMenu(menu)),
      deleteSatelliteMenu(new QMenu(menu)),
      keepFlagMenu(new QMenu(menu)) {
    menu->setObjectName("puServices");
    zap = Add(menu, "ServZAPtoservice1", "Zap to service");
    menu->addSeparator();
    createBouquet = AddMenu(menu, createBouquetMenu, "ServCreateBouquet", "Create Bouquet");
    makeForSatellite =
        Add(createBouquetMenu, "MakeBouquetForThisSatellite", "Make Bouquet for this satellite");
    makeForEachSatellite =
        Add(createBouquetMenu, "MakeBouquetForEachSatellite", "Make Bouquet for each satellite");
    makeForPackage = Add(createBouquetMenu, "MakeBouquetForThisPackage", "Make Bouquet for this Package");
    makeForEachPackage = Add(createBouquetMenu, "MakeBouquetForEachPackage", "Make Bouquet for each Package");
    menu->addSeparator();
    deleteFromAllBouquets = Add(menu, "DeleteServiceFromAllBouquets", "Delete service(s) from all Bouquets");
    deleteServices = Add(menu, "DeleteService1", "Delete Service(s)  Del");
    deleteSatellite = AddMenu(menu, deleteSatelliteMenu, "DeleteSatellite", "Delete Satellite");
    menu->addSeparator();
    showEditDetails = Add(menu, "EditDetails1", "Show/Edit Details  Enter");
    copyAndEdit = Add(menu, "CopyEditThisService1", "Copy & Edit this service");
    editTransponder = Add(menu, "EditTransponder", "Edit Transponder Data");
    addNewService = Add(menu, "AddNewService1", "Add a new service");
    menu->addSeparator();
    setKeepFlag = AddMenu(menu, keepFlagMenu, "SetKeepFlag", "Set Keep Flag");
    keepOn = Add(keepFlagMenu, "ToggleKeepFlag1", "On");
    keepOff = Add(keepFlagMenu, "SetKeepFlagOff1", "Off");
    menu->addSeparator();
    cut = Add(menu, "ServCut", "Cut  Ctrl+X");
    copy = Add(menu, "ServCopy", "Copy  Ctrl+C");
    paste = Add(menu, "ServPaste", "Paste  Ctrl+V");
    menu->addSeparator();
    editPackageName = Add(menu, "EditPackageName1", "Edit Package name");
    toggleLock = Add(menu, "servLock", "Toggle Parental Lock  Ctrl+L");
    changeTypeToTV = Add(menu, "ChangeTypeToTV1", "Change type to TV");
    markNotInUserbouquets =
        Add(menu, "MarkservicesnotinBouquet1", "Mark services not in Userbouquets with flag \"X\"");
    renumberAll = Add(menu, "Renumberallservices1", "Renumber all services");
    clearNXFlags = Add(menu, "ClearNXFlags1", "Clear \"N\" and \"X\" flags for selected service(s)");
    menu->addSeparator();
    assignPicon = Add(menu, "AssignPiconServ", "Assign Picon to service");
    copyServiceReference = Add(menu, "CopyservicereferenceServ", "Copy service reference to clipboard");
    removePicon = Add(menu, "RemovePiconServ", "Remove Picon of service");
    stream = Add(menu, "StreamService_Serv", "Stream service  Ctrl+S");
}

void ServicesPopupMenu::apply(const ServicesPopupState& st, UiPort& ui) {
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) a->setEnabled(false);
    }
    zap.apply(st.zap, ui);
    createBouquet.apply(st.createBouquet, ui);
    makeForSatellite.apply(st.makeForSatellite, ui);
    makeForEachSatellite.apply(st.makeForEachSatellite, ui);
    makeForPackage.apply(st.makeForPackage, ui);
    makeForEachPackage.apply(st.makeForEachPackage, ui);
    deleteFromAllBouquets.apply(st.deleteFromAllBouquets, ui);
    deleteServices.apply(st.deleteServices, ui);
    deleteSatellite.apply(st.deleteSatellite, ui);
    deleteSatelliteMenu->clear();
    deleteSatelliteChoices = st.deleteSatelliteEntries;
    for (size_t i = 0; i < deleteSatelliteChoices.size(); ++i) {
        QAction* a =
            deleteSatelliteMenu->addAction(FromBytes(deleteSatelliteChoices[i].text).replace("&", "&&"));
        a->setObjectName(QString("DeleteServicesOfPosition%1").arg(i));
        a->setData(deleteSatelliteChoices[i].position);
    }
    showEditDetails.apply(st.showEditDetails, ui);
    copyAndEdit.apply(st.copyAndEdit, ui);
    editTransponder.apply(st.editTransponder, ui);
    addNewService.apply(st.addNewService, ui);
    setKeepFlag.apply(st.setKeepFlag, ui);
    keepOn.apply(MenuEntry{true, true, {}}, ui);
    keepOff.apply(MenuEntry{true, true, {}}, ui);
    cut.apply(st.cut, ui);
    copy.apply(st.copy, ui);
    paste.apply(st.paste, ui);
    editPackageName.apply(st.editPackageName, ui);
    toggleLock.apply(st.toggleLock, ui);
    changeTypeToTV.apply(st.changeTypeToTV, ui);
    markNotInUserbouquets.apply(st.markNotInUserbouquets, ui);
    renumberAll.apply(st.renumberAll, ui);
    clearNXFlags.apply(st.clearNXFlags, ui);
    assignPicon.apply(st.assignPicon, ui);
    copyServiceReference.apply(st.copyServiceReference, ui);
    removePicon.apply(st.removePicon, ui);
    stream.apply(st.stream, ui);
}

DetPopupMenu::DetPopupMenu(QWidget* parent)
    : menu(new QMenu(parent)), autoMarkersMenu(new QMenu(menu)), iptvMenu(new QMenu(menu)) {
    menu->setObjectName("puDet");
    zap = Add(menu, "DetZaptoservice", "Zap to service");
    menu->addSeparator();
    deleteEntry = Add(menu, "DetDeleteEntry", "Delete entry  Del");
    sortAlphabetically = Add(menu, "DetSort", "Sort alphabetically");
    menu->addSeparator();
    cut = Add(menu, "DetCut", "Cut  Ctrl+X");
    copy = Add(menu, "DetCopy", "Copy  Ctrl+C");
    paste = Add(menu, "DetPaste", "Paste  Ctrl+V");
    menu->addSeparator();
    locate = Add(menu, "DetLocateInServices1", "Locate in services list  Enter");
    toggleLock = Add(menu, "DetLock", "Toggle Parental Lock  Ctrl+L");
    markerSeparators.push_back(menu->addSeparator());
    insertMarker = Add(menu, "DetMarkerInsert", "Insert Marker");
    autoInsertMarkers = AddMenu(menu, autoMarkersMenu, "DetAutoInsertMarkers", "Auto insert Markers ...");
    autoInsertMarkersSatellite =
        Add(autoMarkersMenu, "DetInsertMarkerPos", "Insert Marker at change of satellite");
    autoInsertMarkersPackage =
        Add(autoMarkersMenu, "DetInsertMarkerPackage", "Insert Marker at change of package");
    removeEmptyMarkers = Add(menu, "Removeemptymarkers1", "Remove 'empty' markers");
    editMarkerText = Add(menu, "DetMarkerEdit", "Edit Marker Text");
    markerSeparators.push_back(menu->addSeparator());
    rename = Add(menu, "DetRenameService", "Rename service in this bouquet  Ctrl+R");
    format = Add(menu, "DetFormatService", "Format servicename automatically  Ctrl+F");
    markerSeparators.push_back(menu->addSeparator());
    addAlternatives = Add(menu, "AddAlternatives", "Add alternatives to service");
    assignPicon = Add(menu, "AssignPiconDet", "Assign Picon to service");
    copyServiceReference = Add(menu, "CopyservicereferenceDet", "Copy service reference to clipboard");
    removePicon = Add(menu, "RemovePiconDet", "Remove Picon of service");
    stream = Add(menu, "StreamService_Det", "Stream service  Ctrl+S");
    iptv = AddMenu(menu, iptvMenu, "DetIPTV", "IPTV and other streaming services");
    iptvAdd = Add(iptvMenu, "StreamEdit_Add", "Add");
    iptvEdit = Add(iptvMenu, "StreamEdit_Edit", "Edit selected");
    iptvPaste = Add(iptvMenu, "IPTVClipboard", "Paste from clipboard  CTRL+B");
}

void DetPopupMenu::apply(const DetPopupState& st, UiPort& ui) {
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) a->setEnabled(false);
    }
    zap.apply(st.zap, ui);
    deleteEntry.apply(st.deleteEntry, ui);
    sortAlphabetically.apply(st.sortAlphabetically, ui);
    cut.apply(st.cut, ui);
    copy.apply(st.copy, ui);
    paste.apply(st.paste, ui);
    locate.apply(st.locate, ui);
    toggleLock.apply(st.toggleLock, ui);
    insertMarker.apply(st.insertMarker, ui);
    autoInsertMarkers.apply(st.autoInsertMarkers, ui);
    autoInsertMarkersSatellite.apply(st.autoInsertMarkers, ui);
    autoInsertMarkersPackage.apply(st.autoInsertMarkersAll, ui);
    removeEmptyMarkers.apply(st.removeEmptyMarkers, ui);
    editMarkerText.apply(st.editMarkerText, ui);
    rename.apply(st.rename, ui);
    format.apply(st.format, ui);
    addAlternatives.apply(st.addAlternatives, ui);
    assignPicon.apply(st.assignPicon, ui);
    copyServiceReference.apply(st.copyServiceReference, ui);
    removePicon.apply(st.removePicon, ui);
    stream.apply(st.stream, ui);
    iptv.apply(st.iptv, ui);
    iptvAdd.apply(st.iptvAdd, ui);
    iptvEdit.apply(st.iptvEdit, ui);
    iptvPaste.apply(st.iptvPaste, ui);
    for (QAction* s : markerSeparators)
        s->setVisible(st.markerSeparatorsVisible);
}

TreePopupMenu::TreePopupMenu(QWidget* parent) : menu(new QMenu(parent)) {
    menu->setObjectName("puTV");
    showServices = Add(menu, "tvShowServices", "Show services");
    showServicesSeparator = menu->addSeparator();
    rename = Add(menu, "tvRename", "Rename Bouquet  Ctrl+R");
    insert = Add(menu, "tvInsert", "Insert new bouquet  Ins");
    remove = Add(menu, "tvDelete", "Delete bouquet  Del");
    menu->addSeparator();
    sort = Add(menu, "tvSort", "Sort section alphabetically");
    collapseAll = Add(menu, "tvCollapseAll", "Collapse all");
    expandAll = Add(menu, "tvExpandAll", "Expand all");
    menu->addSeparator();
    prefix = Add(menu, "tvPrefix", "Prefix bouquets with satellite position");
    removeEmpty = Add(menu, "tvRemoveEmpty", "Remove empty bouquets");
    removeSmall = Add(menu, "tvRemoveSmall", "Remove bouquets with only x service(s)");
    menu->addSeparator();
    toggleLock = Add(menu, "tvToggleParentalLock1", "Toggle Parental Lock");
}

void TreePopupMenu::apply(const TreePopupState& st, UiPort& ui) {
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) a->setEnabled(false);
    }
    showServices.apply(st.showServices, ui);
    showServicesSeparator->setVisible(st.showServices.visible);
    rename.apply(st.rename, ui);
    insert.apply(st.insert, ui);
    remove.apply(st.remove, ui);
    sort.apply(st.sort, ui);
    collapseAll.apply(st.collapseAll, ui);
    expandAll.apply(st.expandAll, ui);
    prefix.apply(st.prefix, ui);
    removeEmpty.apply(st.removeEmpty, ui);
    removeSmall.apply(st.removeSmall, ui);
    toggleLock.apply(st.toggleLock, ui);
}

}  // namespace kestrova::ui
