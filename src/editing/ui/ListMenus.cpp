// The command tables of the three lists, in menu order.
#include "ListCommands.h"
#include "QtText.h"

namespace kestrova::ui {

// The work takes two passes: ampersands are doubled first, then the last run of blanks splits the
// text from the key name. "Delete entry  Del" has its gap at index 12, so the first 12 characters,
// a tab and the trimmed rest give "Delete entry", tab, "Del". A caption without two blanks in a
// row, or an empty one, gets no tab.
QString MenuCaption(std::string_view text) {
    QString s = FromBytes(text);
    // Qt reads a single "&" in an action's text as the mark of a mnemonic, so "Copy & Edit this
    // service" has to become "Copy && Edit this service". This comes before the search for the
    // gap, so the indices below count in the changed string.
    s.replace("&", "&&");
    // "Delete entry  Del": the key name goes into the menu's key column.
    qsizetype gap = s.lastIndexOf("  ");
    // -1 means that no gap was found, and 0 would leave nothing in front of the tab; both keep the
    // text whole.
    if (gap > 0) {
        qsizetype start = gap;
        // In a longer run lastIndexOf finds only the last pair of blanks: for "Cut", three blanks
        // and "X" the gap is 4. Stepping back to 3 keeps a stray blank off the end of the text.
        while (start > 0 && s[start - 1] == ' ')
            --start;
        // Qt menus show what follows a tab in an action's text in the shortcut column.
        s = s.left(start) + '\t' + s.mid(gap + 2).trimmed();
    }
    return s;
}

// An entry's row ties together a name, an English caption, the rule that picks its MenuEntry from
// the popup's state and, where one is given, the command its key runs. ServiceEditCommands binds
// its handlers by these names, "ServCut" or "servLock" for example, so a name changed here must
// change there as well.
std::vector<ServicesCommands::Row> ServicesCommandRows() {
    using T = ServicesCommands;
    using S = ServicesPopupState;
    using K = ServiceListCommand;
    // The rows of a submenu give its name as the first argument of T::In and follow the submenu's
    // own row. "DeleteSatellite" has none: ServiceEditCommands listens to that menu itself and
    // finds the chosen entry by its index. The two keep flag entries pass an empty rule; only
    // their submenu has one. The key name in a caption and the K value are separate arguments, so
    // a changed key needs both looked at, and the two blanks before the name must stay for
    // MenuCaption to split on.
    return {
        T::Entry("ServZAPtoservice1", "Zap to service", T::From(&S::zap), K::Zap),
        T::Separator(),
        T::Submenu("ServCreateBouquet", "Create Bouquet", T::From(&S::createBouquet)),
        T::In("ServCreateBouquet", "MakeBouquetForThisSatellite", "Make Bouquet for this satellite",
              T::From(&S::makeForSatellite)),
        T::In("ServCreateBouquet", "MakeBouquetForEachSatellite", "Make Bouquet for each satellite",
              T::From(&S::makeForEachSatellite)),
        T::In("ServCreateBouquet", "MakeBouquetForThisPackage", "Make Bouquet for this Package",
              T::From(&S::makeForPackage)),
        T::In("ServCreateBouquet", "MakeBouquetForEachPackage", "Make Bouquet for each Package",
              T::From(&S::makeForEachPackage)),
        T::Separator(),
        T::Entry("DeleteServiceFromAllBouquets", "Delete service(s) from all Bouquets",
                 T::From(&S::deleteFromAllBouquets)),
        T::Entry("DeleteService1", "Delete Service(s)  Del", T::From(&S::deleteServices), K::DeleteServices),
        // Its entries are the set's positions, made at each opening.
        T::Submenu("DeleteSatellite", "Delete Satellite", T::From(&S::deleteSatellite)),
        T::Separator(),
        T::Entry("EditDetails1", "Show/Edit Details  Enter", T::From(&S::showEditDetails), K::EditDetails),
        T::Entry("CopyEditThisService1", "Copy & Edit this service", T::From(&S::copyAndEdit)),
        T::Entry("EditTransponder", "Edit Transponder Data", T::From(&S::editTransponder)),
        T::Entry("AddNewService1", "Add a new service", T::From(&S::addNewService)),
        T::Separator(),
        T::Submenu("SetKeepFlag", "Set Keep Flag", T::From(&S::setKeepFlag)),
        T::In("SetKeepFlag", "ToggleKeepFlag1", "On", {}),
        T::In("SetKeepFlag", "SetKeepFlagOff1", "Off", {}),
        T::Separator(),
        T::Entry("ServCut", "Cut  Ctrl+X", T::From(&S::cut), K::Cut),
        T::Entry("ServCopy", "Copy  Ctrl+C", T::From(&S::copy), K::Copy),
        T::Entry("ServPaste", "Paste  Ctrl+V", T::From(&S::paste), K::Paste),
        T::Separator(),
        T::Entry("EditPackageName1", "Edit Package name", T::From(&S::editPackageName)),
        T::Entry("servLock", "Toggle Parental Lock  Ctrl+L", T::From(&S::toggleLock), K::ToggleLock),
        T::Entry("ChangeTypeToTV1", "Change type to TV", T::From(&S::changeTypeToTV)),
        T::Entry("MarkservicesnotinBouquet1", "Mark services not in Userbouquets with flag \"X\"",
                 T::From(&S::markNotInUserbouquets)),
        T::Entry("Renumberallservices1", "Renumber all services", T::From(&S::renumberAll)),
        T::Entry("ClearNXFlags1", "Clear \"N\" and \"X\" flags for selected service(s)",
                 T::From(&S::clearNXFlags)),
        T::Separator(),
        T::Entry("AssignPiconServ", "Assign Picon to service", T::From(&S::assignPicon)),
        T::Entry("CopyservicereferenceServ", "Copy service reference to clipboard",
                 T::From(&S::copyServiceReference)),
        T::Entry("RemovePiconServ", "Remove Picon of service", T::From(&S::removePicon)),
        T::Entry("StreamService_Serv", "Stream service  Ctrl+S", T::From(&S::stream), K::Stream),
        // Keys without an entry.
        T::KeyOnly("ServSearch", K::NewSearch),
        T::KeyOnly("ServSearchRepeat", K::RepeatSearch),
        T::KeyOnly("ServSelectAll", K::SelectAll),
    };
}

// Commands that the services list offers too have names of their own here, because they work on
// bouquet entries instead of services: "DetCut" ends in CutOrCopyEntries, "ServCut" in
// CutOrCopyServices.
std::vector<ContentsCommands::Row> ContentsCommandRows() {
    using T = ContentsCommands;
    using S = DetPopupState;
    using K = DetListCommand;
    // Hidden with the marker, rename and format entries of a provider bouquet.
    const T::Rule markerSeparator = [](const S& s) {
        // One flag of the state serves all three separators that take this rule, so they appear
        // and vanish together. The entry is built here around that flag, with no caption, as a
        // separator has no text.
        return MenuEntry{false, s.markerSeparatorsVisible, {}};
    };
    // The "Auto insert Markers ..." submenu shares its rule with its first entry, while the second
    // follows autoInsertMarkersAll and can differ from them. "IPTVClipboard" is written out as a
    // whole Row because it needs both a parent submenu and a key command, and the T::In rows here
    // carry no command.
    return {
        T::Entry("DetZaptoservice", "Zap to service", T::From(&S::zap), K::Zap),
        T::Separator(),
        T::Entry("DetDeleteEntry", "Delete entry  Del", T::From(&S::deleteEntry), K::DeleteEntries),
        T::Entry("DetSort", "Sort alphabetically", T::From(&S::sortAlphabetically)),
        T::Separator(),
        T::Entry("DetCut", "Cut  Ctrl+X", T::From(&S::cut), K::Cut),
        T::Entry("DetCopy", "Copy  Ctrl+C", T::From(&S::copy), K::Copy),
        T::Entry("DetPaste", "Paste  Ctrl+V", T::From(&S::paste), K::Paste),
        T::Separator(),
        T::Entry("DetLocateInServices1", "Locate in services list  Enter", T::From(&S::locate), K::Locate),
        T::Entry("DetLock", "Toggle Parental Lock  Ctrl+L", T::From(&S::toggleLock), K::ToggleLock),
        T::Separator(markerSeparator),
        T::Entry("DetMarkerInsert", "Insert Marker", T::From(&S::insertMarker)),
        T::Submenu("DetAutoInsertMarkers", "Auto insert Markers ...", T::From(&S::autoInsertMarkers)),
        T::In("DetAutoInsertMarkers", "DetInsertMarkerPos", "Insert Marker at change of satellite",
              T::From(&S::autoInsertMarkers)),
        T::In("DetAutoInsertMarkers", "DetInsertMarkerPackage", "Insert Marker at change of package",
              T::From(&S::autoInsertMarkersAll)),
        T::Entry("Removeemptymarkers1", "Remove 'empty' markers", T::From(&S::removeEmptyMarkers)),
        T::Entry("DetMarkerEdit", "Edit Marker Text", T::From(&S::editMarkerText), K::EditMarker),
        T::Separator(markerSeparator),
        T::Entry("DetRenameService", "Rename service in this bouquet  Ctrl+R", T::From(&S::rename),
                 K::Rename),
        T::Entry("DetFormatService", "Format servicename automatically  Ctrl+F", T::From(&S::format),
                 K::Format),
        T::Separator(markerSeparator),
        T::Entry("AddAlternatives", "Add alternatives to service", T::From(&S::addAlternatives)),
        T::Entry("AssignPiconDet", "Assign Picon to service", T::From(&S::assignPicon)),
        T::Entry("CopyservicereferenceDet", "Copy service reference to clipboard",
                 T::From(&S::copyServiceReference)),
        T::Entry("RemovePiconDet", "Remove Picon of service", T::From(&S::removePicon)),
        T::Entry("StreamService_Det", "Stream service  Ctrl+S", T::From(&S::stream), K::Stream),
        T::Submenu("DetIPTV", "IPTV and other streaming services", T::From(&S::iptv)),
        T::In("DetIPTV", "StreamEdit_Add", "Add", T::From(&S::iptvAdd)),
        T::In("DetIPTV", "StreamEdit_Edit", "Edit selected", T::From(&S::iptvEdit)),
        T::Row{T::Kind::Entry, "IPTVClipboard", "Paste from clipboard  CTRL+B", "DetIPTV", K::PasteIPTV,
               T::From(&S::iptvPaste)},
        // Keys without an entry.
        T::KeyOnly("DetSelectAll", K::SelectAll),
    };
}

// Only renaming, inserting and deleting have a key command here; the other entries are given none.
std::vector<TreeCommands::Row> TreeCommandRows() {
    using T = TreeCommands;
    using S = TreePopupState;
    using K = TreeCommand;
    // The first separator takes the rule of "Show services", so it comes and goes with that entry
    // and no line is left alone at the top of the menu. The rule for "tvDelete" is called remove,
    // as delete is a reserved word in C++.
    return {
        T::Entry("tvShowServices", "Show services", T::From(&S::showServices)),
        T::Separator(T::From(&S::showServices)),
        T::Entry("tvRename", "Rename Bouquet  Ctrl+R", T::From(&S::rename), K::Rename),
        T::Entry("tvInsert", "Insert new bouquet  Ins", T::From(&S::insert), K::Insert),
        T::Entry("tvDelete", "Delete bouquet  Del", T::From(&S::remove), K::Delete),
        T::Separator(),
        T::Entry("tvSort", "Sort section alphabetically", T::From(&S::sort)),
        T::Entry("tvCollapseAll", "Collapse all", T::From(&S::collapseAll)),
        T::Entry("tvExpandAll", "Expand all", T::From(&S::expandAll)),
        T::Separator(),
        T::Entry("tvPrefix", "Prefix bouquets with satellite position", T::From(&S::prefix)),
        T::Entry("tvRemoveEmpty", "Remove empty bouquets", T::From(&S::removeEmpty)),
        T::Entry("tvRemoveSmall", "Remove bouquets with only x service(s)", T::From(&S::removeSmall)),
        T::Separator(),
        T::Entry("tvToggleParentalLock1", "Toggle Parental Lock", T::From(&S::toggleLock)),
    };
}

}  // namespace kestrova::ui
