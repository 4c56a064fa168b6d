#include "EntryNames.h"

#include <algorithm>

#include "AlternativesEditor.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '(' || c == '_';
}

// Every occurrence of word, found in any ASCII case, replaced by word as spelled.
void ReplaceNoCase(std::string& text, const std::string& word) {
    if (word.empty() || word.size() > text.size()) return;
    const std::string lowerWord = LowerAscii(word);
    const std::string lowerText = LowerAscii(text);
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at = lowerText.find(lowerWord); at != std::string::npos;
         at = lowerText.find(lowerWord, from)) {
        out.append(text, from, at - from);
        out += word;
        from = at + word.size();
    }
    if (from == 0) return;
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

// Renaming and formatting leave markers, sub-services, streams and groups alone.
bool Nameable(const ListsContext& c, const DetRow& r) {
    if (r.T != kEntryService && r.T != kEntryRenamed) return false;
    return !EntryHasAlternatives(c.set, c.shown, r);
}

}  // namespace

bool ContainsControlBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return b < 0x20 || b == 0x7F;
    });
}

std::string FormatServiceName(std::string_view name, const std::vector<std::string>& words) {
    std::string s(Trim(LowerAscii(name)));
    if (!s.empty()) s[0] = AsciiUpper(s[0]);
    for (size_t p = 1; p + 1 < s.size(); ++p) {
        if (IsSeparator(s[p])) s[p + 1] = AsciiUpper(s[p + 1]);
    }
    s = " " + s + " ";
    for (const std::string& w : words)
        ReplaceNoCase(s, w);
    return std::string(Trim(s));
}

void SetEntryNames(DetRow& row, char kind, std::string caption, std::string second) {
    row.T = kind;
    if (kind == kEntryRenamed) {
        row.Descr = std::move(caption);
        row.Name = std::move(second);
    } else {
        row.Name = std::move(caption);
        row.Descr = std::move(second);
    }
}

bool RenameEntry(ListsContext& c) {
    ShownBouquet& shown = c.shown;
    if (!shown.shown() || shown.isProvider() || shown.selectedCount() != 1) return false;
    const size_t i = *shown.firstSelected();
    const DetRow& r = shown.row(i);
    if (c.set.SettingsVersion == 4 && EntryHasAlternatives(c.set, shown, r)) return false;
    if (Nameable(c, r)) {
        const std::string serviceName = r.T == kEntryRenamed ? r.secondName() : r.caption();
        std::string value = r.caption();
        if (!c.ui.inputBox(c.ui.tr("Rename service % in this userbouquet", {serviceName}), c.ui.tr("Name"),
                           value))
            return false;
        if (ContainsControlBytes(value)) {
            c.ui.message(BoxKind::Error, c.ui.tr("A name cannot contain control characters."));
            return false;
        }
        const std::string typed(Trim(value));
        DetRow& row = shown.mutableRow(i);
        if (!typed.empty() && typed != serviceName) {
            SetEntryNames(row, kEntryRenamed, typed, serviceName);
        } else if (typed.empty() && !row.secondName().empty()) {
            SetEntryNames(row, kEntryService, row.secondName(), {});
        }
    }
    shown.markChanged();
    shown.StoreDetails(c.set);
    c.hooks.shownBouquetChanged();
    return true;
}

int FormatEntryNames(ListsContext& c, const std::vector<std::string>& words) {
    ShownBouquet& shown = c.shown;
    if (!shown.shown() || shown.isProvider() || shown.selectedCount() == 0) return 0;
    int changed = 0;
    for (size_t i : shown.selection()) {
        const DetRow& r = shown.row(i);
        if (!Nameable(c, r)) continue;
        std::string formatted = FormatServiceName(r.caption(), words);
        if (formatted.empty()) continue;
        std::string serviceName = r.T == kEntryRenamed ? r.secondName() : r.caption();
        DetRow& row = shown.mutableRow(i);
        const DetRow before = row;
        if (formatted != serviceName)
            SetEntryNames(row, kEntryRenamed, std::move(formatted), std::move(serviceName));
        else
            SetEntryNames(row, kEntryService, std::move(formatted), {});
        if (row.Name != before.Name || row.Descr != before.Descr || row.T != before.T) ++changed;
    }
    shown.markChanged();
    shown.StoreDetails(c.set);
    c.hooks.shownBouquetChanged();
    return changed;
}

}  // namespace kestrova
