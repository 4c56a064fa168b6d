/*
 * Finds the messages in C++ sources that go through the translation functions and compares them
 * with the lines of the English language file. addSource cuts a source into tokens without parsing
 * it fully, then collects named literals in constants_ and translation calls in uses_. Names are
 * resolved only in result, because a constant may be defined in a source added later, so all
 * sources belong in before it is called. EnglishFileLines and MissingKeys then match the resulting
 * keys against file lines without regard to ASCII case.
 */
#include "MessageScan.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kestrova {

namespace {

enum class Kind { Identifier, String, Punct, Other };

struct Token {
    Kind kind;
    std::string text;  // decoded for strings; adjacent literals are joined
};

bool IdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IdentChar(char c) {
    return IdentStart(c) || (c >= '0' && c <= '9');
}

// Decodes the simple escapes messages use; others keep their character.
std::string Decode(std::string_view body) {
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out.push_back(body[i]);
            continue;
        }
        const char e = body[++i];
        switch (e) {
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            default:
                out.push_back(e);
                break;
        }
    }
    return out;
}

std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> tokens;
    size_t i = 0;
    // True only while the last token is a string and nothing but blanks, comments or preprocessor
    // lines followed it, so tokens.back() can be appended to. "Save " "file" thus becomes one
    // token, "Save file", as C++ joins it.
    bool lastWasString = false;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
            continue;
        }
        // Skipping the whole line keeps the names in #include and the texts in macro definitions
        // out of the tokens. At a backslash before the line end i moves two places, past the
        // newline that would stop the loop.
        if (c == '#') {  // preprocessor line (continuations included)
            while (i < s.size() && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
                ++i;
            }
            continue;
        }
        if (static_cast<unsigned char>(c) <= ' ') {
            ++i;
            continue;
        }
        // Tested before identifiers, or the R would become a name. For R"x(a)x" the closing mark
        // built is )x", so a quote or bracket inside the text does not end it, and the text is
        // taken without decoding escapes.
        if (c == 'R' && i + 1 < s.size() && s[i + 1] == '"') {  // raw string literal
            const size_t open = s.find('(', i + 2);
            if (open == std::string_view::npos) break;
            std::string delim(1, ')');
            delim.append(s.substr(i + 2, open - i - 2)).push_back('"');
            const size_t close = s.find(delim, open + 1);
            const size_t end = close == std::string_view::npos ? s.size() : close;
            std::string text(s.substr(open + 1, end - open - 1));
            if (lastWasString)
                tokens.back().text += text;
            else
                tokens.push_back({Kind::String, std::move(text)});
            lastWasString = true;
            i = close == std::string_view::npos ? s.size() : close + delim.size();
            continue;
        }
        if (c == '"') {
            // A backslash and the character after it are passed together, so \" does not end the
            // literal. The step of two can carry j past the end of the source, which is why
            // std::min bounds the length.
            size_t j = i + 1;
            while (j < s.size() && s[j] != '"' && s[j] != '\n')
                j += s[j] == '\\' ? size_t{2} : size_t{1};
            std::string text = Decode(s.substr(i + 1, std::min(j, s.size()) - i - 1));
            if (lastWasString)
                tokens.back().text += text;
            else
                tokens.push_back({Kind::String, std::move(text)});
            lastWasString = true;
            i = j + 1;
            continue;
        }
        lastWasString = false;
        // Kept as one token, because '"' would otherwise open a string, and '(' or ',' would upset
        // the search for the end of an argument.
        if (c == '\'') {
            size_t j = i + 1;
            while (j < s.size() && s[j] != '\'' && s[j] != '\n')
                j += s[j] == '\\' ? size_t{2} : size_t{1};
            tokens.push_back({Kind::Other, std::string(s.substr(i, j + 1 - i))});
            i = j + 1;
            continue;
        }
        if (IdentStart(c)) {
            size_t j = i;
            while (j < s.size() && IdentChar(s[j]))
                ++j;
            // A literal's prefix (u8"…", L"…") belongs to the literal.
            if (j < s.size() && s[j] == '"' && (s.substr(i, j - i) == "u8" || s.substr(i, j - i) == "L")) {
                i = j;
                continue;
            }
            tokens.push_back({Kind::Identifier, std::string(s.substr(i, j - i))});
            i = j;
            continue;
        }
        if (c >= '0' && c <= '9') {
            size_t j = i;
            while (j < s.size() && (IdentChar(s[j]) || s[j] == '.' || s[j] == '\''))
                ++j;
            tokens.push_back({Kind::Other, std::string(s.substr(i, j - i))});
            i = j;
            continue;
        }
        if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            tokens.push_back({Kind::Punct, "::"});
            i += 2;
            continue;
        }
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '>') {
            tokens.push_back({Kind::Punct, "->"});
            i += 2;
            continue;
        }
        tokens.push_back({Kind::Punct, std::string(1, c)});
        ++i;
    }
    return tokens;
}

