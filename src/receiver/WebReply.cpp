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

namespace {

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    std::string out;
    size_t pos = 0;
    bool changed = false;
    for (size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(s, pos, hit - pos);
        out += to;
        changed = true;
    }
    if (!changed) return;
    out.append(s, pos, std::string::npos);
    s.swap(out);
}

}  // namespace

std::string DecodeNameEntities(std::string_view value) {
    std::string s(value);
    if (s.empty()) return s;
    static constexpr std::string_view kPairs[][2] = {
        {"&amp;", "&&"},        {"&auml;", "\xC3\xA4"}, {"&Auml;", "\xC3\x84"}, {"&ouml;", "\xC3\xB6"},
        {"&Ouml;", "\xC3\x96"}, {"&uuml;", "\xC3\xBC"}, {"&Uuml;", "\xC3\x9C"}, {"&szlig;", "\xC3\x9F"},
    };
    for (const auto& p : kPairs)
        ReplaceAll(s, p[0], p[1]);
    return s;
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
