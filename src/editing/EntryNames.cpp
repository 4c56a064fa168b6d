/*
 * Changes the names of entries in the shown bouquet, one by a typed answer or several by the
 * formatting rule. Both ways compare the new name with the service's own: a different one turns
 * the entry into a renamed one that keeps the service name as its second name, while dropping the
 * own name turns it back into a plain service entry. SetEntryNames is where the two names are
 * assigned to the row's fields. The edited rows are then marked as changed and stored to the set.
 */
#include "EntryNames.h"

#include <algorithm>

#include "AlternativesEditor.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '(' || c == '_';
}

// A word of the list with its lower-case form, made once per command.
struct ListWord {
    std::string word;
    std::string lower;
};

// Empty words must be dropped: ReplaceNoCase would find one at the same place again and never
// finish.
std::vector<ListWord> Prepare(const std::vector<std::string>& words) {
    std::vector<ListWord> out;
    out.reserve(words.size());
    for (const std::string& w : words)
        if (!w.empty()) out.push_back({w, LowerAscii(w)});
    return out;
}

// Every occurrence of the word, found in any ASCII case, replaced by the word as spelled; lower is
// the text's lower-case form and stays in step.
void ReplaceNoCase(std::string& text, std::string& lower, const ListWord& w) {
    // Word and lower-case form have the same length and differ in case only, so positions in both
    // texts match and lower needs no update after a replacement.
    size_t at = lower.find(w.lower);
    while (at != std::string::npos) {
        text.replace(at, w.word.size(), w.word);
        at = lower.find(w.lower, at + w.word.size());
    }
}

// The name is framed by blanks so that a list word with blanks around it also matches at either
// end. For "news hd" and the word " HD ", the text becomes " News Hd ", then " News HD ", and is
// trimmed to "News HD".
std::string FormatName(std::string_view name, const std::vector<ListWord>& words) {
    std::string s;
    s.reserve(name.size() + 2);
    s.push_back(' ');
    s.append(Trim(LowerAscii(name)));
    if (s.size() > 1) s[1] = AsciiUpper(s[1]);
    // Starts behind the first character of the name, so an opening bracket there raises nothing:
    // "(hd) test" becomes "(hd) Test".
    for (size_t p = 2; p + 1 < s.size(); ++p) {
        if (IsSeparator(s[p])) s[p + 1] = AsciiUpper(s[p + 1]);
    }
    s.push_back(' ');
    if (!words.empty()) {
        std::string lower = LowerAscii(s);
        for (const ListWord& w : words)
            ReplaceNoCase(s, lower, w);
    }
    return std::string(Trim(s));
}

// Renaming and formatting leave markers, sub-services, streams and groups alone.
bool Nameable(const ListsContext& c, const DetRow& r) {
    if (r.T != kEntryService && r.T != kEntryRenamed) return false;
    return !EntryHasAlternatives(c.set, c.shown, r);
}

}  // namespace

bool ContainsControlBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char ch) {
        // Without the cast, bytes from 0x80 up, as in UTF-8 text, would be negative where char is
        // signed and count as control bytes.
        const auto b = static_cast<unsigned char>(ch);
        return b < 0x20 || b == 0x7F;
    });
}

std::string FormatServiceName(std::string_view name, const std::vector<std::string>& words) {
    return FormatName(name, Prepare(words));
}

// A renamed entry holds its caption in Descr and the service name in Name; other kinds hold them
// the other way round. The texts are taken by value, so a caller can pass the row's own names
// while the fields are overwritten.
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
        // The service's own name is the second name of a renamed entry and the caption of a plain
        // one.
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
        // If the service is "News", typing "Evening" makes a renamed entry with caption "Evening"
        // and second name "News". An empty answer later restores "News" as a plain entry.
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

// Formats the caption of each selected entry that can be named and skips those whose result is
// empty. The word list is prepared once, before the loop.
int FormatEntryNames(ListsContext& c, const std::vector<std::string>& words) {
    ShownBouquet& shown = c.shown;
    if (!shown.shown() || shown.isProvider() || shown.selectedCount() == 0) return 0;
    const std::vector<ListWord> list = Prepare(words);
    int changed = 0;
    for (size_t i : shown.selection()) {
        if (!Nameable(c, shown.row(i))) continue;
        DetRow& row = shown.mutableRow(i);
        std::string formatted = FormatName(row.caption(), list);
        if (formatted.empty()) continue;
        const bool renamed = row.T == kEntryRenamed;
        std::string serviceName = renamed ? row.secondName() : row.caption();
        if (formatted != serviceName) {
            // Counted before SetEntryNames overwrites the row. An entry already renamed to exactly
            // this text is not counted.
            if (!renamed || row.caption() != formatted) ++changed;
            SetEntryNames(row, kEntryRenamed, std::move(formatted), std::move(serviceName));
        } else {
            // The formatted text equals the service's own name, so no separate name is needed and
            // the entry becomes a plain one.
            if (renamed || !row.Descr.empty()) ++changed;
            SetEntryNames(row, kEntryService, std::move(formatted), {});
        }
    }
    shown.markChanged();
    shown.StoreDetails(c.set);
    c.hooks.shownBouquetChanged();
    return changed;
}

}  // namespace kestrova
