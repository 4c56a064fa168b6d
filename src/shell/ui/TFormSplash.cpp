/*
 * Shows a frameless start-up window with the version and holds the caller in a local event loop
 * for the given time.
 */
#include "TFormSplash.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include "ui_TFormSplash.h"

namespace kestrova::ui {

TFormSplash::TFormSplash(const std::string& version, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TFormSplash>()) {
    ui_->setupUi(this);
    ui_->_lVersion->setText("Version " + QString::fromStdString(version));
    ui_->pnlSplash->setStyleSheet("#pnlSplash { background: white; }");
}

TFormSplash::~TFormSplash() = default;

void TFormSplash::showAndPause(int pauseMs) {
    // The size is fixed before the move, as centring uses rect(). A hint of 300x200 gives 380x200.
    setFixedSize(sizeHint().expandedTo(QSize(380, 160)));
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    setWindowState(Qt::WindowNoState);
    show();
    QElapsedTimer t;
    t.start();
    // Handlers of other pending events can run inside this loop; a pause of 0 or less skips it.
    while (t.elapsed() < pauseMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace kestrova::ui
