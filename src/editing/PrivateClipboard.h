#pragma once
// The records of the last cut, copy or paste. A copy keeps the full rows it took and places
// their block on the clipboard; while the clipboard still holds that block, a paste works from
// the full rows (nothing cut to the record's widths, every flag bit kept). A block from elsewhere
// (another instance) is outside input: it is read with every check and rebuilt into rows.
#include <optional>
#include <string>
#include <vector>

#include "ClipboardPort.h"
#include "Options.h"
#include "ServiceRecord.h"
#include "Tables.h"
#include "UiPort.h"

namespace kestrova {

// One copied service or entry. entry carries the kind (T), the identity, the names (Name the
// display form, Descr the entry's own text as bytes), the alternatives file and the stream URL;
// service is the full service for entries of kinds n and r that have one, and for services.
struct ClipItem {
    EntryRow entry;
    std::optional<ServiceRow> service;
};

// The record of an item, and the item a record from another instance stands for.
ServiceRecord RecordOf(const ClipItem& item);
ClipItem ItemOf(const ServiceRecord& record, const FileSetOptions& options);

class PrivateClipboard {
  public:
    // CopyServicesToClipboard: false for no items or when the clipboard cannot be had (the error
    // box and log row of a failed allocation are shown).
    bool copy(std::vector<ClipItem> items, ClipboardPort& port, UiPort& ui);
    // PasteServicesFromClipboard: null when the clipboard holds no block of the format, or a block
    // that is refused (logged why). Otherwise the block's items replace the list.
    const std::vector<ClipItem>* paste(ClipboardPort& port, UiPort& ui, const FileSetOptions& options);
    const std::vector<ClipItem>& items() const { return items_; }

  private:
    std::vector<ClipItem> items_;
    std::string block_;  // the block this instance placed last
};

}  // namespace kestrova
