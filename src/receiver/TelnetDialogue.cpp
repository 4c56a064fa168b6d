/*
 * Carries out a telnet login and one command purely from received text; connection and clock stay
 * with the caller. Each feed adds a block to buffer_, and step compares its last line with the
 * login questions or shell prompts, fills a TelnetStep and moves stage_ on. The user command runs
 * through stages 0 to 2, the reboot 10 to 11, the picon archive 12 to 15 and the Enigma2 restart
 * 16 to 18. Blocks must be fed in the order received, and each returned step carried out before
 * the next feed.
 */
#include "TelnetDialogue.h"

namespace kestrova {

namespace {

constexpr size_t kBufferLimit = 8192;
constexpr std::string_view kUnzipStatus = "unzip-status:";

bool Contains(std::string_view text, std::string_view needle) {
    return !needle.empty() && text.find(needle) != std::string_view::npos;
}

// The custom prompt as it ends a line: its trailing blanks are not part of it.
std::string_view TrimCustom(std::string_view prompt) {
    // LastLine strips trailing blanks, so "box > " must become "box >" to match at all. A prompt
    // made only of blanks ends up empty and then matches nothing.
    while (!prompt.empty() && (prompt.back() == ' ' || prompt.back() == '\t'))
        prompt.remove_suffix(1);
    return prompt;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    // Every text ends with an empty string, so without this test an unset custom prompt would
    // match at once.
    return !tail.empty() && text.ends_with(tail);
}

}  // namespace

std::string LastLine(std::string_view text) {
    size_t lf = text.rfind('\n');
    if (lf != std::string_view::npos) text.remove_prefix(lf + 1);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\x1b') {
            // CSI: ESC "[" parameters and intermediates, then one final byte; else ESC and one byte.
            if (i + 1 < text.size() && text[i + 1] == '[') {
                i += 2;
                // Skips parameters until the final byte, which the for loop then steps over:
                // "\x1b[1;32mroot" leaves "root". A sequence cut off at the end of the text just
                // ends the scan.
                while (i < text.size() && (static_cast<unsigned char>(text[i]) < 0x40 ||
                                           static_cast<unsigned char>(text[i]) > 0x7e))
                    ++i;
            } else {
                ++i;
            }
            continue;
        }
        if (c == '\r') {
            // A carriage return starts the line again.
            out.clear();
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') continue;
        out.push_back(c);
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    return out;
}

std::string ShellQuote(std::string_view text) {
    std::string q = "'";
    for (char c : text) {
        if (c == '\'') {
            // Closes the quoted part, adds an escaped quote and opens a new part, so it's becomes
            // 'it'\''s'.
            q += "'\\''";
        } else {
            q += c;
        }
    }
    q += '\'';
    return q;
}

TelnetDialogue::TelnetDialogue(TelnetCommand command, TelnetParams params)
    : command_(command), params_(std::move(params)), stage_(FirstStage(command)) {}

// Each command has its own range of stages, so step decides by stage_ alone and never looks at
// command_.
int TelnetDialogue::FirstStage(TelnetCommand command) {
    switch (command) {
        case TelnetCommand::UserCommand:
            return 0;
        case TelnetCommand::Reboot:
            return 10;
        case TelnetCommand::PiconUnzip:
            return 12;
        case TelnetCommand::Enigma2Restart:
            return 16;
    }
    return 0;
}

std::string_view TelnetDialogue::ConnectFailureMessage(TelnetCommand command) {
    switch (command) {
        case TelnetCommand::UserCommand:
        case TelnetCommand::Reboot:
            return "Connect error setting up telnet session for sending reload command.";
        case TelnetCommand::PiconUnzip:
            return "Connect error setting up telnet session for extracting Picons.";
        case TelnetCommand::Enigma2Restart:
            return "Connect error setting up telnet session for sending Enigma2 restart command.";
    }
    return {};
}

std::string TelnetDialogue::UnzipLine(std::string_view remotePathPicons) {
    // The shell replaces $? with unzip's exit status. An echo of the typed line still has "$?"
    // after the marker instead of digits, which is how step tells it from the real result.
    return "unzip -qo /tmp/picon.zip -d " + ShellQuote(remotePathPicons) + "; echo \"" +
           std::string(kUnzipStatus) + "$?\"";
}

bool TelnetDialogue::finalStage() const {
    return stage_ == 2 || stage_ == 11 || stage_ == 15 || stage_ == 18;
}

// Every stage that waits for the shell takes the same prompts, "~ #" among them; the end of the
// user command also any shell's prompt ending in "#" or "$", whatever its host name.
bool TelnetDialogue::endsWithPrompt(bool anyShell) const {
    const std::string line = LastLine(buffer_);
    const std::string_view custom = TrimCustom(params_.customPrompt);
    if (anyShell && (EndsWith(line, "#") || EndsWith(line, "$"))) return true;
    return EndsWith(line, "~ >") || EndsWith(line, "~#") || EndsWith(line, "~ #") ||
           EndsWith(line, kHostNamePrompt) || EndsWith(line, custom);
}

TelnetStep TelnetDialogue::feed(std::string_view block) {
    buffer_.append(block);
    // Drops the oldest bytes, because prompts are sought at the end: 8000 bytes held plus a block
    // of 500 lose the first 308.
    if (buffer_.size() > kBufferLimit) buffer_.erase(0, buffer_.size() - kBufferLimit);
    TelnetStep out;
    step(out);
    // An answered prompt must not match again on the next block. Without an answer the text stays,
    // so "~" followed later by " #" is still recognised as one prompt.
    if (!out.send.empty() || out.startEndTimer || out.close) buffer_.clear();
    return out;
}

void TelnetDialogue::step(TelnetStep& out) {
    const std::string_view text = buffer_;
    if (loginRefused_) return;
    const std::string last = LastLine(text);
    // The login answers belong to the login only: once the shell has answered, a "Password:" is some
    // program's question and the password must not become its input.
    if (!shellReached_) {
        // A refused login is not tried again with the same name and password.
        if (loginSent_ && Contains(text, "Login incorrect")) {
            loginRefused_ = true;
            out.lines.push_back(Line('e', std::string(kTelnetLoginRefused)));
            out.close = true;
            return;
        }
        // Only the unfinished last line asks: a banner's or a "Last login:" line is complete.
        if (Contains(last, "login:") && !Contains(last, "Last login:")) {
            out.lines.push_back(Line('i', "Sending username %", {params_.user}));
            out.send.push_back(params_.user);
            loginSent_ = true;
            return;
        }
        if (EndsWith(last, "Password:")) {
            out.lines.push_back(Line('i', "Sending password %", {std::string(kPasswordMask)}));
            out.send.push_back(params_.password);
            // Set here too, for a receiver that asks only for a password.
            loginSent_ = true;
            return;
        }
    }
    if (stage_ == 0) {
        // A tilde anywhere in the last line is enough in this stage, so "root@box:~$" is accepted
        // although none of the fixed prompts ends it.
        if (Contains(last, "~") || endsWithPrompt(false)) {
            shellReached_ = true;
            out.lines.push_back(Line('i', "Sending user command: %", {params_.userCommand}));
            out.send.push_back(params_.userCommand);
            stage_ = 1;
        }
        return;
    }
    if (stage_ == 13) {
        // The archive's exit status, then the prompt after it.
        size_t at = text.rfind(kUnzipStatus);
        // Goes backwards from the last marker to the nearest one followed by digits, passing over
        // an echoed command line.
        while (at != std::string_view::npos) {
            size_t digits = at + kUnzipStatus.size();
            size_t end = digits;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
            if (end > digits) {
                // The prompt also proves that the number is complete: a block ending in
                // "unzip-status:1" could still be continued by another "1".
                if (!endsWithPrompt(false)) return;
                unzipFailed_ = text.substr(digits, end - digits) != "0";
                if (unzipFailed_) out.lines.push_back(Line('e', "Error extracting Picons."));
                // The archive is removed after a failed unpack as well; unzipFailed_ carries the
                // result on to stage 14.
                out.send.push_back("rm /tmp/picon.zip");
                stage_ = 14;
                return;
            }
            // At 0, at - 1 would wrap round to the largest size_t and the search would start again
            // from the end, without stopping.
            if (at == 0) break;
            at = text.rfind(kUnzipStatus, at - 1);
        }
        return;
    }
    if (finalStage() || !endsWithPrompt(stage_ == 1)) return;
    shellReached_ = true;
    switch (stage_) {
        case 1:
            // The prompt does not close the session; it only asks the caller to start the end
            // timer. Stage 2 then ignores further text.
            out.startEndTimer = true;
            stage_ = 2;
            break;
        case 10:
            out.lines.push_back(Line('i', "Sending reboot command"));
            out.send.push_back("reboot");
            stage_ = 11;
            break;
        case 12:
            out.lines.push_back(Line('i', "Extracting Picons"));
            out.send.push_back(UnzipLine(params_.remotePathPicons));
            stage_ = 13;
            break;
        case 14:
            // A failure was already logged in stage 13, so only the success line depends on the
            // flag.
            if (!unzipFailed_) out.lines.push_back(Line('i', "Picons successfully extracted"));
            out.lines.push_back(Line('i', "Terminating telnet"));
            out.close = true;
            stage_ = 15;
            break;
        case 16:
            out.lines.push_back(Line('i', "Sending Enigma2 restart command"));
            out.send.push_back("killall -9 enigma2");
            stage_ = 17;
            break;
        case 17:
            out.lines.push_back(Line('i', "Enigma2 restart command successfully sent"));
            out.close = true;
            stage_ = 18;
            break;
        default:
            break;
    }
}

}  // namespace kestrova
