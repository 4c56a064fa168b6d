/*
 * Edits the data of the transponder that a given service is on and lists the services of that
 * transponder. FormShow loads form_ and fills the widgets, bSaveClick saves the entered values,
 * and runEditTransponder puts exec() between them and reports the service count through
 * transponderSaved. The list is drawn from form_.services, so a header click sorts that vector and
 * builds the rows again. shown_ belongs to the caller and is only handed on to the save.
 */
#include "TFormTransponder.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include "Config.h"
#include "DetailsWidgets.h"
#include "Language.h"
#include "ScreenTexts.h"
#include "SetSession.h"
#include "UiPort.h"
#include "ui_TFormTransponder.h"

namespace kestrova::ui {

namespace {

// A colour as the settings store it (0x00BBGGRR).
QColor StoredColor(int c) {
    // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Shows the wait cursor for the length of a scope. Qt stacks override cursors, so each one set
// needs exactly one restore: the destructor provides it on early returns too, and a copy would
// restore twice.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

TFormTransponder::TFormTransponder(SetSession& session, UiPort& ui, Config& config, QWidget* parent)
    : QDialog(parent),
      session_(session),
      ui_(ui),
      config_(config),
      widgets_(std::make_unique<Ui::TFormTransponder>()) {
    widgets_->setupUi(this);
    setModal(true);
    connect(widgets_->bSave, &QPushButton::clicked, this, &TFormTransponder::bSaveClick);
    connect(widgets_->bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(widgets_->bCalcNamespace, &QPushButton::clicked, this, &TFormTransponder::bCalcNamespaceClick);
    connect(widgets_->cbSystem, &QComboBox::currentIndexChanged, this, &TFormTransponder::cbSystemChange);
    // Only clickable sections emit sectionClicked; without this a click on a header would not
    // sort.
    widgets_->lvTransp->header()->setSectionsClickable(true);
    connect(widgets_->lvTransp->header(), &QHeaderView::sectionClicked, this,
            &TFormTransponder::lvTranspColumnClick);
    KeepBuiltInTexts(this);
}

TFormTransponder::~TFormTransponder() = default;

void TFormTransponder::applyLanguage(const LanguageTable& table) {
    RestoreBuiltInTexts(this);
    ApplyScreenTexts(this, ScreenTexts(table, "FormTransponder"));
}

bool TFormTransponder::runEditTransponder(int32_t servAceNr, ShownBouquet* shown) {
    if (!FormShow(servAceNr, shown)) return false;
    // After a cancel the set is not marked changed and no signal goes out.
    if (exec() != QDialog::Accepted) return false;
    session_.markChanged();
    emit transponderSaved(static_cast<int>(saved_.services));
    return true;
}

bool TFormTransponder::FormShow(int32_t servAceNr, ShownBouquet* shown) {
    // Covers loading and filling, and ends on return, before runEditTransponder opens the dialog.
    BusyCursor busy;
    auto form = ShowTransponder(session_.set(), servAceNr, config_.fileSetOptions());
    // A failed load returns before any member changes, so the former form stays whole.
    if (!form) return false;
    form_ = std::move(*form);
    shown_ = shown;
    saved_ = {};
    // No column is chosen yet: the rows first appear in the order in which the form brings them.
    sortColumn_ = -1;

    Ui::TFormTransponder& w = *widgets_;
    const TransponderFields& f = form_.fields;
    setWindowTitle(FromBytes(ui_.tr("Transponder data")));
    w.lvTransp->setHeaderLabels({FromBytes(ui_.tr("Name")), FromBytes(ui_.tr("Package")),
                                 FromBytes(ui_.tr("SID")), FromBytes(ui_.tr("Type"))});
    w.lNote->setText(FromBytes(ui_.tr(kTransponderNote)));

    const TuningWidgets tuning = TuningWidgets::of(w);
    ShowTuning(tuning, f, form_.positions, ui_);
    // Only a satellite transponder can be moved to another position.
    w.cbPos->setEnabled(form_.satellite());
    // Needed here because ShowTuning selects the system with signals blocked, so cbSystemChange
    // has not run.
    ApplyTuningSystem(tuning);
    ShowTuningRows(tuning, form_.satellite(), form_.satelliteV4Shown());

    fillServices();
    w.eTSID->setFocus();
    return true;
}

void TFormTransponder::fillServices() {
    Ui::TFormTransponder& w = *widgets_;
    // Deletes the old rows. The tree owns its items, including those added below.
    w.lvTransp->clear();
    const QColor even = StoredColor(config_.RowColor);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(form_.services.size()));
    for (size_t i = 0; i < form_.services.size(); ++i) {
        const TransponderService& s = form_.services[i];
        auto* item = new QTreeWidgetItem(
            {FromBytes(s.name), FromBytes(s.package), QString::number(s.sid), FromBytes(s.typeText)});
        // Rows 0, 2, 4 and so on are coloured by their place in the list, not by service, so the
        // stripes stay regular after sorting.
        if (i % 2 == 0)
            for (int c = 0; c < 4; ++c)
                item->setBackground(c, even);
        items.push_back(item);
    }
    w.lvTransp->addTopLevelItems(items);
    w.lCount->setText(QString::number(form_.services.size()) + " ");
}

void TFormTransponder::lvTranspColumnClick(int column) {
    // The number is cast straight to TransponderColumn, so only the four columns labelled in
    // FormShow, 0 to 3, may pass.
    if (column < 0 || column > 3) return;
    sortColumn_ = column;
    // Sorts the form's own vector, so a later save receives the services in this order as well.
    SortTransponderServices(form_.services, static_cast<TransponderColumn>(column));
    fillServices();
}

TransponderFields TFormTransponder::enteredFields() const {
    // form_.fields still holds the values as loaded, which EnteredTuning needs to recognise
    // untouched texts.
    return EnteredTuning(TuningWidgets::of(*widgets_), form_.fields, form_.positions);
}

void TFormTransponder::bSaveClick() {
    const TransponderFields entered = enteredFields();
    TransponderSaved saved;
    {
        // The inner scope ends the wait cursor before the message boxes below appear.
        BusyCursor busy;
        saved = SaveTransponder(session_.set(), form_, entered, config_.fileSetOptions(), ui_, shown_);
    }
    switch (saved.status) {
        // Both cases show the message and leave the dialog open, so the entries can be corrected.
        case TransponderSaveStatus::Invalid:
        case TransponderSaveStatus::Refused:
            ui_.message(BoxKind::Error, ui_.tr(saved.message));
            return;
        // Leaves the dialog open without a message.
        case TransponderSaveStatus::Declined:
            return;
        case TransponderSaveStatus::Saved:
            break;
    }
    // Stored before accept(), because runEditTransponder reads the service count from it once
    // exec() returns.
    saved_ = saved;
    // The result box appears while the dialog is still open; it closes after the user confirms.
    if (config_.ShowResultMsg)
        ui_.message(BoxKind::Info, ui_.tr(kMsgTransponderChanged, {std::to_string(saved.services)}));
    accept();
}

void TFormTransponder::bCalcNamespaceClick() {
    // Fills only the namespace field from the current entries; the set stays as it is until a
    // save.
    FillCalculatedNamespace(TuningWidgets::of(*widgets_), enteredFields(), form_.ttype,
                            session_.set().SettingsVersion, ui_);
}

void TFormTransponder::cbSystemChange() {
    ApplyTuningSystem(TuningWidgets::of(*widgets_));
}

}  // namespace kestrova::ui
