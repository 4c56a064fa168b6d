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
    return run(DetailsMode::Copy, servAceNr, nullptr);
}

bool TFormDetail::runAddNewService() {
    return run(DetailsMode::New, 0, nullptr);
}

bool TFormDetail::run(DetailsMode mode, int32_t servAceNr, ShownBouquet* shown) {
    if (!FormShow(mode, servAceNr, shown)) return false;
    if (exec() != QDialog::Accepted) return false;
    FileSet& set = session_.set();
    if (mode == DetailsMode::New) {
        const long row = set.cdsSERV.findByAceNr(saved_.aceNr);
        if (row >= 0 && set.cdsSERV[static_cast<size_t>(row)].servNr)
            set.MaxNr = std::max(set.MaxNr, *set.cdsSERV[static_cast<size_t>(row)].servNr);
    }
    session_.markChanged();
    emit serviceSaved(saved_.aceNr);
    return true;
}

bool TFormDetail::FormShow(DetailsMode mode, int32_t servAceNr, ShownBouquet* shown) {
    const FileSetOptions options = config_.fileSetOptions();
    const std::string folder =
        ToBytes(config_.ProfilePathPicons.isEmpty() ? config_.LocalPathPicons : config_.ProfilePathPicons);
    auto form = ShowServiceDetails(session_.set(), mode, servAceNr, options, folder);
    if (!form) return false;
    form_ = std::move(*form);
    shown_ = shown;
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

    FillPositions(w.cbPos, form_.positions, f.position, ui_);
    SetBytes(w.eTSID, f.transponderId);
    SetBytes(w.eNID, f.networkId);
    SetBytes(w.eNamespace, f.namespaceText);
    SetBytes(w.eFreq, f.frequency);
    SetBytes(w.eSymb, f.symbolRate);
    FillChoices(w.cbPol, PolarisationTexts(), ui_, f.polarisation);
    FillChoices(w.cbFEC, FecTexts(), ui_, f.fec);
    FillChoices(w.cbInversion, InversionTexts(), ui_, f.sat.inversion);
    SetBytes(w.eTrFlags, f.sat.flags);
    FillChoices(w.cbSystem, SystemTexts(), ui_, f.sat.system);
    FillChoices(w.cbModulation, ModulationTexts(), ui_, f.sat.modulation);
    FillChoices(w.cbRolloff, RolloffTexts(), ui_, f.sat.rolloff);
    FillChoices(w.cbPilot, PilotTexts(), ui_, f.sat.pilot);
    SetBytes(w.eTrExtra, f.otherParameters);
    w.eTrExtra->setToolTip(PlainToolTip(FromBytes(ui_.tr(kOtherParametersHint))));

    setTransponderEditable(form_.transponderEditable());
    setVisibility();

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
    for (QLineEdit* e : {w.eTSID, w.eNID, w.eNamespace, w.eFreq, w.eSymb, w.eTrExtra})
        e->setReadOnly(!editable);
    for (QComboBox* c : {w.cbPos, w.cbPol, w.cbFEC, w.cbInversion, w.cbSystem})
        c->setEnabled(editable);
    // A cable or terrestrial service has its one position.
    if (!form_.satellite()) w.cbPos->setEnabled(false);
    w.bCalcNamespace->setVisible(editable);
    ApplySystem(w.cbSystem, w.cbModulation, w.cbRolloff, w.cbPilot, s2Labels());
}

std::vector<QWidget*> TFormDetail::s2Labels() const {
    return {widgets_->lModulation, widgets_->lRolloff, widgets_->lPilot};
}

void TFormDetail::setVisibility() {
    Ui::TFormDetail& w = *widgets_;
    const bool sat = form_.satellite();
    for (QWidget* x :
         {static_cast<QWidget*>(w.lSymb), static_cast<QWidget*>(w.eSymb), static_cast<QWidget*>(w.lPol),
          static_cast<QWidget*>(w.cbPol), static_cast<QWidget*>(w.lFEC), static_cast<QWidget*>(w.cbFEC),
          static_cast<QWidget*>(w.lInversion), static_cast<QWidget*>(w.cbInversion)})
        x->setVisible(sat);
    const bool v4 = form_.satelliteV4Shown();
    for (QWidget* x : {static_cast<QWidget*>(w.lTrFlags), static_cast<QWidget*>(w.eTrFlags),
                       static_cast<QWidget*>(w.lSystem), static_cast<QWidget*>(w.cbSystem),
                       static_cast<QWidget*>(w.lModulation), static_cast<QWidget*>(w.cbModulation),
                       static_cast<QWidget*>(w.lRolloff), static_cast<QWidget*>(w.cbRolloff),
                       static_cast<QWidget*>(w.lPilot), static_cast<QWidget*>(w.cbPilot)})
        x->setVisible(v4);
    // Satellites rebuild their other parameters from the lists.
    w.lTrExtra->setVisible(!sat);
    w.eTrExtra->setVisible(!sat);
}

DetailsFields TFormDetail::enteredFields() const {
    const Ui::TFormDetail& w = *widgets_;
    const DetailsFields& s = form_.fields;
    DetailsFields f;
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
    f.position = ChosenPosition(w.cbPos);
    if (f.position) {
        if (auto i = ChoiceOf(form_.positions, *f.position)) f.positionText = form_.positions[*i].text;
    }
    f.transponderId = Number(w.eTSID);
    f.networkId = Number(w.eNID);
    f.namespaceText = Number(w.eNamespace);
    f.frequency = Number(w.eFreq);
    f.symbolRate = Number(w.eSymb);
    f.polarisation = Choice(w.cbPol);
    f.fec = Choice(w.cbFEC);
    f.sat.inversion = Choice(w.cbInversion);
    f.sat.flags = EnteredBytes(w.eTrFlags, s.sat.flags);
    f.sat.system = Choice(w.cbSystem);
    f.sat.modulation = Choice(w.cbModulation);
    f.sat.rolloff = Choice(w.cbRolloff);
    f.sat.pilot = Choice(w.cbPilot);
    f.otherParameters = EnteredBytes(w.eTrExtra, s.otherParameters);
    return f;
}

void TFormDetail::bSaveClick() {
    const DetailsFields entered = enteredFields();
    DetailsSaved saved = SaveServiceDetails(session_.set(), form_, entered, config_.fileSetOptions(), shown_);
    if (!saved.ok) {
        ui_.message(BoxKind::Error, ui_.tr(saved.message));
        return;
    }
    saved_ = saved;
    accept();
}

void TFormDetail::bCalcNamespaceClick() {
    const DetailsFields f = enteredFields();
    auto result = CalculateNamespace(form_.stype, {f.transponderId, f.networkId, f.positionText, f.frequency},
                                     session_.set().SettingsVersion);
    if (const char* const* message = std::get_if<const char*>(&result)) {
        ui_.message(BoxKind::Error, ui_.tr(*message));
        return;
    }
    SetBytes(widgets_->eNamespace, std::get<std::string>(result));
}

void TFormDetail::cbSystemChange() {
    Ui::TFormDetail& w = *widgets_;
    ApplySystem(w.cbSystem, w.cbModulation, w.cbRolloff, w.cbPilot, s2Labels());
}

}  // namespace kestrova::ui
