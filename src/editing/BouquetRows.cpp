/*
 * Gives commands that append services to a bouquet their running number, their entry row and their
 * question at duplicates, with the table rows and the caller's own bookkeeping left to the caller.
 */
#include "BouquetRows.h"

namespace kestrova {

int32_t NextSeqNr(const EntryTable& table, int32_t setNr) {
    const std::vector<size_t> rows = table.rowsOfSet(setNr);
    // A last row numbered 41 gives 42, even when the bouquet has fewer rows than that.
    return rows.empty() ? 0 : table[rows.back()].SeqNr + 1;
}

EntryRow ServiceEntry(const ServiceRow& s, int32_t setNr, int32_t seqNr) {
    EntryRow e;
    e.SeqNr = seqNr;
    e.Name = s.servCleanName;
    e.SID = s.servSID;
    e.Uniq = s.servUniq;
    e.TSID = s.servTSID;
    e.NID = s.servNID;
    e.ServType = s.servType;
    e.SetNr = setNr;
    e.AceNr = s.servAceNr;
    e.T = kEntryService;
    return e;
}

void DuplicateQuestion::ask(std::string_view caption, std::string_view bouquet) {
    if (silenced_) return;
    const Answer a = ui_.ask(
        BoxKind::Warning,
        ui_.tr("Service % already exists in bouquet %~~Skip this warning for the remainder of this action?",
               {caption, bouquet}),
        Buttons::YesNo);
    if (a == Answer::Yes) silenced_ = true;
}

}  // namespace kestrova
