/*
 * Reads and sets the captions, hints and edit texts of a window's child objects by name, choosing
 * the Qt call from the object's type. ReadScreenText and SetScreenText do the work for one part;
 * the functions that treat a whole window loop over its children and call them. KeepBuiltInTexts
 * has to run before the first ApplyScreenTexts, or RestoreBuiltInTexts brings back translated
 * texts. Kept texts and plain hints live as dynamic properties on the parts themselves.
 */
#include "ScreenTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QWidget>

#include "QtText.h"
#include "TextUtil.h"

namespace kestrova::ui {

namespace {

// The loops try all three on each part; ReadScreenText returns false for those the part lacks,
// which skips them.
constexpr const char* kProps[] = {"Caption", "Hint", "Text"};
// Joined with a name from kProps, for example "kestrova.builtin.Caption", to form the dynamic
// property that holds a kept text.
constexpr const char* kKeptPrefix = "kestrova.builtin.";

bool Is(std::string_view property, const char* name) {
    return CompareNoCaseAscii(property, name) == 0;
}

// Tool tips of parts hold the plain text in a property of their own, so they read back unchanged.
constexpr const char* kPlainHint = "kestrova.hint";

}  // namespace

QObject* FindPart(QWidget* window, std::string_view name) {
    if (name.empty()) return nullptr;
    QString n = FromBytes(name);
    // The search goes through all levels of children, and the first match wins when two names
    // differ only in case.
    for (QObject* o : window->findChildren<QObject*>())
        if (o->objectName().compare(n, Qt::CaseInsensitive) == 0) return o;
    return nullptr;
}

bool ReadScreenText(QObject* part, std::string_view property, QString& value) {
    if (Is(property, "Caption")) {
        // The comma form assigns the text first and then returns true.
        if (auto* a = qobject_cast<QAction*>(part)) return value = a->text(), true;
        if (auto* m = qobject_cast<QMenu*>(part)) return value = m->title(), true;
        if (auto* b = qobject_cast<QAbstractButton*>(part)) return value = b->text(), true;
        if (auto* l = qobject_cast<QLabel*>(part)) return value = l->text(), true;
        if (auto* g = qobject_cast<QGroupBox*>(part)) return value = g->title(), true;
        // Other kinds of part can still carry a caption in a property called "Caption".
        QVariant v = part->property("Caption");
        if (v.isValid()) return value = v.toString(), true;
        return false;
    }
    if (Is(property, "Hint")) {
        // The kept plain text goes first, because the tool tip itself may hold the escaped form
        // made by PlainToolTip. Without it the tool tip is read, and for an action with no tip of
        // its own Qt gives the action's text.
        QVariant plain = part->property(kPlainHint);
        if (auto* a = qobject_cast<QAction*>(part))
            return value = plain.isValid() ? plain.toString() : a->toolTip(), true;
        if (auto* w = qobject_cast<QWidget*>(part))
            return value = plain.isValid() ? plain.toString() : w->toolTip(), true;
        return false;
    }
    if (Is(property, "Text")) {
        if (auto* e = qobject_cast<QLineEdit*>(part)) return value = e->text(), true;
        if (auto* p = qobject_cast<QPlainTextEdit*>(part)) return value = p->toPlainText(), true;
        return false;
    }
    return false;
}

QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    // Escaping makes tags appear as typed characters, and the "pre" style keeps line breaks and
    // runs of spaces that rich text would fold.
    return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}

bool SetScreenText(QObject* part, std::string_view property, const QString& value) {
    if (Is(property, "Caption")) {
        if (auto* a = qobject_cast<QAction*>(part)) return a->setText(value), true;
        if (auto* m = qobject_cast<QMenu*>(part)) return m->setTitle(value), true;
        if (auto* b = qobject_cast<QAbstractButton*>(part)) return b->setText(value), true;
        if (auto* l = qobject_cast<QLabel*>(part)) {
            // Set before the text, since a label left on automatic format would render a value
            // that looks like markup.
            l->setTextFormat(Qt::PlainText);
            l->setText(value);
            return true;
        }
        if (auto* g = qobject_cast<QGroupBox*>(part)) return g->setTitle(value), true;
        // setProperty returns false for a dynamic property even when it stored the value, so its
        // result is dropped and true returned.
        if (part->property("Caption").isValid()) return part->setProperty("Caption", value), true;
        return false;
    }
    if (Is(property, "Hint")) {
        if (auto* a = qobject_cast<QAction*>(part)) {
            a->setProperty(kPlainHint, value);
            a->setToolTip(PlainToolTip(value));
            return true;
        }
        if (auto* w = qobject_cast<QWidget*>(part)) {
            w->setProperty(kPlainHint, value);
            w->setToolTip(PlainToolTip(value));
            return true;
        }
        return false;
    }
    if (Is(property, "Text")) {
        if (auto* e = qobject_cast<QLineEdit*>(part)) return e->setText(value), true;
        if (auto* p = qobject_cast<QPlainTextEdit*>(part)) return p->setPlainText(value), true;
        return false;
    }
    return false;
}

// Parts named "_..." (filled at run time) and "nt..." (the language items) keep whatever they show.
static bool RunTimePart(const QObject* o) {
    const QString n = o->objectName();
    return n.isEmpty() || n.startsWith('_') || n.startsWith("nt");
}

// Each call overwrites what was kept before, so call it only while the window shows its built-in
// texts.
void KeepBuiltInTexts(QWidget* window) {
    for (QObject* o : window->findChildren<QObject*>()) {
        if (RunTimePart(o)) continue;
        for (const char* p : kProps) {
            QString v;
            if (ReadScreenText(o, p, v)) o->setProperty((std::string(kKeptPrefix) + p).c_str(), v);
        }
    }
}

void RestoreBuiltInTexts(QWidget* window) {
    for (QObject* o : window->findChildren<QObject*>()) {
        for (const char* p : kProps) {
            QVariant v = o->property((std::string(kKeptPrefix) + p).c_str());
            // Parts that KeepBuiltInTexts passed over have no kept property and are left alone.
            if (v.isValid()) SetScreenText(o, p, v.toString());
        }
    }
}

std::vector<ComponentText> CollectScreenTexts(QWidget* window) {
    std::vector<ComponentText> out;
    for (QObject* o : window->findChildren<QObject*>()) {
        if (o->objectName().isEmpty()) continue;
        if (auto* a = qobject_cast<QAction*>(o); a && a->isSeparator()) continue;
        for (const char* p : kProps) {
            QString v;
            // Hints come out in plain form, as ReadScreenText prefers the kept text to the escaped
            // tool tip.
            if (ReadScreenText(o, p, v)) out.push_back({o->objectName().toStdString(), p, v.toStdString()});
        }
    }
    return out;
}

int ApplyScreenTexts(QWidget* window, const std::vector<ScreenText>& texts) {
    int applied = 0;
    for (const ScreenText& t : texts) {
        // A name not found in the window is skipped and not counted. If two entries set the same
        // property, the later one stays and both count.
        QObject* part = FindPart(window, t.component);
        // Line breaks come as CR LF; the widgets take LF.
        if (part && SetScreenText(part, t.property, QString::fromStdString(t.value).replace("\r\n", "\n")))
            ++applied;
    }
    return applied;
}

}  // namespace kestrova::ui
