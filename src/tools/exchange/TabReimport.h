#pragma once
// Tools > Import: reading an exported services or bouquets file back. Only satellite services
// ("DVB-S", "DVB-S2") come back in; the bouquets file also rebuilds its bouquets as new bouquets.
// Without a loaded set an empty one is first built in a folder the user chooses.
#include <string>
#include <string_view>
#include <vector>

#include "ExchangeHooks.h"
#include "FileSet.h"
#include "UiPort.h"

namespace kestrova {

using ExportFields = std::vector<std::string_view>;

// Splits a line at every TAB (fields missing at the end read as empty).
void SplitExportLine(std::string_view line, ExportFields& fields);

// The one-based number of the first bad column of a split line, or 255 when the line passes: a
// numeric column must hold only digits and "-" (the position also "," and "."), and must convert
// (an empty position or bouquet number, a position that is not a whole number of tenths in the
// locale's format, a misplaced minus sign and a value out of range count as bad).
inline constexpr int kLineOk = 255;
int CheckExportedServiceLine(const ExportFields& fields, char decimalPoint = '.');
int CheckExportedBouquetLine(const ExportFields& fields, char decimalPoint = '.');

struct ReimportResult {
    bool accepted = false;  // the header passed
    int servicesAdded = 0;
    int entriesAdded = 0;
    int errors = 0;
};

// The reading of a whole file's bytes into set (the header check, the line checks, the additions).
// fileName only names the file in the log. A refused header shows its error box and changes nothing.
ReimportResult ReimportServicesText(FileSet& set, std::string_view content, std::string_view fileName,
                                    const ExchangeOptions& options, UiPort& ui);
ReimportResult ReimportBouquetsText(FileSet& set, std::string_view content, std::string_view fileName,
                                    const ExchangeOptions& options, UiPort& ui);

// The empty set of a re-import without a loaded set: the questions, the folder (which may be made
// new), "LastUsedDirectory", a version-4 set with the two "Favorites" bouquets. False when refused.
bool PrepareEmptySet(FileSet& set, UiPort& ui, ExchangeHooks& hooks, bool bouquetsFile);

// The two menu commands. True when the file was read (its header passed).
bool ReimportServices(FileSet& set, UiPort& ui, ExchangeHooks& hooks, const ExchangeOptions& options);
bool ReimportBouquets(FileSet& set, UiPort& ui, ExchangeHooks& hooks, const ExchangeOptions& options);

}  // namespace kestrova
