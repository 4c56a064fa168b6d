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

std::string Number(const QLineEdit* edit) {
    return ToBytes(edit->text().trimmed());
}

// A colour as the settings store it (0x00BBGGRR).
QColor StoredColor(int c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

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
    if (exec() != QDialog::Accepted) return false;
    session_.markChanged();
    emit transponderSaved(static_cast<int>(saved_.services));
    return true;
}

bool TFormTransponder::FormShow(int32_t servAceNr, ShownBouquet* shown) {
    BusyCursor busy;
    auto form = ShowTransponder(session_.set(), servAceNr, config_.fileSetOptions());
    if (!form) return false;
    form_ = std::move(*form);
    shown_ = shown;
    saved_ = {};
    sortColumn_ = -1;

    Ui::TFormTransponder& w = *widgets_;
    const TransponderFields& f = form_.fields;
    setWindowTitle(FromBytes(ui_.tr("Transponder data")));
    w.lvTransp->setHeaderLabels({FromBytes(ui_.tr("Name")), FromBytes(ui_.tr("Package")),
                                 FromBytes(ui_.tr("SID")), FromBytes(ui_.tr("Type"))});
    w.lNote->setText(FromBytes(ui_.tr(kTransponderNote)));

    FillPositions(w.cbPos, form_.positions, f.position, ui_);
    w.cbPos->setEnabled(form_.satellite());
    SetBytes(w.eTSID, f.transponderId);
    SetBytes(w.eNID, f.networkId);
    SetBytes(w.eNamespace, f.namespaceText);
    SetBytes(w.eFreq, f.frequency);
    SetBytes(w.eTrExtra, f.otherParameters);
    w.eTrExtra->setToolTip(PlainToolTip(FromBytes(ui_.tr(kOtherParametersHint))));
    SetBytes(w.eSymb, f.symbolRate);
    FillChoices(w.cbPol, PolarisationTexts(), ui_, f.polarisation);
    FillChoices(w.cbFEC, FecTexts(), ui_, f.fec);
    FillChoices(w.cbInversion, InversionTexts(), ui_, f.sat.inversion);
    SetBytes(w.eTrFlags, f.sat.flags);
    FillChoices(w.cbSystem, SystemTexts(), ui_, f.sat.system);
    FillChoices(w.cbModulation, ModulationTexts(), ui_, f.sat.modulation);
    FillChoices(w.cbRolloff, RolloffTexts(), ui_, f.sat.rolloff);
    FillChoices(w.cbPilot, PilotTexts(), ui_, f.sat.pilot);
    ApplySystem(w.cbSystem, w.cbModulation, w.cbRolloff, w.cbPilot, s2Labels());

    const bool sat = form_.satellite();
    const bool v4 = form_.satelliteV4Shown();
    for (QWidget* x : std::initializer_list<QWidget*>{w.lSymb, w.eSymb, w.lPol, w.cbPol, w.lFEC, w.cbFEC,
                                                      w.lInversion, w.cbInversion})
        x->setVisible(sat);
    for (QWidget* x :
         std::initializer_list<QWidget*>{w.lTrFlags, w.eTrFlags, w.lSystem, w.cbSystem, w.lModulation,
                                         w.cbModulation, w.lRolloff, w.cbRolloff, w.lPilot, w.cbPilot})
        x->setVisible(v4);
    w.lTrExtra->setVisible(!sat);
    w.eTrExtra->setVisible(!sat);

    fillServices();
    w.eTSID->setFocus();
    return true;
}

void TFormTransponder::fillServices() {
    Ui::TFormTransponder& w = *widgets_;
    w.lvTransp->clear();
    const QColor even = StoredColor(config_.RowColor);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(form_.services.size()));
    for (size_t i = 0; i < form_.services.size(); ++i) {
        const TransponderService& s = form_.services[i];
        auto* item = new QTreeWidgetItem(
            {FromBytes(s.name), FromBytes(s.package), QString::number(s.sid), FromBytes(s.typeText)});
        if (i % 2 == 0)
            for (int c = 0; c < 4; ++c)
                item->setBackground(c, even);
        items.push_back(item);
    }
    w.lvTransp->addTopLevelItems(items);
    w.lCount->setText(QString::number(form_.services.size()) + " ");
}

void TFormTransponder::lvTranspColumnClick(int column) {
    if (column < 0 || column > 3) return;
    sortColumn_ = column;
    SortTransponderServices(form_.services, static_cast<TransponderColumn>(column));
    fillServices();
}

std::vector<QWidget*> TFormTransponder::s2Labels() const {
    return {widgets_->lModulation, widgets_->lRolloff, widgets_->lPilot};
}

TransponderFields TFormTransponder::enteredFields() const {
    const Ui::TFormTransponder& w = *widgets_;
    const TransponderFields& s = form_.fields;
    TransponderFields f;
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

void TFormTransponder::bSaveClick() {
    const TransponderFields entered = enteredFields();
    TransponderSaved saved;
    {
        BusyCursor busy;
        saved = SaveTransponder(session_.set(), form_, entered, config_.fileSetOptions(), ui_, shown_);
    }
    switch (saved.status) {
        case TransponderSaveStatus::Invalid:
        case TransponderSaveStatus::Refused:
            ui_.message(BoxKind::Error, ui_.tr(saved.message));
            return;
        case TransponderSaveStatus::Declined:
            return;
        case TransponderSaveStatus::Saved:
            break;
    }
    saved_ = saved;
    if (config_.ShowResultMsg)
        ui_.message(BoxKind::Info, ui_.tr(kMsgTransponderChanged, {std::to_string(saved.services)}));
    accept();
}

void TFormTransponder::bCalcNamespaceClick() {
    const TransponderFields f = enteredFields();
    auto result = CalculateNamespace(form_.ttype, {f.transponderId, f.networkId, f.positionText, f.frequency},
                                     session_.set().SettingsVersion);
    if (const char* const* message = std::get_if<const char*>(&result)) {
        ui_.message(BoxKind::Error, ui_.tr(*message));
        return;
    }
    SetBytes(widgets_->eNamespace, std::get<std::string>(result));
}

void TFormTransponder::cbSystemChange() {
    Ui::TFormTransponder& w = *widgets_;
    ApplySystem(w.cbSystem, w.cbModulation, w.cbRolloff, w.cbPilot, s2Labels());
}

}  // namespace kestrova::ui
