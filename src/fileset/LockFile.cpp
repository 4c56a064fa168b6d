/*
 * Reads the parental lock file of a set and builds its text again. ReadLockFile chooses the file,
 * turns good lines into cdsLock rows and then converts rows that name a known service into that
 * service's servLock flag, so cdsSERV must be filled beforehand. LockFileContent joins three
 * sources in order: the remaining rows, the flagged services and the locked nodes of the bouquet
 * tree.
 */
#include "LockFile.h"

#include <algorithm>
#include <vector>

#include "BouquetLines.h"
#include "Numbers.h"
#include "Parsing.h"
#include "TextUtil.h"
#include "UiPort.h"

namespace kestrova {

namespace {

constexpr std::string_view kV2Header = "Parentallocked Services";

// The bouquet or alternatives file a lock line's text points to.
std::string_view LockTarget(std::string_view text, int version) {
    // Outside version 2 a quoted name comes first: FROM BOUQUET "userbouquet.fav.tv" gives
    // userbouquet.fav.tv, and without a closing quote the rest counts. Otherwise the target is
    // what follows the last slash, or the whole text.
    if (version != 2) {
        constexpr std::string_view kFrom = "FROM BOUQUET \"";
        size_t p = text.find(kFrom);
        if (p != std::string_view::npos) {
            size_t from = p + kFrom.size();
            size_t q = text.find(kQuote, from);
            return q == std::string_view::npos ? text.substr(from) : text.substr(from, q - from);
        }
    }
    size_t slash = text.rfind('/');
    return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

// The id of a user bouquet file name: the part between its first and second ".".
std::string_view FileId(std::string_view fileName) {
    // "userbouquet.a1.tv" gives "a1"; a name without a dot gives an empty id.
    size_t a = fileName.find('.');
    if (a == std::string_view::npos) return {};
    size_t b = fileName.find('.', a + 1);
    return b == std::string_view::npos ? fileName.substr(a + 1) : fileName.substr(a + 1, b - a - 1);
}

}  // namespace

int ReadLockFile(FileSet& set, const SetFolder& folder, UiPort& ui) {
    // Set before lockFilename, which picks the name from it; otherwise a whitelist found by an
    // earlier read would carry over.
    set.BlackList = true;
    if (set.SettingsVersion != 2 && folder.exists("settings")) {
        if (ContainsNoCase(folder.read("settings"), "whitelist")) {
            set.BlackList = false;
            ui.setStatusPanel(4, ui.tr("Parental control") + ": Whitelist");
        }
    }
    const std::string name = set.lockFilename();
    if (!folder.exists(name)) return 0;

    const std::string content = folder.read(name);
    const std::string descr = folder.path(name).string();
    int errors = 0;
    TokenList t;
    LineReader lines(content);
    std::string_view line;
    while (lines.next(line)) {
        std::string_view trimmed = Trim(line);
        if (trimmed.empty() || CompareNoCaseAscii(trimmed, kV2Header) == 0) continue;
        ParseString2(line, t);
        if (!CheckStringsOK(descr, line, t, 7, "NNHHHHH", ui)) {
            ++errors;
            continue;
        }
        LockRow row;
        auto i1 = ParseDec(Trim(t[0]));
        auto i2 = ParseDec(Trim(t[1]));
        if (!i1 || !i2) {
            LogBadNumber(ui, descr, line, i1 ? 2 : 1);
            ++errors;
            continue;
        }
        row.lockI1 = *i1;
        row.lockI2 = *i2;
        // In the order of tokens 2 to 6. Logged field numbers count from 1, so index 0 here is
        // reported as field 3.
        int32_t* hexFields[] = {&row.lockServType, &row.lockSID, &row.lockTSID, &row.lockNID, &row.lockUniq};
        bool ok = true;
        for (size_t i = 0; i < 5 && ok; ++i) {
            auto v = ParseHex(Trim(t[i + 2]));
            if (!v) {
                LogBadNumber(ui, descr, line, i + 3);
                ok = false;
            } else {
                *hexFields[i] = *v;
            }
        }
        if (!ok) {
            ++errors;
            continue;
        }
        // Tokens 7 to 9 are not kept; LockFileContent writes zeros in their place.
        row.lockString = std::string(Token(t, 10));
        std::string_view target = LockTarget(row.lockString, set.SettingsVersion);
        // An empty target passes, since a line that locks a service needs no text; a name that is
        // not plain drops the whole row.
        if (!target.empty() && !IsPlainFileName(target)) {
            LogUnsafeFileName(ui, descr, line);
            ++errors;
            continue;
        }
        row.lockFilename = std::string(target);
        set.cdsLock.append(std::move(row));
    }

    // Lines naming a service of the set become its lock flag.
    std::erase_if(set.cdsLock.rows(), [&](const LockRow& r) {
        // Only a row with lockI2 zero and no text can become a flag. Rows without a matching
        // service stay in cdsLock for the next save; two rows for one service end as one flag.
        if (r.lockI2 != 0 || !r.lockString.empty()) return false;
        ServiceRow* s = set.cdsSERV.getMutable(r.key());
        if (!s) return false;
        s->servLock = 1;
        return true;
    });
    return errors;
}

std::string LockFileContent(const FileSet& set, const FileSetOptions& options) {
    std::string out;
    if (set.SettingsVersion == 2) {
        out += kV2Header;
        out += '\n';
    }
    for (size_t i : set.cdsLock.indexOrder()) {
        const LockRow& r = set.cdsLock.rows()[i];
        if (r.lockString.find("alternatives") != std::string::npos) {
            // The quote in the pattern ties the ending to the end of the quoted name. A fixed
            // prefix replaces the row's own numbers, and a row with neither ending is not written.
            if (r.lockString.find(".tv\"") != std::string::npos) {
                out += "1:0:1:0:0:0:0:0:0:0:";
            } else if (r.lockString.find(".radio\"") != std::string::npos) {
                out += "1:0:2:0:0:0:0:0:0:0:";
            } else {
                continue;
            }
            out += r.lockString;
            out += '\n';
            continue;
        }
        AppendDec(out, r.lockI1);
        out += ':';
        AppendDec(out, r.lockI2);
        for (int32_t v : {r.lockServType, r.lockSID, r.lockTSID, r.lockNID, r.lockUniq}) {
            out += ':';
            AppendHexUpper(out, v);
        }
        out += ":0:0:0:";
        out += r.lockString;
        out += '\n';
    }

    std::vector<const ServiceRow*> locked;
    for (const ServiceRow& s : set.cdsSERV.rows()) {
        if (s.servLock == 1) locked.push_back(&s);
    }
    // Stable, so services with equal servAceNr keep their table order.
    std::stable_sort(locked.begin(), locked.end(),
                     [](const ServiceRow* a, const ServiceRow* b) { return a->servAceNr < b->servAceNr; });
    for (const ServiceRow* s : locked) {
        AppendServiceRef(out, s->key());
        out += '\n';
    }

    for (const BouquetRoot& root : set.tree.roots()) {
        for (size_t i = 0; i < root.size(); ++i) {
            const BouquetNode& node = root.child(i);
            if (!node.data.Locked) continue;
            const std::string& file = node.data.FileName;
            if (root.kind() == BouquetKind::Provider) {
                out += "1:15:fffffffd:12:";
                AppendHexLower(out, node.data.Number);
                out += ":ffffffff:0:0:0:0:";
            } else if (set.SettingsVersion == 2) {
                // For "userbouquet.a1.tv" the fourth field is a1. PathServices is joined to the
                // name as it is, so it has to end with a slash for LockTarget to find the name
                // again.
                out += "4097:7:0:";
                out += FileId(file);
                out += ":0:0:0:0:0:0:";
                out += options.PathServices;
                out += file;
            } else {
                // The file name decides here, not the root's kind: ".tv" anywhere in it gives 1 as
                // the third field, otherwise 2.
                out +=
                    file.find(".tv") != std::string::npos ? "1:0:1:0:0:0:0:0:0:0:" : "1:0:2:0:0:0:0:0:0:0:";
                out += FromBouquetClause(file);
            }
            out += '\n';
        }
    }
    return out;
}

}  // namespace kestrova
