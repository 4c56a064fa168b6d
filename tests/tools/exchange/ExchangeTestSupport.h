/*
 * Lets an export or import command run without windows. TestHooks answers the command's calls from
 * preset fields and records what it was given, while ExchangeEnv joins it to a real SetSession and
 * a scripted person. A test opens a folder, presets the answers, runs the command and then reads
 * the records. Loaded, changed, save and menu calls go through to the session, so their effects
 * are real.
 */
#pragma once
// A set opened from a fixture folder, the scripted person and the program's side of the commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ExchangeHooks.h"
#include "SetSession.h"
#include "TestSupport.h"

namespace kestrova::test {

// The window's side: the session's state and save, scripted file dialogs, stored folders.
class TestHooks : public ExchangeHooks {
  public:
    explicit TestHooks(SetSession& session) : session_(session) {}
    bool setLoaded() override { return session_.loaded(); }
    bool unsavedChanges() override { return session_.changed(); }
    bool save() override {
        ++saves;
        return session_.save();
    }
    // An unset saveAnswer plays a cancelled dialog; a set one is returned again on each call.
    std::optional<std::string> saveFileName(const std::string& proposal) override {
        proposals.push_back(proposal);
        return saveAnswer;
    }
    std::optional<std::string> openFileName(const std::string& title) override {
        titles.push_back(title);
        return openAnswer;
    }
    std::string lastUsedDirectory() override { return lastUsed; }
    void setLastUsedDirectory(const std::string& dir) override { lastUsed = dir; }
    std::optional<std::string> userBouquetDirectory() override { return userBouquetDir; }
    void setUserBouquetDirectory(const std::string& dir) override { userBouquetDir = dir; }
    void setMenu(MenuState state) override {
        menus.push_back(state);
        session_.setMenu(state);
    }
    void setCaption(const std::string& c) override { caption = c; }
    void setContentsAdded() override { ++refreshes; }

    std::optional<std::string> saveAnswer, openAnswer;
    std::vector<std::string> proposals, titles;
    std::string lastUsed;
    std::optional<std::string> userBouquetDir;
    std::vector<MenuState> menus;
    std::string caption;
    int saves = 0;
    int refreshes = 0;

  private:
    SetSession& session_;
};

// Members are built in declaration order: session takes the three above it and hooks keeps a
// reference to session, so this order must stay.
struct ExchangeEnv {
    FileSetOptions fileOptions;
    ScriptedUi ui;
    SessionHooks sessionHooks;
    SetSession session{fileOptions, ui, sessionHooks};
    TestHooks hooks{session};
    ExchangeOptions options;

    ExchangeEnv() {
        // A constant stamp keeps the time of the run out of whatever is written.
        session.stamp = [] { return WriteStamp{"0.0.0.0", std::chrono::system_clock::time_point{}}; };
        options.ShowResultMsg = true;
    }
    FileSet& set() { return session.set(); }
    // Copies a fixture into dir and opens it there.
    void open(std::string_view fixture, const std::filesystem::path& dir) {
        openPath(FixturePath(fixture), dir);
    }
    void openPath(const std::filesystem::path& from, const std::filesystem::path& dir) {
        CopyFolder(from, dir);
        // ASSERT_TRUE leaves only this method, so after a failed open the calling test still goes
        // on.
        ASSERT_TRUE(session.openFolder(dir.string())) << ui.logText();
        // Drops what opening left behind, so a test counts only its command's output.
        ui.boxes.clear();
        ui.runLog.clear();
        ui.waits.clear();
    }
};

}  // namespace kestrova::test
