/*
 * Carries entries and their services through the clipboard as an encoded block. Copying turns each
 * item into a flat record, encodes the records and keeps both the items and the block; pasting
 * compares the clipboard with that block and either returns the kept items or decodes records back
 * into new ones. The kept block vouches for the kept items, so the two must change together, and
 * an empty block means that the items must not be reused.
 */
#include "PrivateClipboard.h"

#include <new>
#include <utility>

#include "CleanText.h"
#include "Parsing.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

// Only these two kinds can refer to a service row; the others carry their own text in the name
// field.
bool IsServiceKind(char t) {
    return t == kEntryService || t == kEntryRenamed;
}

// The fields a record carries as the service row holds them, copied alike both ways.
constexpr std::pair<int32_t ServiceRecord::*, int32_t ServiceRow::*> kSameNumbers[] = {
    {&ServiceRecord::servSID, &ServiceRow::servSID},
    {&ServiceRecord::servUniq, &ServiceRow::servUniq},
    {&ServiceRecord::servTSID, &ServiceRow::servTSID},
    {&ServiceRecord::servNID, &ServiceRow::servNID},
    {&ServiceRecord::servType, &ServiceRow::servType},
    {&ServiceRecord::servFreq, &ServiceRow::servFreq},
    {&ServiceRecord::servSymb, &ServiceRow::servSymb},
    {&ServiceRecord::servPol, &ServiceRow::servPol},
    {&ServiceRecord::servFEC, &ServiceRow::servFEC},
    {&ServiceRecord::servPos, &ServiceRow::servPos},
    {&ServiceRecord::servVPID, &ServiceRow::servVPID},
    {&ServiceRecord::servAPID, &ServiceRow::servAPID},
    {&ServiceRecord::servTPID, &ServiceRow::servTPID},
    {&ServiceRecord::servPPID, &ServiceRow::servPPID},
    {&ServiceRecord::serv3PID, &ServiceRow::serv3PID},
    {&ServiceRecord::servC07BSDelay, &ServiceRow::servC07BSDelay},
    {&ServiceRecord::servC08PCMDelay, &ServiceRow::servC08PCMDelay},
    {&ServiceRecord::servC09Subtitle, &ServiceRow::servC09Subtitle},
    {&ServiceRecord::servC10AudioType, &ServiceRow::servC10AudioType},
    {&ServiceRecord::servC11AudioPID, &ServiceRow::servC11AudioPID},
    {&ServiceRecord::servC12PliHEAAC, &ServiceRow::servC12PliHEAAC},
    {&ServiceRecord::servC13PliEAC3, &ServiceRow::servC13PliEAC3},
    {&ServiceRecord::servC14PliAAC, &ServiceRow::servC14PliAAC},
    {&ServiceRecord::ServSatSystem, &ServiceRow::servSatSystem},
    {&ServiceRecord::ServModulation, &ServiceRow::servModulation},
};
// A field listed here travels in both directions. Fields that need a conversion, such as the
// optional number and the masked flags, are handled apart in the two functions below.
constexpr std::pair<std::string ServiceRecord::*, std::string ServiceRow::*> kSameTexts[] = {
    {&ServiceRecord::servName, &ServiceRow::servName},
    {&ServiceRecord::servPackage, &ServiceRow::servPackage},
    {&ServiceRecord::servSTC, &ServiceRow::servSTC},
    {&ServiceRecord::ServTrExtra, &ServiceRow::servTrExtra},
    {&ServiceRecord::ServExtra, &ServiceRow::servExtra},
};

}  // namespace

// With a service attached, the record's identity and names come from the service row and not from
// the entry.
ServiceRecord RecordOf(const ClipItem& item) {
    ServiceRecord r;
    const EntryRow& e = item.entry;
    r.servT = std::string(1, e.T);
    r.AltFileName = e.AltFilename;
    r.StreamURL = e.StreamURL;
    if (item.service) {
        const ServiceRow& s = *item.service;
        for (const auto& [record, row] : kSameNumbers)
            r.*record = s.*row;
        for (const auto& [record, row] : kSameTexts)
            r.*record = s.*row;
        r.servPackageUpper = s.servPackageUpper;
        // The record has no empty state for this number, so 0 stands for none, and the way back
        // leaves the field unset on 0.
        r.servNr = s.servNr.value_or(0);
        // Keeps the low seven bits only: 0x85 becomes 0x05. The way back masks again, since a
        // decoded block may come from elsewhere.
        r.servFlags = s.servFlags & 0x7F;
        r.servAceNr = s.servAceNr;
        r.ServCleanName = s.servCleanName;
        r.ServCleanNameUpper = s.servCleanNameUpper;
        // The entry's own description is kept beside the service name, so a renamed entry does not
        // lose either.
        if (e.T == kEntryRenamed) r.servDesc = e.Descr;
        return r;
    }
    // An entry without a service: markers, streams, kind s, or an entry whose service the set
    // lacks (its running number 0 tells the paste not to make one).
    r.servSID = e.SID;
    r.servUniq = e.Uniq;
    r.servTSID = e.TSID;
    r.servNID = e.NID;
    r.servType = e.ServType;
    if (IsServiceKind(e.T)) {
        r.servName = e.Name;
        if (e.T == kEntryRenamed) r.servDesc = e.Descr;
    } else {
        // The entry's own text as the file holds it, so a marker keeps its bytes.
        r.servName = e.Descr.empty() ? e.Name : e.Descr;
    }
    r.ServCleanName = e.Name;
    r.ServCleanNameUpper = UpperAscii(e.Name);
    return r;
}

