/*
 * Builds the hint texts from rows and tables that are only read here. A services row yields its
 * flag notes, the bouquets found by its identity in the three entry tables, and its reference. A
 * contents row is first told apart by its kind T, which picks a template and the lookups to fill
 * it; the alternatives block and the reference are then added below. Both paths take the reference
 * from HintReference, so the text and the picon stem agree. ListHintMemory then tells a new text
 * from a repeated one.
 */
#include "RichHints.h"

#include "CleanText.h"
#include "Numbers.h"
#include "ServiceColumns.h"

namespace kestrova {

namespace {

std::string Rule(size_t n) {
    return std::string(n, '-');
}

// The line break goes in front of a part and only when text already holds something, so a hint
// neither starts nor ends with an empty line whichever parts are left out.
void AppendLine(std::string& text, std::string_view part) {
    if (!text.empty()) text.push_back('\n');
    text.append(part);
}

std::string Dec(int32_t v) {
    return std::to_string(v);
}

// The bouquet's name under its root, found by set number; empty when the tree has none.
std::string BouquetName(const BouquetRoot& root, int32_t setNr) {
    long i = root.findNumber(setNr);
    return i < 0 ? std::string() : root.child(static_cast<size_t>(i)).text;
}

// Terrestrial and cable return before servPos is looked at; only a satellite service leaves the
// switch. A position in the table gives its PosStr and PosName, an unknown one just the formatted
// number.
std::string PositionText(const FileSet& set, const ServiceRow& s, UiPort& ui) {
    switch (DeliveryOf(s)) {
        case ServiceDelivery::Terrestrial:
            return ui.tr("Terrestrial service");
        case ServiceDelivery::Cable:
            return ui.tr("Cable service");
        case ServiceDelivery::Satellite:
            break;
    }
    if (const PosRow* p = FindPosition(set.cdsPos, s.servPos))
        return ui.tr("SatPos % (%)", {p->PosStr, p->PosName});
    return ui.tr("SatPos %", {FormatPosition(s.servPos)});
}

}  // namespace

// The field order is type, SID, TSID, NID, namespace, which differs from the order the contents
// hint prints its decimals in. It has to stay so, since the result also serves as the picon name.
// SID 28106, shown in decimal elsewhere, appears here as 6DCA.
std::string HintReference(const ServiceKey& key, bool stream) {
    std::string s = stream ? "4097_0_" : "1_0_";
    AppendHexUpper(s, key.type);
    s.push_back('_');
    AppendHexUpper(s, key.sid);
    s.push_back('_');
    AppendHexUpper(s, key.tsid);
    s.push_back('_');
    AppendHexUpper(s, key.nid);
    s.push_back('_');
    AppendHexUpper(s, key.uniq);
    s += "_0_0_0";
    return s;
}

std::string ServicesListHint(const FileSet& set, const ServiceRow& service, UiPort& ui) {
    std::string text;
    const std::string rule = Rule(kServicesHintRule);
    const std::string flags = ServiceFlagsText(service);
    // The letters must match those AppendFlags writes. K, H and P have no note, so flags of "LK X"
    // give the parental lock note and the compare note, each followed by a rule.
    const std::pair<char, const char*> notes[] = {
        {'L', "Parental Lock is On"},
        {'X', "Service was marked as new by compare"},
        {'N', "Service was marked as new at the last service scan"},
    };
    for (const auto& [letter, note] : notes) {
        if (flags.find(letter) == std::string::npos) continue;
        AppendLine(text, ui.tr(note));
        AppendLine(text, rule);
    }

    std::string lines;
    const ServiceKey key = service.key();
    // The lookup goes by identity and yields entry rows, not bouquets: a service entered twice in
    // one bouquet is listed twice. A set number the tree does not have leaves the name empty, and
    // the root's text in brackets still tells the list.
    for (BouquetKind kind : {BouquetKind::TV, BouquetKind::Radio, BouquetKind::Provider}) {
        const EntryTable& table = set.entries(kind);
        const BouquetRoot& root = set.tree.root(kind);
        for (size_t p : table.rowsWithKey(key)) {
            lines.append("\n - ").append(BouquetName(root, table[p].SetNr));
            lines.append(" (").append(root.text()).append(")");
        }
    }
    // lines already begins with a line break, so the first bouquet falls below the caption.
    // Without any bouquet the caption and its rule are left out together.
    if (!lines.empty()) {
        AppendLine(text, ui.tr("Present in bouquets") + ":" + lines);
        AppendLine(text, rule);
    }
    AppendLine(text, ui.tr("Service reference") + " " + HintReference(key));
    return text;
}

std::string MissingEntryCaption(UiPort& ui) {
    return ui.tr("(not in the services file)");
}

// Takes what stands between the first two quotes of RefPath. For a "b.tv" c the quotes are at 2
// and 7, so four characters from 3 are returned: b.tv.
std::string ReferencedBouquetFile(const DetRow& row) {
    if (!row.isBouquetReference()) return {};
    const size_t open = row.RefPath.find('"');
    // A missing first quote is passed on as npos, so the one test below covers both no quote and a
    // single one, and open + 1 is never computed from npos.
    const size_t close = open == std::string::npos ? open : row.RefPath.find('"', open + 1);
    if (close == std::string::npos) return {};
    return row.RefPath.substr(open + 1, close - open - 1);
}

// Only kEntryStream4097 gets the "4097_0_" start; a kEntryStream row is written with "1_0_" like
// an ordinary service.
std::string ContentsHintReference(const DetRow& row) {
    if (row.isMarker() || row.isBouquetReference()) return {};
    return HintReference(row.key(), row.T == kEntryStream4097);
}

// The tr arguments are matched to the % signs by position, so a template and its list must change
// together. The identity goes in as SID, Uniq, TSID, NID, type, in decimal.
std::string ContentsListHint(const FileSet& set, const DetRow& row, UiPort& ui) {
    const std::string rule = Rule(kContentsHintRule);
    const std::string sid = Dec(row.SID), uniq = Dec(row.Uniq), tsid = Dec(row.TSID), nid = Dec(row.NID),
                      type = Dec(row.ServType);
    const std::string chnr = Dec(row.channelNr);
    std::string text;
    switch (row.T) {
        case kEntryDescribed:
            // This kind covers three cases and the order of the tests matters: a bouquet reference
            // first, then an entry without service and without text. What remains is shown as a
            // subservice, including a missing service that has a caption of its own.
            if (row.isBouquetReference()) {
                text = ui.tr("%~%~This is not a service but a bouquet inside this bouquet~%",
                             {row.caption(), rule, rule});
                text.append("\n").append(ui.tr("Filename")).append(": ").append(ReferencedBouquetFile(row));
                break;
            }
            if (row.serviceMissing() && row.caption().empty()) {
                // No text of its own: what the open kept it for is all there is to say.
                text = ui.tr(
                    "%~%~The services file holds no service for this entry;~it is kept as it is~%~SID %, "
                    "Namespace %, TSID %, NID %, Type %",
                    {MissingEntryCaption(ui), rule, rule, sid, uniq, tsid, nid, type});
                break;
            }
            text = ui.tr(
                "%~%~This is not a regular service but~a subservice of a multiple service~%~SID %, Namespace "
                "%, TSID %, NID %, Type %",
                {row.caption(), rule, rule, sid, uniq, tsid, nid, type});
            break;
        case kEntryStream:
        case kEntryStream4097:
            text = ui.tr("%~This is a streaming service~%~ChNr %~%~SID %, Namespace %, TSID %, NID %, Type %",
                         {row.caption(), rule, chnr, rule, sid, uniq, tsid, nid, type});
            // The finished text becomes the argument of the lock template, so the lock line stands
            // below the service's data but above the alternatives and the reference added after
            // the switch.
            if (row.locked) text = ui.tr("%~Parental Lock ON", {text});
            break;
        case kEntryMarker:
        case kEntryFastscan:
            text = ui.tr("%~%~This is a marker~%", {row.caption(), rule, rule});
            break;
        default: {
            const std::string name = row.T == kEntryRenamed ? ui.tr("Renamed service: %~Real name: %",
                                                                    {row.caption(), row.secondName()})
                                                            : row.caption();
            // AceNr 0 links to no service. Then, or when the number is not found, s stays null and
            // package, position, frequency and polarisation are empty strings, which keeps the
            // argument count equal to that of the template.
            const long at = row.AceNr != 0 ? set.cdsSERV.findByAceNr(row.AceNr) : -1;
            const ServiceRow* s = at >= 0 ? &set.cdsSERV[static_cast<size_t>(at)] : nullptr;
            std::string number = chnr;
            // With version 2 the number comes from the service itself, not from the entry's
            // running number in the bouquet; it is blank when there is no service or the service
            // has no number.
            if (set.SettingsVersion == 2) number = s && s->servNr ? Dec(*s->servNr) : std::string();
            const std::string package = s ? CleanText(s->servPackage, false) : std::string();
            const std::string position = s ? PositionText(set, *s, ui) : std::string();
            const std::string freq =
                s ? ServiceCellText(*s, ServCol::Frequency, set.cdsPos, false) : std::string();
            const std::string pol = s && DeliveryOf(*s) == ServiceDelivery::Satellite
                                        ? ServiceCellText(*s, ServCol::Pol, set.cdsPos, false)
                                        : std::string();
            text =
                ui.tr("%~%~ChNr %~Package %~%~Frequency % %~%~SID %, Namespace %, TSID %, NID %, Type %",
                      {name, rule, number, package, position, freq, pol, rule, sid, uniq, tsid, nid, type});
            if (row.locked) text = ui.tr("%~Parental Lock ON", {text});
            break;
        }
    }
    if (set.SettingsVersion != 2 && !row.AltFilename.empty()) {
        text.append("\n").append(rule).append("\n");
        text.append(ui.tr("There are alternatives defined for this service")).append("\n");
        text.append(ui.tr("Filename")).append(": ").append(row.AltFilename);
    }
    // The same condition under which ContentsHintReference returns text, so the label never stands
    // without a reference. Change both together.
    if (!row.isMarker() && !row.isBouquetReference())
        text.append("\n").append(ui.tr("Service reference")).append(" ").append(ContentsHintReference(row));
    return text;
}

// right is the edge just past panel i. With widths 100 and 50 the edges are 105 and 155: x 104
// gives panel 0, x 105 gives panel 1, and x 400 gives panel 1 as the last one. An x left of the
// first panel gives 0.
int StatusPanelAt(int x, const std::vector<int>& widths) {
    if (widths.empty()) return -1;
    int right = 5;
    for (size_t i = 0; i < widths.size(); ++i) {
        right += widths[i];
        if (x < right) return static_cast<int>(i);
    }
    return static_cast<int>(widths.size()) - 1;
}

std::string StatusBarHint(int panel, std::string_view profileName, std::string_view appVersion, UiPort& ui) {
    switch (panel) {
        case 0:
            return ui.tr(
                "The currently active profile is \"%\".~You can define profiles on the options panel.",
                {profileName});
        case 1:
            return ui.tr("This field shows the IP settings of the currently active profile.");
        case 2:
            return ui.tr(
                "This field shows the receiver type (Satellite/Cable) for the not-multiple-receiver Dreambox "
                "models");
        case 3:
            return ui.tr(
                "This field shows the version type of the currently loaded settings.~You can switch between "
                "versions in the \"Tools\" menu (normally not needed).");
        case 4:
            return ui.tr(
                "This field shows the choosen type of parental control: Blacklist or Whitelist.~You can "
                "choose "
                "the type to be used on your Dreambox (only with newer Dreamboxes that use settings-type 3 "
                "or "
                "4!).~~When using Blacklist: all locked services are shown in red,~with Whitelist all "
                "allowed "
                "services are shown in green.");
        case 5:
            return "Kestrova " + std::string(appVersion);
        default:
            return {};
    }
}

// last_ starts empty, so an empty text offered first counts as known. A new text asks for the next
// call after 1500 ms, a repeated one after 4000 ms; reaskMs may be null when the caller does not
// need the time.
bool ListHintMemory::offer(const std::string& text, int* reaskMs) {
    const bool fresh = text != last_;
    if (fresh) last_ = text;
    if (reaskMs) *reaskMs = fresh ? kRebuiltMs : kSameMs;
    return fresh;
}

}  // namespace kestrova
