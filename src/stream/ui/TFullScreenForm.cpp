/*
 * A black window over one monitor that turns keys and wheel turns into signals. It neither closes
 * itself nor changes the volume; the receiver of the signals does that.
 */
#include "TFullScreenForm.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace kestrova::ui {

TFullScreenForm::TFullScreenForm(const QRect& monitor)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("FullScreenForm");
    // Closing deletes the window with its children, so a video still inside would go too.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setGeometry(monitor);
    setFocusPolicy(Qt::StrongFocus);
}

void TFullScreenForm::keyPressEvent(QKeyEvent* event) {
    event->accept();
    emit keyPressed();
}

void TFullScreenForm::wheelEvent(QWheelEvent* event) {
    const int dy = event->angleDelta().y();
    // One signal per event whatever the size of the turn; a purely horizontal turn gives 0 and no
    // signal.
    if (dy < 0) emit wheelDown();
    if (dy > 0) emit wheelUp();
    event->accept();
}

void TFullScreenForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    activateWindow();
    setFocus();
}

}  // namespace kestrova::ui
