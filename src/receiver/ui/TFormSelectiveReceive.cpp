/*
 * A modal dialog ties five check boxes to boolean settings. Showing it loads the ticks from the
 * settings store, and OK writes them back before testing that something is ticked. choose() runs
 * that cycle and hands the ticked groups to its caller, or nothing when the dialog is rejected.
 */
#include "TFormSelectiveReceive.h"

#include <QCheckBox>

#include "ui_TFormSelectiveReceive.h"

namespace kestrova::ui {

namespace {
// Pairs a check box, as a pointer to a member of the generated form, with its settings value name,
// so that loading and storing walk the same table and cannot drift apart.
struct Choice {
    QCheckBox* Ui::TFormSelectiveReceive::*box;
    const char* value;
};
constexpr Choice kChoices[] = {
    {&Ui::TFormSelectiveReceive::cbServices, "FTP Receive Services"},
    {&Ui::TFormSelectiveReceive::cbBouquets, "FTP Receive Bouquets"},
    {&Ui::TFormSelectiveReceive::cbUserBouquetsTV, "FTP Receive User Bouquets TV"},
    {&Ui::TFormSelectiveReceive::cbUserBouquetsRadio, "FTP Receive User Bouquets Radio"},
    {&Ui::TFormSelectiveReceive::cbSatellitesXML, "FTP Receive satellitesXML"},
};
}  // namespace

TFormSelectiveReceive::TFormSelectiveReceive(SettingsStore& settings, UiPort& port,
                                             const Translator& translator, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TFormSelectiveReceive>()),
      settings_(settings),
      port_(port),
      translator_(translator) {
    ui_->setupUi(this);
    setModal(true);
    // Escape is the Abort button.
    connect(ui_->bAbort, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->bOK, &QPushButton::clicked, this, &TFormSelectiveReceive::bOKClick);
    ui_->bOK->setDefault(true);
}

TFormSelectiveReceive::~TFormSelectiveReceive() = default;

std::string TFormSelectiveReceive::ztLngTrns(std::string_view english) const {
    return translator_.ztLngTrns("FormSelectiveReceive", english);
}

void TFormSelectiveReceive::showEvent(QShowEvent* event) {
    // Reloads the ticks from the settings, so changes dropped with Abort do not reappear at the
    // next showing.
    FormShow();
    QDialog::showEvent(event);
}

void TFormSelectiveReceive::FormShow() {
    setWindowTitle(QString::fromStdString(ztLngTrns("Select the files to receive from the Dreambox")));
    for (const Choice& c : kChoices)
        (ui_.get()->*c.box)->setChecked(settings_.readBool(c.value, false, true));
}

ReceiveGroups TFormSelectiveReceive::groups() const {
    // The values are positional and must follow the member order of ReceiveGroups; a swapped pair
    // of booleans would still compile.
    return ReceiveGroups{ui_->cbServices->isChecked(), ui_->cbBouquets->isChecked(),
                         ui_->cbUserBouquetsTV->isChecked(), ui_->cbUserBouquetsRadio->isChecked(),
                         ui_->cbSatellitesXML->isChecked()};
}

void TFormSelectiveReceive::store() {
    for (const Choice& c : kChoices)
        settings_.writeBool(c.value, (ui_.get()->*c.box)->isChecked());
}

void TFormSelectiveReceive::bOKClick() {
    // Stored before the test below, so even an empty selection is remembered while the dialog
    // stays open.
    store();
    if (!groups().any()) {
        port_.message(BoxKind::Error, ztLngTrns("No selection for the files to receive has been made."));
        return;
    }
    accept();
}

std::optional<ReceiveGroups> TFormSelectiveReceive::choose() {
    if (exec() != QDialog::Accepted) return std::nullopt;
    return groups();
}

}  // namespace kestrova::ui
