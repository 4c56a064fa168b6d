#pragma once
// The UiPort of the program window: real message boxes, the folder dialog, the progress windows,
// the status bar and the run log of the main window.
#include "UiPort.h"

namespace kestrova::ui {

class TFormMain;

class QtUiPort : public UiPort {
  public:
    explicit QtUiPort(TFormMain& main) : main_(main) {}

    void log(char severity, std::string_view text) override;
    std::string tr(std::string_view english, std::initializer_list<std::string_view> args = {}) override;
    void message(BoxKind kind, std::string_view text) override;
    Answer ask(BoxKind kind, std::string_view text, Buttons buttons) override;
    bool inputBox(std::string_view caption, std::string_view prompt, std::string& value) override;
    bool selectDir(std::string& folder, bool allowCreate) override;
    void showWait(WaitCommand cmd, int min, int max, int pos) override;
    void setStatusPanel(int panel, std::string_view text) override;
    void setToolbarEnabled(bool enabled) override;
    void processEvents() override;

  protected:
    TFormMain& main_;
};

}  // namespace kestrova::ui
