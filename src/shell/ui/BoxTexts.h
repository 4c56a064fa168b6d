#pragma once
// The captions and buttons of the standard message boxes, in German for "Deutsch" and in English
// for every other language, and the box itself.
#include <QString>
#include <string_view>

#include "UiPort.h"

class QWidget;

namespace kestrova::ui {

struct StandardBoxTexts {
    QString warning, error, information, confirm;
    QString yes, no, ok, cancel, help, noHelp, helpCaption, abort, retry, ignore, all, noToAll, yesToAll;
};

const StandardBoxTexts& BoxTextsFor(std::string_view language);
// Sets the texts for the rest of the run (start-up and the language switch).
void SetStandardBoxTexts(std::string_view language);
const StandardBoxTexts& CurrentBoxTexts();

// The caption of a box of that kind.
QString BoxCaption(BoxKind kind);

// A modal message box with plain text; Escape answers Cancel where offered, else No (or OK).
Answer ShowBox(QWidget* parent, BoxKind kind, const QString& text, Buttons buttons);

}  // namespace kestrova::ui
