/*
 * Fills a position table with the names found in satellites.xml and converts such names between
 * the file's encoding and UTF-8. The file is scanned line by line for two attributes rather than
 * parsed as XML. ReadSatelliteNames takes the encoding from the XML declaration,
 * SatelliteNameToUtf8 resolves references and bytes, and NamePosition stores the result.
 * SatelliteNameFromUtf8 goes the other way and writes a character the encoding lacks as a decimal
 * reference, which the reading side understands.
 */
#include "SatelliteNames.h"

#include <array>
#include <optional>
#include <string_view>

#include "Numbers.h"
#include "TextUtil.h"

namespace kestrova {

namespace {

// The text between attr + Q and the next Q of the line.
std::optional<std::string_view> Attribute(std::string_view line, std::string_view attr) {
    // attr includes the opening quote, so with position=" the value starts right behind it and
    // runs to the next quote. An empty value gives an empty view, not nullopt.
    size_t at = line.find(attr);
    if (at == std::string_view::npos) return std::nullopt;
    size_t start = at + attr.size();
    size_t end = line.find('"', start);
    if (end == std::string_view::npos) return std::nullopt;
    return line.substr(start, end - start);
}

// One form for east/west positions: sets may hold west as negative or as 3600 - west.
int32_t Normalised(int32_t p) {
    // 3560 and -40 both become -40, while 1800 itself stays as it is.
    return p > 1800 ? p - 3600 : p;
}

void NamePosition(PosTable& pos, int32_t position, const std::string& name) {
    const int32_t n = Normalised(position);
    bool found = false;
    // The table may hold the position in either form, and every row that matches is named, so the
    // loop does not stop at the first. For 3560 the keys are 3560, -40 and 3560 again; the repeat
    // only sets the same name twice.
    for (int32_t key : {position, n, n + 3600}) {
        if (Normalised(key) != n) continue;
        if (PosRow* row = pos.getMutable(key)) {
            row->PosName = name;
            found = true;
        }
    }
    // A new row keeps the position in the form the file used, not the normalised one.
    if (!found) pos.add(PosRow{position, FormatPosition(position), name});
}

enum class Charset { Utf8, Latin1, Latin9, Cp1252 };

Charset CharsetOf(std::string_view encoding) {
    const std::string e = LowerAscii(encoding);
    // ASCII is read as Latin-1, whose lower half it is, so a stray high byte still becomes a
    // character.
    if (e == "iso-8859-1" || e == "iso8859-1" || e == "iso_8859-1" || e == "latin1" || e == "latin-1" ||
        e == "l1" || e == "us-ascii" || e == "ascii")
        return Charset::Latin1;
    if (e == "iso-8859-15" || e == "iso8859-15" || e == "iso_8859-15" || e == "latin-9" || e == "latin9")
        return Charset::Latin9;
    if (e == "windows-1252" || e == "cp1252") return Charset::Cp1252;
    // UTF-8, no declaration, and encodings without a table here: the bytes stay as they are.
    return Charset::Utf8;
}

// Windows-1252 0x80..0x9F; 0 where the code page leaves the byte undefined.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct Latin9Pair {
    unsigned char byte;
    char32_t cp;
};
constexpr Latin9Pair kLatin9[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
                                  {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};

char32_t SingleByteToCp(unsigned char b, Charset cs) {
    if (cs == Charset::Latin9) {
        // Latin-9 differs from Latin-1 in these eight bytes only: 0xA4 becomes U+20AC here, and
        // the others fall through to the return at the end, where byte and code point are equal.
        for (const Latin9Pair& p : kLatin9)
            if (p.byte == b) return p.cp;
    } else if (cs == Charset::Cp1252 && b >= 0x80 && b <= 0x9F) {
        char32_t cp = kCp1252High[b - 0x80u];
        return cp != 0 ? cp : b;
    }
    return b;
}

// The byte that holds cp in the single-byte charset; nullopt when it has none.
std::optional<unsigned char> CpToSingleByte(char32_t cp, Charset cs) {
    if (cs == Charset::Latin9) {
        for (const Latin9Pair& p : kLatin9) {
            if (p.cp == cp) return p.byte;
            if (p.byte == cp) return std::nullopt;  // the Latin-1 letter that Latin-9 replaced
        }
    } else if (cs == Charset::Cp1252) {
        // The holes in the table are 0, so without the test on cp a NUL character would match the
        // first hole and come out as 0x81.
        for (size_t i = 0; i < kCp1252High.size(); ++i)
            if (kCp1252High[i] == cp && cp != 0) return static_cast<unsigned char>(0x80 + i);
        // These code points have no byte here. Writing U+0085 as 0x85 would read back as U+2026,
        // so the caller writes a reference instead.
        if (cp >= 0x80 && cp <= 0x9F) return std::nullopt;
    }
    if (cp <= 0xFF) return static_cast<unsigned char>(cp);
    return std::nullopt;
}

// U+20AC takes the three-byte branch and gives E2 82 AC. Surrogates are not checked for here;
// Entity refuses them and the tables hold none.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The character an entity or character reference at the start of s stands for, and its length.
std::optional<char32_t> Entity(std::string_view s, size_t& length) {
    // Expects s to start at the ampersand. For an amp entity end is 4, body is the three letters
    // and length is 5, counting the ampersand and the semicolon.
    size_t end = s.find(';');
    // The limit keeps a bare ampersand from pairing with a semicolon much further on in the text.
    if (end == std::string_view::npos || end > 12) return std::nullopt;
    std::string_view body = s.substr(1, end - 1);
    length = end + 1;
    if (body == "amp") return U'&';
    if (body == "lt") return U'<';
    if (body == "gt") return U'>';
    if (body == "quot") return U'"';
    if (body == "apos") return U'\'';
    if (body.size() < 2 || body[0] != '#') return std::nullopt;
    std::optional<int32_t> v;
    if (body[1] == 'x' || body[1] == 'X') {
        // At most 8 characters with the # and x leave six hex digits, enough for 10FFFF.
        if (body.size() > 2 && body.size() <= 8 && body.find('-') == std::string_view::npos)
            v = ParseHex(body.substr(2));
    } else if (body.find('-') == std::string_view::npos) {
        v = ParseDec(body.substr(1));
    }
    // Surrogates and values above 0x10FFFF have no valid UTF-8 form. They and zero are refused,
    // and the caller then leaves the reference as plain text.
    if (!v || *v <= 0 || *v > 0x10FFFF || (*v >= 0xD800 && *v <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(*v);
}

// Next code point of UTF-8 text; an invalid byte is returned alone with invalid set.
char32_t NextUtf8(std::string_view s, size_t& i, bool& invalid) {
    const auto b = static_cast<unsigned char>(s[i]);
    invalid = false;
    // The leading bits of the first byte give the length; 0 marks a continuation byte or one that
    // cannot start a character.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
        invalid = true;
        ++i;
        return b;
    }
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        // Only the first byte is given up, so the next one gets its own chance: C3 41 yields C3 as
        // invalid and then the letter A.
        if ((c & 0xC0) != 0x80) {
            invalid = true;
            ++i;
            return b;
        }
        cp = (cp << 6) | (c & 0x3Fu);
    }
    i += n;
    return cp;
}

}  // namespace

std::string XmlDeclaredEncoding(std::string_view content) {
    content = SkipBom(content);
    content = TrimLeft(content);
    if (!content.starts_with("<?xml")) return {};
    size_t end = content.find("?>");
    std::string_view decl = content.substr(0, end);
    size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    size_t eq = decl.find('=', at);
    if (eq == std::string_view::npos) return {};
    std::string_view rest = TrimLeft(decl.substr(eq + 1));
    if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) return {};
    // The closing quote must be the same character as the opening one, since XML allows single and
    // double quotes.
    size_t close = rest.find(rest[0], 1);
    if (close == std::string_view::npos) return {};
    return LowerAscii(Trim(rest.substr(1, close - 1)));
}

