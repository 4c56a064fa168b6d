#include "DetailsWidgets.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "PiconNames.h"

namespace kestrova::ui {

void SetBytes(QLineEdit* edit, const std::string& bytes) {
    edit->setText(FromBytes(bytes));
    edit->setCursorPosition(0);
}

std::string EnteredBytes(const QLineEdit* edit, const std::string& shown) {
    return edit->text() == FromBytes(shown) ? shown : ToBytes(edit->text());
}

void FillChoices(QComboBox* box, const std::vector<const char*>& english, UiPort& ui, int selected) {
    const QSignalBlocker block(box);
    box->clear();
    for (const char* text : english)
        box->addItem(FromBytes(ui.tr(text)));
    SetChoice(box, selected);
}

void SetChoice(QComboBox* box, int item) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(item >= 0 && item < box->count() ? item : -1);
}

int Choice(const QComboBox* box) {
    return box->currentIndex() < 0 ? kNoChoice : box->currentIndex();
}

void FillPositions(QComboBox* box, const std::vector<PositionChoice>& choices,
                   std::optional<int32_t> selected, UiPort& ui) {
    const QSignalBlocker block(box);
    box->clear();
    for (const PositionChoice& c : choices) {
        const bool fixed = c.position == kPosCable || c.position == kPosTerrestrial;
        box->addItem(FromBytes(fixed ? ui.tr(c.text) : c.text), c.position);
    }
    box->setCurrentIndex(selected ? box->findData(*selected) : -1);
}

std::optional<int32_t> ChosenPosition(const QComboBox* box) {
    if (box->currentIndex() < 0) return std::nullopt;
    return box->currentData().toInt();
}

void ApplySystem(QComboBox* system, QComboBox* modulation, QComboBox* rolloff, QComboBox* pilot,
                 const std::vector<QWidget*>& labels) {
    const bool s2 = Choice(system) == static_cast<int>(SatSystem::DvbS2);
    for (QComboBox* box : {modulation, rolloff, pilot}) {
        if (!s2) SetChoice(box, kNoChoice);
        box->setEnabled(s2 && system->isEnabled());
    }
    for (QWidget* l : labels)
        l->setEnabled(s2);
}

bool ShowPicon(QLabel* label, const std::string& file, int32_t backColor) {
    QImage image;
    if (file.empty() || !QFileInfo::exists(FromBytes(file)) || !image.load(FromBytes(file))) {
        label->clear();
        label->hide();
        return false;
    }
    image = image.convertToFormat(QImage::Format_RGBA8888);
    RgbaPicture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        std::copy(line, line + picture.width * 4,
                  picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width * 4);
    }
    const RgbaPicture flat = OnBackground(picture, backColor);
    QImage shown(flat.pixels.data(), flat.width, flat.height, flat.width * 4, QImage::Format_RGBA8888);
    label->setPixmap(QPixmap::fromImage(shown.copy()));
    label->show();
    return true;
}

}  // namespace kestrova::ui
