#pragma once
// Finds the messages the program translates in its C++ sources, for the English language file.
//
// A message is the English text passed to a translation call: tr(…), qtr(…), ztLngTrns(…) and
// logTr(severity, …). Its window is the one the call translates for:
//   ztLngTrns("FormX", "text", …)      the window named in the call;
//   obj.tr(…), ptr->logTr(…)           the main window (the UiPort translates as FormMain);
//   tr(…), ztLngTrns(…) unqualified    the file's window: its `kWindow = "FormX"` constant or the
//                                      window its own ztLngTrns("FormX", english…) passes; else FormMain.
// The text argument may be string literals (adjacent ones joined, a ?: choosing between them) or a
// named constant defined with a string literal in any scanned file (`kName = "…"`, `.name = "…"`).
// KESTROVA_TR_NOOP("text") marks a message translated later (a table of titles) for the file's window.
// Texts built at run time are not found.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct ScannedMessage {
    std::string window;
    std::string text;
};

struct MessageScan {
    // "m" + window + ".message." + text, each once, sorted.
    std::set<std::string> keys;
    // Messages that cannot be language-file keys (they hold "="): skipped, with their source file.
    std::vector<std::string> invalid;
};

class MessageScanner {
  public:
    // Adds one source file (its path only names it in the invalid list).
    void addSource(std::string_view path, std::string_view text);
    MessageScan result() const;

  private:
    struct Use {
        std::string window;
        std::string text;        // set for literals
        std::string identifier;  // set for a named constant
        std::string file;
    };
    std::vector<Use> uses_;
    std::map<std::string, std::vector<std::string>> constants_;
};

// Scans every .cpp and .h file below the folders.
MessageScan ScanSourceFolders(const std::vector<std::string>& folders);

// The English language file's lines for the keys: "V" + version, "D" + date, then each key + "=",
// sorted without regard to case. `existing` lines (an earlier English.lng) keep their values.
std::vector<std::string> EnglishFileLines(const MessageScan& scan, const std::vector<std::string>& existing,
                                          std::string_view version, std::string_view date);

// The keys of `scan` that the language file's lines lack.
std::vector<std::string> MissingKeys(const MessageScan& scan, const std::vector<std::string>& lines);

}  // namespace kestrova