std::string SatelliteNameToUtf8(std::string_view bytes, std::string_view encoding) {
    const Charset cs = CharsetOf(encoding);
    std::string out;
    out.reserve(bytes.size() + 8);
    for (size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (c == '&') {
            size_t length = 0;
            // Output is not scanned again, so an escaped ampersand followed by "lt;" stays those
            // letters and does not become <. If no reference is recognised, the ampersand is
            // copied like any other character.
            if (std::optional<char32_t> cp = Entity(bytes.substr(i), length)) {
                AppendUtf8(out, *cp);
                i += length;
                continue;
            }
        }
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 0x80 mean the same in all four charsets, so only the high ones need a table.
        if (cs == Charset::Utf8 || b < 0x80)
            out.push_back(c);
        else
            AppendUtf8(out, SingleByteToCp(b, cs));
        ++i;
    }
    return out;
}

std::string SatelliteNameFromUtf8(std::string_view utf8, std::string_view encoding) {
    const Charset cs = CharsetOf(encoding);
    std::string out;
    out.reserve(utf8.size() + 8);
    for (size_t i = 0; i < utf8.size();) {
        const size_t start = i;
        bool invalid = false;
        const char32_t cp = NextUtf8(utf8, i, invalid);
        if (invalid) {
            out.push_back(utf8[start]);  // not UTF-8: the byte as it came
            continue;
        }
        // Each continue moves the outer loop on, past the charset step; the escapes are plain
        // ASCII and fit every charset here.
        switch (cp) {
            case U'&':
                out += "&amp;";
                continue;
            case U'<':
                out += "&lt;";
                continue;
            case U'>':
                out += "&gt;";
                continue;
            case U'"':
                out += "&quot;";
                continue;
            default:
                break;
        }
        if (cs == Charset::Utf8) {
            out.append(utf8.substr(start, i - start));
        } else if (std::optional<unsigned char> b = CpToSingleByte(cp, cs)) {
            out.push_back(static_cast<char>(*b));
        } else {
            // U+20AC in a Latin-1 file becomes a reference with the number 8364, so no character
            // is lost.
            out += "&#";
            AppendDec(out, static_cast<int64_t>(cp));
            out.push_back(';');
        }
    }
    return out;
}

void ReadSatelliteNames(const SetFolder& folder, PosTable& pos) {
    // A set without the file is not an error; the table keeps the names it has.
    if (!folder.exists("satellites.xml")) return;
    const std::string content = folder.read("satellites.xml");
    const std::string encoding = XmlDeclaredEncoding(content);
    LineReader lines(content);
    std::string_view line;
    while (lines.next(line)) {
        std::optional<std::string_view> posText = Attribute(line, "position=\"");
        if (!posText) continue;
        std::optional<int32_t> position = ParseDec(*posText);
        // Both attributes have to stand on the same line; a line with a bad position or an empty
        // name changes nothing.
        std::optional<std::string_view> name = Attribute(line, "name=\"");
        if (!position || !name || name->empty()) continue;
        NamePosition(pos, *position, SatelliteNameToUtf8(*name, encoding));
    }
}

}  // namespace kestrova