bool IsPunct(const Token& t, std::string_view p) {
    return t.kind == Kind::Punct && t.text == p;
}

// "Form" plus at least one more character, all of them fit for an identifier: "FormMain" passes,
// "Form" and "Form saved" do not.
bool LooksLikeWindow(const std::string& s) {
    if (s.size() < 5 || s.compare(0, 4, "Form") != 0) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return IdentChar(c); });
}

// The tokens of one argument: from `start` to the first comma or closing bracket at its own depth.
size_t ArgumentEnd(const std::vector<Token>& t, size_t start) {
    // From g in `g(a, b), c` the comma inside the brackets lies at depth 1 and is passed; the
    // result is the index of the comma after ")". The closing bracket of the surrounding call
    // meets depth 0 and ends the last argument.
    int depth = 0;
    for (size_t i = start; i < t.size(); ++i) {
        if (t[i].kind != Kind::Punct) continue;
        const std::string& p = t[i].text;
        if (p == "(" || p == "{" || p == "[") ++depth;
        if (p == ")" || p == "}" || p == "]") {
            if (depth == 0) return i;
            --depth;
        }
        if (p == "," && depth == 0) return i;
        if (p == ";") return i;
    }
    return t.size();
}

// The file's own window: `kWindow = "FormX"`, else the window of its ztLngTrns("FormX", english…).
std::string FileWindow(const std::vector<Token>& t) {
    // Two separate passes, so a kWindow definition wins even when a ztLngTrns call stands before
    // it. FormMain is the answer when neither is found.
    for (size_t i = 0; i + 2 < t.size(); ++i) {
        if (t[i].kind == Kind::Identifier && t[i].text == "kWindow" && IsPunct(t[i + 1], "=") &&
            t[i + 2].kind == Kind::String && LooksLikeWindow(t[i + 2].text))
            return t[i + 2].text;
    }
    for (size_t i = 0; i + 4 < t.size(); ++i) {
        if (t[i].kind == Kind::Identifier && t[i].text == "ztLngTrns" && IsPunct(t[i + 1], "(") &&
            t[i + 2].kind == Kind::String && LooksLikeWindow(t[i + 2].text) && IsPunct(t[i + 3], ",") &&
            t[i + 4].kind == Kind::Identifier)
            return t[i + 2].text;
    }
    return "FormMain";
}

// Exact names; a further translating function must be added here, or the messages passed to it are
// missed.
bool IsTranslationCall(const std::string& name) {
    return name == "tr" || name == "qtr" || name == "ztLngTrns" || name == "logTr";
}

}  // namespace

