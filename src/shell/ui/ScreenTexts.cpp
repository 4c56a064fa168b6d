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

#include "TextUtil.h"

namespace kestrova::ui {

namespace {

constexpr const char* kProps[] = {"Caption", "Hint", "Text"};
constexpr const char* kKeptPrefix = "kestrova.builtin.";

QString FromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool Is(std::string_view property, const char* name) {
    return CompareNoCaseAscii(property, name) == 0;
}

// Tool tips of parts hold the plain text in a property of their own, so they read back unchanged.
constexpr const char* kPlainHint = "kestrova.hint";

}  // namespace

bool ParseScreenTextLine(std::string_view line, ScreenTextLine& out) {
    if (line.empty() || line[0] != 'p') return false;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view key = line.substr(0, eq);
    std::string_view raw = line.substr(eq + 1);
    std::string value;
    value.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '~' && i + 1 < raw.size() && raw[i + 1] == '~') {
            value.push_back('\n');
            ++i;
        } else {
            value.push_back(raw[i]);
        }
    }
    size_t dot1 = key.find('.', 1);
    if (dot1 == std::string_view::npos) return false;
    size_t dot2 = key.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos) return false;
    out.window = std::string(key.substr(1, dot1 - 1));
    out.component = std::string(key.substr(dot1 + 1, dot2 - dot1 - 1));
    out.property = std::string(key.substr(dot2 + 1));
    out.value = QString::fromStdString(value);
    return true;
}

QObject* FindPart(QWidget* window, std::string_view name) {
    if (name.empty()) return nullptr;
    QString n = FromBytes(name);
    for (QObject* o : window->findChildren<QObject*>())
        if (o->objectName().compare(n, Qt::CaseInsensitive) == 0) return o;
    return nullptr;
}

bool ReadScreenText(QObject* part, std::string_view property, QString& value) {
    if (Is(property, "Caption")) {
        if (auto* a = qobject_cast<QAction*>(part)) return value = a->text(), true;
        if (auto* m = qobject_cast<QMenu*>(part)) return value = m->title(), true;
        if (auto* b = qobject_cast<QAbstractButton*>(part)) return value = b->text(), true;
        if (auto* l = qobject_cast<QLabel*>(part)) return value = l->text(), true;
        if (auto* g = qobject_cast<QGroupBox*>(part)) return value = g->title(), true;
        QVariant v = part->property("Caption");
        if (v.isValid()) return value = v.toString(), true;
        return false;
    }
    if (Is(property, "Hint")) {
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
    return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}

bool SetScreenText(QObject* part, std::string_view property, const QString& value) {
    if (Is(property, "Caption")) {
        if (auto* a = qobject_cast<QAction*>(part)) return a->setText(value), true;
        if (auto* m = qobject_cast<QMenu*>(part)) return m->setTitle(value), true;
        if (auto* b = qobject_cast<QAbstractButton*>(part)) return b->setText(value), true;
        if (auto* l = qobject_cast<QLabel*>(part)) {
            l->setTextFormat(Qt::PlainText);
            l->setText(value);
            return true;
        }
        if (auto* g = qobject_cast<QGroupBox*>(part)) return g->setTitle(value), true;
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

void KeepBuiltInTexts(QWidget* window) {
    for (QObject* o : window->findChildren<QObject*>()) {
        if (o->objectName().isEmpty()) continue;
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
            if (v.isValid()) SetScreenText(o, p, v.toString());
        }
    }
}

std::vector<ScreenTextEntry> CollectScreenTexts(QWidget* window, bool captions, bool texts, bool hints,
                                                std::vector<ScreenTextEntry>* skipped) {
    std::vector<ScreenTextEntry> out;
    for (QObject* o : window->findChildren<QObject*>()) {
        std::string name = o->objectName().toStdString();
        if (name.empty() || name[0] == '_' || name.starts_with("nt")) continue;
        if (auto* a = qobject_cast<QAction*>(o); a && a->isSeparator()) continue;
        for (const char* p : kProps) {
            bool wanted = Is(p, "Caption") ? captions : Is(p, "Text") ? texts : hints;
            QString v;
            if (!wanted || !ReadScreenText(o, p, v)) continue;
            if (Is(p, "Caption")) v = v.trimmed();
            if (v.trimmed().isEmpty() || v == "-") continue;
            std::string value = v.replace("\r\n", "\n").replace("\n", "~~").toStdString();
            ScreenTextEntry e{name, p, value};
            if (value.find('=') != std::string::npos) {
                if (skipped) skipped->push_back(std::move(e));
                continue;
            }
            out.push_back(std::move(e));
        }
    }
    return out;
}

int ApplyScreenTexts(QWidget* window, std::string_view windowName, const std::vector<std::string>& lines) {
    int applied = 0;
    ScreenTextLine l;
    for (const std::string& line : lines) {
        if (!ParseScreenTextLine(line, l) || l.window != windowName) continue;
        QObject* part = FindPart(window, l.component);
        if (part && SetScreenText(part, l.property, l.value)) ++applied;
    }
    return applied;
}

}  // namespace kestrova::ui
