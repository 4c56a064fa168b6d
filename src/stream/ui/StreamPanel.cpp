/*
 * Builds the video panel with fixed coordinates instead of a layout and gets the picture onto the
 * screen in one of two ways. In native mode the player draws into the video widget's own window
 * and Qt paints nothing there. Otherwise pictureArrived copies the waiting frame into a QImage,
 * which paintEvent later draws. Right presses on the video and on the bare panel leave through the
 * same rightPressed signal, while the buttons are only created and placed here and get their
 * actions from whoever uses the accessors.
 */
#include "StreamPanel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>

#include "PanelGeometry.h"

namespace kestrova::ui {

VideoWidget::VideoWidget(QWidget* parent, bool nativeWindow) : QWidget(parent), native_(nativeWindow) {
    setObjectName("Player");
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    if (native_) {
        // The player draws into this window; Qt never paints over it.
        setAttribute(Qt::WA_NativeWindow);
        // Without this Qt would turn the parent widgets into native windows as well.
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
}

VideoWidget::~VideoWidget() {
    // Called from the destructor body, so the base class has not yet destroyed the native window
    // and the members are still alive.
    if (beforeDestroy) beforeDestroy();
}

void VideoWidget::pictureArrived() {
    // With no frame source or nothing new, the last picture stays and no repaint is asked for.
    if (!frames_ || !frames_->takeFresh()) return;
    frames_->withFront([this](const uint32_t* px, unsigned w, unsigned h) {
        // The image only borrows the pixels. Its line length is given in bytes at four per pixel,
        // so a 720 pixel wide frame has lines of 2880 bytes.
        const QImage view(reinterpret_cast<const uchar*>(px), static_cast<int>(w), static_cast<int>(h),
                          static_cast<qsizetype>(w) * 4, QImage::Format_RGB32);
        // The deep copy is needed because paintEvent runs after withFront has returned, when the
        // borrowed pixels may no longer be used.
        picture_ = view.copy();
    });
    update();
}

void VideoWidget::clearPicture() {
    picture_ = QImage();
    update();
}

// Qt expects a null engine from a widget with WA_PaintOnScreen that something else draws.
QPaintEngine* VideoWidget::paintEngine() const {
    return native_ ? nullptr : QWidget::paintEngine();
}

void VideoWidget::paintEvent(QPaintEvent*) {
    if (native_) return;
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // The picture is stretched to the whole widget, so its proportions depend on the size given to
    // placeVideo.
    if (!picture_.isNull()) p.drawImage(rect(), picture_);
}

void VideoWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) emit rightPressed(event->globalPosition().toPoint());
    // Accepting the press keeps it from going on to the panel, which would emit rightPressed a
    // second time for one click.
    event->accept();
}

void VideoWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleClicked();
    event->accept();
}

namespace {

QToolButton* Button(QWidget* parent, const char* name, const char* text, int x) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    b->setGeometry(x, 5, 24, 24);
    return b;
}

}  // namespace

StreamPanel::StreamPanel(QWidget* parent, bool nativeVideo) : QWidget(parent) {
    setObjectName("ZtPanelRO");
    video_ = new VideoWidget(this, nativeVideo);
    volumeDown_ = Button(this, "VolumeDownStream", "-", 2);
    volumeUp_ = Button(this, "VolumeUpStream", "+", 28);
    muteOn_ = Button(this, "MuteOnStream", "M", 54);
    muteOn_->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    // Shares the place of the other mute button at x 54, so one of the two has to be hidden
    // whenever the other is shown.
    muteOff_ = Button(this, "MuteOffStream", "U", 54);
    muteOff_->setIcon(style()->standardIcon(QStyle::SP_MediaVolumeMuted));
    muteOff_->hide();
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName("VolumeStream");
    gauge_->setRange(0, 100);
    gauge_->setTextVisible(false);
    gauge_->setGeometry(82, 11, 60, 12);
    service_ = new QLabel(this);
    service_->setObjectName("_StreamService");
    event_ = new QLabel(this);
    event_->setObjectName("_StreamEvent");
    for (QLabel* l : {service_, event_}) {
        l->setTextFormat(Qt::PlainText);
        l->move(l == service_ ? 150 : kEventLabelStartX, 9);
    }
    close_ = Button(this, "CloseStream", "x", 0);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    // The x of 0 holds only until the first resizeEvent, which places the button from the panel's
    // width.
    close_->setGeometry(0, 5, 18, 18);
    video_->move(kVideoLeft, kVideoTop);
    connect(video_, &VideoWidget::rightPressed, this, &StreamPanel::rightPressed);
}

void StreamPanel::setLabels(const QString& service, const QString& event, bool eventAfterService) {
    service_->setText(service);
    service_->adjustSize();
    event_->setText(event);
    event_->adjustSize();
    // The width is that of the new text, thanks to adjustSize above. A name label at x 150 that is
    // 90 wide puts the title at 240.
    const int x = eventAfterService ? service_->x() + service_->width() : kEventLabelStartX;
    event_->move(x, event_->y());
}

void StreamPanel::placeVideo(int width, int height) {
    // While the video sits in another window, panel coordinates would misplace it there, so the
    // call does nothing.
    if (video_->parentWidget() != this) return;
    video_->setGeometry(kVideoLeft, kVideoTop, width, height);
}

void StreamPanel::retranslate(const std::function<QString(const char*)>& tr) {
    volumeDown_->setToolTip(tr("Volume down"));
    volumeUp_->setToolTip(tr("Volume up"));
    muteOn_->setToolTip(tr("Mute"));
    muteOff_->setToolTip(tr("Unmute"));
    gauge_->setToolTip(tr("Volume"));
    close_->setToolTip(tr("Close Stream"));
}

void StreamPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) emit rightPressed(event->globalPosition().toPoint());
    QWidget::mousePressEvent(event);
}

void StreamPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    close_->move(CloseButtonX(width()), close_->y());
    emit resized();
}

}  // namespace kestrova::ui
