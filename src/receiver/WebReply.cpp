#include "WebReply.h"

#include "Numbers.h"
#include "TextUtil.h"

namespace kestrova {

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

// One pass, so a decoded "&" never starts another entity. "&amp;" gives one "&": names are shown as
// plain text, where "&" needs no escaping.
std::string DecodeNameEntities(std::string_view value) {
    static constexpr std::string_view kPairs[][2] = {
        {"&amp;", "&"},         {"&auml;", "\xC3\xA4"}, {"&Auml;", "\xC3\x84"}, {"&ouml;", "\xC3\xB6"},
        {"&Ouml;", "\xC3\x96"}, {"&uuml;", "\xC3\xBC"}, {"&Uuml;", "\xC3\x9C"}, {"&szlig;", "\xC3\x9F"},
    };
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size();) {
        bool replaced = false;
        if (value[i] == '&') {
            for (const auto& p : kPairs) {
                if (value.substr(i, p[0].size()) == p[0]) {
                    out += p[1];
                    i += p[0].size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(value[i++]);
    }
    return out;
}

std::string ProgrammeValue(std::string_view value) {
    if (value == "None") return {};
    return std::string(value);
}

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
