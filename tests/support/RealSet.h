#pragma once
// The real receiver set the tests check against. KESTROVA_REAL_SET in the environment names its
// folder; without it the folder configured at build time is used. Tests that need it skip when
// it is not there, so a fresh clone anywhere passes.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestrova::test {

inline std::filesystem::path RealSetPath() {
    const char* env = std::getenv("KESTROVA_REAL_SET");
    return std::filesystem::path(env != nullptr && *env != '\0' ? env : KESTROVA_REAL_SET);
}

inline bool HaveRealSet() {
    std::error_code ec;
    return std::filesystem::is_regular_file(RealSetPath() / "lamedb", ec);
}

inline std::string NoRealSetMessage() {
    return "no real receiver set at " + RealSetPath().string() +
           ": set KESTROVA_REAL_SET to its folder to run this test";
}

}  // namespace kestrova::test

// In a GoogleTest body or fixture SetUp.
#define KESTROVA_REQUIRE_REAL_SET() \
    if (!::kestrova::test::HaveRealSet()) GTEST_SKIP() << ::kestrova::test::NoRealSetMessage()

// In a Qt Test slot (initTestCase skips the whole class).
#define KESTROVA_QSKIP_WITHOUT_REAL_SET() \
    if (!::kestrova::test::HaveRealSet()) QSKIP(::kestrova::test::NoRealSetMessage().c_str())
