/*
 * Puts a hint's text, and under it an optional picture, into one tooltip window that is reused.
 * Each show call sets the label and the pixmap first and then calls layoutPanel, which computes
 * the sizes from those two. Placing the panel on the screen and making it visible are left to the
 * caller.
 */
#include "HintPanel.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace kestrova::ui {

HintPanel::HintPanel(QWidget* parent)
    : QFrame(parent, Qt::ToolTip), label_(new QLabel(this)), picture_(new QLabel(this)) {
    setObjectName("TFrameHint");
    label_->setObjectName("sLabel1");
    picture_->setObjectName("Image1");
    // Names come from files and the receiver: never markup.
    label_->setTextFormat(Qt::PlainText);
    label_->move(5, 5);
    picture_->hide();
}

bool HintPanel::hasPicture() const {
    // isHidden asks for the picture's own flag, so the answer also holds while the panel itself is
    // not on screen.
    return !picture_->isHidden() && !picture_->pixmap().isNull();
}

// A 100 x 20 label with a 220 x 132 picture puts the picture at y = 30 and makes the panel 230 x
// 167.
void HintPanel::layoutPanel(bool withPicture) {
    const QSize l = label_->size();
    if (withPicture) {
        const QSize p = picture_->pixmap().size();
        picture_->setGeometry(5, 5 + l.height() + 5, p.width(), p.height());
        picture_->show();
        resize(std::max(l.width(), p.width()) + 10, l.height() + p.height() + 15);
    } else {
        picture_->hide();
        resize(l.width() + 10, l.height() + 10);
    }
}

void HintPanel::showListHint(const QString& text, const QImage& picon, uint32_t piconBackColor) {
    label_->setWordWrap(false);
    label_->setText(text);
    label_->adjustSize();
    if (picon.isNull()) {
        picture_->clear();
        layoutPanel(false);
        return;
    }
    QImage canvas(picon.size(), QImage::Format_ARGB32);
    // The low byte is red. The fill shows through wherever the picon is transparent.
    canvas.fill(QColor(static_cast<int>(piconBackColor & 0xff),
                       static_cast<int>((piconBackColor >> 8) & 0xff),
                       static_cast<int>((piconBackColor >> 16) & 0xff)));
    QPainter painter(&canvas);
    painter.drawImage(0, 0, picon);
    painter.end();
    picture_->setPixmap(QPixmap::fromImage(canvas));
    layoutPanel(true);
}

void HintPanel::showVideoHint(const QString& text) {
    label_->setWordWrap(true);
    label_->resize(600, 300);
    label_->setText(text);
    picture_->clear();
    layoutPanel(false);
}

QImage LoadHintPicon(const QString& piconFolder, const QString& stem) {
    // An empty folder would make QDir look in the current directory.
    if (piconFolder.isEmpty() || stem.isEmpty()) return {};
    const QString path = QDir(piconFolder).filePath(stem + QStringLiteral(".png"));
    if (!QFileInfo(path).isFile()) return {};
    return QImage(path);
}

}  // namespace kestrova::ui
