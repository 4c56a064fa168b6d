/*
 * Runs one dialog for three tasks: editing a service, adding a copy and adding a new one. The run
 * functions load form_, fill the widgets and wait in exec(); bSaveClick hands the entered fields
 * to the save and closes the dialog only if that succeeds. form_ is also the baseline for reading
 * the widgets back, so FormShow must come before enteredFields or a save. saved_ carries the
 * result from bSaveClick to run, which marks the set changed and emits serviceSaved.
 */
#include "TFormDetail.h"

#include <QPushButton>
#include <algorithm>

#include "Config.h"
#include "DetailsWidgets.h"
#include "Language.h"
#include "PiconNames.h"
#include "ScreenTexts.h"
#include "SetSession.h"
#include "TextUtil.h"
#include "UiPort.h"
#include "ui_TFormDetail.h"

namespace kestrova::ui {

namespace {

// Only trims: a text such as "abc" goes on to the save as typed.
std::string Number(const QLineEdit* edit) {
    return ToBytes(edit->text().trimmed());
}

}  // namespace

TFormDetail::TFormDetail(SetSession& session, UiPort& ui, Config& config, QWidget* parent)
    : QDialog(parent),
      session_(session),
      ui_(ui),
      config_(config),
      widgets_(std::make_unique<Ui::TFormDetail>()) {
    widgets_->setupUi(this);
    setModal(true);
    connect(widgets_->bSave, &QPushButton::clicked, this, &TFormDetail::bSaveClick);
    connect(widgets_->bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(widgets_->bCalcNamespace, &QPushButton::clicked, this, &TFormDetail::bCalcNamespaceClick);
    connect(widgets_->cbSystem, &QComboBox::currentIndexChanged, this, &TFormDetail::cbSystemChange);
    // Has to follow setupUi, which creates the widgets and their texts. applyLanguage returns to
    // these texts before it applies a table.
    KeepBuiltInTexts(this);
}

TFormDetail::~TFormDetail() = default;

void TFormDetail::applyLanguage(const LanguageTable& table) {
    RestoreBuiltInTexts(this);
    ApplyScreenTexts(this, ScreenTexts(table, "FormDetail"));
}

bool TFormDetail::runEditDetails(int32_t servAceNr, ShownBouquet* shown) {
    return run(DetailsMode::Edit, servAceNr, shown);
}

bool TFormDetail::runCopyAndEdit(int32_t servAceNr) {
    // Only an edit passes the shown bouquet on; a copy or a new service is saved without one.
    return run(DetailsMode::Copy, servAceNr, nullptr);
}

bool TFormDetail::runAddNewService() {
    return run(DetailsMode::New, 0, nullptr);
}

bool TFormDetail::run(DetailsMode mode, int32_t servAceNr, ShownBouquet* shown) {
    if (!FormShow(mode, servAceNr, shown)) return false;
    // Cancel leaves here, before the set is marked changed or the signal is sent.
    if (exec() != QDialog::Accepted) return false;
    FileSet& set = session_.set();
    if (mode == DetailsMode::New) {
        const long row = set.cdsSERV.findByAceNr(saved_.aceNr);
        // MaxNr only grows: with 500, a new service numbered 620 raises it to 620, while 300
        // leaves it at 500. A service without a number changes nothing.
        if (row >= 0 && set.cdsSERV[static_cast<size_t>(row)].servNr)
            set.MaxNr = std::max(set.MaxNr, *set.cdsSERV[static_cast<size_t>(row)].servNr);
    }
    session_.markChanged();
    emit serviceSaved(saved_.aceNr);
    return true;
}

bool TFormDetail::FormShow(DetailsMode mode, int32_t servAceNr, ShownBouquet* shown) {
    const FileSetOptions options = config_.fileSetOptions();
    // The profile's picon folder wins; the local one serves only when the profile has none.
    const std::string folder =
        ToBytes(config_.ProfilePathPicons.isEmpty() ? config_.LocalPathPicons : config_.ProfilePathPicons);
    auto form = ShowServiceDetails(session_.set(), mode, servAceNr, options, folder);
    // Nothing has been assigned yet, so a failed load leaves the earlier form, bouquet and save
    // result in place.
    if (!form) return false;
    form_ = std::move(*form);
    shown_ = shown;
    // Otherwise lastSave() would still report the previous run after a cancel.
    saved_ = {};
    showFields();
    return true;
}

void TFormDetail::showFields() {
    Ui::TFormDetail& w = *widgets_;
    const DetailsFields& f = form_.fields;
    setWindowTitle(FromBytes(ui_.tr("Service Details")));
    w.bSave->setText(FromBytes(ui_.tr(form_.mode == DetailsMode::Edit ? "Save" : "Add")));

    SetBytes(w.eName, f.name);
    SetBytes(w.ePackage, f.package);
    SetBytes(w.eServType, f.serviceType);
    SetBytes(w.eSID, f.serviceId);
    SetBytes(w.eNr, f.number);
    // The item index is the value: 0 is disabled, 1 is enabled, and enteredFields reads the same
    // index back.
    FillChoices(w.cbLock, {"Disabled", "Enabled"}, ui_, f.parentalLock);
    SetBytes(w.eExtra, f.extra);
    SetBytes(w.eVPID, f.video);
    SetBytes(w.eAPID, f.mpeg);
    SetBytes(w.eTPID, f.teletext);
    SetBytes(w.ePPID, f.pcr);
    SetBytes(w.e3PID, f.ac3);
    SetBytes(w.eBSDelay, f.bitstreamDelay);
    SetBytes(w.ePCMDelay, f.pcmDelay);
    SetBytes(w.eAAC, f.aac);
    SetBytes(w.eHEAAC, f.heAac);
    SetBytes(w.eAC3Plus, f.ac3Plus);
    w.cbFlagK->setChecked(f.keep);
    w.cbFlagH->setChecked(f.hide);
    w.cbFlagP->setChecked(f.cachedPids);
    w.cbFlagN->setChecked(f.markedNew);

    // Comes before setTransponderEditable, which looks at the system selected here to enable or
    // disable modulation, rolloff and pilot.
    ShowTuning(TuningWidgets::of(w), f, form_.positions, ui_);
    setTransponderEditable(form_.transponderEditable());
    ShowTuningRows(TuningWidgets::of(w), form_.satellite(), form_.satelliteV4Shown());

    w.lbBouquets->clear();
    for (const std::string& line : form_.presentInBouquets)
        w.lbBouquets->addItem(FromBytes(line));

    if (form_.mode == DetailsMode::New)
        ShowPicon(w.imgPicon, {}, 0);
    else
        ShowPicon(w.imgPicon, form_.piconFile, config_.PiconBackColor);
    w.eName->setFocus();
}

void TFormDetail::setTransponderEditable(bool editable) {
    Ui::TFormDetail& w = *widgets_;
    // Read-only rather than disabled, so the user can still select and copy the values.
    for (QLineEdit* e : {w.eTSID, w.eNID, w.eNamespace, w.eFreq, w.eSymb, w.eTrExtra})
        e->setReadOnly(!editable);
    for (QComboBox* c : {w.cbPos, w.cbPol, w.cbFEC, w.cbInversion, w.cbSystem})
        c->setEnabled(editable);
    // A cable or terrestrial service has its one position.
    if (!form_.satellite()) w.cbPos->setEnabled(false);
    w.bCalcNamespace->setVisible(editable);
    // Runs after cbSystem got its enabled state, because ApplySystem reads that state as well as
    // the chosen system.
    ApplyTuningSystem(TuningWidgets::of(w));
}

DetailsFields TFormDetail::enteredFields() const {
    const Ui::TFormDetail& w = *widgets_;
    const DetailsFields& s = form_.fields;
    DetailsFields f;
    // Free texts go through EnteredBytes, so a name with undecodable bytes survives a save that
    // changes other fields. Numbers are simply trimmed.
    f.name = EnteredBytes(w.eName, s.name);
    f.package = EnteredBytes(w.ePackage, s.package);
    f.serviceType = Number(w.eServType);
    f.serviceId = Number(w.eSID);
    f.number = Number(w.eNr);
    f.parentalLock = Choice(w.cbLock);
    f.extra = EnteredBytes(w.eExtra, s.extra);
    f.video = Number(w.eVPID);
    f.mpeg = Number(w.eAPID);
    f.teletext = Number(w.eTPID);
    f.pcr = Number(w.ePPID);
    f.ac3 = Number(w.e3PID);
    f.bitstreamDelay = Number(w.eBSDelay);
    f.pcmDelay = Number(w.ePCMDelay);
    f.aac = Number(w.eAAC);
    f.heAac = Number(w.eHEAAC);
    f.ac3Plus = Number(w.eAC3Plus);
    f.keep = w.cbFlagK->isChecked();
    f.hide = w.cbFlagH->isChecked();
    f.cachedPids = w.cbFlagP->isChecked();
    f.markedNew = w.cbFlagN->isChecked();
    // The base class reference limits the assignment to the tuning part; the fields read above
    // keep their values.
    static_cast<TuningFields&>(f) = EnteredTuning(TuningWidgets::of(w), s, form_.positions);
    return f;
}

void TFormDetail::bSaveClick() {
    const DetailsFields entered = enteredFields();
    DetailsSaved saved = SaveServiceDetails(session_.set(), form_, entered, config_.fileSetOptions(), shown_);
    // On failure the dialog stays open with the user's entries, and saved_ is not touched.
    if (!saved.ok) {
        ui_.message(BoxKind::Error, ui_.tr(saved.message));
        return;
    }
    // Must be set before accept(), since run reads saved_ as soon as exec() returns.
    saved_ = saved;
    accept();
}

void TFormDetail::bCalcNamespaceClick() {
    // Works on the current entries, saved or not, and changes only the namespace field; the set is
    // written by a save alone.
    FillCalculatedNamespace(TuningWidgets::of(*widgets_), enteredFields(), form_.stype,
                            session_.set().SettingsVersion, ui_);
}

void TFormDetail::cbSystemChange() {
    // Reached when the user picks another system. Filling the list does not come here, as its
    // signals are blocked then.
    ApplyTuningSystem(TuningWidgets::of(*widgets_));
}

}  // namespace kestrova::ui