// Rebuilds the entry first and adds a service only for a service kind with a nonzero running
// number. Values that follow from others, such as the type text and the upper-case names, are
// computed anew and not taken from the record.
ClipItem ItemOf(const ServiceRecord& r, const FileSetOptions& options) {
    ClipItem item;
    EntryRow& e = item.entry;
    // A record without a kind is treated as a plain service, which also avoids reading the first
    // character of an empty string as a kind.
    e.T = r.servT.empty() ? static_cast<char>(kEntryService) : r.servT[0];
    e.SID = r.servSID;
    e.Uniq = r.servUniq;
    e.TSID = r.servTSID;
    e.NID = r.servNID;
    e.ServType = r.servType;
    e.Name = CleanText(r.servName, options.Transliteration);
    e.AltFilename = r.AltFileName;
    e.StreamURL = r.StreamURL;
    if (!IsServiceKind(e.T)) {
        // The description gets the text unchanged, while the name above holds its cleaned form.
        e.Descr = r.servName;
        return item;
    }
    if (e.T == kEntryRenamed) e.Descr = r.servDesc;
    // The item then has an entry without a service, as it had when it was copied.
    if (r.servAceNr == 0) return item;

    ServiceRow s;
    for (const auto& [record, row] : kSameNumbers)
        s.*row = r.*record;
    for (const auto& [record, row] : kSameTexts)
        s.*row = r.*record;
    s.servTypeTxt = TrnsServType(r.servType, options);
    s.servPackageUpper = UpperAscii(r.servPackage);
    if (r.servNr != 0) s.servNr = r.servNr;
    s.servFlags = r.servFlags & 0x7F;
    s.servCleanName = e.Name;
    s.servCleanNameUpper = UpperAscii(s.servCleanName);
    // A flag of 0 or 1, set when the extra text contains "C:" anywhere.
    s.servCrypto = r.ServExtra.find("C:") != std::string::npos ? 1 : 0;
    // A positive number marks a record taken from a service; the paste gives its own.
    s.servAceNr = r.servAceNr;
    item.service = std::move(s);
    return item;
}

// Returns true only when the port took the block. An empty list changes neither the clipboard nor
// the kept items.
bool PrivateClipboard::copy(std::vector<ClipItem> items, ClipboardPort& port, UiPort& ui) {
    if (items.empty()) return false;
    std::string block;
    // Records and block are built before any member is touched, so running out of memory here
    // leaves the former items and block usable.
    try {
        std::vector<ServiceRecord> records;
        records.reserve(items.size());
        for (const ClipItem& item : items)
            records.push_back(RecordOf(item));
        block = EncodeBlock(records);
    } catch (const std::bad_alloc&) {
        constexpr const char* kText = "Memory allocation error in processing Cut command";
        ui.message(BoxKind::Error, kText);
        ui.log('e', kText);
        return false;
    }
    items_ = std::move(items);
    if (!port.putBlock(block)) {
        // The new items are already in place, so the old block must go: if it were still on the
        // clipboard, a paste would match it and return the wrong items.
        block_.clear();
        return false;
    }
    block_ = std::move(block);
    return true;
}

// The result points into this object and is valid until the next copy or paste changes the items.
// Null means that there was no block or that it could not be decoded.
const std::vector<ClipItem>* PrivateClipboard::paste(ClipboardPort& port, UiPort& ui,
                                                     const FileSetOptions& options) {
    std::optional<std::string> data = port.block();
    if (!data) return nullptr;
    // Still the block this instance placed: the full rows it was made from.
    if (!block_.empty() && *data == block_) return &items_;
    DecodedBlock decoded = DecodeBlock(*data);
    // The kept items and block are not yet changed, so a bad block does no harm to a later paste
    // of the former one.
    if (!decoded.ok) {
        ui.log('e', ui.tr("Clipboard data not pasted: %", {decoded.error}));
        return nullptr;
    }
    // Unknown kinds are only logged; the remaining records are still pasted.
    for (const std::string& name : decoded.skipped)
        ui.log('w', ui.tr("Clipboard entry % of an unknown kind skipped", {name}));
    items_.clear();
    items_.reserve(decoded.records.size());
    for (const ServiceRecord& r : decoded.records)
        items_.push_back(ItemOf(r, options));
    // Remembering the decoded block lets a second paste of the same data return these items at
    // once. Their names then stay as cleaned under the options of the first paste.
    block_ = std::move(*data);
    return &items_;
}

}  // namespace kestrova
