/*
 * Every question gets Cancel and every folder choice is declined, so code that needs a yes takes
 * its refusal path; tr drops its arguments and returns the English text as given.
 */
#pragma once
// The benchmarks' person: logs nothing, answers no question, translates nothing.
#include <string>

#include "UiPort.h"

namespace kestrova::bench {

class QuietUi : public UiPort {
  public:
    void log(char, std::string_view) override {}
    std::string tr(std::string_view english, std::initializer_list<std::string_view>) override {
        return std::string(english);
    }
    void message(BoxKind, std::string_view) override {}
    Answer ask(BoxKind, std::string_view, Buttons) override { return Answer::Cancel; }
    bool selectDir(std::string&, bool) override { return false; }
    void showWait(WaitCommand, int, int, int) override {}
};

}  // namespace kestrova::bench
