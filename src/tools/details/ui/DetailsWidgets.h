#pragma once
// What both editors' dialogs do with their widgets: bytes to and from the text fields, the
// translated choice lists, the picture of a picon.
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EditorFields.h"
#include "QtText.h"
#include "TransponderExtra.h"
#include "UiPort.h"

class QLabel;

namespace kestrova::ui {

// Shows the bytes; the field's text read back gives the same bytes while the user leaves it alone
// (names may hold bytes that do not survive decoding).
void SetBytes(QLineEdit* edit, const std::string& bytes);
std::string EnteredBytes(const QLineEdit* edit, const std::string& shown);

// Fills a list with the translated item texts and selects an item (kNoChoice selects none).
void FillChoices(QComboBox* box, const std::vector<const char*>& english, UiPort& ui, int selected);
void SetChoice(QComboBox* box, int item);
int Choice(const QComboBox* box);

// The position list: each item carries its position.
void FillPositions(QComboBox* box, const std::vector<PositionChoice>& choices,
                   std::optional<int32_t> selected, UiPort& ui);
std::optional<int32_t> ChosenPosition(const QComboBox* box);

// DVB-S2 enables modulation, rolloff and pilot; DVB-S clears and disables them.
void ApplySystem(QComboBox* system, QComboBox* modulation, QComboBox* rolloff, QComboBox* pilot,
                 const std::vector<QWidget*>& labels);

// The transponder widgets both dialogs carry, under the same names in both forms.
struct TuningWidgets {
    QComboBox* position;
    QLineEdit *transponderId, *networkId, *namespaceText, *frequency, *symbolRate;
    QComboBox *polarisation, *fec, *inversion;
    QLineEdit* flags;
    QComboBox *system, *modulation, *rolloff, *pilot;
    QLineEdit* otherParameters;
    QWidget *lSymbolRate, *lPolarisation, *lFec, *lInversion, *lFlags, *lSystem, *lModulation, *lRolloff,
        *lPilot, *lOtherParameters;

    template <class Form>
    static TuningWidgets of(Form& w) {
        return {w.cbPos,    w.eTSID,        w.eNID,      w.eNamespace,  w.eFreq,
                w.eSymb,    w.cbPol,        w.cbFEC,     w.cbInversion, w.eTrFlags,
                w.cbSystem, w.cbModulation, w.cbRolloff, w.cbPilot,     w.eTrExtra,
                w.lSymb,    w.lPol,         w.lFEC,      w.lInversion,  w.lTrFlags,
                w.lSystem,  w.lModulation,  w.lRolloff,  w.lPilot,      w.lTrExtra};
    }
};

// Fills the widgets with the fields (the position list from its choices).
void ShowTuning(const TuningWidgets& w, const TuningFields& f, const std::vector<PositionChoice>& positions,
                UiPort& ui);
// The fields as the user left them; texts left alone give back the shown bytes.
TuningFields EnteredTuning(const TuningWidgets& w, const TuningFields& shown,
                           const std::vector<PositionChoice>& positions);
// Symbol rate, polarisation, FEC and inversion for satellites; flags, system, modulation, rolloff
// and pilot for satellites of a version-4 set; the other parameters for cable and terrestrial.
void ShowTuningRows(const TuningWidgets& w, bool satellite, bool v4);
// ApplySystem over the tuning widgets.
void ApplyTuningSystem(const TuningWidgets& w);
// "Calculate Namespace": the namespace field from the entered fields, or the box saying why not.
void FillCalculatedNamespace(const TuningWidgets& w, const TuningFields& entered, std::string_view stype,
                             int settingsVersion, UiPort& ui);

// Shows the picon file laid on the background colour (0x00BBGGRR); hides the label when there is none.
bool ShowPicon(QLabel* label, const std::string& file, int32_t backColor);

}  // namespace kestrova::ui