void MessageScanner::addSource(std::string_view path, std::string_view text) {
    const std::vector<Token> t = Tokenize(text);
    const std::string fileWindow = FileWindow(t);
    const std::string file(path);

    for (size_t i = 0; i + 1 < t.size(); ++i) {
        // Named constants defined by a literal: `name = "…"`, `name{"…"}`, `.name = "…"`.
        if (t[i].kind == Kind::Identifier && i + 2 < t.size() &&
            (IsPunct(t[i + 1], "=") || IsPunct(t[i + 1], "{") || IsPunct(t[i + 1], "(")) &&
            t[i + 2].kind == Kind::String) {
            // Filed under the bare name, without source or scope: two files that each define
            // kTitle give it two texts, and result takes both. Ordinary calls fit the pattern as
            // well, but matter only if a use refers to that name.
            constants_[t[i].text].push_back(t[i + 2].text);
        }
        // A message marked for a later translation.
        if (t[i].kind == Kind::Identifier && t[i].text == "KESTROVA_TR_NOOP" && IsPunct(t[i + 1], "(") &&
            i + 2 < t.size() && t[i + 2].kind == Kind::String) {
            uses_.push_back({fileWindow, t[i + 2].text, {}, file});
            continue;
        }
        if (t[i].kind != Kind::Identifier || !IsTranslationCall(t[i].text) || !IsPunct(t[i + 1], "("))
            continue;
        // A definition or declaration (`std::string tr(std::string_view english…)`) is not a call.
        if (i > 0 && (t[i - 1].kind == Kind::Identifier || IsPunct(t[i - 1], "::")) &&
            t[i - 1].text != "return")
            continue;
        // A call through an object, as in `app->tr("Saved")`, counts for FormMain whatever the
        // file's window is. A window given to ztLngTrns below still replaces it.
        const bool viaObject = i > 0 && (IsPunct(t[i - 1], ".") || IsPunct(t[i - 1], "->"));
        std::string window = viaObject ? std::string("FormMain") : fileWindow;
        size_t arg = i + 2;
        if (t[i].text == "logTr") {  // logTr(severity, text, …)
            // The severity may itself hold commas in brackets, so ArgumentEnd finds the comma
            // behind it; a call without a second argument is passed over.
            arg = ArgumentEnd(t, arg);
            if (arg >= t.size() || !IsPunct(t[arg], ",")) continue;
            ++arg;
        } else if (t[i].text == "ztLngTrns" && arg + 1 < t.size() && t[arg].kind == Kind::String &&
                   LooksLikeWindow(t[arg].text) && IsPunct(t[arg + 1], ",")) {
            window = t[arg].text;
            arg += 2;
        } else if (t[i].text == "ztLngTrns" && arg + 1 < t.size() && t[arg].kind == Kind::Identifier &&
                   (t[arg].text == "kWindow" || t[arg].text == "window") && IsPunct(t[arg + 1], ",")) {
            // A translator called with the window in a variable: the text follows it.
            window = fileWindow;
            arg += 2;
        }
        const size_t end = ArgumentEnd(t, arg);
        if (end == arg) continue;
        // One identifier (or a member chain) names a constant; otherwise every literal of the
        // argument outside nested calls is a message.
        bool chain = true;
        // Even places must hold a name and odd ones a separator: `texts.duplicate` fits, `a + b`
        // does not. Ending on a separator would fit too, hence the test of the last token after
        // the loop.
        for (size_t k = arg; k < end; ++k) {
            const bool ident = t[k].kind == Kind::Identifier;
            const bool sep = IsPunct(t[k], ".") || IsPunct(t[k], "->") || IsPunct(t[k], "::");
            if ((k - arg) % 2 == 0 ? !ident : !sep) chain = false;
        }
        if (chain && t[end - 1].kind == Kind::Identifier) {
            // A lone name counts only in the constants' style (kName); a member of a table of texts
            // (texts.duplicate) by its member name.
            const std::string& name = t[end - 1].text;
            const bool constant = name.size() > 1 && name[0] == 'k' && name[1] >= 'A' && name[1] <= 'Z';
            if (constant || end - arg > 1) uses_.push_back({window, {}, name, file});
            continue;
        }
        // `ok ? "Yes" : "No"` yields both texts, at depth 0. In `"Yes" + f("No")` the second
        // literal is left out here; if f is a translation call, the outer loop reaches it on its
        // own.
        int depth = 0;
        for (size_t k = arg; k < end; ++k) {
            if (IsPunct(t[k], "(") || IsPunct(t[k], "{") || IsPunct(t[k], "[")) ++depth;
            if (IsPunct(t[k], ")") || IsPunct(t[k], "}") || IsPunct(t[k], "]")) --depth;
            if (depth == 0 && t[k].kind == Kind::String) uses_.push_back({window, t[k].text, {}, file});
        }
    }
}

