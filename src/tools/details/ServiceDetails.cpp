/*
 * Fills the service dialog from a row of the services table, checks what comes back and writes it
 * as a changed or an appended row. The check and the save both take the shown form beside the
 * entered fields, because BuildRow compares the two to tell a changed field from an untouched one.
 * CheckServiceDetails builds the prospective row to test its identity and line lengths, and
 * SaveServiceDetails runs that check before it touches the set. The form holds a row index, so it
 * must be used before rows of the table move.
 */
#include "ServiceDetails.h"

#include <algorithm>
#include <filesystem>

#include "CacheItems.h"
#include "CleanText.h"
#include "KeyChanges.h"
#include "LineLimits.h"
#include "Parsing.h"
#include "PiconNames.h"
#include "ShownBouquet.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

// The flag bits the dialog has a box for. BuildRow clears just these and sets them again from the
// boxes, so other bits in servFlags survive an edit or a copy.
constexpr int32_t kEditedFlags = kFlagKeep | kFlagHide | kFlagCachedPids | kFlagNew;

// Audio types of the "c:10" item that the three audio fields stand for in PID cache format "0".
constexpr int32_t kAudioAac = 3;
constexpr int32_t kAudioHeAac = 4;
constexpr int32_t kAudioAc3Plus = 7;

bool Empty(std::string_view s) {
    return Trim(s).empty();
}

// A stored value outside the list becomes kNoChoice: with a count of 2, the values 0 and 1 pass, 2
// and -1 do not. For the parental lock the check then insists on a choice.
int Choice(int32_t v, int count) {
    return v >= 0 && v < count ? v : kNoChoice;
}

std::string CacheText(const ServiceRow& s, CacheItem item) {
    return CacheItemPresent(s, item) ? std::to_string(CacheValue(s, item)) : std::string();
}

int32_t Value(std::string_view text) {
    return FieldValue(text).value_or(0);
}

// A field's value as stored: a typed 0 removes the item like an empty field.
std::optional<int32_t> CacheEntry(std::string_view text) {
    auto v = FieldValue(text);
    if (v && *v == 0) return std::nullopt;
    return v;
}

// A typed 0 counts as not filled, in step with CacheEntry, so it neither picks an audio type nor
// counts as a second audio PID.
bool Filled(std::string_view text) {
    return CacheEntry(text).has_value();
}

bool PliFormat(const FileSetOptions& options) {
    return options.PIDCacheFormat != "0";
}

