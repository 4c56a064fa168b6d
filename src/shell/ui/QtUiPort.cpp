/*
 * Passes the port's calls on to the main window: log lines to its run log, lookups to its
 * translator, boxes to its box parent. Text bound for a dialog is UTF-8 bytes and goes through
 * FromBytes first. inputBox builds its own dialog and returns only when the user has closed it.
 */
#include "QtUiPort.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLabel>

#include "BoxTexts.h"
#include "QtText.h"
#include "TFormMain.h"

namespace kestrova::ui {

void QtUiPort::log(char severity, std::string_view text) {
    main_.runLog().log(severity, text);
}

std::string QtUiPort::tr(std::string_view english, std::initializer_list<std::string_view> args) {
    // The lookup is made under "FormMain" for every caller, inputBox's button texts included.
    return main_.translator().ztLngTrns("FormMain", english, args);
}

void QtUiPort::message(BoxKind kind, std::string_view text) {
    ShowBox(main_.boxParent(), kind, FromBytes(text), Buttons::Ok);
}

Answer QtUiPort::ask(BoxKind kind, std::string_view text, Buttons buttons) {
    return ShowBox(main_.boxParent(), kind, FromBytes(text), buttons);
}

bool QtUiPort::inputBox(std::string_view caption, std::string_view prompt, std::string& value) {
    QInputDialog box(main_.boxParent());
    box.setObjectName("InputBox");
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(FromBytes(caption));
    box.setLabelText(FromBytes(prompt));
    // The prompt and the value are shown as they stand, never as markup.
    for (QLabel* l : box.findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);
    box.setTextValue(FromBytes(value));
    box.setOkButtonText(FromBytes(tr("OK")));
    box.setCancelButtonText(FromBytes(tr("Cancel")));
    // Cancelling leaves the caller's value as it was; it is replaced only after the box was
    // accepted.
    if (box.exec() != QDialog::Accepted) return false;
    QByteArray text = box.textValue().toUtf8();
    value.assign(text.constData(), static_cast<size_t>(text.size()));
    return true;
}

bool QtUiPort::selectDir(std::string& folder, bool allowCreate) {
    return main_.SelDir(folder, allowCreate);
}

void QtUiPort::showWait(WaitCommand cmd, int min, int max, int pos) {
    main_.ShowWait(cmd, min, max, pos);
}

void QtUiPort::setStatusPanel(int panel, std::string_view text) {
    main_.setStatusPanel(panel, text);
}

void QtUiPort::setToolbarEnabled(bool enabled) {
    main_.setToolbarEnabled(enabled);
}

void QtUiPort::processEvents() {
    // Repaints and timers still run here, but clicks and key presses stay queued for a later pass,
    // so user input cannot start a second action in the middle of a long one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace kestrova::ui
