#pragma once
// The enabling rules of the popup menus of the services list, the bouquet contents list and the
// bouquet tree: every entry starts disabled and is enabled by the current selection.
#include <cstddef>
#include <string>
#include <vector>

#include "ListOptions.h"
#include "ServiceFilter.h"

namespace kestrova {

class ServiceView;
class ShownBouquet;
class BouquetTreeEditor;
class UiPort;

struct MenuEntry {
    bool enabled = false;
    bool visible = true;
    std::string caption;  // empty: the entry keeps its own (translated) caption
};

// What the menus need beyond the lists.
struct PopupContext {
    bool setLoaded = false;            // a set is loaded (tbFiles enabled)
    bool clipboardHasPrivate = false;  // the clipboard holds the program's own service block
    bool clipboardHasText = false;
    bool playerAvailable = false;
    int settingsVersion = 4;
};

// "Zap to service" with the zap key's name, or the disabled caption.
std::string ZapCaption(const ListOptions& options, UiPort& ui);

// Each state also carries the facts its rules were made from, for rules of a command table.
struct ServicesPopupState {
    size_t selected = 0;  // selected services
    size_t rows = 0;      // services in the list
    PopupContext context;
    MenuEntry zap;
    MenuEntry createBouquet;
    MenuEntry makeForSatellite, makeForEachSatellite, makeForPackage, makeForEachPackage;
    MenuEntry deleteFromAllBouquets, deleteServices;
    MenuEntry deleteSatellite;
    std::vector<SatelliteChoice> deleteSatelliteEntries;
    MenuEntry showEditDetails, copyAndEdit, editTransponder;
    MenuEntry addNewService;
    MenuEntry setKeepFlag;
    MenuEntry cut, copy, paste;
    MenuEntry editPackageName, toggleLock, changeTypeToTV;
    MenuEntry markNotInUserbouquets, renumberAll, clearNXFlags;
    MenuEntry assignPicon, copyServiceReference, removePicon;
    MenuEntry stream;
};
ServicesPopupState ServicesPopup(const ServiceView& view, const ListOptions& options,
                                 const PopupContext& context, UiPort& ui);

struct DetPopupState {
    size_t selected = 0;  // selected entries
    size_t rows = 0;      // entries of the shown bouquet
    PopupContext context;
    MenuEntry zap;
    MenuEntry deleteEntry, sortAlphabetically;
    MenuEntry cut, copy, paste;
    MenuEntry locate, toggleLock;
    MenuEntry insertMarker, autoInsertMarkers, autoInsertMarkersAll, removeEmptyMarkers, editMarkerText;
    MenuEntry rename, format;
    MenuEntry addAlternatives;
    MenuEntry assignPicon, copyServiceReference, removePicon;
    MenuEntry stream;
    MenuEntry iptv, iptvAdd, iptvEdit, iptvPaste;
    bool markerSeparatorsVisible = true;  // hidden with the marker, rename and format entries
};
DetPopupState DetPopup(const ShownBouquet& shown, const ListOptions& options, const PopupContext& context,
                       UiPort& ui);

struct TreePopupState {
    size_t selected = 0;  // selected nodes
    PopupContext context;
    MenuEntry showServices;  // always hidden, with the separator after it
    MenuEntry rename, insert, remove, sort, collapseAll, expandAll, prefix, removeEmpty, removeSmall,
        toggleLock;
};
TreePopupState TreePopup(const BouquetTreeEditor& tree, const PopupContext& context);

}  // namespace kestrova
