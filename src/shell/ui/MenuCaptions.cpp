/*
 * Translates column titles and lines up the shortcut texts in menus by padding with blanks. The
 * layout functions take a width function and work on plain strings; the versions for QMenu and
 * QAction read the texts, measure them in the menu font and write back the result.
 */
#include "MenuCaptions.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenu>
#include <algorithm>

#include "Translate.h"

namespace kestrova::ui {

namespace {

const QString kDoubleBlank = QStringLiteral("  ");

// Measures the whole text again after each blank. With blanks of 4, a text 40 wide padded to 130
// gets 23 blanks and ends at 132; a text already wide enough is returned unchanged.
QString PadTo(QString text, int minWidth, const TextWidth& width) {
    // Bounded: a blank of width 0 would otherwise never get there.
    for (int i = 0; width(text) < minWidth && i < 1000; ++i)
        text.append(QLatin1Char(' '));
    return text;
}

TextWidth MenuWidth() {
    const QFontMetrics fm(GetSystemFont());
    // The metrics are captured by value, so the function stays usable after this one returns.
    return [fm](const QString& s) { return fm.horizontalAdvance(s); };
}

}  // namespace

QStringList TranslatedTitles(const std::vector<const char*>& english, const Translator& translator) {
    QStringList out;
    for (const char* title : english)
        out.append(QString::fromStdString(translator.ztLngTrns("FormMain", title)));
    return out;
}

QFont GetSystemFont() {
    if (QApplication::instance()) return QApplication::font("QMenu");
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

// The first pass finds the widest parts, the second builds the captions. With commands up to 100,
// shortcuts up to 40 and plain captions up to 90, w is max(140, 50) = 140; commands are padded to
// 140 - 40 + 30 = 130 and the reported width is 175. Captions without a double blank pass through
// unchanged.
QStringList FormatPopupCaptions(const QStringList& captions, const TextWidth& width, int* lastPopupWidth) {
    int plain = 0, left = 0, right = 0;
    for (const QString& c : captions) {
        const qsizetype at = c.indexOf(kDoubleBlank);
        if (at < 0) {
            plain = std::max(plain, width(c));
            continue;
        }
        left = std::max(left, width(c.left(at).trimmed()));
        right = std::max(right, width(c.mid(at + 2).trimmed()));
    }
    const int w = std::max(left + right, plain - right);
    QStringList out;
    for (const QString& c : captions) {
        const qsizetype at = c.indexOf(kDoubleBlank);
        if (at < 0) {
            out.append(c);
            continue;
        }
        out.append(PadTo(c.left(at).trimmed(), w - right + 30, width) + c.mid(at + 2).trimmed());
    }
    if (lastPopupWidth) *lastPopupWidth = w + 35;
    return out;
}

int FormatPopupMenu(QMenu* menu) {
    if (!menu) return 0;
    QStringList captions;
    const QList<QAction*> actions = menu->actions();
    // Separators add a caption too, so that the indexes of both lists agree.
    for (QAction* a : actions)
        captions.append(a->text());
    int last = 0;
    const QStringList formatted = FormatPopupCaptions(captions, MenuWidth(), &last);
    // Writing only changed texts avoids needless change signals from the actions.
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (!actions[i]->isSeparator() && actions[i]->text() != formatted[i])
            actions[i]->setText(formatted[i]);
    return last;
}

bool FormatSearchCaptions(QString& search, QString& repeat, const QString& ctrlF, const TextWidth& width) {
    if (search.right(6) == ctrlF.right(6) && search.size() >= 6) return false;
    // The gap of 25 is added to the wider caption: widths of 40 and 80 pad both to 105.
    const int a = std::max(width(search.trimmed()), width(repeat.trimmed())) + 25;
    search = PadTo(search.trimmed(), a, width) + ctrlF;
    repeat = PadTo(repeat.trimmed(), a, width) + QStringLiteral("F3");
    return true;
}

void Edit1Click(QAction* search, QAction* repeat, const QString& ctrlF) {
    if (!search || !repeat) return;
    QString s = search->text(), r = repeat->text();
    if (FormatSearchCaptions(s, r, ctrlF, MenuWidth())) {
        search->setText(s);
        repeat->setText(r);
    }
}

}  // namespace kestrova::ui
