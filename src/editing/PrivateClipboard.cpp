#include "PrivateClipboard.h"

#include <new>

#include "CleanText.h"
#include "Parsing.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

bool IsServiceKind(char t) {
    return t == kEntryService || t == kEntryRenamed;
}

}  // namespace

ServiceRecord RecordOf(const ClipItem& item) {
    ServiceRecord r;
    const EntryRow& e = item.entry;
    r.servT = std::string(1, e.T);
    r.AltFileName = e.AltFilename;
    r.StreamURL = e.StreamURL;
    if (item.service) {
        const ServiceRow& s = *item.service;
        r.servSID = s.servSID;
        r.servUniq = s.servUniq;
        r.servTSID = s.servTSID;
        r.servNID = s.servNID;
        r.servType = s.servType;
        r.servName = s.servName;
        r.servPackage = s.servPackage;
        r.servPackageUpper = s.servPackageUpper;
        r.servNr = s.servNr.value_or(0);
        r.servFreq = s.servFreq;
        r.servSymb = s.servSymb;
        r.servPol = s.servPol;
        r.servFEC = s.servFEC;
        r.servPos = s.servPos;
        r.servVPID = s.servVPID;
        r.servAPID = s.servAPID;
        r.servTPID = s.servTPID;
        r.servPPID = s.servPPID;
        r.serv3PID = s.serv3PID;
        r.servC07BSDelay = s.servC07BSDelay;
        r.servC08PCMDelay = s.servC08PCMDelay;
        r.servC09Subtitle = s.servC09Subtitle;
        r.servC10AudioType = s.servC10AudioType;
        r.servC11AudioPID = s.servC11AudioPID;
        r.servC12PliHEAAC = s.servC12PliHEAAC;
        r.servC13PliEAC3 = s.servC13PliEAC3;
        r.servC14PliAAC = s.servC14PliAAC;
        r.servFlags = s.servFlags & 0x7F;
        r.servAceNr = s.servAceNr;
        r.servSTC = s.servSTC;
        r.ServTrExtra = s.servTrExtra;
        r.ServCleanName = s.servCleanName;
        r.ServCleanNameUpper = s.servCleanNameUpper;
        r.ServExtra = s.servExtra;
        r.ServSatSystem = s.servSatSystem;
        r.ServModulation = s.servModulation;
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

ClipItem ItemOf(const ServiceRecord& r, const FileSetOptions& options) {
    ClipItem item;
    EntryRow& e = item.entry;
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
        e.Descr = r.servName;
        return item;
    }
    if (e.T == kEntryRenamed) e.Descr = r.servDesc;
    if (r.servAceNr == 0) return item;

    ServiceRow s;
    s.servSID = r.servSID;
    s.servUniq = r.servUniq;
    s.servTSID = r.servTSID;
    s.servNID = r.servNID;
    s.servType = r.servType;
    s.servTypeTxt = TrnsServType(r.servType, options);
    s.servName = r.servName;
    s.servPackage = r.servPackage;
    s.servPackageUpper = UpperAscii(r.servPackage);
    if (r.servNr != 0) s.servNr = r.servNr;
    s.servFreq = r.servFreq;
    s.servSymb = r.servSymb;
    s.servPol = r.servPol;
    s.servFEC = r.servFEC;
    s.servPos = r.servPos;
    s.servVPID = r.servVPID;
    s.servAPID = r.servAPID;
    s.servTPID = r.servTPID;
    s.servPPID = r.servPPID;
    s.serv3PID = r.serv3PID;
    s.servC07BSDelay = r.servC07BSDelay;
    s.servC08PCMDelay = r.servC08PCMDelay;
    s.servC09Subtitle = r.servC09Subtitle;
    s.servC10AudioType = r.servC10AudioType;
    s.servC11AudioPID = r.servC11AudioPID;
    s.servC12PliHEAAC = r.servC12PliHEAAC;
    s.servC13PliEAC3 = r.servC13PliEAC3;
    s.servC14PliAAC = r.servC14PliAAC;
    s.servFlags = r.servFlags & 0x7F;
    s.servSTC = r.servSTC;
    s.servTrExtra = r.ServTrExtra;
    s.servCleanName = e.Name;
    s.servCleanNameUpper = UpperAscii(s.servCleanName);
    s.servExtra = r.ServExtra;
    s.servSatSystem = r.ServSatSystem;
    s.servModulation = r.ServModulation;
    s.servCrypto = r.ServExtra.find("C:") != std::string::npos ? 1 : 0;
    // A positive number marks a record taken from a service; the paste gives its own.
    s.servAceNr = r.servAceNr;
    item.service = std::move(s);
    return item;
}

bool PrivateClipboard::copy(std::vector<ClipItem> items, ClipboardPort& port, UiPort& ui) {
    if (items.empty()) return false;
    std::string block;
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
        block_.clear();
        return false;
    }
    block_ = std::move(block);
    return true;
}

const std::vector<ClipItem>* PrivateClipboard::paste(ClipboardPort& port, UiPort& ui,
                                                     const FileSetOptions& options) {
    std::optional<std::string> data = port.block();
    if (!data) return nullptr;
    // Still the block this instance placed: the full rows it was made from.
    if (!block_.empty() && *data == block_) return &items_;
    DecodedBlock decoded = DecodeBlock(*data);
    if (!decoded.ok) {
        ui.log('e', ui.tr("Clipboard data not pasted: %", {decoded.error}));
        return nullptr;
    }
    for (const std::string& name : decoded.skipped)
        ui.log('w', ui.tr("Clipboard entry % of an unknown kind skipped", {name}));
    items_.clear();
    items_.reserve(decoded.records.size());
    for (const ServiceRecord& r : decoded.records)
        items_.push_back(ItemOf(r, options));
    block_ = std::move(*data);
    return &items_;
}

}  // namespace kestrova
