#pragma once
// The full-screen window: no border, black, on top, over the whole monitor; the video is moved
// into it while it is open. Any key closes it; the mouse wheel steps the volume.
#include <QWidget>

namespace kestrova::ui {

class TFullScreenForm : public QWidget {
    Q_OBJECT
  public:
    explicit TFullScreenForm(const QRect& monitor);

  signals:
    void keyPressed();
    void wheelDown();
    void wheelUp();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace kestrova::ui
