#pragma once
// Stream entries (kinds x and y) of TV and radio bouquets: a new entry, a change of the selected
// one, and bouquet-file lines pasted from the clipboard's text. All work on the shown bouquet.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FileSet.h"
#include "ListOptions.h"
#include "Options.h"
#include "ShownBouquet.h"
#include "UiPort.h"

namespace kestrova {

// The longest stream address an entry takes (the field's size); longer ones are refused, never cut.
inline constexpr size_t kMaxStreamUrl = 1000;

// The stored form of a typed address: ":" as "%3a", then the three markers as the receiver's keys.
std::string EncodeStreamUrl(std::string_view typed);
// The dialog's form of a stored address: only "%3a" goes back to ":".
std::string DecodeStreamUrl(std::string_view stored);
// Whether an address may be stored: not longer than the field, no control bytes.
bool StreamUrlAcceptable(std::string_view stored);

// What the stream entry dialog holds: the numbers as typed (decimal).
struct StreamEntryInput {
    bool dvb = false;  // "DVB/TS" (kind x), else "non-TS" (kind y)
    std::string name;
    std::string url;  // as typed (decoded)
    std::string type, sid, tsid, nid, nameSpace;
    int serviceTypeChoice = 1;  // non-TS: 0 Data, 1 TV, 2 Radio
};

// The dialog's OK check: the English text of the first failure, or nullopt when all passed.
std::optional<std::string> CheckStreamEntryInput(const StreamEntryInput& input);

// The dialog's fields for the selected row (edit mode).
StreamEntryInput StreamEntryInputFrom(const DetRow& row);

// Stream entries exist only in a shown TV or radio bouquet.
bool StreamEntriesAllowed(const ShownBouquet& shown);
// Whether the row can be changed through the dialog (kind x or y).
bool IsStreamRow(const DetRow& row);

// The contents-list row of a checked input (its numbers converted).
DetRow StreamRowFrom(const StreamEntryInput& input, const FileSetOptions& options);

// StreamEdit_AddClick after OK: appends the entry to the list and the entry table, renumbers and
// marks the change. False when no TV or radio bouquet is shown or the input does not pass.
bool AddStreamEntry(FileSet& set, ShownBouquet& shown, const FileSetOptions& options,
                    const StreamEntryInput& input);
// StreamEdit_EditClick after OK: changes the row and stores the bouquet at once.
bool EditStreamEntry(FileSet& set, ShownBouquet& shown, size_t row, const FileSetOptions& options,
                     const StreamEntryInput& input);

struct PasteOutcome {
    int imported = 0;
    int ignored = 0;
};

// IPTVClipboardClick: every "#SERVICE" line of the text with an address becomes a stream entry at
// the end of the shown bouquet; the others are counted (and logged where they are not markers or
// described references). The summary box follows the counts and ShowResultMsg.
PasteOutcome PasteStreamEntries(FileSet& set, ShownBouquet& shown, const FileSetOptions& options,
                                const ListOptions& listOptions, std::string_view text, UiPort& ui);

}  // namespace kestrova
