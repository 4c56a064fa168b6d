#pragma once
// Message lookup: every user-visible message is an English template that doubles as its key.
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

// Marks an English message that is translated later from a table (column titles and the like), so
// the scan of the sources for messages finds it. Translated for the file's window (FormMain unless
// the file names its own).
#define KESTROVA_TR_NOOP(text) text

namespace kestrova {

class Translator {
  public:
    // "English" needs no table; other languages hold "m" + window + ".message." + English -> text
    // (keys compare without regard to ASCII case).
    void setLanguage(std::string language, std::unordered_map<std::string, std::string> messages);
    const std::string& language() const { return language_; }

    // Looks the message up for the calling window, fills each "%" of the template with the next
    // argument (arguments are never scanned for "%") and turns "~" of the template into a line break.
    std::string ztLngTrns(std::string_view window, std::string_view english,
                          std::initializer_list<std::string_view> args = {}) const;

    // The placeholder filling alone, on a given template.
    static std::string Fill(std::string_view templ, std::initializer_list<std::string_view> args);

  private:
    std::string language_ = "English";
    std::unordered_map<std::string, std::string> messages_;
};

}  // namespace kestrova
