// Seeded random damage to the hand-made sets and a slice of the real one: the reader must never
// crash, and whatever it keeps must make a consistent set that writes and reads back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "FileSet.h"
#include "ServicesDb.h"
#include "TestSupport.h"
#include "TextUtil.h"
#include "test_services_db_util.h"

using namespace kestrova;

namespace {

std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> out;
    for (std::string_view l : SplitLines(s))
        out.emplace_back(l);
    return out;
}

// The header, the first transponders and the first services of the real set, as a valid file.
std::string RealSlice(size_t transponders, size_t services) {
    std::vector<std::string> lines = Lines(test::ReadFile(test::RealSetPath() / "lamedb"));
    std::string out = lines.at(0) + "\ntransponders\n";
    // Starts past the header and the line after it, since out already holds its own "transponders"
    // line.
    size_t i = 2;
    // A record is taken as three lines, so 40 transponders copy at most 120 lines. An earlier
    // "end" stops the copy, and at() throws if the file runs out first.
    for (size_t n = 0; n < 3 * transponders && lines.at(i) != "end"; ++n)
        out += lines.at(i++) + "\n";
    // Skips the transponders that were not copied. Services kept below may therefore refer to a
    // transponder outside the slice.
    while (lines.at(i) != "services")
        ++i;
    ++i;
    out += "end\nservices\n";
    for (size_t n = 0; n < 3 * services && lines.at(i) != "end"; ++n)
        out += lines.at(i++) + "\n";
    return out + "end\n";
}

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    for (const char* f : {"servicesdb/v4_mixed.lamedb", "servicesdb/v3_basic.lamedb",
                          "servicesdb/v2_cable.services", "servicesdb/broken_v4.lamedb"}) {
        seeds.push_back(test::ReadFile(test::FixturePath(f)));
    }
    // With the real set there are five seeds instead of four, so the same random seed yields other
    // inputs on a machine that has it.
    if (test::HaveRealSet()) seeds.push_back(RealSlice(40, 120));
    return seeds;
}

// One generator runs through all calls, so the input of iteration 500 depends on the 499 and more
// before it. To replay it, start from the same seed and make the same calls in order.
class Mutator {
  public:
    explicit Mutator(uint32_t seed) : rng_(seed) {}

    std::string operator()(const std::string& seed) {
        std::vector<std::string> lines = Lines(seed);
        int ops = 1 + pick(4);
        // Deletions can use up all lines. The check is needed because pick(0) returns 0, which
        // would index an empty vector.
        for (int i = 0; i < ops && !lines.empty(); ++i) {
            size_t at = pick(lines.size());
            switch (pick(7)) {
                case 0:
                case 1: {  // byte flips
                    std::string& l = lines[at];
                    if (l.empty())
                        l.push_back(byte());
                    else
                        l[pick(l.size())] = byte();
                    break;
                }
                case 2:
                    lines.erase(lines.begin() + static_cast<long>(at));
                    break;
                case 3:
                    // Passing an element of the same vector is allowed: insert must cope even when
                    // it reallocates.
                    lines.insert(lines.begin() + static_cast<long>(at), lines[at]);
                    break;
                case 4:
                    std::swap(lines[at], lines[pick(lines.size())]);
                    break;
                case 5: {
                    static const char* const kLines[] = {
                        "end",          "/",           "services",
                        "transponders", "p:",          "",
                        "c:",           "\tc 1:2:3:4", "0001:00c00000:0401:0001:1:0"};
                    lines.insert(lines.begin() + static_cast<long>(at), kLines[pick(std::size(kLines))]);
                    break;
                }
                case 6:
                    // The new length runs from 0 to the current size, so a line is cut or left
                    // alone but never padded.
                    lines[at].resize(pick(lines[at].size() + 1));
                    break;
            }
        }
        const char* eol = pick(8) == 0 ? "\r\n" : "\n";
        std::string out = pick(10) == 0 ? "\xEF\xBB\xBF" : "";
        for (const std::string& l : lines)
            out += l + eol;
        // Cuts at any byte, so the file can end inside a line, lose its closing "end" or become
        // empty.
        if (pick(6) == 0) out.resize(pick(out.size() + 1));
        return out;
    }

  private:
    // Returns 0 to n - 1. Without the zero case, n - 1 would wrap to the largest size_t and give
    // an index far out of range.
    size_t pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    char byte() {
        static const char kBytes[] = ":,/\r\t -pcfCF09ag\x80\xC2\xFF";
        // The full range includes NUL and newline, so one replaced byte can also split a line in
        // two.
        if (pick(4) == 0) return static_cast<char>(pick(256));
        // The - 1 leaves out the terminating NUL of the literal.
        return kBytes[pick(sizeof kBytes - 1)];
    }
    std::mt19937 rng_;
};

