#pragma once
// What the comparison tests share: a loaded set opened from a fixture copy, the other services
// file made from the loaded one by replacements, a dialog stand-in and hooks that count.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CompareCommands.h"
#include "MergeSets.h"
#include "SetSession.h"
#include "ShownBouquet.h"
#include "TestSupport.h"

namespace kestrova::test {

struct CountingHooks : EditorHooks, SessionHooks {
    // As the window does: the set's menu state becomes "changed".
    void setChanged() override {
        ++changed;
        if (session) session->markChanged();
    }
    SetSession* session = nullptr;
    void updateCounters() override { ++counters; }
    void treeChanged() override { ++tree; }
    int changed = 0, counters = 0, tree = 0;
};

// The dialog: records what it was shown and answers with `act` (no merge when empty).
struct DialogStandIn : CompareDialog {
    bool run(const std::string& activeDir, const OtherSet& other) override {
        ++runs;
        shownDir = activeDir;
        shownFile = other.file;
        fileExisted = std::filesystem::exists(other.file);
        return act ? act(other) : false;
    }
    std::function<bool(const OtherSet&)> act;
    int runs = 0;
    std::string shownDir, shownFile;
    bool fileExisted = false;
};

// Applies each (from, to) once, failing the test when a `from` is missing.
inline std::string Edited(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
    for (const auto& [from, to] : edits) {
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

// A loaded set: a fixture folder copied and opened.
class LoadedSet {
  public:
    explicit LoadedSet(std::string_view fixture) {
        CopyFolder(FixturePath(fixture), dir.path());
        session.stamp = [] { return WriteStamp{"1.2.3.4", std::chrono::system_clock::time_point{}}; };
        opened = session.openFolder(dir.str());
        hooks.session = &session;
    }
    FileSet& set() { return session.set(); }
    std::string servicesFile() const { return (dir.path() / session.set().ServFilename).string(); }
    std::string servicesText() const { return ReadFile(servicesFile()); }

    TempDir dir;
    ScriptedUi ui;
    FileSetOptions options;
    CountingHooks hooks;
    SetSession session{options, ui, hooks};
    bool opened = false;
};

}  // namespace kestrova::test
