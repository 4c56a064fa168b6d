#pragma once
// The video panel ZtPanelRO at the top of the right-hand pane: volume and mute buttons, the volume
// gauge, the service name and programme title, the close button and the video, placed freely as
// the panel's arithmetic puts them.
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "VideoFrames.h"

class QLabel;
class QProgressBar;
class QToolButton;

namespace kestrova::ui {

// The video ("Player"): a native window the player draws into (X11), or a widget that paints the
// player's frames. Mouse presses and double clicks reach the program either way.
class VideoWidget : public QWidget {
    Q_OBJECT
  public:
    VideoWidget(QWidget* parent, bool nativeWindow);
    ~VideoWidget() override;

    // Runs before the widget (and its native window, which a player may be drawing into) goes.
    std::function<void()> beforeDestroy;

    bool nativeWindow() const { return native_; }
    // Frames mode: where the pictures come from.
    void setFrames(std::shared_ptr<VideoFrames> frames) { frames_ = std::move(frames); }
    // A new picture is waiting (posted from the player's thread).
    void pictureArrived();
    // Black again (a stream stopped).
    void clearPicture();
    const QImage& picture() const { return picture_; }

  signals:
    void rightPressed(const QPoint& globalPos);
    void doubleClicked();

  protected:
    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    bool native_;
    std::shared_ptr<VideoFrames> frames_;
    QImage picture_;
};

class StreamPanel : public QWidget {
    Q_OBJECT
  public:
    StreamPanel(QWidget* parent, bool nativeVideo);

    VideoWidget* video() const { return video_; }
    QToolButton* volumeDown() const { return volumeDown_; }
    QToolButton* volumeUp() const { return volumeUp_; }
    QToolButton* muteOn() const { return muteOn_; }
    QToolButton* muteOff() const { return muteOff_; }
    QToolButton* closeButton() const { return close_; }
    QProgressBar* gauge() const { return gauge_; }
    QLabel* serviceLabel() const { return service_; }
    QLabel* eventLabel() const { return event_; }

    // The labels' texts (plain) and the title's place: after the name, or at its start place.
    void setLabels(const QString& service, const QString& event, bool eventAfterService);
    // The video's place inside the panel (while it is in the panel).
    void placeVideo(int width, int height);
    void retranslate(const std::function<QString(const char*)>& tr);

  signals:
    void rightPressed(const QPoint& globalPos);
    void resized();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    VideoWidget* video_;
    QToolButton* volumeDown_;
    QToolButton* volumeUp_;
    QToolButton* muteOn_;
    QToolButton* muteOff_;
    QProgressBar* gauge_;
    QLabel* service_;
    QLabel* event_;
    QToolButton* close_;
};

}  // namespace kestrova::ui
