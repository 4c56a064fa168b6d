/*
 * Moves values between the editors' fields and their widgets. ShowTuning and EnteredTuning are
 * counterparts: the first fills the widgets, the second reads them back and needs the fields shown
 * before, so that untouched text returns its original bytes. Most lists stand for their value by
 * item index, while the position list carries it as item data. Lists are filled with their signals
 * blocked, so a dialog has to call ApplyTuningSystem afterwards to match the enabled states to the
 * system.
 */
#include "DetailsWidgets.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "PiconNames.h"
#include "ScreenTexts.h"

namespace kestrova::ui {

void SetBytes(QLineEdit* edit, const std::string& bytes) {
    edit->setText(FromBytes(bytes));
    // setText leaves the cursor at the end, where a long text would show its tail instead of its
    // beginning.
    edit->setCursorPosition(0);
}

std::string EnteredBytes(const QLineEdit* edit, const std::string& shown) {
    // The comparison is on the decoded text. Bytes that cannot be decoded would change if encoded
    // again, so an equal text gives back the shown bytes instead.
    return edit->text() == FromBytes(shown) ? shown : ToBytes(edit->text());
}

void FillChoices(QComboBox* box, const std::vector<const char*>& english, UiPort& ui, int selected) {
    // The first item added to an empty list becomes current. Unblocked, that would emit
    // currentIndexChanged and run the dialogs' system handler in the middle of filling.
    const QSignalBlocker block(box);
    box->clear();
    for (const char* text : english)
        box->addItem(FromBytes(ui.tr(text)));
    SetChoice(box, selected);
}

void SetChoice(QComboBox* box, int item) {
    const QSignalBlocker block(box);
    // An index outside the list selects nothing: item 5 in a list of 3 becomes -1, which Choice
    // then reports as kNoChoice.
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
        // Only the cable and terrestrial entries are translated; other position texts go in as
        // they stand.
        const bool fixed = c.position == kPosCable || c.position == kPosTerrestrial;
        box->addItem(FromBytes(fixed ? ui.tr(c.text) : c.text), c.position);
    }
    // findData gives -1 for a position that is not in the list, so it shows as no selection and
    // ChosenPosition returns nullopt.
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
        // Values of an earlier DVB-S2 choice must not reach EnteredTuning. Switching to DVB-S and
        // back therefore leaves the three lists empty.
        if (!s2) SetChoice(box, kNoChoice);
        // When the system list itself is disabled, as for a read-only transponder, these stay
        // disabled even with DVB-S2. The labels follow the system alone.
        box->setEnabled(s2 && system->isEnabled());
    }
    for (QWidget* l : labels)
        l->setEnabled(s2);
}

void ShowTuning(const TuningWidgets& w, const TuningFields& f, const std::vector<PositionChoice>& positions,
                UiPort& ui) {
    FillPositions(w.position, positions, f.position, ui);
    SetBytes(w.transponderId, f.transponderId);
    SetBytes(w.networkId, f.networkId);
    SetBytes(w.namespaceText, f.namespaceText);
    SetBytes(w.frequency, f.frequency);
    SetBytes(w.symbolRate, f.symbolRate);
    FillChoices(w.polarisation, PolarisationTexts(), ui, f.polarisation);
    FillChoices(w.fec, FecTexts(), ui, f.fec);
    FillChoices(w.inversion, InversionTexts(), ui, f.sat.inversion);
    SetBytes(w.flags, f.sat.flags);
    FillChoices(w.system, SystemTexts(), ui, f.sat.system);
    FillChoices(w.modulation, ModulationTexts(), ui, f.sat.modulation);
    FillChoices(w.rolloff, RolloffTexts(), ui, f.sat.rolloff);
    FillChoices(w.pilot, PilotTexts(), ui, f.sat.pilot);
    SetBytes(w.otherParameters, f.otherParameters);
    w.otherParameters->setToolTip(PlainToolTip(FromBytes(ui.tr(kOtherParametersHint))));
}

