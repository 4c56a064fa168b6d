#pragma once
// The popup menus of the services list, the bouquet contents list and the bouquet tree: their
// entries in menu order, made once; each opening applies the enable rules and captions of the
// editing core. Entries whose commands are not built yet are there and do nothing.
#include <QAction>
#include <QMenu>
#include <QString>
#include <string>
#include <vector>

#include "PopupMenus.h"
#include "UiPort.h"

namespace kestrova::ui {

// A menu caption as the menu shows it: "&" kept as text, the key name after two blanks in the
// menu's key column.
QString MenuCaption(std::string_view text);

// One entry: its action and its English caption (the translation key).
struct PopupEntry {
    QAction* action = nullptr;
    const char* english = "";
    // Sets the entry's state; an entry without a caption of its own takes the translated English.
    void apply(const MenuEntry& state, UiPort& ui) const;
};

class ServicesPopupMenu {
  public:
    explicit ServicesPopupMenu(QWidget* parent);
    void apply(const ServicesPopupState& state, UiPort& ui);

    QMenu* menu;
    QMenu* createBouquetMenu;
    QMenu* deleteSatelliteMenu;
    QMenu* keepFlagMenu;
    PopupEntry zap, createBouquet, makeForSatellite, makeForEachSatellite, makeForPackage, makeForEachPackage,
        deleteFromAllBouquets, deleteServices, deleteSatellite, showEditDetails, copyAndEdit, editTransponder,
        addNewService, setKeepFlag, keepOn, keepOff, cut, copy, paste, editPackageName, toggleLock,
        changeTypeToTV, markNotInUserbouquets, renumberAll, clearNXFlags, assignPicon, copyServiceReference,
        removePicon, stream;
    // The "Delete Satellite" entries of the last opening, with the positions they stand for.
    std::vector<SatelliteChoice> deleteSatelliteChoices;
};

class DetPopupMenu {
  public:
    explicit DetPopupMenu(QWidget* parent);
    void apply(const DetPopupState& state, UiPort& ui);

    QMenu* menu;
    QMenu* autoMarkersMenu;
    QMenu* iptvMenu;
    PopupEntry zap, deleteEntry, sortAlphabetically, cut, copy, paste, locate, toggleLock, insertMarker,
        autoInsertMarkers, autoInsertMarkersSatellite, autoInsertMarkersPackage, removeEmptyMarkers,
        editMarkerText, rename, format, addAlternatives, assignPicon, copyServiceReference, removePicon,
        stream, iptv, iptvAdd, iptvEdit, iptvPaste;
    std::vector<QAction*> markerSeparators;
};

class TreePopupMenu {
  public:
    explicit TreePopupMenu(QWidget* parent);
    void apply(const TreePopupState& state, UiPort& ui);

    QMenu* menu;
    QAction* showServicesSeparator;
    PopupEntry showServices, rename, insert, remove, sort, collapseAll, expandAll, prefix, removeEmpty,
        removeSmall, toggleLock;
};

}  // namespace kestrova::ui
