#pragma once
// Tools > Import > "Import User Bouquet Files...": user bouquet files of any folder become new TV or
// radio bouquets whose entries refer to the loaded set's services. Services are never added.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ExchangeHooks.h"
#include "FileSet.h"
#include "UiPort.h"

namespace kestrova {

enum class UserBouquetFileState { Valid, OpenError, NotBouquet };

// One row of the dialog's file list.
struct UserBouquetFileRow {
    std::string fileName;
    // The name line from its 7th byte, in its display form (valid rows only).
    std::string bouquetName;
    BouquetKind kind = BouquetKind::TV;
    UserBouquetFileState state = UserBouquetFileState::Valid;
    bool checked = false;
    // Modification time and size; none when the file could not be examined.
    std::optional<std::time_t> modified;
    std::optional<uintmax_t> size;

    bool importable() const { return state == UserBouquetFileState::Valid; }
};

// The files of folder named "userbouquet.*.tv", then "userbouquet.*.radio", sorted by file name
// (by bytes, or by the given order: the window's is the locale's). Only plain names of regular files
// are listed (no links, no folders), so nothing outside the folder is ever read. Valid rows start
// ticked.
using FileNameLess = std::function<bool(const std::string&, const std::string&)>;
std::vector<UserBouquetFileRow> ListUserBouquetFiles(const std::string& folder, bool transliteration,
                                                     const FileNameLess& less = {});

// "Check All": ticks every valid row, unticks the others. "Uncheck All": unticks every row.
void CheckAllRows(std::vector<UserBouquetFileRow>& rows);
void UncheckAllRows(std::vector<UserBouquetFileRow>& rows);

struct UserBouquetCounts {
    int tvImported = 0;
    int tvErrors = 0;
    int radioImported = 0;
    int radioErrors = 0;
    int errors() const { return tvErrors + radioErrors; }
};

// One user bouquet file's bytes become a new bouquet of kind (TV or radio) at the end of its root;
// imported entries and skipped lines are added to the counters. False, with nothing added, when
// NewBouquet is at its limit.
bool ImportUserBouquetText(FileSet& set, BouquetKind kind, std::string_view fileName,
                           std::string_view content, const FileSetOptions& options, UiPort& ui, int& imported,
                           int& errors);

// "Process": every ticked valid row whose file is still in folder is imported, in list order, under
// the progress window; then the summary box (the error box whenever a line was skipped).
UserBouquetCounts ImportUserBouquetFiles(FileSet& set, const std::string& folder,
                                         const std::vector<UserBouquetFileRow>& rows,
                                         const ExchangeOptions& options, UiPort& ui);

// The dialog of the command: lists the folder's files and imports the ticked ones; true for OK.
class UserBouquetImportDialog {
  public:
    virtual ~UserBouquetImportDialog() = default;
    virtual bool execute(const std::string& folder) = 0;
};

// The menu command: the folder choice (starting at "User Bouquet Directory", else the set's folder),
// stored as "User Bouquet Directory", then the dialog; an OK marks the set changed. False when
// cancelled.
bool ImportUserBouquets(FileSet& set, UiPort& ui, ExchangeHooks& hooks, UserBouquetImportDialog& dialog);

}  // namespace kestrova
