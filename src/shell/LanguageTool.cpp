/*
 * Edits one translation against the English.lng of its folder. open reads both files and passes
 * their lines to load, which builds entries_ from the English lines and keeps the translation as
 * plain text lines in translation_. Entries and lines meet through the key, which findLine
 * compares in lower case; stateOf turns that lookup into a state, and store refreshes it after
 * changing a line. save writes translation_ back under fresh header lines and needs the file name
 * that open sets.
 */
#include "LanguageTool.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <ctime>
#include <filesystem>

#include "Language.h"

namespace kestrova {

namespace {

// Folds ASCII letters only; the bytes of UTF-8 letters stay as they are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Trim(std::string_view s) {
    // The cast keeps bytes above 127 from counting as negative where char is signed; without it a
    // UTF-8 letter at either end would be cut off as a blank.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return std::string(s);
}

bool StartsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

std::string Format(std::chrono::system_clock::time_point now, const char* pattern) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, pattern, &tm);
    return buf;
}

// Splits an entry line of the English file; false for a line that is not one.
bool SplitEntry(std::string_view line, LanguageEntry& e) {
    // "pFormMain.Save.Caption=Store" gives type p, window FormMain, component Save, property
    // Caption and english Store. In "mFormMain.message.Saved. Continue?=" only the first two dots
    // split, so the property is "Saved. Continue?" and becomes the English text.
    if (line.empty() || (line[0] != 'p' && line[0] != 'm')) return false;
    const size_t eq = line.find('=');
    const std::string_view key =
        line.substr(1, eq == std::string_view::npos ? std::string_view::npos : eq - 1);
    e.type = line[0];
    const size_t dot1 = key.find('.');
    e.window = std::string(key.substr(0, dot1));
    std::string_view rest = dot1 == std::string_view::npos ? std::string_view() : key.substr(dot1 + 1);
    const size_t dot2 = rest.find('.');
    e.component = std::string(rest.substr(0, dot2));
    e.property = dot2 == std::string_view::npos ? std::string() : std::string(rest.substr(dot2 + 1));
    const std::string value = eq == std::string_view::npos ? std::string() : std::string(line.substr(eq + 1));
    e.english = e.type == 'm' ? e.property : value;
    e.key = std::string(1, e.type)
                .append(e.window)
                .append(".")
                .append(e.component)
                .append(".")
                .append(e.property);
    // Cleared only after the key is built from it; otherwise the messages of one window would
    // share one key.
    if (e.type == 'm') e.property.clear();
    return true;
}

}  // namespace

LanguageToolModel::OpenResult LanguageToolModel::open(const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    if (Lower(path).find("english.lng") != std::string::npos) return OpenResult::IsEnglishFile;
    const fs::path p(path);
    const fs::path englishPath = p.parent_path() / "English.lng";
    if (!fs::exists(englishPath)) return OpenResult::EnglishMissing;
    LanguageTable english, translation;
    QString why;
    if (!ReadLanguageFile(QString::fromStdString(englishPath.string()), english, &why) ||
        !ReadLanguageFile(QString::fromStdString(path), translation, &why)) {
        if (error) *error = why.toStdString();
        return OpenResult::Unreadable;
    }
    // load resets the whole model, so folder and file name must be set after it. The earlier
    // returns leave a translation that is already open untouched.
    load(english.lines(), translation.lines());
    activeDir_ = p.parent_path().string() + "/";
    activeFile_ = p.filename().string();
    return OpenResult::Opened;
}

int LanguageToolModel::load(const std::vector<std::string>& englishLines,
                            const std::vector<std::string>& translationLines) {
    *this = LanguageToolModel();
    for (const std::string& line : englishLines) {
        if (line.empty()) continue;
        // The version keeps its leading letter, since save writes it back as it stands; the dates
        // drop theirs, and save puts the "D" in front itself.
        if (line[0] == 'v' || line[0] == 'V') {
            version_ = Trim(line);
        } else if (line[0] == 'd' || line[0] == 'D') {
            englishDate_ = Trim(line).substr(1);
        } else {
            LanguageEntry e;
            if (SplitEntry(line, e)) entries_.push_back(std::move(e));
        }
    }
    std::vector<std::string> englishMessages;
    for (const LanguageEntry& e : entries_)
        if (e.type == 'm') englishMessages.push_back(Lower(e.key));
    std::sort(englishMessages.begin(), englishMessages.end());

    const std::string obsoleteMessage = std::string(kObsoletePrefix) + "m";
    for (const std::string& line : translationLines) {
        if (line.empty()) continue;
        if (line[0] == 'd' || line[0] == 'D') {
            translationDate_ = Trim(line).substr(1);
            continue;
        }
        if (line[0] == 'v' || line[0] == 'V') continue;
        // The mark comes off before the test, so a message that is back in the English file loses
        // it, while one still absent gets it again and is counted again.
        std::string l = StartsWith(line, obsoleteMessage) ? line.substr(kObsoletePrefix.size()) : line;
        // A message the English file no longer holds is kept, marked, for reference.
        if (l[0] == 'm' &&
            !std::binary_search(englishMessages.begin(), englishMessages.end(), Lower(LineKey(l)))) {
            l.insert(0, kObsoletePrefix);
            ++markedAtOpen_;
            changed_ = true;
        }
        translation_.push_back(std::move(l));
    }
    for (LanguageEntry& e : entries_)
        e.state = stateOf(e);
    open_ = true;
    return markedAtOpen_;
}

