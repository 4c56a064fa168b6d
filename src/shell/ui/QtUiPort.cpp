#include "QtUiPort.h"

#include <QCoreApplication>

#include "BoxTexts.h"
#include "TFormMain.h"

namespace kestrova::ui {

namespace {
QString FromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
}  // namespace

void QtUiPort::log(char severity, std::string_view text) {
    main_.runLog().log(severity, text);
}

std::string QtUiPort::tr(std::string_view english, std::initializer_list<std::string_view> args) {
    return main_.translator().ztLngTrns("FormMain", english, args);
}

void QtUiPort::message(BoxKind kind, std::string_view text) {
    ShowBox(main_.boxParent(), kind, FromBytes(text), Buttons::Ok);
}

Answer QtUiPort::ask(BoxKind kind, std::string_view text, Buttons buttons) {
    return ShowBox(main_.boxParent(), kind, FromBytes(text), buttons);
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
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace kestrova::ui
