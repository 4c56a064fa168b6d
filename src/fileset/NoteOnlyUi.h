#pragma once
// The port of a reading thread: it only notes that something would have been said (a log row, a
// box), which sends the work back to the calling thread, where it is said in order.
#include <string>
#include <string_view>

#include "UiPort.h"

namespace kestrova {

class NoteOnlyUi : public UiPort {
  public:
    bool said = false;
    void log(char, std::string_view) override { said = true; }
    std::string tr(std::string_view english, std::initializer_list<std::string_view>) override {
        return std::string(english);
    }
    void message(BoxKind, std::string_view) override { said = true; }
    Answer ask(BoxKind, std::string_view, Buttons) override {
        said = true;
        return Answer::Cancel;
    }
    bool selectDir(std::string&, bool) override { return false; }
    void showWait(WaitCommand, int, int, int) override {}
};

}  // namespace kestrova
