#pragma once
// Colours and pictures of the lists: row backgrounds, font colours, locked tree nodes and the
// encryption picture.
#include <QColor>
#include <QIcon>
#include <cstdint>

#include "BouquetTreeEditor.h"
#include "ServiceColumns.h"
#include "ShownBouquet.h"

namespace kestrova::ui {

// A colour as the configuration stores it (0x00BBGGRR).
QColor StoredColour(uint32_t bgr);
// The colour whose stored value is one less than c's ("the list's colour less one").
QColor ColourLessOne(const QColor& c);
// The background of a row: even rows rowColor, odd rows the list's background less one, marked
// rows their own colour.
QColor RowShadeColour(RowShade shade, uint32_t rowColor, const QColor& listBackground);
QColor DetFontColour(DetFont font);
// Invalid for a node that keeps the normal background.
QColor TreeShadeColour(TreeNodeShade shade);
// The picture of a service with conditional-access ids.
const QIcon& EncryptedIcon();

}  // namespace kestrova::ui
