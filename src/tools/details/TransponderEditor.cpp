/*
 * Shows the transponder behind one service and writes changed values into every service that
 * shares its key. The form must come back as it was shown, since its key picks the rows to rewrite
 * and its fields tell which frequency and symbol rate were edited. CheckTransponder tries ApplyTo
 * on a copy of one row, and SaveTransponder uses the same ApplyTo on the table itself. All
 * refusals and the question to the user come before the first write.
 */
#include "TransponderEditor.h"

#include <algorithm>

#include "CleanText.h"
#include "KeyChanges.h"
#include "LineLimits.h"
#include "Parsing.h"
#include "ShownBouquet.h"
#include "TextUtil.h"
#include "UiPort.h"
#include "UnusedTransponders.h"

namespace kestrova {

namespace {

bool Empty(std::string_view s) {
    return Trim(s).empty();
}

int Choice(int32_t v, size_t count) {
    return v >= 0 && static_cast<size_t>(v) < count ? v : kNoChoice;
}

int32_t Value(std::string_view text) {
    return FieldValue(text).value_or(0);
}

// Meant for checked fields, as a text without a number becomes 0 here. The values stand in the
// key's own order: namespace, transponder ID, network ID.
TransponderKey EnteredKey(const TransponderFields& e) {
    return {Value(e.namespaceText), Value(e.transponderId), Value(e.networkId)};
}

// One service with the entered transponder values on it.
void ApplyTo(ServiceRow& r, const TransponderForm& form, const TransponderFields& e, const TransponderKey& to,
             const FileSetOptions& options) {
    const TransponderFields& shown = form.fields;
    r.servTSID = to.tsid;
    r.servNID = to.nid;
    r.servUniq = to.uniq;
    r.servTypeTxt = TrnsServType(r.servType, options);
    // A frequency or symbol rate left as shown keeps each service's exact stored value.
    if (e.frequency != shown.frequency) r.servFreq = Value(e.frequency) * FrequencyUnit(form.ttype);
    if (form.satellite()) {
        // A typed 22000 gives each service 22000000. Left as shown, services whose rates differ by
        // less than a thousand keep their differences.
        if (e.symbolRate != shown.symbolRate) r.servSymb = Value(e.symbolRate) * 1000;
        r.servPol = e.polarisation;
        r.servFEC = e.fec;
        r.servPos = e.position.value_or(r.servPos);
        // Each service hands in its own old parameters, not those of the service on show.
        StoreSatelliteItems(r, e.sat, r.servTrExtra);
    } else {
        // Cable and terrestrial services keep their symbol rate, polarisation, FEC and position,
        // so a position chosen in the form has no effect on them.
        r.servTrExtra = e.otherParameters;
    }
    r.servTrRaw.clear();
}

}  // namespace

std::optional<TransponderForm> ShowTransponder(const FileSet& set, int32_t aceNr,
                                               const FileSetOptions& options) {
    const long row = set.cdsSERV.findByAceNr(aceNr);
    if (row < 0) return std::nullopt;
    const ServiceRow& s = set.cdsSERV[static_cast<size_t>(row)];
    TransponderForm form;
    form.key = s.transponderKey();
    form.ttype = s.servSTC == "c" || s.servSTC == "t" ? s.servSTC : "s";
    form.settingsVersion = set.SettingsVersion;
    form.positions = PositionChoices(set, form.ttype);

    TransponderFields& f = form.fields;
    if (auto i = ChoiceOf(form.positions, s.servPos)) {
        f.position = form.positions[*i].position;
        f.positionText = form.positions[*i].text;
    } else if (!form.satellite() && !form.positions.empty()) {
        // ApplyTo stores no position for cable or terrestrial, so the first entry merely meets the
        // check's demand for one. A satellite position missing from the list stays open, and the
        // user has to pick.
        f.position = form.positions[0].position;
        f.positionText = form.positions[0].text;
    }
    f.transponderId = std::to_string(s.servTSID);
    f.networkId = std::to_string(s.servNID);
    f.namespaceText = std::to_string(s.servUniq);
    f.frequency = ShownMHz(s.servFreq, form.ttype);
    f.otherParameters = s.servTrExtra;
    if (form.satellite()) {
        f.symbolRate = ShownKiloSymbols(s.servSymb);
        f.polarisation = Choice(s.servPol, PolarisationTexts().size());
        f.fec = Choice(s.servFEC, FecTexts().size());
        f.sat = ShowSatelliteItems(s.servTrExtra);
    }

    // A full pass over the table, as several services can share the key. The service on show is
    // listed too, and the order is that of the table.
    for (const ServiceRow& r : set.cdsSERV.rows()) {
        if (r.transponderKey() != form.key) continue;
        form.services.push_back({CleanText(r.servName, options.Transliteration),
                                 CleanText(r.servPackage, options.Transliteration), r.servSID,
                                 TrnsServType(r.servType, options), r.servAceNr});
    }
    return form;
}

// Stable sorting keeps the previous order among equal rows: sorting by name and then by package
// leaves the names sorted within each package. SIDs compare as numbers, so 900 comes before 1000.
void SortTransponderServices(std::vector<TransponderService>& services, TransponderColumn column) {
    // The spelled-out return type hands back a reference to the member; without it the lambda
    // would copy a string for each comparison.
    auto text = [column](const TransponderService& s) -> const std::string& {
        return column == TransponderColumn::Name      ? s.name
               : column == TransponderColumn::Package ? s.package
                                                      : s.typeText;
    };
    if (column == TransponderColumn::SID) {
        std::stable_sort(
            services.begin(), services.end(),
            [](const TransponderService& a, const TransponderService& b) { return a.sid < b.sid; });
        return;
    }
    std::stable_sort(services.begin(), services.end(),
                     [&](const TransponderService& a, const TransponderService& b) {
                         return CompareNoCaseAscii(text(a), text(b)) < 0;
                     });
}

std::optional<std::string> CheckTransponder(const FileSet& set, const TransponderForm& form,
                                            const TransponderFields& e, const FileSetOptions& options) {
    if (!e.position || Empty(e.networkId) || Empty(e.transponderId) || Empty(e.frequency) ||
        Empty(e.namespaceText))
        return kMsgMandatory;
    if (form.satellite()) {
        if (e.polarisation == kNoChoice || Empty(e.symbolRate) || e.fec == kNoChoice) return kMsgMandatory;
        if (e.sat.system == static_cast<int>(SatSystem::DvbS2) &&
            (e.sat.modulation == kNoChoice || e.sat.rolloff == kNoChoice || e.sat.pilot == kNoChoice))
            return kMsgMandatory;
    }
    if (!NumberFieldOk(e.frequency, 0, MaxShown(form.ttype))) return kMsgFrequency;
    if (!NumberFieldOk(e.networkId, 0, kMaxId)) return kMsgNetworkId;
    if (!NumberFieldOk(e.transponderId, 0, kMaxId)) return kMsgTransponderId;
    if (!NumberFieldOk(e.namespaceText, kMinInt, kMaxInt)) return kMsgNamespace;
    if (form.satellite() && !NumberFieldOk(e.symbolRate, 0, MaxShown("s"))) return kMsgSymbolrate;
    if (!form.satellite() && HasControlBytes(e.otherParameters)) return kMsgControlBytes;

    // Every service shares the transponder line; one of them shows whether it fits.
    for (const ServiceRow& s : set.cdsSERV.rows()) {
        if (s.transponderKey() != form.key) continue;
        ServiceRow probe = s;
        // Runs after the number checks and on a copy, with the function the save uses, so the
        // length is measured on the values that would be stored.
        ApplyTo(probe, form, e, EnteredKey(e), options);
        if (!ServiceLinesFit(probe, set, options)) return kMsgLineTooLong;
        break;
    }
    return std::nullopt;
}

TransponderSaved SaveTransponder(FileSet& set, const TransponderForm& form, const TransponderFields& entered,
                                 const FileSetOptions& options, UiPort& ui, ShownBouquet* shown) {
    TransponderSaved saved;
    saved.from = form.key;
    if (auto message = CheckTransponder(set, form, entered, options)) {
        saved.message = *message;
        return saved;
    }
    const TransponderKey to = EnteredKey(entered);
    saved.to = to;
    // With an unchanged key no other transponder is involved, so the merge test, the question, the
    // reindex and the moving of references are all skipped.
    const bool newKey = to != form.key;
    if (newKey) {
        bool exists = false;
        for (const ServiceRow& s : set.cdsSERV.rows()) {
            if (s.transponderKey() == to) {
                exists = true;
                break;
            }
        }
        if (exists) {
            // Tested before the user is asked, so that nobody confirms a merge that has to be
            // refused.
            if (MergeDuplicatesIdentity(set, form.key, to)) {
                saved.status = TransponderSaveStatus::Refused;
                saved.message = kMsgMergeDuplicates;
                return saved;
            }
            if (ui.ask(BoxKind::Question, ui.tr(kMsgTransponderExists), Buttons::YesNo) != Answer::Yes) {
                saved.status = TransponderSaveStatus::Declined;
                return saved;
            }
        }
    }

    // Table order: rows whose key changes do not move.
    for (size_t i = 0; i < set.cdsSERV.size(); ++i) {
        // Rows are matched against the old key, so in a merge the services that already had the
        // new key stay as they are.
        if (set.cdsSERV[i].transponderKey() != form.key) continue;
        ApplyTo(set.cdsSERV.mutableRow(i), form, entered, to, options);
        ++saved.services;
    }
    if (newKey) {
        // The rows carry new keys now, so the lookup is rebuilt, once after the loop and before
        // the references follow.
        set.cdsSERV.reindex();
        MoveTransponderReferences(set, form.key, to);
        if (shown) MoveShownTransponderRows(*shown, form.key, to);
        TransponderNowUsed(set, to);
    }
    saved.status = TransponderSaveStatus::Saved;
    return saved;
}

}  // namespace kestrova
