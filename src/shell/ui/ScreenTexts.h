#pragma once
// The texts of a window's named parts (captions, hints, edit texts), which the screen-text lines of
// language files set: "p" + window + "." + component + "." + property + "=" + value.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "Language.h"

class QObject;
class QWidget;

namespace kestrova::ui {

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

// Applies a language file's texts for this window; returns how many took effect.
int ApplyScreenTexts(QWidget* window, const std::vector<ScreenText>& texts);

// The texts of the window's named parts in part order, as the language-file saver takes them.
std::vector<ComponentText> CollectScreenTexts(QWidget* window);

// Tool tips render rich text when they look like markup; texts from files are shown as they stand.
QString PlainToolTip(const QString& text);

}  // namespace kestrova::ui