MessageScan MessageScanner::result() const {
    MessageScan out;
    auto add = [&out](const std::string& window, const std::string& text, const std::string& file) {
        if (text.empty()) return;
        // A key ends at the first "=" of its line and a line at its break, so a text holding
        // either could not be read back; it is listed in invalid with its file and window.
        if (text.find('=') != std::string::npos || text.find('\n') != std::string::npos) {
            out.invalid.push_back(file + ": " + window + ": " + text);
            return;
        }
        std::string key(1, 'm');
        key.append(window).append(".message.").append(text);
        out.keys.insert(std::move(key));
    };
    for (const Use& u : uses_) {
        if (u.identifier.empty()) {
            add(u.window, u.text, u.file);
            continue;
        }
        const auto it = constants_.find(u.identifier);
        if (it == constants_.end()) continue;
        for (const std::string& text : it->second)
            add(u.window, text, u.file);
    }
    return out;
}

MessageScan ScanSourceFolders(const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const std::string& folder : folders) {
        std::error_code ec;
        // An error ends the walk of that folder only; files already found stay, and the next
        // folder starts with a fresh ec.
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            const std::string ext = it->path().extension().string();
            if (ext == ".cpp" || ext == ".h") files.push_back(it->path());
        }
    }
    // Directory order is not fixed, so sorting keeps the order of uses, and with it that of the
    // invalid list, the same from run to run.
    std::sort(files.begin(), files.end());
    MessageScanner scanner;
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        scanner.addSource(p.string(), text.str());
    }
    return scanner.result();
}

namespace {

std::string KeyOf(std::string_view line) {
    const size_t eq = line.find('=');
    return std::string(line.substr(0, eq));
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

std::vector<std::string> EnglishFileLines(const MessageScan& scan, const std::vector<std::string>& existing,
                                          std::string_view version, std::string_view date) {
    // emplace keeps the first line for a key, so of existing lines whose keys differ only in case
    // the first one stays.
    std::map<std::string, std::string> byKey;  // lower-cased key -> line
    for (const std::string& line : existing) {
        if (line.empty()) continue;
        const char k = line[0];
        if (k == 'v' || k == 'V' || k == 'd' || k == 'D') continue;
        // Messages come from the scan alone; screen texts and other lines are kept.
        if (k == 'm') continue;
        byKey.emplace(Lower(KeyOf(line)), line);
    }
    // The value stays empty because a message's English text is part of its key, where the editor
    // reads it.
    for (const std::string& key : scan.keys)
        byKey.emplace(Lower(key), key + "=");
    std::vector<std::string> body;
    body.reserve(byKey.size());
    for (auto& [key, line] : byKey)
        body.push_back(line);
    // The map is ordered by key alone, the lines by key and value: "a" comes before "a b", but "a
    // b=" before "a=", as a blank sorts below "=". The editor's save orders its lines the same
    // way.
    std::stable_sort(body.begin(), body.end(),
                     [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    std::vector<std::string> lines;
    // The header letters are put on here, so version and date must come without them.
    lines.push_back(std::string(1, 'V').append(version));
    lines.push_back(std::string(1, 'D').append(date));
    lines.insert(lines.end(), body.begin(), body.end());
    return lines;
}

std::vector<std::string> MissingKeys(const MessageScan& scan, const std::vector<std::string>& lines) {
    std::set<std::string> present;
    // A key counts as present whatever its case, and the value plays no part; missing keys are
    // returned in the spelling of the scan.
    for (const std::string& line : lines)
        if (!line.empty() && line[0] == 'm') present.insert(Lower(KeyOf(line)));
    std::vector<std::string> missing;
    for (const std::string& key : scan.keys)
        if (!present.count(Lower(key))) missing.push_back(key);
    return missing;
}

}  // namespace kestrova
