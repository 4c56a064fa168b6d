/*
 * One dialog serves both adding and editing a stream entry. prepare() takes the mode and entry and
 * fills the fields, run() then shows the dialog modally, and OK accepts only when the entry check
 * reports no failure. The fields themselves hold the edited data: input() reads them afresh for
 * the check and again for the result.
 */
#include "TFormStreamEdit.h"

#include <algorithm>

#include "ScreenTexts.h"
#include "ui_TFormStreamEdit.h"

namespace kestrova::ui {

namespace {
QString FromBytes(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
std::string ToBytes(const QString& s) {
    return s.toUtf8().toStdString();
}
}  // namespace

TFormStreamEdit::TFormStreamEdit(UiPort& port, const Translator& translator,
                                 const std::vector<ScreenText>& texts, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFormStreamEdit>()), port_(port), translator_(translator) {
    ui_->setupUi(this);
    setModal(true);
    ui_->eURL->setMaxLength(static_cast<int>(kMaxStreamUrl));
    // The toggled signal fires when the button goes on and when it goes off, so this one
    // connection follows the choice in both directions.
    connect(ui_->rbDvbTs, &QRadioButton::toggled, this, [this] { sRadioStreamTypeClick(); });
    connect(ui_->bOK, &QPushButton::clicked, this, &TFormStreamEdit::bOKClick);
    connect(ui_->bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Translated once when created.
    KeepBuiltInTexts(this);
    if (!texts.empty()) ApplyScreenTexts(this, texts);
    // Sets the first visibility by hand, since no toggled signal has arrived yet.
    sRadioStreamTypeClick();
}

TFormStreamEdit::~TFormStreamEdit() = default;

std::string TFormStreamEdit::ztLngTrns(std::string_view english) const {
    return translator_.ztLngTrns("FormStreamEdit", english);
}

void TFormStreamEdit::prepare(Mode mode, const StreamEntryInput& entry) {
    mode_ = mode;
    entry_ = entry;
    ui_->bOK->setText(FromBytes(ztLngTrns(mode == Mode::Add ? "Add" : "Save")));
    FormShow();
}

std::optional<StreamEntryInput> TFormStreamEdit::run(Mode mode, const StreamEntryInput& entry) {
    prepare(mode, entry);
    if (exec() != QDialog::Accepted) return std::nullopt;
    // Closing only hides the dialog, so the widgets still hold the text that passed the check in
    // bOKClick.
    return input();
}

void TFormStreamEdit::showEvent(QShowEvent* event) {
    setWindowTitle(FromBytes(ztLngTrns("IPTV/Streaming Service Details")));
    QDialog::showEvent(event);
}

void TFormStreamEdit::FormShow() {
    setWindowTitle(FromBytes(ztLngTrns("IPTV/Streaming Service Details")));
    if (mode_ == Mode::Edit) {
        (entry_.dvb ? ui_->rbDvbTs : ui_->rbNonTs)->setChecked(true);
        ui_->eName->setText(FromBytes(entry_.name));
        ui_->eURL->setText(FromBytes(entry_.url));
        ui_->eSID->setText(FromBytes(entry_.sid));
        ui_->eTSID->setText(FromBytes(entry_.tsid));
        ui_->eNID->setText(FromBytes(entry_.nid));
        ui_->eType->setText(FromBytes(entry_.type));
        ui_->eNamespace->setText(FromBytes(entry_.nameSpace));
        QRadioButton* choice[] = {ui_->rbData, ui_->rbTV, ui_->rbRadio};
        // The array order gives the choice numbers 0, 1 and 2 that input() returns. An
        // out-of-range number is clamped: 5 becomes 2 and selects rbRadio, -1 becomes 0 and
        // selects rbData.
        choice[std::clamp(entry_.serviceTypeChoice, 0, 2)]->setChecked(true);
    } else {
        for (QLineEdit* e :
             {ui_->eName, ui_->eURL, ui_->eSID, ui_->eTSID, ui_->eNID, ui_->eType, ui_->eNamespace})
            e->clear();
        // The service type goes back to TV for a new entry, while the stream type buttons are left
        // untouched and so keep their last choice.
        ui_->rbTV->setChecked(true);
    }
    // Needed even after setChecked above: a button that was already checked sends no toggled
    // signal.
    sRadioStreamTypeClick();
    ui_->eName->setFocus();
}

void TFormStreamEdit::sRadioStreamTypeClick() {
    const bool dvb = ui_->rbDvbTs->isChecked();
    ui_->sGroupBox2->setVisible(dvb);
    ui_->sRadioServiceType->setVisible(!dvb);
}

StreamEntryInput TFormStreamEdit::input() const {
    StreamEntryInput in;
    in.dvb = ui_->rbDvbTs->isChecked();
    in.name = ToBytes(ui_->eName->text());
    in.url = ToBytes(ui_->eURL->text());
    in.type = ToBytes(ui_->eType->text());
    in.sid = ToBytes(ui_->eSID->text());
    in.tsid = ToBytes(ui_->eTSID->text());
    in.nid = ToBytes(ui_->eNID->text());
    in.nameSpace = ToBytes(ui_->eNamespace->text());
    // The reverse of the array in FormShow: data is 0, radio is 2, and everything else counts as
    // TV with 1.
    in.serviceTypeChoice = ui_->rbData->isChecked() ? 0 : ui_->rbRadio->isChecked() ? 2 : 1;
    return in;
}

void TFormStreamEdit::bOKClick() {
    // A failure is an English text that is translated for the message box; returning without
    // accept() keeps the dialog and its input open for correction.
    if (auto failure = CheckStreamEntryInput(input())) {
        port_.message(BoxKind::Error, ztLngTrns(*failure));
        return;
    }
    accept();
}

}  // namespace kestrova::ui
