#pragma once
// The texts of the rich hints over the services list, the bouquet contents list and the status bar.
// Every text is built from keyed lookups (identity, running number, set number); the window shows
// it as plain text with the picon below.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FileSet.h"
#include "ShownBouquet.h"
#include "UiPort.h"

namespace kestrova {

inline constexpr size_t kServicesHintRule = 75;
inline constexpr size_t kContentsHintRule = 85;

// The service reference of a hint, the picon name without ".png": "1_0_" (or "4097_0_" for a
// stream entry) + type, SID, TSID, NID and namespace in upper-case hexadecimal + "_0_0_0".
std::string HintReference(const ServiceKey& key, bool stream = false);

// The hint of a services-list row: its flag notes, the bouquets holding it, its reference.
std::string ServicesListHint(const FileSet& set, const ServiceRow& service, UiPort& ui);

// The hint of a contents-list row, by its kind.
std::string ContentsListHint(const FileSet& set, const DetRow& row, UiPort& ui);

// The name the contents list shows for a missing service's entry that has no text of its own.
std::string MissingEntryCaption(UiPort& ui);
// The file a bouquet reference inside a bouquet names; empty for other rows.
std::string ReferencedBouquetFile(const DetRow& row);

// The picon stem a list hint shows the picture of; empty for markers and bouquet references.
std::string ContentsHintReference(const DetRow& row);

// The status-bar panel under x (pixels from the window's left edge): counted from 5 pixels in,
// beyond the last panel the last one. -1 without panels.
int StatusPanelAt(int x, const std::vector<int>& widths);
// The status bar's hint for a panel (0 profile, 1 address, 2 receiver type, 3 version, 4 parental
// control, 5 program version).
std::string StatusBarHint(int panel, std::string_view profileName, std::string_view appVersion, UiPort& ui);

// InfoTipExt: the last list hint. A hint equal to it is not rebuilt and asked for again later.
class ListHintMemory {
  public:
    static constexpr int kRebuiltMs = 1500;
    static constexpr int kSameMs = 4000;
    // Whether the text is new (then remembered); the time after which the hint is asked for again.
    bool offer(const std::string& text, int* reaskMs);
    const std::string& last() const { return last_; }

  private:
    std::string last_;
};

}  // namespace kestrova
