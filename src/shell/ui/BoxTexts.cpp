/*
 * Keeps the wording of the standard message boxes in two fixed tables and builds the boxes from
 * the one selected. SetStandardBoxTexts picks the table for the whole process, and BoxCaption and
 * ShowBox read it at each call, so a language switch affects the next box but not one already
 * open. ShowBox turns the kind into a caption and an icon and the button set into a list of
 * choices, then maps the button that ended the box back to its answer. Until a language is set,
 * the texts are English.
 */
#include "BoxTexts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace kestrova::ui {

namespace {

// Filled by position, so the entries must follow the field order of StandardBoxTexts. An ampersand
// marks the letter that works with Alt.
const StandardBoxTexts kGerman{
    "Warnung",
    "Fehler",
    "Informationen",
    QString::fromUtf8("Bestätigen"),
    "&Ja",
    "&Nein",
    "OK",
    "Abbrechen",
    "&Hilfe",
    QString::fromUtf8("Keine Hilfe verfügbar"),
    "Hilfe",
    "&Abbrechen",
    "&Wiederholen",
    "&Ignorieren",
    "&Alle",
    "&Alle Nein",
    "A&lle Ja",
};

const StandardBoxTexts kEnglish{
    "Warning", "Error",  "Information", "Confirm",           "Yes",        "No",
    "OK",      "Cancel", "Help",        "No help available", "Help",       "Abort",
    "Retry",   "Ignore", "All",         "No to All",         "Yes to All",
};

// Points at one of the two tables above and is never null, so readers need no test.
const StandardBoxTexts* g_current = &kEnglish;

}  // namespace

// The match is exact: "deutsch" in lower case gives English, as does an empty name.
const StandardBoxTexts& BoxTextsFor(std::string_view language) {
    return language == "Deutsch" ? kGerman : kEnglish;
}

void SetStandardBoxTexts(std::string_view language) {
    g_current = &BoxTextsFor(language);
}

const StandardBoxTexts& CurrentBoxTexts() {
    return *g_current;
}

QString BoxCaption(BoxKind kind) {
    const StandardBoxTexts& t = CurrentBoxTexts();
    switch (kind) {
        case BoxKind::Info:
            return t.information;
        case BoxKind::Warning:
            return t.warning;
        case BoxKind::Error:
            return t.error;
        case BoxKind::Question:
            return t.confirm;
    }
    return {};
}

// Blocks until the user answers. Plain text format keeps markup characters in the message, such as
// those in a file name, from being read as HTML.
Answer ShowBox(QWidget* parent, BoxKind kind, const QString& text, Buttons buttons) {
    const StandardBoxTexts& t = CurrentBoxTexts();
    QMessageBox box(parent);
    box.setWindowTitle(BoxCaption(kind));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (kind) {
        case BoxKind::Info:
            box.setIcon(QMessageBox::Information);
            break;
        case BoxKind::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case BoxKind::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case BoxKind::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }

    struct Choice {
        QString text;
        QMessageBox::ButtonRole role;
        Answer answer;
    };
    // The order matters: the first choice becomes the default button and the starting point for
    // Escape. Where the buttons appear on screen is decided by their roles and the platform's
    // style.
    std::vector<Choice> choices;
    switch (buttons) {
        case Buttons::Ok:
            choices = {{t.ok, QMessageBox::AcceptRole, Answer::Ok}};
            break;
        case Buttons::YesNo:
            choices = {{t.yes, QMessageBox::YesRole, Answer::Yes}, {t.no, QMessageBox::NoRole, Answer::No}};
            break;
        case Buttons::YesNoCancel:
            choices = {{t.yes, QMessageBox::YesRole, Answer::Yes},
                       {t.no, QMessageBox::NoRole, Answer::No},
                       {t.cancel, QMessageBox::RejectRole, Answer::Cancel}};
            break;
        case Buttons::YesNoYesToAll:
            choices = {{t.yes, QMessageBox::YesRole, Answer::Yes},
                       {t.no, QMessageBox::NoRole, Answer::No},
                       {t.yesToAll, QMessageBox::YesRole, Answer::YesToAll}};
            break;
        case Buttons::YesNoYesToAllNoToAll:
            choices = {{t.yes, QMessageBox::YesRole, Answer::Yes},
                       {t.no, QMessageBox::NoRole, Answer::No},
                       {t.yesToAll, QMessageBox::YesRole, Answer::YesToAll},
                       {t.noToAll, QMessageBox::NoRole, Answer::NoToAll}};
            break;
        case Buttons::OkYesToAll:
            choices = {{t.ok, QMessageBox::AcceptRole, Answer::Ok},
                       {t.yesToAll, QMessageBox::YesRole, Answer::YesToAll}};
            break;
    }
    // Runs parallel to choices: the button at index i stands for the answer at index i. Each case
    // above gives at least one choice, which front() below relies on.
    std::vector<QPushButton*> added;
    for (const Choice& c : choices)
        added.push_back(box.addButton(c.text, c.role));
    box.setDefaultButton(added.front());
    // Escape takes the most cautious answer offered.
    size_t escape = 0;
    // Yes/No/Cancel moves escape from 0 to 1 to 2. Yes/No/YesToAll/NoToAll stops at 1, since
    // NoToAll is not considered, and Ok/YesToAll stays at 0, which is Ok.
    for (size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].answer == Answer::Cancel)
            escape = i;
        else if (choices[i].answer == Answer::No && choices[escape].answer != Answer::Cancel)
            escape = i;
    }
    box.setEscapeButton(added[escape]);
    box.exec();
    // Buttons are compared by pointer, because two of them can share a role. If none of them was
    // clicked, the Escape answer is returned.
    for (size_t i = 0; i < added.size(); ++i)
        if (box.clickedButton() == added[i]) return choices[i].answer;
    return choices[escape].answer;
}

}  // namespace kestrova::ui
