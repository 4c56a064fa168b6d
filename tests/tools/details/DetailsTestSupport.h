#pragma once
// A set opened from a folder, edited, saved and opened again, as the program does it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "FileSet.h"
#include "ServicesDb.h"
#include "SetSession.h"
#include "TestSupport.h"

namespace kestrova::test {

struct OpenedSet {
    FileSetOptions options;
    ScriptedUi ui;
    SessionHooks hooks;
    SetSession session{options, ui, hooks};
    TempDir dir;

    OpenedSet() {
        session.stamp = [] { return WriteStamp{"1.2.3.4", std::chrono::system_clock::time_point{}}; };
    }
    // Copies a fixture folder, lets `prepare` change its files, and opens it.
    template <class F>
    void open(std::string_view fixture, F&& prepare) {
        if (fixture == "v2") options.PathUserBouquets = "/var/tuxbox/config/enigma/";
        CopyFolder(FixturePath(fixture), dir.path());
        prepare(dir.path());
        ASSERT_TRUE(session.openFolder(dir.str())) << ui.logText();
    }
    void open(std::string_view fixture) {
        open(fixture, [](const std::filesystem::path&) {});
    }
    FileSet& set() { return session.set(); }
    // Saves in place and opens the folder again.
    void saveAndReopen() {
        session.markChanged();
        ASSERT_TRUE(session.save()) << ui.logText();
        ASSERT_TRUE(session.openFolder(dir.str())) << ui.logText();
    }
    std::string file(std::string_view name) const { return ReadFile(dir.path() / std::string(name)); }

    int32_t aceOf(int32_t sid, int32_t tsid = -1) {
        for (const ServiceRow& s : set().cdsSERV.rows()) {
            if (s.servSID == sid && (tsid < 0 || s.servTSID == tsid)) return s.servAceNr;
        }
        ADD_FAILURE() << "no service " << sid;
        return 0;
    }
    const ServiceRow* service(int32_t sid, int32_t tsid = -1) {
        for (const ServiceRow& s : set().cdsSERV.rows()) {
            if (s.servSID == sid && (tsid < 0 || s.servTSID == tsid)) return &s;
        }
        return nullptr;
    }
};

// A set read from a services database text alone.
inline std::unique_ptr<FileSet> SetFromServices(std::string_view lamedb, const FileSetOptions& options = {}) {
    auto set = std::make_unique<FileSet>();
    BasicUiPort ui;
    EXPECT_GE(ReadServices(lamedb, "lamedb", *set, false, options, ui), 0);
    return set;
}

inline bool Contains(const std::string& text, std::string_view needle) {
    return text.find(needle) != std::string::npos;
}

}  // namespace kestrova::test
