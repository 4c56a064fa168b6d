#pragma once
// Tools > Export: the loaded set's services and bouquets as tab-separated text that a spreadsheet
// opens directly: a header row of column names, one row per service or bouquet entry, one TAB
// between fields, no quoting, CR LF line ends, names as the receiver's bytes.
#include <string>
#include <string_view>

#include "ExchangeHooks.h"
#include "FileSet.h"
#include "UiPort.h"

namespace kestrova {

inline constexpr std::string_view kExportServicesFile = "Kestrova Export Services.txt";
inline constexpr std::string_view kExportBouquetsFile = "Kestrova Export Bouquets.txt";
inline constexpr size_t kServiceColumns = 22;
inline constexpr size_t kBouquetColumns = 26;

// The header rows (without their line end).
const std::string& ExportServicesHeader();
const std::string& ExportBouquetsHeader();

// The whole exported services file: satellite and cable services by position, name and frequency.
// With a port, the progress window advances every 25 services.
std::string ExportServicesText(const FileSet& set, char decimalPoint, UiPort* progress = nullptr);
// The whole exported bouquets file: the TV, radio and provider bouquets in tree order. With a port,
// the progress window advances by one per bouquet.
std::string ExportBouquetsText(const FileSet& set, char decimalPoint, UiPort* progress = nullptr);

// The two menu commands: the question about unsaved changes, the save dialog in the set's folder,
// the progress window, the file written whole or not at all, and "Export file saved to %".
// True when the file was written.
bool ExportServices(const FileSet& set, UiPort& ui, ExchangeHooks& hooks, const ExchangeOptions& options);
bool ExportBouquets(const FileSet& set, UiPort& ui, ExchangeHooks& hooks, const ExchangeOptions& options);

// Writes an exported file atomically (a temporary file renamed over it, no backups); false with
// the reason in *error.
bool WriteExportFile(const std::string& path, std::string_view content, UiPort& ui, std::string* error);

}  // namespace kestrova
