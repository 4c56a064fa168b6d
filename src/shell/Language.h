#pragma once
// Language files: "<Language>.lng", one line per entry.
//   V<version>                    first line written by the saver; ignored when loading
//   D<yyyy-mm-dd hh:mm:ss>        time of the last save
//   p<Window>.<Component>.<Property>=<text>   a text of a window's control; "~~" is a line break
//   m<Window>.message.<English>=<translation> a message; may hold "%" and "~" like the English text
//   <not used anymore><p-line>    kept for reference, ignored when loading
// The key of a line is the text before its first "=", the value the rest. Texts are UTF-8 bytes
// (a file with a UTF-16 byte-order mark is converted when read).
#include <QString>
#include <QStringList>
#include <chrono>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrova {

class UiPort;

inline constexpr std::string_view kObsoletePrefix = "<not used anymore>";

class LanguageTable {
  public:
    LanguageTable() = default;
    explicit LanguageTable(std::vector<std::string> lines);

    // Every line of the file, in file order.
    const std::vector<std::string>& lines() const { return lines_; }
    bool empty() const { return lines_.empty(); }
    // The value of the first line whose key equals `key` ignoring case; null when there is none.
    const std::string* find(std::string_view key) const;
    std::string value(std::string_view key) const;

  private:
    std::vector<std::string> lines_;
    // ASCII-lower-cased key -> index of its first line.
    std::unordered_map<std::string, size_t> index_;
};

// Splits a line at its first "=" (no "=": all key, empty value).
std::string_view LineKey(std::string_view line);
std::string_view LineValue(std::string_view line);
// "v", "V", "d" or "D" as the first character.
bool IsHeaderLine(std::string_view line);

// Reads a language file; false with the reason when it cannot be read.
bool ReadLanguageFile(const QString& path, LanguageTable& table, QString* error = nullptr);

// One text for a control of a window.
struct ScreenText {
    std::string component;  // compare without regard to case when looking it up
    std::string property;   // "Caption", "Hint", "Text", …
    std::string value;      // with "~~" turned into CR LF
};
// The p-lines of `window` (window name compared exactly), in file order.
std::vector<ScreenText> ScreenTexts(const LanguageTable& table, std::string_view window);

// The m-lines as the map Translator::setLanguage takes: "m" + window + ".message." + English -> text.
// Of keys equal but for case the first line counts.
std::unordered_map<std::string, std::string> MessageMap(const LanguageTable& table);

// A language whose name contains "english" (any case) needs no file at start.
bool IsEnglishName(const QString& language);

// The languages of the "*.lng" files in the folders (file names without their extension), with
// "English" always present, sorted without regard to case, each once.
QStringList FindLanguages(const QStringList& folders);
// The file of a language: the first folder holding "<language>.lng"; empty when none does.
QString LanguageFilePath(const QStringList& folders, const QString& language);

enum class LanguageLoad {
    Loaded,          // the file was read into the table
    BuiltInEnglish,  // "English" without a file: the table is empty, the built-in texts apply
    Missing,         // no file: the table and the current language stay as they were
    Unreadable,      // the file exists but could not be read (see error); nothing changed
};
// Loads a language for a switch or the start. Only Loaded and BuiltInEnglish change `table`.
LanguageLoad LoadLanguage(const QStringList& folders, const QString& language, LanguageTable& table,
                          QString* error = nullptr);

// Shown (untranslated) and logged when the configured language has no file at start.
std::string StartupLanguageWarning(std::string_view language);
// Told when the chosen language has no file at a switch; "%" = that language, then the current one.
inline constexpr const char* kLanguageMissingMessage =
    "The language file of % was not found; the language stays %.";

// A text of a control offered for the language file.
struct ComponentText {
    std::string component;  // the control's name; empty for a control without one
    std::string property;   // "Caption", "Hint" or "Text"
    std::string value;
};

// Merges the current texts of `window` into the language file at `path` (read first when it exists):
// header lines dropped, the window's p-lines marked "<not used anymore>", then each text of
// `texts` (in order, only the properties switched on) added, revived or - for English - refreshed;
// the lines sorted without regard to case under "D" + now and `versionLine`. Texts containing "="
// are skipped with an error box through `ui` (untranslated); blank texts, captions "-" and controls
// without a name or with one starting "_" or "nt" are left out. False with the reason when the file
// cannot be read or written (it is replaced whole or not at all).
bool SaveLanguage(const QString& path, std::string_view versionLine, std::string_view window,
                  std::string_view language, const std::vector<ComponentText>& texts, bool sCaption,
                  bool sText, bool sHint, UiPort& ui, QString* error = nullptr,
                  std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace kestrova
