#pragma once
// The rich hint's panel (TFrameHint): a plain-text label with, below it, the picon when there is
// one. Created once and reused for every hint.
#include <QFrame>
#include <QImage>
#include <QString>
#include <cstdint>

class QLabel;

namespace kestrova::ui {

class HintPanel : public QFrame {
    Q_OBJECT
  public:
    explicit HintPanel(QWidget* parent = nullptr);

    // A list hint: the text, then the picon drawn unscaled on the background colour (0x00BBGGRR
    // as stored). A null picture shows none.
    void showListHint(const QString& text, const QImage& picon, uint32_t piconBackColor);
    // The video panel's hint: wrapped text in a label of 600 x 300 pixels, no picture.
    void showVideoHint(const QString& text);

    QLabel* label() const { return label_; }
    QLabel* picture() const { return picture_; }
    bool hasPicture() const;

  private:
    void layoutPanel(bool withPicture);

    QLabel* label_;
    QLabel* picture_;
};

// The picon file of a stem in the picon folder; a null image when it does not exist.
QImage LoadHintPicon(const QString& piconFolder, const QString& stem);

}  // namespace kestrova::ui
