#pragma once
// Satellite names for cdsPos from the folder's "satellites.xml", read during the open, and the
// conversion of satellite names between the file's encoding and the UTF-8 the program shows.
#include <string>
#include <string_view>

#include "SetFolder.h"
#include "Tables.h"

namespace kestrova {

// Every line with position="..." (a decimal number) and a non-empty name="..." names that position:
// the cdsPos row for it (west positions compared in both the negative and the 3600-based form)
// gets the name, decoded to UTF-8, or a row is added. Other lines are skipped. Nothing happens
// without the file; an unreadable one throws IoError.
void ReadSatelliteNames(const SetFolder& folder, PosTable& pos);

// The encoding named by the XML declaration that starts the text, lower-cased; empty when the text
// has no declaration or the declaration names none.
std::string XmlDeclaredEncoding(std::string_view content);

// A name as the file holds it, as UTF-8 text: bytes decoded by the file's encoding (Latin-1,
// Latin-9 and Windows-1252 are converted; UTF-8, none and unknown encodings keep the bytes), the
// predefined entities and character references resolved.
std::string SatelliteNameToUtf8(std::string_view bytes, std::string_view encoding);

// The reverse, for a name that goes into the file: characters the encoding cannot hold become
// character references, and &, <, > and " become entities.
std::string SatelliteNameFromUtf8(std::string_view utf8, std::string_view encoding);

}  // namespace kestrova
