#pragma once
// How core commands talk to a person: questions, boxes, folder choice, progress, status and log.
// The Qt side shows real dialogs; tests pass a scripted fake.
#include <initializer_list>
#include <string>
#include <string_view>

#include "RunLog.h"
#include "Translate.h"

namespace kestrova {

enum class BoxKind { Info, Warning, Error, Question };
enum class Answer { Ok, Yes, No, Cancel, YesToAll, NoToAll };
// Which buttons a question offers.
enum class Buttons { Ok, YesNo, YesNoCancel, YesNoYesToAll, YesNoYesToAllNoToAll };
enum class WaitCommand { Init, Pos, Free };

class UiPort {
  public:
    virtual ~UiPort() = default;

    // Run log row (severity "i", "w" or "e").
    virtual void log(char severity, std::string_view text) = 0;
    // ztLngTrns with the main window as the caller.
    virtual std::string tr(std::string_view english, std::initializer_list<std::string_view> args = {}) = 0;

    virtual void message(BoxKind kind, std::string_view text) = 0;
    virtual Answer ask(BoxKind kind, std::string_view text, Buttons buttons) = 0;
    // Input box with a caption and a prompt, pre-filled with value; false when cancelled.
    virtual bool inputBox(std::string_view /*caption*/, std::string_view /*prompt*/, std::string& /*value*/) {
        return false;
    }
    // Folder dialog starting at folder; false when cancelled.
    virtual bool selectDir(std::string& folder, bool allowCreate) = 0;
    // The general progress window ("init", "pos", "free").
    virtual void showWait(WaitCommand cmd, int min, int max, int pos) = 0;

    virtual void setStatusPanel(int /*panel*/, std::string_view /*text*/) {}
    virtual void setToolbarEnabled(bool /*enabled*/) {}
    // Lets the window paint once before long work.
    virtual void processEvents() {}

    // Logs the translation of a message (the common "log the translation of X" step).
    void logTr(char severity, std::string_view english, std::initializer_list<std::string_view> args = {}) {
        log(severity, tr(english, args));
    }
};

// Log and translation kept in memory; boxes and dialogs do nothing. Base for fakes and tools.
class BasicUiPort : public UiPort {
  public:
    void log(char severity, std::string_view text) override { runLog.log(severity, text); }
    std::string tr(std::string_view english, std::initializer_list<std::string_view> args = {}) override {
        return translator.ztLngTrns("FormMain", english, args);
    }
    void message(BoxKind, std::string_view) override {}
    Answer ask(BoxKind, std::string_view, Buttons) override { return Answer::Cancel; }
    bool selectDir(std::string&, bool) override { return false; }
    void showWait(WaitCommand, int, int, int) override {}

    RunLog runLog;
    Translator translator;
};

}  // namespace kestrova
