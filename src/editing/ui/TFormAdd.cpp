/*
 * Lets the user type a new bouquet name or pick a listed one, and hands the choice to the caller.
 * The widgets mirror rules_: choose() runs FormShow, which loads rules_ and copies it into the
 * widgets, and OK copies the widgets back. The result is read from rules_ once the dialog was
 * accepted.
 */
#include "TFormAdd.h"

#include <QListWidget>
#include <QPushButton>

#include "EditingLists.h"
#include "QtText.h"
#include "QtUiPort.h"
#include "ui_TFormAdd.h"

namespace kestrova::ui {

TFormAdd::TFormAdd(EditingLists& lists, QWidget* parent)
    : QDialog(parent), lists_(lists), ui_(std::make_unique<Ui::TFormAdd>()) {
    ui_->setupUi(this);
    connect(ui_->lbBouquets, &QListWidget::itemSelectionChanged, this, &TFormAdd::lbBouquetsClick);
    connect(ui_->bOK, &QPushButton::clicked, this, &TFormAdd::bOKClick);
    connect(ui_->bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because unique_ptr needs the complete Ui::TFormAdd, which the header only
// forward-declares.
TFormAdd::~TFormAdd() = default;

void TFormAdd::FormShow(const std::string& proposal) {
    setWindowTitle(FromBytes(lists_.context().ui.tr("Add to bouquet")));
    rules_.show(lists_.context().set, proposal);
    // Without the block, selecting a row below would run lbBouquetsClick and wipe the proposed
    // name.
    const QSignalBlocker block(ui_->lbBouquets);
    ui_->lbBouquets->clear();
    for (const std::string& name : rules_.names())
        ui_->lbBouquets->addItem(FromBytes(name));
    ui_->eBouquet->setText(FromBytes(rules_.newName()));
    if (std::optional<size_t> i = rules_.selected()) {
        ui_->lbBouquets->setCurrentRow(static_cast<int>(*i));
        ui_->lbBouquets->scrollToItem(ui_->lbBouquets->currentItem());
    } else {
        ui_->lbBouquets->clearSelection();
    }
    ui_->eBouquet->setFocus();
}

std::optional<AddBouquetResult> TFormAdd::choose(const std::string& proposal) {
    FormShow(proposal);
    if (exec() != QDialog::Accepted) return std::nullopt;
    return rules_.result();
}

void TFormAdd::lbBouquetsClick() {
    // A chosen existing bouquet wins over a typed name.
    if (!ui_->lbBouquets->selectedItems().isEmpty()) ui_->eBouquet->clear();
}

void TFormAdd::bOKClick() {
    std::optional<size_t> chosen;
    // The selection decides, because a list can keep a current row after its selection is cleared.
    if (!ui_->lbBouquets->selectedItems().isEmpty())
        chosen = static_cast<size_t>(ui_->lbBouquets->currentRow());
    rules_.select(chosen);
    rules_.setNewName(ToBytes(ui_->eBouquet->text()));
    ListsContext c = lists_.context();
    // When the rules refuse, the dialog stays open with its input.
    if (rules_.ok(c)) accept();
}

}  // namespace kestrova::ui
