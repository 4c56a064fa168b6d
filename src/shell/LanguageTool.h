#pragma once
// The language-file editor's model: one translation edited against the English file of its folder.
// Every entry line of English.lng is an entry with its state in the translation: "n" not translated,
// "s" identical to the English text, "y" translated.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct LanguageEntry {
    char type = 'p';        // 'p' screen text, 'm' message
    std::string window;     // "Module"
    std::string component;  // "message" for messages
    std::string property;   // the English text for messages
    std::string english;    // the English value; the English text for messages
    std::string key;        // type + window + "." + component + "." + property
    char state = 'n';
};

struct LanguageFilter {
    bool translated = true;  // "y"
    bool identical = true;   // "s"
    bool notTranslated = true;
    bool screenValues = true;
    bool messages = true;
};

class LanguageToolModel {
  public:
    enum class OpenResult { Opened, IsEnglishFile, EnglishMissing, Unreadable };
    // Opens a translation; English.lng must lie in the same folder. `error` gets the reason of
    // Unreadable.
    OpenResult open(const std::string& path, std::string* error = nullptr);
    // The same from lines already read (folder and file name only name the file for save()).
    // Returns how many messages were marked "<not used anymore>".
    int load(const std::vector<std::string>& englishLines, const std::vector<std::string>& translationLines);

    bool isOpen() const { return open_; }
    bool changed() const { return changed_; }
    int markedAtOpen() const { return markedAtOpen_; }
    const std::string& activeDir() const { return activeDir_; }
    const std::string& activeFile() const { return activeFile_; }
    // "Unknown" until read.
    const std::string& version() const { return version_; }
    const std::string& englishDate() const { return englishDate_; }
    const std::string& translationDate() const { return translationDate_; }

    const std::vector<LanguageEntry>& entries() const { return entries_; }
    // Indexes of the entries the filter shows, in English-file order.
    std::vector<size_t> visible(const LanguageFilter& filter) const;
    size_t translationLineCount() const { return translation_.size(); }
    const std::vector<std::string>& translationLines() const { return translation_; }

    // The translation of an entry with every "~" shown as a line break ("\n"); empty when none.
    std::string translationText(size_t entry) const;
    static std::string ShownText(std::string_view stored);

    enum class StoreResult { Stored, InvalidTilde };
    // Stores the edited text of an entry (line breaks become "~"; leading and trailing blanks go):
    // an empty text removes its line, otherwise the line is added or replaced. A text holding "~" is
    // refused and the entry keeps its previous state. Marks the model changed when the text differs.
    StoreResult store(size_t entry, std::string_view edited);

    // Keeps the file as ActiveFile + "." + "yyyymmdd hhmmss" + ".save" (never overwriting one), then
    // writes the translation sorted without regard to case under the version line and
    // "D" + "yyyy-mm-dd hh:mm:ss", replacing the file whole. False with the reason when the file
    // cannot be written (the model stays changed); a backup that cannot be made does not stop it.
    bool save(std::string* error = nullptr,
              std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
    // The backup name save() uses at `now`.
    std::string backupName(std::chrono::system_clock::time_point now) const;

  private:
    char stateOf(const LanguageEntry& e) const;
    long findLine(std::string_view key) const;

    bool open_ = false;
    bool changed_ = false;
    int markedAtOpen_ = 0;
    std::string activeDir_;
    std::string activeFile_;
    std::string version_ = "Unknown";
    std::string englishDate_ = "Unknown";
    std::string translationDate_ = "Unknown";
    std::vector<LanguageEntry> entries_;
    std::vector<std::string> translation_;  // without header lines
};

}  // namespace kestrova
