#pragma once
// Test helpers: a UiPort that answers from a script and records what it was shown.
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "RealSet.h"
#include "UiPort.h"

namespace kestrova::test {

class ScriptedUi : public BasicUiPort {
  public:
    struct Box {
        BoxKind kind;
        std::string text;
    };
    void message(BoxKind kind, std::string_view text) override { boxes.push_back({kind, std::string(text)}); }
    Answer ask(BoxKind kind, std::string_view text, Buttons) override {
        questions.push_back({kind, std::string(text)});
        if (answers.empty()) return Answer::Cancel;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    bool selectDir(std::string& folder, bool allowCreate) override {
        dirRequests.push_back(folder);
        lastAllowCreate = allowCreate;
        if (dirAnswers.empty()) return false;
        folder = dirAnswers.front();
        dirAnswers.pop_front();
        return true;
    }
    void showWait(WaitCommand cmd, int min, int max, int pos) override {
        waits.push_back({cmd, min, max, pos});
    }
    void setStatusPanel(int panel, std::string_view text) override {
        if (panel >= 0 && panel < 8) status[panel] = std::string(text);
    }

    // Log rows whose text contains needle.
    size_t logCount(std::string_view needle) const;
    bool logged(std::string_view needle) const { return logCount(needle) > 0; }
    std::string logText() const;

    struct Wait {
        WaitCommand cmd;
        int min, max, pos;
    };
    std::deque<Answer> answers;
    std::deque<std::string> dirAnswers;
    std::vector<std::string> dirRequests;
    bool lastAllowCreate = false;
    std::vector<Box> boxes;
    std::vector<Box> questions;
    std::vector<Wait> waits;
    std::string status[8];
};

// A fresh temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, std::string_view content);
// Copies every file of a folder (not recursive) into another.
void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to);
std::filesystem::path FixturePath(std::string_view name);
// Every regular file of a folder with its content, by name.
std::map<std::string, std::string> FilesOf(const std::filesystem::path& dir);
// The temporary files a write left in a folder.
std::vector<std::string> TempFilesIn(const std::filesystem::path& dir);

}  // namespace kestrova::test
