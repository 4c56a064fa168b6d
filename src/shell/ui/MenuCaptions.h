#pragma once
// Column titles and the alignment of shortcut texts in menus, following the language.
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace kestrova {
class Translator;
}

namespace kestrova::ui {

// lvServColumnsAdjust: the titles of a list (ServicesColumnTitles, ContentsColumnTitles of
// ListModels.h) translated with the main window's name.
QStringList TranslatedTitles(const std::vector<const char*>& english, const Translator& translator);

// The system's menu font, used to measure menu texts.
QFont GetSystemFont();

using TextWidth = std::function<int(const QString&)>;

// FormatPopupMenu on captions: a caption holding a double blank is a command text and a shortcut
// text; the command texts are padded with blanks so that every shortcut starts at the same offset.
// Formatting twice gives the same result. `lastPopupWidth` gets the width the menu needs.
QStringList FormatPopupCaptions(const QStringList& captions, const TextWidth& width, int* lastPopupWidth);
// The same on a menu's actions, measured in the system menu font; returns LastPopupWidth.
int FormatPopupMenu(QMenu* menu);

// Edit1Click on captions: pads the two search captions to one width and appends their shortcut
// texts ("Ctrl+F" translated, and "F3"); nothing when the search caption ends with `ctrlF` already.
bool FormatSearchCaptions(QString& search, QString& repeat, const QString& ctrlF, const TextWidth& width);
void Edit1Click(QAction* search, QAction* repeat, const QString& ctrlF);

}  // namespace kestrova::ui