// Compares without case, line by line. With duplicate keys the first line wins, so display, state
// and store act on the same one; -1 means no line has the key.
long LanguageToolModel::findLine(std::string_view key) const {
    const std::string k = Lower(key);
    for (size_t i = 0; i < translation_.size(); ++i)
        if (Lower(LineKey(translation_[i])) == k) return static_cast<long>(i);
    return -1;
}

char LanguageToolModel::stateOf(const LanguageEntry& e) const {
    const long i = findLine(e.key);
    if (i < 0) return 'n';
    // Both sides are compared as stored, with "~" for a line break and with case: for English
    // "Save" a translation "save" is 'y' and "Save" is 's'.
    return std::string(LineValue(translation_[static_cast<size_t>(i)])) == e.english ? 's' : 'y';
}

std::vector<size_t> LanguageToolModel::visible(const LanguageFilter& f) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const LanguageEntry& e = entries_[i];
        if (e.type == 'p' && !f.screenValues) continue;
        if (e.type == 'm' && !f.messages) continue;
        if ((e.state == 'y' && !f.translated) || (e.state == 's' && !f.identical) ||
            (e.state == 'n' && !f.notTranslated))
            continue;
        // Positions in entries_, as translationText and store expect them; a later load makes them
        // out of date.
        out.push_back(i);
    }
    return out;
}

std::string LanguageToolModel::ShownText(std::string_view stored) {
    std::string out(stored);
    std::replace(out.begin(), out.end(), '~', '\n');
    return out;
}

std::string LanguageToolModel::translationText(size_t entry) const {
    const long i = findLine(entries_.at(entry).key);
    return i < 0 ? std::string() : ShownText(LineValue(translation_[static_cast<size_t>(i)]));
}

LanguageToolModel::StoreResult LanguageToolModel::store(size_t entry, std::string_view edited) {
    LanguageEntry& e = entries_.at(entry);
    std::string text = Trim(edited);
    // Refused before anything changes: a typed "~" would be shown as a line break the next time.
    if (text.find('~') != std::string::npos) return StoreResult::InvalidTilde;
    // Compared while the old line is still in place, as its text is gone after the edit below.
    // changed_ is only raised here, never lowered, since an earlier edit may still be waiting to
    // be saved.
    if (text != Trim(translationText(entry))) changed_ = true;
    // Line breaks are stored as "~", as the English texts hold them.
    std::string stored;
    for (size_t k = 0; k < text.size(); ++k) {
        // A "\r\n" pair counts as one break: "a\r\nb" becomes "a~b", not "a~~b".
        if (text[k] == '\r') {
            if (k + 1 < text.size() && text[k + 1] == '\n') ++k;
            stored.push_back('~');
        } else if (text[k] == '\n') {
            stored.push_back('~');
        } else {
            stored.push_back(text[k]);
        }
    }
    const long i = findLine(e.key);
    if (stored.empty()) {
        if (i >= 0) translation_.erase(translation_.begin() + i);
    } else {
        std::string line = e.key + "=" + stored;
        if (i >= 0)
            translation_[static_cast<size_t>(i)] = std::move(line);
        else
            translation_.push_back(std::move(line));
    }
    e.state = stateOf(e);
    return StoreResult::Stored;
}

std::string LanguageToolModel::backupName(std::chrono::system_clock::time_point now) const {
    return activeFile_ + "." + Format(now, "%Y%m%d %H%M%S") + ".save";
}

bool LanguageToolModel::save(std::string* error, std::chrono::system_clock::time_point now) {
    namespace fs = std::filesystem;
    // load alone leaves activeFile_ empty, so a model filled from lines has nowhere to be written.
    if (!open_ || activeFile_.empty()) {
        if (error) *error = "No language file is open";
        return false;
    }
    const fs::path file = fs::path(activeDir_) / activeFile_;
    const fs::path backup = fs::path(activeDir_) / backupName(now);
    // The backup is a second name of the current file, so the file itself is never missing; a
    // backup of that name that exists already is kept.
    std::error_code ec;
    if (fs::exists(file, ec) && !fs::exists(backup, ec)) {
        fs::create_hard_link(file, backup, ec);
        if (ec) fs::copy_file(file, backup, fs::copy_options::skip_existing, ec);
    }
    std::vector<std::string> lines = translation_;
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    const std::string date = Format(now, "%Y-%m-%d %H:%M:%S");
    std::string text;
    text.append(version_ == "Unknown" ? std::string() : version_).append("\r\n");
    text.append("D").append(date).append("\r\n");
    for (const std::string& l : lines)
        text.append(l).append("\r\n");
    // QSaveFile writes a temporary file and puts it in place of the target at commit. The hard
    // link therefore keeps the old content; writing into the existing file would change the backup
    // with it.
    QSaveFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !out.commit()) {
        if (error) *error = out.errorString().toStdString();
        return false;
    }
    changed_ = false;
    translationDate_ = date;
    return true;
}

}  // namespace kestrova
