/*
 * Gets single values out of a reply body. ReplyText is the main way in: it reads the body as XML
 * and, when the parser reports an error, falls back to the plain search of TagValue followed by
 * DecodeReplyEntities. Only the fallback decodes by hand, because the parser has already resolved
 * the references in what it returns. The small functions at the end then clean up what ReplyText
 * gave for one kind of value; nothing is kept between calls.
 */
#include "WebReply.h"

#include <QXmlStreamReader>

#include "Numbers.h"
#include "TextUtil.h"

namespace kestrova {

// Matches the bare tag only, so one with attributes is not found, and leaves references undecoded.
// In "<e2current>55</e2current>" the value starts at 11, the closing tag is found at 13, and the
// two characters between are "55".
std::string TagValue(std::string_view body, std::string_view tag) {
    std::string open = "<";
    open += tag;
    open += '>';
    std::string close = "</";
    close += tag;
    close += '>';
    size_t a = body.find(open);
    if (a == std::string_view::npos) return {};
    a += open.size();
    size_t b = body.find(close, a);
    if (b == std::string_view::npos) return {};
    return std::string(body.substr(a, b - a));
}

namespace {

// Expects a valid code point, which NumericReference ensures. 0xE4 takes the two-byte branch: 0xC0
// | 3 and 0x80 | 0x24 give C3 A4, the same bytes the table below has for "&auml;".
void AppendUtf8(std::string& out, unsigned long cp) {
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

// "&#123;" or "&#x7B;" at the start of text: the code point and the reference's length.
bool NumericReference(std::string_view text, unsigned long& cp, size_t& length) {
    if (!text.starts_with("&#")) return false;
    const bool hex = text.size() > 2 && (text[2] == 'x' || text[2] == 'X');
    size_t i = hex ? 3 : 2;
    const size_t first = i;
    cp = 0;
    // Eight digits at most keep cp within 32 bits even in hexadecimal. A ninth digit ends the loop
    // on something other than ";", so the reference is rejected below.
    for (; i < text.size() && i - first < 8; ++i) {
        const char c = text[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) break;
        cp = cp * (hex ? 16u : 10u) + static_cast<unsigned long>(d);
    }
    if (i == first || i >= text.size() || text[i] != ';') return false;
    // No NUL, no surrogate, nothing beyond Unicode.
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    // For "&#228;" the digits end at index 5, the ";", so the length is 6. It is set only on
    // success.
    length = i + 1;
    return true;
}

}  // namespace

std::string DecodeReplyEntities(std::string_view value) {
    static constexpr std::string_view kPairs[][2] = {
        {"&amp;", "&"},         {"&lt;", "<"},          {"&gt;", ">"},          {"&quot;", "\""},
        {"&apos;", "'"},        {"&auml;", "\xC3\xA4"}, {"&Auml;", "\xC3\x84"}, {"&ouml;", "\xC3\xB6"},
        {"&Ouml;", "\xC3\x96"}, {"&uuml;", "\xC3\xBC"}, {"&Uuml;", "\xC3\x9C"}, {"&szlig;", "\xC3\x9F"},
    };
    std::string out;
    out.reserve(value.size());
    // No increment here: each branch moves i past what it consumed. "&amp;lt;" gives "&", then
    // "lt;" is copied as it stands, so the result is "&lt;" and not "<".
    for (size_t i = 0; i < value.size();) {
        bool replaced = false;
        if (value[i] == '&') {
            unsigned long cp = 0;
            size_t length = 0;
            if (NumericReference(value.substr(i), cp, length)) {
                AppendUtf8(out, cp);
                i += length;
                continue;
            }
            for (const auto& p : kPairs) {
                if (value.substr(i, p[0].size()) == p[0]) {
                    out += p[1];
                    i += p[0].size();
                    replaced = true;
                    break;
                }
            }
        }
        // An "&" that starts no known reference is kept as plain text.
        if (!replaced) out.push_back(value[i++]);
    }
    return out;
}

std::string ReplyText(std::string_view body, std::string_view tag) {
    QXmlStreamReader xml(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
    const QString name = QString::fromUtf8(tag.data(), static_cast<qsizetype>(tag.size()));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == name) {
            // Text of nested elements is included; by default the reader would raise an error at a
            // child element.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!xml.hasError()) return text.toStdString();
            // Leaves the loop with the error set, which leads to the fallback. An HTML name such
            // as "&auml;" that the XML does not declare ends up here.
            break;
        }
    }
    // A well-formed reply without the element is final: no text search follows.
    if (!xml.hasError()) return {};
    return DecodeReplyEntities(TagValue(body, tag));
}

std::string ProgrammeValue(std::string_view value) {
    if (value == "None") return {};
    return std::string(value);
}

// Surrounding blanks are dropped first. The number is not checked against the range 0 to 100 here.
std::optional<int> VolumeValue(std::string_view value) {
    auto v = ParseDec(Trim(value));
    if (!v) return std::nullopt;
    return *v;
}

std::string SignalValue(std::string_view value) {
    std::string s;
    s.reserve(value.size());
    for (char c : value) {
        if (c != '\t' && c != '\n') s += c;
    }
    return s;
}

}  // namespace kestrova