// The row the save writes: the edited row (edit), the shown service (copy) or a blank one (new),
// with the dialog's fields on it. A field left as shown keeps what the row holds.
ServiceRow BuildRow(const FileSet& set, const DetailsForm& form, const DetailsFields& e,
                    const FileSetOptions& options) {
    const DetailsFields& shown = form.fields;
    // A negative row also starts blank, which keeps -1 from being cast to a huge index. A copy
    // starts from its source row, so values the dialog does not show come along.
    const bool fresh = form.mode == DetailsMode::New || form.row < 0;
    ServiceRow r = fresh ? ServiceRow{} : set.cdsSERV[static_cast<size_t>(form.row)];
    const std::string previousExtra = r.servTrExtra;

    r.servSTC = form.stype;
    r.servSID = Value(e.serviceId);
    r.servType = Value(e.serviceType);
    r.servTypeTxt = TrnsServType(r.servType, options);
    r.servName = e.name;
    r.servCleanName = CleanText(r.servName, options.Transliteration);
    r.servCleanNameUpper = UpperAscii(r.servCleanName);
    r.servPackage = e.package;
    r.servPackageUpper = UpperAscii(r.servPackage);
    r.servNr = FieldValue(e.number);
    r.servLock = e.parentalLock == kNoChoice ? 0 : e.parentalLock;

    // Untouched fields are skipped because the text alone loses a stored 0: it is shown as "0" or
    // as empty, and CacheEntry turns either into a removal. Changing "512" to "513" stores 513,
    // clearing it removes the item. A blank row has nothing to preserve, so there each field is
    // applied.
    auto cache = [&](CacheItem item, const std::string& text, const std::string& before) {
        if (!fresh && text == before) return;
        SetCacheItem(r, item, CacheEntry(text));
    };
    cache(CacheItem::Video, e.video, shown.video);
    cache(CacheItem::Mpeg, e.mpeg, shown.mpeg);
    cache(CacheItem::Teletext, e.teletext, shown.teletext);
    cache(CacheItem::Pcr, e.pcr, shown.pcr);
    cache(CacheItem::Ac3, e.ac3, shown.ac3);
    cache(CacheItem::BitstreamDelay, e.bitstreamDelay, shown.bitstreamDelay);
    cache(CacheItem::PcmDelay, e.pcmDelay, shown.pcmDelay);
    if (PliFormat(options)) {
        cache(CacheItem::PliAac, e.aac, shown.aac);
        cache(CacheItem::PliHeAac, e.heAac, shown.heAac);
        cache(CacheItem::PliEac3, e.ac3Plus, shown.ac3Plus);
    } else if (fresh || e.aac != shown.aac || e.heAac != shown.heAac || e.ac3Plus != shown.ac3Plus) {
        // One audio type and its PID; untouched fields leave an audio type the fields do not show.
        int32_t type = 0;
        std::optional<int32_t> pid;
        // The check allows at most one filled audio field in this format, so the order of these
        // tests never decides between two PIDs. A 513 typed for HE-AAC gives type 4 and PID 513;
        // with all three cleared, type and PID are both removed.
        if (Filled(e.aac)) {
            type = kAudioAac;
            pid = CacheEntry(e.aac);
        } else if (Filled(e.heAac)) {
            type = kAudioHeAac;
            pid = CacheEntry(e.heAac);
        } else if (Filled(e.ac3Plus)) {
            type = kAudioAc3Plus;
            pid = CacheEntry(e.ac3Plus);
        }
        SetCacheItem(r, CacheItem::AudioType, type == 0 ? std::nullopt : std::optional<int32_t>(type));
        SetCacheItem(r, CacheItem::AudioPid, pid);
    }

    int32_t flags = fresh ? 0 : (r.servFlags & ~kEditedFlags);
    if (e.keep) flags |= kFlagKeep;
    if (e.hide) flags |= kFlagHide;
    if (e.cachedPids) flags |= kFlagCachedPids;
    if (e.markedNew) flags |= kFlagNew;
    r.servFlags = flags;
    r.servExtra = e.extra;
    r.servCrypto = r.servExtra.find("C:") != std::string::npos ? 1 : 0;

    // An edit stops here and keeps the row's transponder values, servTrRaw and servAceNr, even if
    // the entered transponder fields differ.
    if (form.mode == DetailsMode::Edit) return r;

    // Transponder values of a copy or a new service.
    const bool satellite = form.satellite();
    r.servPos = satellite ? e.position.value_or(0) : (form.stype == "c" ? kPosCable : kPosTerrestrial);
    r.servTSID = Value(e.transponderId);
    r.servNID = Value(e.networkId);
    r.servUniq = Value(e.namespaceText);
    // A frequency or symbol rate left as shown keeps its exact stored value (not whole MHz).
    if (fresh || e.frequency != shown.frequency) r.servFreq = Value(e.frequency) * FrequencyUnit(form.stype);
    // The field counts in thousands: a typed 27500 is stored as 27500000.
    if (fresh || e.symbolRate != shown.symbolRate) r.servSymb = Value(e.symbolRate) * 1000;
    // No choice leaves the row's own value. This happens for cable and terrestrial services only,
    // as the check demands both choices for a satellite.
    if (e.polarisation != kNoChoice) r.servPol = e.polarisation;
    if (e.fec != kNoChoice) r.servFEC = e.fec;
    if (satellite) {
        StoreSatelliteItems(r, e.sat, fresh ? std::string_view{} : previousExtra);
    } else {
        r.servTrExtra = e.otherParameters;
    }
    r.servTrRaw.clear();
    // A provisional number, as the set is const here: with HighAceNr at 41 the row gets 42, and
    // SaveServiceDetails assigns the same number once it has raised the counter.
    r.servAceNr = set.HighAceNr + 1;
    return r;
}

struct NumberCheck {
    const std::string* text;
    int64_t min;
    int64_t max;
    const char* message;
    bool transponder;  // read-only (and not checked) in edit mode
};

}  // namespace

