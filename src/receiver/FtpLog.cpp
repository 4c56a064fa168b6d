/*
 * Moves transfer messages from a worker thread to the FTP log and the run log. FtpReport builds
 * complete messages and queues them under a mutex; FtpLogSink::deliver empties that queue in one
 * step and passes each message to write, which translates it and picks the logs by its target. The
 * sink's own step goes straight to write without the queue. FtpReport is the part that locks;
 * FtpLog and FtpLogSink do not, so they have to stay on one thread.
 */
#include "FtpLog.h"

#include "UiPort.h"

namespace kestrova {

// Copies the views into strings, because the message is read later on another thread, when the
// caller's text may be gone.
void FtpReport::step(FtpTarget target, char severity, std::string_view english,
                     std::initializer_list<std::string_view> args) {
    FtpMessage m;
    m.target = target;
    m.severity = severity;
    m.text = std::string(english);
    for (std::string_view a : args)
        m.args.emplace_back(a);
    post(std::move(m));
}

void FtpReport::verbatim(FtpTarget target, char severity, std::string_view text, bool trace) {
    FtpMessage m;
    m.target = target;
    m.severity = severity;
    m.text = std::string(text);
    m.verbatim = true;
    m.trace = trace;
    post(std::move(m));
}

void FtpReport::post(FtpMessage message) {
    std::function<void()> notify;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(message));
        // The callback is copied under the lock but called after its release, so it may itself
        // call take() or setOnPosted() without deadlocking on the non-recursive mutex.
        notify = onPosted_;
    }
    if (notify) notify();
}

std::vector<FtpMessage> FtpReport::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<FtpMessage> out;
    // The swap leaves the queue empty and holds the lock briefly, however many messages wait.
    out.swap(queue_);
    return out;
}

void FtpReport::setOnPosted(std::function<void()> onPosted) {
    std::lock_guard<std::mutex> lock(mutex_);
    onPosted_ = std::move(onPosted);
}

void FtpLog::append(std::string text, Kind kind) {
    lines_.push_back({std::move(text), kind});
    if (onChanged) onChanged();
}

void FtpLog::clear() {
    lines_.clear();
    if (onChanged) onChanged();
}

// The returned function keeps a reference to ui, which must outlive it. The switch turns the
// run-time argument count into the fixed lists that tr takes.
FtpTranslate TranslateWith(UiPort& ui) {
    return [&ui](std::string_view english, const std::vector<std::string>& a) -> std::string {
        switch (a.size()) {
            case 0:
                return ui.tr(english);
            case 1:
                return ui.tr(english, {a[0]});
            case 2:
                return ui.tr(english, {a[0], a[1]});
            case 3:
                return ui.tr(english, {a[0], a[1], a[2]});
            default:
                return ui.tr(english, {a[0], a[1], a[2], a[3]});
        }
    };
}

// Messages posted while this loop runs stay queued for the next delivery.
void FtpLogSink::deliver(FtpReport& report) {
    for (const FtpMessage& m : report.take())
        write(m);
}

void FtpLogSink::write(const FtpMessage& m) {
    std::string text = m.verbatim ? m.text : translate(m.text, m.args);
    if (m.target != FtpTarget::RunLogOnly) {
        // The trace flag outranks severity: a trace line with severity 'e' is shown as Trace. A
        // severity other than 'e' or 'w' becomes Step.
        FtpLog::Kind kind = m.trace             ? FtpLog::Kind::Trace
                            : m.severity == 'e' ? FtpLog::Kind::Error
                            : m.severity == 'w' ? FtpLog::Kind::Warning
                                                : FtpLog::Kind::Step;
        ftpLog.append(text, kind);
    }
    if (m.target != FtpTarget::FtpLogOnly) ui.log(m.severity, text);
}

void FtpLogSink::step(FtpTarget target, char severity, std::string_view english,
                      std::initializer_list<std::string_view> args) {
    FtpMessage m;
    m.target = target;
    m.severity = severity;
    m.text = std::string(english);
    for (std::string_view a : args)
        m.args.emplace_back(a);
    write(m);
}

std::string FtpLogSink::tr(std::string_view english, std::initializer_list<std::string_view> args) const {
    std::vector<std::string> a;
    for (std::string_view s : args)
        a.emplace_back(s);
    return translate(english, a);
}

}  // namespace kestrova
