#pragma once
// The texts of a window's named parts (captions, hints, edit texts) and the screen-text lines of
// language files that set them: "p" + window + "." + component + "." + property + "=" + value.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QWidget;

namespace kestrova::ui {

// A screen-text line taken apart; false for a line of another kind or without "=".
struct ScreenTextLine {
    std::string window, component, property;
    QString value;  // "~~" already turned into a line break
};
bool ParseScreenTextLine(std::string_view line, ScreenTextLine& out);

// The part of the window with that name, compared without regard to case; the window itself
// is not one of its parts.
QObject* FindPart(QWidget* window, std::string_view name);

// Reads or sets the text property ("Caption", "Hint" or "Text", any case) of a part; false when
// the part has no such property.
bool ReadScreenText(QObject* part, std::string_view property, QString& value);
bool SetScreenText(QObject* part, std::string_view property, const QString& value);

// Remembers the built-in English texts of every named part, so that English comes back without a file.
void KeepBuiltInTexts(QWidget* window);
void RestoreBuiltInTexts(QWidget* window);

// Applies the lines that name this window (window name compared exactly); returns how many took effect.
int ApplyScreenTexts(QWidget* window, std::string_view windowName, const std::vector<std::string>& lines);

// One text a language file can hold for a window, as the language-file saver takes it.
struct ScreenTextEntry {
    std::string component;
    std::string property;  // "Caption", "Hint" or "Text"
    std::string value;     // line breaks written as "~~"
};
// The texts of the window's named parts in part order, for the properties asked for; parts named
// "_..." or "nt..." (filled at run time), separators, blank texts and texts with "=" are left out
// (the last are listed in skipped, for the caller to report).
std::vector<ScreenTextEntry> CollectScreenTexts(QWidget* window, bool captions, bool texts, bool hints,
                                                std::vector<ScreenTextEntry>* skipped = nullptr);

// Tool tips render rich text when they look like markup; texts from files are shown as they stand.
QString PlainToolTip(const QString& text);

}  // namespace kestrova::ui