// New returns before the table is searched, so its row stays -1 and BuildRow starts blank. The
// texts set here are also the baseline for spotting changes: a dialog that reformats an untouched
// value makes it count as edited.
std::optional<DetailsForm> ShowServiceDetails(const FileSet& set, DetailsMode mode, int32_t aceNr,
                                              const FileSetOptions& options, std::string_view piconFolder) {
    DetailsForm form;
    form.mode = mode;
    form.settingsVersion = set.SettingsVersion;
    DetailsFields& f = form.fields;
    if (mode == DetailsMode::New) {
        form.stype = "s";
        form.positions = PositionChoices(set, form.stype);
        // Widened before adding, so a MaxNr of 2147483647 proposes 2147483648 and does not
        // overflow.
        f.number = std::to_string(static_cast<int64_t>(set.MaxNr) + 1);
        f.parentalLock = 0;
        // Spells the same defaults as the items below: split at the colons, item 1 is inversion 2
        // and item 2 is the flags "0".
        f.otherParameters = ":2:0";
        f.sat.system = static_cast<int>(SatSystem::DvbS);
        f.sat.inversion = 2;
        f.sat.flags.assign(1, '0');
        return form;
    }
    const long row = set.cdsSERV.findByAceNr(aceNr);
    if (row < 0) return std::nullopt;
    const ServiceRow& s = set.cdsSERV[static_cast<size_t>(row)];
    form.row = row;
    form.stype = s.servSTC == "c" || s.servSTC == "t" ? s.servSTC : "s";
    form.positions = PositionChoices(set, form.stype);

    f.name = s.servName;
    f.package = s.servPackage;
    f.serviceType = std::to_string(s.servType);
    f.serviceId = std::to_string(s.servSID);
    // A service without a number shows an empty field, and as the number is mandatory, one must be
    // entered before saving.
    f.number = s.servNr ? std::to_string(*s.servNr) : std::string();
    f.parentalLock = Choice(s.servLock, 2);
    f.extra = s.servExtra;
    f.video = CacheText(s, CacheItem::Video);
    f.mpeg = CacheText(s, CacheItem::Mpeg);
    f.teletext = CacheText(s, CacheItem::Teletext);
    f.pcr = CacheText(s, CacheItem::Pcr);
    f.ac3 = CacheText(s, CacheItem::Ac3);
    f.bitstreamDelay = CacheText(s, CacheItem::BitstreamDelay);
    f.pcmDelay = CacheText(s, CacheItem::PcmDelay);
    if (PliFormat(options)) {
        // A stored 0 shows as an empty field.
        auto nonZero = [&](CacheItem item) {
            // Unlike CacheText, this hides a present 0. An untouched empty field still compares
            // equal in BuildRow, so the stored 0 stays.
            return CacheValue(s, item) != 0 ? std::to_string(CacheValue(s, item)) : std::string();
        };
        f.aac = nonZero(CacheItem::PliAac);
        f.heAac = nonZero(CacheItem::PliHeAac);
        f.ac3Plus = nonZero(CacheItem::PliEac3);
    } else {
        // The one PID goes to the field its audio type names: type 4 with PID 513 fills HE-AAC
        // alone. Another type leaves all three fields empty.
        const std::string pid = CacheText(s, CacheItem::AudioPid);
        f.aac = s.servC10AudioType == kAudioAac ? pid : std::string();
        f.heAac = s.servC10AudioType == kAudioHeAac ? pid : std::string();
        f.ac3Plus = s.servC10AudioType == kAudioAc3Plus ? pid : std::string();
    }
    f.keep = (s.servFlags & kFlagKeep) != 0;
    f.hide = (s.servFlags & kFlagHide) != 0;
    f.cachedPids = (s.servFlags & kFlagCachedPids) != 0;
    f.markedNew = (s.servFlags & kFlagNew) != 0;

    // A position missing from the list leaves the choice open. A copy cannot be saved until one is
    // picked, while an edit does not check it.
    if (auto i = ChoiceOf(form.positions, s.servPos)) {
        f.position = form.positions[*i].position;
        f.positionText = form.positions[*i].text;
    }
    f.transponderId = std::to_string(s.servTSID);
    f.networkId = std::to_string(s.servNID);
    f.namespaceText = std::to_string(s.servUniq);
    f.frequency = ShownMHz(s.servFreq, form.stype);
    f.symbolRate = ShownKiloSymbols(s.servSymb);
    f.polarisation = Choice(s.servPol, static_cast<int>(PolarisationTexts().size()));
    f.fec = Choice(s.servFEC, static_cast<int>(FecTexts().size()));
    if (form.satellite()) f.sat = ShowSatelliteItems(s.servTrExtra);
    f.otherParameters = s.servTrExtra;

    if (mode == DetailsMode::Edit) form.presentInBouquets = PresentInBouquets(set, s.key());
    if (!piconFolder.empty())
        form.piconFile = (std::filesystem::path(std::string(piconFolder)) / PiconFileName(s.key())).string();
    return form;
}

