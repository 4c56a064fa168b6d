#pragma once
// Key and mouse bindings of the services list, the bouquet contents list and the bouquet tree,
// as commands for the views to run.
#include <cstdint>

#include "ListOptions.h"

namespace kestrova {

enum class Key : uint8_t { Other, F3, Delete, Enter, Insert, Space, Letter };

struct KeyStroke {
    Key key = Key::Other;
    char letter = 0;  // 'A' to 'Z' for Key::Letter
    bool ctrl = false;

    static KeyStroke Ctrl(char letter) { return {Key::Letter, letter, true}; }
    static KeyStroke Plain(Key key) { return {key, 0, false}; }
};

// The configured zap key: 26 is Ctrl+Z, 32 the space bar; 0 (double click) is no key.
bool IsZapKey(const KeyStroke& k, int zapKey);

enum class ServiceListCommand : uint8_t {
    None,
    RepeatSearch,
    NewSearch,
    DeleteServices,
    EditDetails,
    SelectAll,
    Copy,
    Cut,
    Paste,
    ToggleLock,
    Zap,
    Stream,
};
ServiceListCommand ServiceListKey(const KeyStroke& k, const ListOptions& options, bool listHasRows);
ServiceListCommand ServiceListDoubleClick(const ListOptions& options, bool servEdit);

enum class DetListCommand : uint8_t {
    None,
    DeleteEntries,
    SelectAll,
    Copy,
    Cut,
    Rename,
    Format,
    Paste,
    Zap,
    Locate,
    ToggleLock,
    Stream,
    PasteIPTV,
    EditMarker,
};
DetListCommand DetListKey(const KeyStroke& k, const ListOptions& options);
// A double click on a row of the given entry kind.
DetListCommand DetListDoubleClick(char kind, const ListOptions& options);

enum class TreeCommand : uint8_t { None, Delete, Insert, Rename };
TreeCommand TreeKey(const KeyStroke& k, bool editingLabel);

}  // namespace kestrova
