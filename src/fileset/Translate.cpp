/*
 * Turns an English template into display text: a table lookup by window and template, then the
 * filling of placeholders. When the lookup finds nothing, the English template is used. Keys are
 * lowered both when stored and when sought, and the two must stay in step.
 */
#include "Translate.h"

#include "TextUtil.h"

namespace kestrova {

void Translator::setLanguage(std::string language, std::unordered_map<std::string, std::string> messages) {
    language_ = std::move(language);
    // Message keys compare without regard to case.
    messages_.clear();
    for (auto& [key, text] : messages)
        messages_.emplace(LowerAscii(key), std::move(text));
}

std::string Translator::Fill(std::string_view templ, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(templ.size() + 32);
    auto arg = args.begin();
    for (char c : templ) {
        // Once the arguments run out, "%" is copied as it stands: "% of %" with only "3" gives "3
        // of %".
        if (c == '%' && arg != args.end()) {
            out.append(*arg);
            ++arg;
        } else if (c == '~') {
            out.push_back('\n');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string Translator::ztLngTrns(std::string_view window, std::string_view english,
                                  std::initializer_list<std::string_view> args) const {
    std::string_view templ = english;
    if (language_ != "English" && !messages_.empty()) {
        std::string key = "m";
        key.append(window).append(".message.").append(english);
        auto it = messages_.find(LowerAscii(key));
        // A blank translation counts as none.
        if (it != messages_.end() && !Trim(it->second).empty()) templ = it->second;
    }
    return Fill(templ, args);
}

}  // namespace kestrova
