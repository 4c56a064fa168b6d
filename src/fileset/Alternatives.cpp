/*
 * Turns an alternatives file into rows of cdsAlt and turns such rows back into file text. Reading
 * works in two steps: the lines are first checked and gathered as members, then numbered and
 * appended, because the numbering needs the final member count. Writing picks the rows by file
 * name and bouquet name and passes them to GroupContent, which orders and formats them for both
 * the single and the batch function. Sequence numbers link the two directions, since they carry
 * the file order.
 */
#include "Alternatives.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "BouquetLines.h"
#include "CleanText.h"
#include "Parsing.h"
#include "TextUtil.h"
#include "UiPort.h"

namespace kestrova {

namespace {

// The name of a "#NAME" line: what follows its first word, blanks removed at both ends.
std::string_view GroupName(std::string_view line) {
    // The first word ends at a blank or a colon, so "#NAME News" and "#NAME: News" both give
    // "News". A line of one word gives an empty name.
    std::string_view s = TrimLeft(line);
    size_t p = 0;
    while (p < s.size() && s[p] != ' ' && s[p] != ':')
        ++p;
    return p >= s.size() ? std::string_view{} : Trim(s.substr(p + 1));
}

// A line accepted for the group but not yet numbered. The description is a view into the file's
// content, so a Member must not outlive that string.
struct Member {
    ServiceKey key;
    std::string_view description;
};

}  // namespace

AlternativesRead ReadAlternatives(FileSet& set, const SetFolder& folder, std::string_view altFile,
                                  std::string_view bouquetName, std::string_view bouquetFile,
                                  const FileSetOptions& options, UiPort& ui, int& errors) {
    const std::string content = folder.read(altFile);
    const std::vector<std::string_view> lines = SplitLines(content);
    AlternativesRead result;
    if (lines.empty()) return result;
    result.groupName = std::string(GroupName(lines[0]));
    const std::string groupClean = CleanText(result.groupName, options.Transliteration);
    const std::string descr = folder.path(bouquetFile).string();

    // A row belongs to this group only when cleaned group name, bouquet and file all match. The
    // same service may therefore stand in other groups.
    auto inGroup = [&](const AltRow& r) {
        return r.altDescr == groupClean && r.altBName == bouquetName && r.altFileName == altFile;
    };

    std::vector<Member> members;
    std::unordered_set<ServiceKey, ServiceKeyHash> seen;
    TokenList t;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (IsDescriptionLine(line)) continue;
        ParseString(line, t);
        if (!CheckStringsOK(descr, line, t, 8, "SSSHHHHH", ui)) {
            ++errors;
            continue;
        }
        auto key = LineIdentity(t, false, true, descr, line, ui);
        if (!key) {
            ++errors;
            continue;
        }
        // Taken before the duplicate checks, so the bouquet entry gets an identity even when every
        // member is already in the group.
        if (!result.hasMember) {
            result.hasMember = true;
            result.memberLine = std::string(line);
        }
        // A repeated member, in this file or already in the group, is passed over.
        if (!seen.insert(*key).second) continue;
        bool known = false;
        for (size_t r : set.cdsAlt.withKey(*key))
            known = known || inGroup(set.cdsAlt[r]);
        if (known) continue;
        std::string_view d;
        // Only a description directly after the member line counts; with another line between them
        // the member has none.
        if (i + 1 < lines.size() && IsDescriptionLine(lines[i + 1])) d = DescriptionText(lines[i + 1]);
        members.push_back({*key, d});
    }

    // The last member takes the number of lines - 2, the ones before it count down.
    int32_t seq = static_cast<int32_t>(lines.size()) - 2 - static_cast<int32_t>(members.size()) + 1;
    // With 5 lines and 3 members, seq starts at 5 - 2 - 3 + 1 = 1 and ends at 3. The first line is
    // never a member, so the start cannot fall below 0, which GroupContent would leave out.
    for (const Member& m : members) {
        AltRow row;
        row.altServType = m.key.type;
        row.altSID = m.key.sid;
        row.altTSID = m.key.tsid;
        row.altNID = m.key.nid;
        row.altUniq = m.key.uniq;
        row.altFileName = std::string(altFile);
        long s = set.cdsSERV.findAnyType(m.key.sid, m.key.uniq, m.key.tsid, m.key.nid);
        // A member without a matching service still gets its row; its name, position and type text
        // keep their defaults.
        if (s >= 0) {
            const ServiceRow& service = set.cdsSERV[static_cast<size_t>(s)];
            row.altName = service.servCleanName;
            row.altPos = service.servPos;
            row.altTypeTxt = service.servTypeTxt;
        }
        row.altDescr = groupClean;
        row.altSeqNr = seq++;
        row.altDescrOrg = result.groupName;
        row.altBName = std::string(bouquetName);
        row.altDescrRenamed = std::string(m.description);
        set.cdsAlt.append(std::move(row));
    }
    return result;
}

namespace {

// Filters and sorts the given vector in place, so a caller that needs its own list unchanged must
// pass a copy.
std::string GroupContent(std::vector<const AltRow*>& members, const std::string& altName) {
    std::erase_if(members, [](const AltRow* r) { return r->altSeqNr < 0 || r->altSeqNr > 9999; });
    std::stable_sort(members.begin(), members.end(),
                     [](const AltRow* a, const AltRow* b) { return a->altSeqNr < b->altSeqNr; });
    std::string out = "#NAME " + altName + "\r\n";
    for (const AltRow* m : members) {
        out += "#SERVICE ";
        AppendServiceRef(out, m->key());
        if (!m->altDescrRenamed.empty()) {
            // The reference already ends in a colon, so this second one leaves the eleventh field
            // empty and puts the text where ReferenceName looks for it, as in "0:0:0::News".
            out += ':';
            out += m->altDescrRenamed;
            out += "\r\n#DESCRIPTION ";
            out += m->altDescrRenamed;
        }
        out += "\r\n";
    }
    return out;
}

// The NUL between the parts keeps pairs such as "ab" + "c" and "a" + "bc" apart.
std::string GroupKey(const std::string& file, const std::string& bouquet) {
    std::string k = file;
    k += '\0';
    k += bouquet;
    return k;
}

}  // namespace

std::string AlternativesContent(const FileSet& set, const std::string& altFileName,
                                const std::string& altName, const std::string& altBName) {
    std::vector<const AltRow*> members;
    for (const AltRow& r : set.cdsAlt.rows()) {
        if (r.altFileName == altFileName && r.altBName == altBName) members.push_back(&r);
    }
    return GroupContent(members, altName);
}

std::vector<std::string> AlternativesContents(const FileSet& set, const std::vector<AltFileToWrite>& files) {
    std::unordered_map<std::string, std::vector<const AltRow*>> groups;
    // The wanted groups are entered first, so the pass over the table can skip rows of other
    // groups, and a group without rows still yields its "#NAME" line.
    for (const AltFileToWrite& f : files)
        groups.try_emplace(GroupKey(f.altFileName, f.altBName));
    for (const AltRow& r : set.cdsAlt.rows()) {
        auto it = groups.find(GroupKey(r.altFileName, r.altBName));
        if (it != groups.end()) it->second.push_back(&r);
    }
    std::vector<std::string> out;
    out.reserve(files.size());
    for (const AltFileToWrite& f : files) {
        // Copied because GroupContent changes its vector, and the same group may be listed again
        // under another name.
        std::vector<const AltRow*> members = groups[GroupKey(f.altFileName, f.altBName)];
        out.push_back(GroupContent(members, f.altName));
    }
    return out;
}

}  // namespace kestrova
