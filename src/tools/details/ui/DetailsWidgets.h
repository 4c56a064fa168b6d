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

// Shows the picon file laid on the background colour (0x00BBGGRR); hides the label when there is none.
bool ShowPicon(QLabel* label, const std::string& file, int32_t backColor);

}  // namespace kestrova::ui