// The ASSERT macros leave only this function, so callers carry on after a failure and the test has
// to ask HasFailure().
void ExpectConsistent(const FileSet& set, const std::string& what) {
    ASSERT_EQ(set.HighAceNr, static_cast<int32_t>(set.cdsSERV.size())) << what;
    for (size_t i = 0; i < set.cdsSERV.size(); ++i) {
        const ServiceRow& s = set.cdsSERV[i];
        // Numbers follow row order without gaps: row 0 holds 1 and the last row holds HighAceNr.
        ASSERT_EQ(s.servAceNr, static_cast<int32_t>(i + 1)) << what;
        ASSERT_GE(set.cdsTSID.find(s.transponderKey()), 0)
            << what << ": service " << i << " has no transponder";
        ASSERT_TRUE(s.servSID >= 0 && s.servSID <= 0xFFFF && s.servTSID >= 0 && s.servTSID <= 0xFFFF &&
                    s.servNID >= 0 && s.servNID <= 0xFFFF)
            << what;
        ASSERT_EQ(s.servCrypto, s.servExtra.find("C:") != std::string::npos ? 1 : 0) << what;
        ASSERT_TRUE(s.servExtra.empty() || s.servExtra.front() != ',') << what;
    }
}

// Reads, checks, then writes in every version and reads that back. Result: the reader's.
void CheckWritten(FileSet& set);

int CheckOne(const std::string& input) {
    FileSet set;
    test::ScriptedUi ui;
    FileSetOptions options;
    int errors = ReadServices(input, "fuzz", set, false, options, ui);
    // A negative result is a refusal, which must leave the set empty and show exactly one box.
    // Damage that is merely counted shows none.
    if (errors < 0) {
        EXPECT_EQ(set.cdsSERV.size(), 0u);
        EXPECT_EQ(set.cdsTSID.size(), 0u);
        EXPECT_EQ(ui.boxes.size(), 1u);
        return errors;
    }
    EXPECT_TRUE(ui.boxes.empty());
    CheckWritten(set);
    return errors;
}

// Kept apart from CheckOne because ASSERT macros need a function returning void. The set is
// changed: it ends with SettingsVersion 2 and rebuilt transponders.
void CheckWritten(FileSet& set) {
    FileSetOptions options;
    ExpectConsistent(set, "read");
    for (int version : {4, 3, 2}) {
        set.SettingsVersion = version;
        std::string out = ServicesContent(set, options, test::FixedStamp());
        FileSet back;
        test::ScriptedUi ui2;
        ASSERT_GE(ReadServices(out, "fuzz", back, false, options, ui2), 0) << out;
        ExpectConsistent(back, "written in version " + std::to_string(version));
        // Must come before the loop, which indexes both sets with the same i.
        ASSERT_EQ(back.cdsSERV.size(), set.cdsSERV.size()) << out;
        for (size_t i = 0; i < set.cdsSERV.size(); ++i) {
            ASSERT_EQ(back.cdsSERV[i].key(), set.cdsSERV[i].key());
            ASSERT_EQ(back.cdsSERV[i].servName, set.cdsSERV[i].servName);
        }
    }
    // Runs last because the round trips above compare against the set as it was read.
    RebuildTransponders(set);
    ASSERT_LE(set.cdsTSID.size(), set.cdsSERV.size());
    ExpectConsistent(set, "rebuilt");
}

}  // namespace

TEST(ServicesDbFuzz, DamagedFilesNeverBreakTheReader) {
    const std::vector<std::string> seeds = Seeds();
    // Undamaged seeds may report errors, broken_v4 included, but none may be refused.
    for (const std::string& s : seeds)
        EXPECT_GE(CheckOne(s), 0);
    // KESTROVA_FUZZ_ITERATIONS runs a longer hunt with a fresh seed.
    const char* env = std::getenv("KESTROVA_FUZZ_ITERATIONS");
    // Text that atoi cannot read gives 0 iterations, and the test then fails below because 0 is
    // not greater than 0.
    const int iterations = env ? std::atoi(env) : 4000;
    const uint32_t seed = env ? std::random_device{}() : 20240611u;
    Mutator mutate(seed);
    int accepted = 0, withErrors = 0;
    for (int i = 0; i < iterations; ++i) {
        std::string input = mutate(seeds[static_cast<size_t>(i) % seeds.size()]);
        SCOPED_TRACE("seed " + std::to_string(seed) + " iteration " + std::to_string(i));
        int errors = CheckOne(input);
        // Stops at the first failure, so that the input printed is the one that caused it.
        if (HasFailure()) {
            ADD_FAILURE() << "input:\n" << input;
            return;
        }
        accepted += errors >= 0;
        withErrors += errors > 0;
    }
    // The damage must leave most files readable, or only the refusals get exercised.
    EXPECT_GT(accepted, iterations / 2);
    // Refusals are negative and do not count here. With 4000 iterations, at least 2001 inputs must
    // be accepted and at least 1001 of them must report errors.
    EXPECT_GT(withErrors, iterations / 4);
    RecordProperty("accepted", accepted);
    RecordProperty("with_errors", withErrors);
}