std::vector<std::string> PresentInBouquets(const FileSet& set, const ServiceKey& key) {
    std::vector<std::string> lines;
    for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio, BouquetKind::Provider}) {
        const BouquetRoot& root = set.tree.root(kind);
        const EntryTable& table = set.entries(kind);
        std::vector<std::pair<size_t, const BouquetNode*>> hits;
        for (size_t i = 0; i < root.size(); ++i) {
            const BouquetNode& node = root.child(i);
            // The keyed lookup finds the bouquets holding the service; only those are walked.
            if (table.find(node.data.Number, key) < 0) continue;
            for (size_t r : table.rowsOfSet(node.data.Number)) {
                if (EntryNamesService(table[r].T) && table[r].key() == key) hits.emplace_back(r, &node);
            }
        }
        // The walk goes bouquet by bouquet, so hits can arrive as rows 40 and then 12; sorting by
        // row index puts 12 first. Each kind is sorted by itself, so the kinds stay apart.
        std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [r, node] : hits)
            lines.push_back(node->text + " (" + root.text() + ")");
    }
    return lines;
}

std::optional<std::string> CheckServiceDetails(const FileSet& set, const DetailsForm& form,
                                               const DetailsFields& e, const FileSetOptions& options) {
    const bool edit = form.mode == DetailsMode::Edit;
    const bool satellite = form.satellite();
    if (Empty(e.name) || Empty(e.package) || Empty(e.serviceType) || Empty(e.serviceId) || Empty(e.number) ||
        e.parentalLock == kNoChoice)
        return kMsgMandatory;
    // BuildRow ignores the transponder fields in an edit, so gaps in them must not block it.
    if (!edit) {
        if (!e.position || Empty(e.networkId) || Empty(e.transponderId) || Empty(e.frequency) ||
            Empty(e.namespaceText))
            return kMsgMandatory;
        // A satellite's other parameters are rebuilt from the lists (the field is not shown).
        if (!satellite && Empty(e.otherParameters)) return kMsgMandatory;
        if (satellite) {
            if (e.polarisation == kNoChoice || Empty(e.symbolRate) || e.fec == kNoChoice ||
                e.sat.inversion == kNoChoice || e.sat.system == kNoChoice)
                return kMsgMandatory;
            if (form.s2Enabled(e) &&
                (e.sat.modulation == kNoChoice || e.sat.rolloff == kNoChoice || e.sat.pilot == kNoChoice))
                return kMsgMandatory;
        }
    }

    // The order of the entries is the order of the messages: with a bad frequency and a bad
    // service ID, a new service reports the frequency, while an edit skips that entry and reports
    // the service ID.
    const NumberCheck numbers[] = {
        {&e.frequency, 0, MaxShown(form.stype), kMsgFrequency, true},
        {&e.serviceType, kMinInt, kMaxInt, "Service type must be a numeric value!", false},
        {&e.serviceId, 0, kMaxId, "Service ID must be a numeric value!", false},
        {&e.networkId, 0, kMaxId, kMsgNetworkId, true},
        {&e.transponderId, 0, kMaxId, kMsgTransponderId, true},
        {&e.namespaceText, kMinInt, kMaxInt, kMsgNamespace, true},
        {&e.number, kMinInt, kMaxInt, "Number must be a numeric value!", false},
        {&e.symbolRate, 0, MaxShown("s"), kMsgSymbolrate, true},
        {&e.video, 0, kMaxId, "Video PID must be a numeric value!", false},
        {&e.mpeg, 0, kMaxId, "Audio PID must be a numeric value!", false},
        {&e.teletext, 0, kMaxId, "Teletext PID must be a numeric value!", false},
        {&e.pcr, 0, kMaxId, "PCR PID must be a numeric value!", false},
        {&e.ac3, 0, kMaxId, "AC3 PID must be a numeric value!", false},
        {&e.bitstreamDelay, kMinInt, kMaxInt, "Bitstream Delay must be a numeric value!", false},
        {&e.pcmDelay, kMinInt, kMaxInt, "PCM Delay must be a numeric value!", false},
        {&e.aac, 0, kMaxId, "AAC PID must be a numeric value!", false},
        {&e.heAac, 0, kMaxId, "HE-AAC PID must be a numeric value!", false},
        {&e.ac3Plus, 0, kMaxId, "AC3+ PID must be a numeric value!", false},
    };
    for (const NumberCheck& n : numbers) {
        if (edit && n.transponder) continue;
        if (!NumberFieldOk(*n.text, n.min, n.max)) return n.message;
    }

    if (!PliFormat(options)) {
        int audio = 0;
        // MPEG and AC3 count too, although they have items of their own. MPEG 512 with AC3 at 0
        // passes, MPEG 512 with AC3 515 is refused.
        for (const std::string* t : {&e.mpeg, &e.ac3, &e.aac, &e.heAac, &e.ac3Plus})
            audio += Filled(*t) ? 1 : 0;
        if (audio > 1) return kMsgTwoAudioPids;
    }

    for (const std::string* t : {&e.name, &e.package, &e.extra, &e.otherParameters}) {
        if (HasControlBytes(*t)) return kMsgControlBytes;
    }

    // Has to follow the number checks: Value silently turns a text without a number into 0, and
    // the tests below would then judge a row the user did not enter.
    const ServiceRow row = BuildRow(set, form, e, options);
    const long other = set.cdsSERV.find(row.key());
    // An edit with an unchanged identity finds its own row, which is no clash. For a copy or a new
    // service any hit is one, so a copy must change at least one part of the key.
    if (other >= 0 && (!edit || other != form.row)) return kMsgIdentityExists;
    if (!ServiceLinesFit(row, set, options)) return kMsgLineTooLong;
    return std::nullopt;
}

