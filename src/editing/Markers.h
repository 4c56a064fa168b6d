#pragma once
// Markers in the shown user bouquet: inserted and edited by hand, inserted wherever the satellite or
// the package changes, and removed where they head nothing. Each command ends by storing the
// bouquet; in a provider bouquet none of them does anything.
#include <string>

#include "ListsContext.h"

namespace kestrova {

// A marker row of the shown bouquet with that text.
DetRow MarkerRow(const std::string& text, int32_t setNr, bool transliteration);

// DetMarkerInsert: asks for a text and inserts a marker above the first selected row.
bool InsertMarker(ListsContext& c);
// DetMarkerEdit: asks for the selected marker's new text.
bool EditMarker(ListsContext& c);

// DetInsertMarkerPosClick / DetInsertMarkerPackageClick: one pass over the rows, a marker framed by
// "-- " and " --" before each row whose position or package differs from the last one, unless
// such a marker stands directly above or two above. Returns the number inserted.
int InsertMarkersPerSatellite(ListsContext& c);
int InsertMarkersPerPackage(ListsContext& c);

// Removeemptymarkers1Click: removes each marker followed by another marker or by nothing.
// Returns the number removed.
int RemoveEmptyMarkers(ListsContext& c);

}  // namespace kestrova
