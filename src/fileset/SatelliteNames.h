#pragma once
// Satellite names for cdsPos from the folder's "satellites.xml", read during the open.
#include "SetFolder.h"
#include "Tables.h"

namespace kestrova {

// Every line with position="..." (a decimal number) and a non-empty name="..." names that position:
// the cdsPos row for it (west positions compared in both the negative and the 3600-based form)
// gets the name, or a row is added. Other lines are skipped. Nothing happens without the file;
// an unreadable one throws IoError.
void ReadSatelliteNames(const SetFolder& folder, PosTable& pos);

}  // namespace kestrova