// Everything that can refuse the save comes before the first change to the set. The row is built a
// second time from the same input, so it equals the one that was checked.
DetailsSaved SaveServiceDetails(FileSet& set, const DetailsForm& form, const DetailsFields& entered,
                                const FileSetOptions& options, ShownBouquet* shown) {
    DetailsSaved saved;
    if (auto message = CheckServiceDetails(set, form, entered, options)) {
        saved.message = *message;
        return saved;
    }
    ServiceRow row = BuildRow(set, form, entered, options);
    saved.to = row.key();
    if (form.mode == DetailsMode::Edit) {
        const auto i = static_cast<size_t>(form.row);
        saved.from = set.cdsSERV[i].key();
        saved.aceNr = row.servAceNr;
        // Both names are copied first: the assignment below overwrites the old row and moves the
        // new one away.
        const std::string oldName = set.cdsSERV[i].servCleanName;
        const std::string newName = row.servCleanName;
        set.cdsSERV.mutableRow(i) = std::move(row);
        // Writing through mutableRow leaves the keyed lookup on the old identity, hence the
        // reindex before the references are moved.
        if (saved.from != saved.to) {
            set.cdsSERV.reindex();
            MoveServiceReferences(set, saved.from, saved.to, options);
            if (shown) MoveShownServiceRows(*shown, saved.from, saved.to, options);
        }
        // Runs after the move because the references are then found under the new identity, and
        // also when the identity stayed the same, so that a mere change of name reaches them.
        RenameServiceReferences(set, saved.to, oldName, newName, shown);
    } else {
        // A new row has no references to move, so from equals to and the shown bouquet is left
        // alone.
        set.HighAceNr += 1;
        row.servAceNr = set.HighAceNr;
        saved.from = saved.to;
        saved.aceNr = row.servAceNr;
        set.cdsSERV.append(std::move(row));
    }
    saved.ok = true;
    return saved;
}

}  // namespace kestrova
