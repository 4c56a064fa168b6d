#pragma once
// satellites.xml as plain text lines: one element a line, attributes found by their name. The
// reader keeps the lines before "<satellites>" as the header and one row per transponder; the
// writer puts the header back, stamped, and writes the rows in the order the table has.
#include <filesystem>
#include <string>
#include <string_view>

#include "Footer.h"
#include "Options.h"
#include "Tables.h"
#include "UiPort.h"

namespace kestrova {

struct SatXmlReadResult {
    bool ok = false;    // false: the file was refused and the table is as it was
    int invalid = 0;    // invalid lines skipped (duplicates are not counted)
    std::string error;  // why the file was refused, translated, for the caller's box
};

// Reads the text of a satellites.xml into a fresh table that replaces table only on success.
// source names the file in the refusal message.
SatXmlReadResult ParseSatXML(std::string_view content, std::string_view source, SatXmlTable& table,
                             UiPort& ui);
// The same from a file; a file that cannot be read is refused.
SatXmlReadResult ReadSatXML(const std::filesystem::path& file, SatXmlTable& table, UiPort& ui);

// The encoding the header's XML declaration names (empty for none): the names' bytes are in it.
std::string SatXmlEncoding(const SatXmlTable& table);

// The stamp line of the header: "Edited with Kestrova <version> on <time> -->".
std::string SatXmlStampLine(const WriteStamp& stamp);
// Stamps table.header (the stamp stays in it) and gives the text of the file, LF line ends.
std::string SatXmlText(SatXmlTable& table, const WriteStamp& stamp);
// Writes the file through the backup rule and the atomic write of every set file. Returns the
// number of rows written, or -1 with the reason in *error when the file was not replaced.
int WriteSatXML(const std::filesystem::path& file, SatXmlTable& table, const FileSetOptions& options,
                const WriteStamp& stamp, UiPort& ui, std::string* error);

// West positions as negative numbers: the one form in which positions of different files compare.
inline int32_t NormalisedPosition(int32_t p) {
    return p > 1800 ? p - 3600 : p;
}

// The table's default order: Pos, Freq, Pol, Symb, FEC, System, Modulation, ONID, TSID (an empty
// value before any number); rows equal in these keep their order.
void SortSatXmlDefault(std::vector<SatXmlRow>& rows);
// Pos, SeqNr, then the default keys.
void SortSatXmlBySeqNr(std::vector<SatXmlRow>& rows);

}  // namespace kestrova
