#pragma once
// The configuration values the lists, the shown bouquet and the tree commands read. The shell fills
// them from its configuration.
#include <cstdint>

namespace kestrova {

struct ListOptions {
    bool ConfirmDelete = true;     // "ConfirmBeforeDelete"
    bool ConfirmSort = true;       // "ConfirmBeforeSort"
    bool ShowResultMsg = true;     // "ShowResultMessages"
    bool SortUseService = true;    // "SortUseServicename"
    bool EnableZAP = false;        // "Enable ZAP function"
    int ZAPKey = 26;               // "ZAP Key": 26 Ctrl+Z, 32 space bar, 0 double click
    uint32_t RowColor = 15461355;  // "MainRowColor" as stored (0x00BBGGRR)
};

}  // namespace kestrova
