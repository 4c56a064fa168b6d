/*
 * Compares two file sets field by field and prepares written text for comparison in the services
 * database tests. The two X-macro lists name the row fields, and the Diffs overloads expand them
 * into one comparison per field. ExpectSameTables walks the tables of both sets and puts the
 * differing names, joined into one string, in the failure message. FixedStamp and WithoutFooter
 * keep the varying parts of written output, the stamp and the last line, out of the way of a text
 * comparison.
 */
#pragma once
// Helpers shared by the services database tests: reading text, comparing every field of the rows.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "FileSet.h"
#include "Footer.h"
#include "ServicesDb.h"
#include "TestSupport.h"

namespace kestrova::test {

// Every field of the rows, in declaration order.
// clang-format off
#define KESTROVA_SERVICE_FIELDS(X) \
    X(servSID) \
    X(servUniq) \
    X(servTSID) \
    X(servNID) \
    X(servType) \
    X(servName) \
    X(servPackage) \
    X(servNr) \
    X(servFreq) \
    X(servSymb) \
    X(servPol) \
    X(servFEC) \
    X(servPos) \
    X(servVPID) \
    X(servAPID) \
    X(servTPID) \
    X(servPPID) \
    X(serv3PID) \
    X(servC07BSDelay) \
    X(servC08PCMDelay) \
    X(servFlags) \
    X(servLock) \
    X(servAceNr) \
    X(servTypeTxt) \
    X(servSTC) \
    X(servTrExtra) \
    X(servCleanName) \
    X(servExtra) \
    X(servSatSystem) \
    X(servModulation) \
    X(servC09Subtitle) \
    X(servCleanNameUpper) \
    X(servPackageUpper) \
    X(servCrypto) \
    X(servC10AudioType) \
    X(servC11AudioPID) \
    X(servC12PliHEAAC) \
    X(servC13PliEAC3) \
    X(servC14PliAAC) \
    X(servFileFlag80) \
    X(servTrRaw)

// Diffs sees only the names listed here, so a field missing from the list could differ without
// failing a test.
#define KESTROVA_TRANSPONDER_FIELDS(X) \
    X(tsidUniq) \
    X(tsidTsid) \
    X(tsidNid) \
    X(tsidFreq) \
    X(tsidSymb) \
    X(tsidPol) \
    X(tsidFEC) \
    X(tsidPos) \
    X(tsidSTC) \
    X(tsidExtra) \
    X(tsidInversion) \
    X(tsidFlags) \
    X(tsidSatSystem) \
    X(tsidModulation) \
    X(tsidRolloff) \
    X(tsidPilot) \
    X(tsidRaw)
// clang-format on

// Names of the fields that differ.
inline std::vector<std::string> Diffs(const ServiceRow& a, const ServiceRow& b) {
    std::vector<std::string> d;
// Negates == instead of using !=, so a field type needs only operator==; #f turns the field into
// its name.
#define KESTROVA_CMP(f) \
    if (!(a.f == b.f)) d.push_back(#f);
    KESTROVA_SERVICE_FIELDS(KESTROVA_CMP)
#undef KESTROVA_CMP
    return d;
}

inline std::vector<std::string> Diffs(const TransponderRow& a, const TransponderRow& b) {
    std::vector<std::string> d;
#define KESTROVA_CMP(f) \
    if (!(a.f == b.f)) d.push_back(#f);
    KESTROVA_TRANSPONDER_FIELDS(KESTROVA_CMP)
#undef KESTROVA_CMP
    return d;
}

inline std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v)
        s += x + " ";
    return s;
}

// Services row by row (same order), transponders by key, positions, and the state the reader sets.
inline void ExpectSameTables(const FileSet& a, const FileSet& b) {
    // The loop indexes both tables with one counter, so unequal sizes have to end the comparison
    // here.
    ASSERT_EQ(a.cdsSERV.size(), b.cdsSERV.size());
    for (size_t i = 0; i < a.cdsSERV.size(); ++i) {
        auto d = Diffs(a.cdsSERV[i], b.cdsSERV[i]);
        EXPECT_TRUE(d.empty()) << "service " << i << " (" << a.cdsSERV[i].servName << "): " << Joined(d);
    }
    ASSERT_EQ(a.cdsTSID.size(), b.cdsTSID.size());
    for (const TransponderRow& t : a.cdsTSID.rows()) {
        // Looked up by key, so the two tables may hold their transponders in different orders.
        const TransponderRow* o = b.cdsTSID.get(t.key());
        ASSERT_NE(o, nullptr);
        auto d = Diffs(t, *o);
        EXPECT_TRUE(d.empty()) << "transponder " << t.tsidUniq << ":" << t.tsidTsid << ":" << t.tsidNid
                               << ": " << Joined(d);
    }
    ASSERT_EQ(a.cdsPos.size(), b.cdsPos.size());
    for (const auto& [pos, row] : a.cdsPos.rows()) {
        const PosRow* o = b.cdsPos.get(pos);
        ASSERT_NE(o, nullptr) << pos;
        EXPECT_EQ(row.PosStr, o->PosStr);
        EXPECT_EQ(row.PosName, o->PosName);
    }
    EXPECT_EQ(a.HighAceNr, b.HighAceNr);
    EXPECT_EQ(a.SettingsVersion, b.SettingsVersion);
    EXPECT_EQ(a.SatCable, b.SatCable);
}

// The time is a constant, so text made with this stamp doesn't change from run to run.
inline WriteStamp FixedStamp() {
    return WriteStamp{"1.2.3.4", std::chrono::system_clock::time_point(std::chrono::seconds(1700000000))};
}

// The content without its last line (the footer).
inline std::string WithoutFooter(const std::string& content) {
    // For "a\nb\nfoot\n" the final newline goes first, then the last one left is at index 3 and
    // "a\nb\n" is returned. Text of a single line gives an empty string.
    std::string s = content;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    size_t nl = s.rfind('\n');
    return nl == std::string::npos ? std::string() : s.substr(0, nl + 1);
}

}  // namespace kestrova::test