TuningFields EnteredTuning(const TuningWidgets& w, const TuningFields& shown,
                           const std::vector<PositionChoice>& positions) {
    // Numeric fields lose surrounding blanks and are encoded anew. Flags and other parameters go
    // through EnteredBytes below, because their blanks and bytes must survive.
    auto number = [](const QLineEdit* edit) { return ToBytes(edit->text().trimmed()); };
    TuningFields f;
    f.position = ChosenPosition(w.position);
    if (f.position) {
        // The text comes from the choice list, not from the box, whose cable and terrestrial items
        // may be translated. FillCalculatedNamespace passes this text on.
        if (auto i = ChoiceOf(positions, *f.position)) f.positionText = positions[*i].text;
    }
    f.transponderId = number(w.transponderId);
    f.networkId = number(w.networkId);
    f.namespaceText = number(w.namespaceText);
    f.frequency = number(w.frequency);
    f.symbolRate = number(w.symbolRate);
    f.polarisation = Choice(w.polarisation);
    f.fec = Choice(w.fec);
    f.sat.inversion = Choice(w.inversion);
    f.sat.flags = EnteredBytes(w.flags, shown.sat.flags);
    f.sat.system = Choice(w.system);
    f.sat.modulation = Choice(w.modulation);
    f.sat.rolloff = Choice(w.rolloff);
    f.sat.pilot = Choice(w.pilot);
    f.otherParameters = EnteredBytes(w.otherParameters, shown.otherParameters);
    return f;
}

void ShowTuningRows(const TuningWidgets& w, bool satellite, bool v4) {
    for (QWidget* x :
         std::initializer_list<QWidget*>{w.lSymbolRate, w.symbolRate, w.lPolarisation, w.polarisation, w.lFec,
                                         w.fec, w.lInversion, w.inversion})
        x->setVisible(satellite);
    // This group follows v4 alone: passing true for a cable or terrestrial transponder would show
    // it.
    for (QWidget* x : std::initializer_list<QWidget*>{w.lFlags, w.flags, w.lSystem, w.system, w.lModulation,
                                                      w.modulation, w.lRolloff, w.rolloff, w.lPilot, w.pilot})
        x->setVisible(v4);
    // Satellites rebuild their other parameters from the lists.
    w.lOtherParameters->setVisible(!satellite);
    w.otherParameters->setVisible(!satellite);
}

void ApplyTuningSystem(const TuningWidgets& w) {
    ApplySystem(w.system, w.modulation, w.rolloff, w.pilot, {w.lModulation, w.lRolloff, w.lPilot});
}

void FillCalculatedNamespace(const TuningWidgets& w, const TuningFields& entered, std::string_view stype,
                             int settingsVersion, UiPort& ui) {
    auto result = CalculateNamespace(
        stype, {entered.transponderId, entered.networkId, entered.positionText, entered.frequency},
        settingsVersion);
    // The result holds either a message or the namespace text. With a message the field keeps what
    // it had.
    if (const char* const* message = std::get_if<const char*>(&result)) {
        ui.message(BoxKind::Error, ui.tr(*message));
        return;
    }
    SetBytes(w.namespaceText, std::get<std::string>(result));
}

bool ShowPicon(QLabel* label, const std::string& file, int32_t backColor) {
    QImage image;
    // An empty name, a missing file and an unreadable picture end alike. Clearing the label also
    // drops the picon of the service shown before.
    if (file.empty() || !QFileInfo::exists(FromBytes(file)) || !image.load(FromBytes(file))) {
        label->clear();
        label->hide();
        return false;
    }
    // Gives four bytes per pixel in the order red, green, blue, alpha, which the sizes and copies
    // below rely on.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    RgbaPicture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.pixels.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4);
    // Rows are copied singly because the image has its own line stride, while the target is
    // packed: with a width of 100, row 2 starts at byte 2 * 100 * 4 = 800.
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        std::copy(line, line + picture.width * 4,
                  picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width * 4);
    }
    const RgbaPicture flat = OnBackground(picture, backColor);
    // This image only borrows the pixels of flat, which ends with the function; copy() gives the
    // pixmap data of its own.
    QImage shown(flat.pixels.data(), flat.width, flat.height, flat.width * 4, QImage::Format_RGBA8888);
    label->setPixmap(QPixmap::fromImage(shown.copy()));
    label->show();
    return true;
}

}  // namespace kestrova::ui
