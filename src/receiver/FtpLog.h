#pragma once
// How a transfer's steps reach the FTP log and the run log. The worker that talks to the receiver
// only queues untranslated messages (FtpReport, safe from any thread); the UI thread takes them,
// translates them as the calling window and writes them to the FTP log that the dialog shows
// (FtpLog) and to the run log.
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class UiPort;

// Where a message goes.
enum class FtpTarget { Both, FtpLogOnly, RunLogOnly };

struct FtpMessage {
    FtpTarget target = FtpTarget::Both;
    char severity = 'i';  // run-log severity "i", "w" or "e"
    // An English message template (translated, "%" filled with args), or, when verbatim, the text
    // itself (server replies, listing entries, the protocol trace).
    std::string text;
    std::vector<std::string> args;
    bool verbatim = false;
    // A line of the protocol trace rather than a step.
    bool trace = false;
};

// The queue between a transfer's worker and the UI thread.
class FtpReport {
  public:
    // A step message (translated on delivery).
    void step(FtpTarget target, char severity, std::string_view english,
              std::initializer_list<std::string_view> args = {});
    void step(char severity, std::string_view english, std::initializer_list<std::string_view> args = {}) {
        step(FtpTarget::Both, severity, english, args);
    }
    // A text shown as it is.
    void verbatim(FtpTarget target, char severity, std::string_view text, bool trace = false);
    void post(FtpMessage message);

    // Takes every message queued so far, in order.
    std::vector<FtpMessage> take();
    // Called from the posting thread after each message (the UI may schedule a delivery).
    void setOnPosted(std::function<void()> onPosted);

  private:
    std::mutex mutex_;
    std::vector<FtpMessage> queue_;
    std::function<void()> onPosted_;
};

// The FTP dialog's log: one line per step; error lines can be shown in red. One for the run: the
// dialog clears it when it is shown, and commands run while it is hidden write to it as well.
class FtpLog {
  public:
    enum class Kind { Step, Warning, Error, Trace };
    struct Line {
        std::string text;
        Kind kind;
    };

    void append(std::string text, Kind kind = Kind::Step);
    void clear();
    const std::vector<Line>& lines() const { return lines_; }
    // The dialog moves its caret to the newest line.
    std::function<void()> onChanged;

  private:
    std::vector<Line> lines_;
};

// Translates a message template as the calling window ("FormFTP", "FormMain") and fills it.
using FtpTranslate =
    std::function<std::string(std::string_view english, const std::vector<std::string>& args)>;
// Through the UiPort's own translation (the main window).
FtpTranslate TranslateWith(UiPort& ui);

// The UI thread's end: where the messages of a transfer go, and how they are translated.
struct FtpLogSink {
    FtpLog& ftpLog;
    UiPort& ui;
    FtpTranslate translate;

    // Writes every queued message to the FTP log and the run log.
    void deliver(FtpReport& report);
    void write(const FtpMessage& message);
    // A step written directly from the UI thread.
    void step(FtpTarget target, char severity, std::string_view english,
              std::initializer_list<std::string_view> args = {});
    std::string tr(std::string_view english, std::initializer_list<std::string_view> args = {}) const;
};

}  // namespace kestrova
