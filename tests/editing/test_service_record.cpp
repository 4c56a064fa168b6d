/*
 * Checks the byte block that carries service records through the clipboard: EncodeBlock writes a
 * four-byte size and then 2960 bytes per record, and DecodeBlock turns such a block back into
 * records or refuses it with an error. HandMade supplies a filled record that is compared with raw
 * bytes at fixed offsets, then with what returns from decoding and from the trip through ItemOf
 * and RecordOf. Plain builds small valid blocks, which the last test damages before decoding them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Options.h"
#include "PrivateClipboard.h"
#include "ServiceRecord.h"
#include "TextUtil.h"

using namespace kestrova;

namespace {

// Builds the little-endian value byte by byte, whatever the byte order of the machine. The step
// through unsigned char keeps a byte such as 0xFF from being sign-extended into the higher bits.
int32_t IntAt(const std::string& b, size_t at) {
    uint32_t u = 0;
    for (size_t i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return static_cast<int32_t>(u);
}

// A short text at its offset: the length byte, then the bytes it counts.
std::string TextAt(const std::string& b, size_t at) {
    return b.substr(at + 1, static_cast<unsigned char>(b[at]));
}

ServiceRecord HandMade() {
    ServiceRecord r;
    r.servSID = 0x1234;
    r.servUniq = static_cast<int32_t>(0xFFFF0000u);  // cable: negative as a signed number
    r.servTSID = 5;
    r.servNID = 1;
    r.servType = 25;
    r.servName = "Das Erste \xc3\x9c";
    r.servPackage = "ARD";
    r.servPackageUpper = "ARD";
    r.servNr = 101;
    r.servFreq = 346000;
    r.servSymb = 6900000;
    r.servPol = 0;
    r.servFEC = 3;
    r.servPos = 9999;
    r.servVPID = 0x1389;
    r.servAPID = 0x13EA;
    r.servTPID = 0x138A;
    r.servPPID = 0x1389;
    r.serv3PID = 0x13F4;
    r.servC07BSDelay = 7;
    r.servC08PCMDelay = 8;
    r.servC09Subtitle = 9;
    r.servC10AudioType = 10;
    r.servC11AudioPID = 11;
    r.servC12PliHEAAC = 12;
    r.servC13PliEAC3 = 13;
    r.servC14PliAAC = 14;
    // 0x1C1 is 0x100 + 0x80 + 0x40 + 0x01. Encoding drops 0x80 and the bits above it, which leaves
    // 0x41, so a test that compares a decoded record must put 0x41 in what it expects.
    r.servFlags = 0x1C1;
    r.servAceNr = 42;
    r.servDesc = "Erstes";
    r.servT.assign(1, 'r');
    r.servSTC = "c";
    r.ServTrExtra = "0:0:0";
    r.ServCleanName = "Das Erste U";
    r.ServCleanNameUpper = "DAS ERSTE U";
    r.ServExtra = "C:0963";
    r.ServSatSystem = 1;
    r.ServModulation = 2;
    r.AltFileName = "alternatives.news.tv";
    r.StreamURL = "http%3a//h/\xc3\xbc\xf0\x9f\x98\x80";
    return r;
}

TEST(ServiceRecord, HandMadeRecordLaysOutEveryFieldAtItsOffset) {
    const std::string b = EncodeBlock({HandMade()});
    ASSERT_EQ(b.size(), 4u + 2960u);
    EXPECT_EQ(IntAt(b, 0), 2964);
    // Cuts off the size field, so the offsets below count from the start of the record.
    const std::string rec = b.substr(4);
    const std::pair<size_t, int32_t> ints[] = {
        {0, 0x1234},   {4, static_cast<int32_t>(0xFFFF0000u)},
        {8, 5},        {12, 1},
        {16, 25},      {324, 101},
        {328, 346000}, {332, 6900000},
        {336, 0},      {340, 3},
        {344, 9999},   {348, 0x1389},
        {352, 0x13EA}, {356, 0x138A},
        {360, 0x1389}, {364, 0x13F4},
        {368, 7},      {372, 8},
        {376, 9},      {380, 10},
        {384, 11},     {388, 12},
        {392, 13},     {396, 14},
        {400, 0x41},  // only the bits below the program's mark travel
        {404, 42},     {848, 1},
        {852, 2},
    };
    for (const auto& [at, v] : ints)
        EXPECT_EQ(IntAt(rec, at), v) << "offset " << at;
    EXPECT_EQ(static_cast<unsigned char>(rec[4]), 0x00);
    EXPECT_EQ(static_cast<unsigned char>(rec[7]), 0xFF);  // little-endian

    const std::pair<size_t, std::string> texts[] = {
        {20, "Das Erste \xc3\x9c"},
        {121, "ARD"},
        {222, "ARD"},
        {408, "Erstes"},
        {509, "r"},
        {511, "c"},
        {514, "0:0:0"},
        {542, "Das Erste U"},
        {643, "DAS ERSTE U"},
        {744, "C:0963"},
        {856, "alternatives.news.tv"},
    };
    for (const auto& [at, t] : texts)
        EXPECT_EQ(TextAt(rec, at), t) << "offset " << at;
    // Fill bytes and the tails of the texts are zero.
    for (size_t at :
         {size_t{323}, size_t{845}, size_t{846}, size_t{847}, size_t{957}, size_t{958}, size_t{959}})
        EXPECT_EQ(rec[at], '\0') << "offset " << at;
    // The name field has one length byte and room for 100. The name takes 12, as its last letter
    // has two bytes, so the 88 bytes from offset 33 up to the next field at 121 must be zero.
    EXPECT_EQ(rec.substr(20 + 1 + 12, 101 - 13), std::string(101 - 13, '\0'));

    // The URL in UTF-16LE: "ü" one unit, the emoji a surrogate pair, then zeros.
    const std::string url = rec.substr(960, 2000);
    // The length is given because the text holds NUL bytes and would otherwise end after the first
    // letter. The literal is split before the 3, since \0 followed by 3 would read as one octal
    // escape.
    const std::string head(
        "h\0t\0t\0p\0%\0"
        "3\0a\0/\0/\0h\0/\0",
        22);
    EXPECT_EQ(url.substr(0, 22), head);
    EXPECT_EQ(url.substr(22, 2), std::string("\xfc\x00", 2));
    EXPECT_EQ(url.substr(24, 4), std::string("\x3d\xd8\x00\xde", 4));
    EXPECT_EQ(url.substr(28), std::string(2000 - 28, '\0'));

    const DecodedBlock back = DecodeBlock(b);
    ASSERT_TRUE(back.ok) << back.error;
    ASSERT_EQ(back.records.size(), 1u);
    ServiceRecord expected = HandMade();
    expected.servFlags = 0x41;
    EXPECT_EQ(back.records[0], expected);
}

// A record read into a service and taken back gives the same record: every field goes both ways.
TEST(ServiceRecord, TheServiceOfARecordGivesTheSameRecordBack) {
    ServiceRecord r = HandMade();
    r.servPol = 1;
    const ClipItem item = ItemOf(r, FileSetOptions{});
    ASSERT_TRUE(item.service);
    const ServiceRow& s = *item.service;
    EXPECT_EQ(s.key(), (ServiceKey{0x1234, static_cast<int32_t>(0xFFFF0000u), 5, 1, 25}));
    EXPECT_EQ(s.servPol, 1);
    EXPECT_EQ(s.servC14PliAAC, 14);
    EXPECT_EQ(s.servTrExtra, "0:0:0");
    EXPECT_EQ(s.servModulation, 2);
    EXPECT_EQ(s.servFlags, 0x41);  // the program's own mark and the bits above it stay behind
    EXPECT_EQ(s.servCrypto, 1);
    ServiceRecord expected = r;
    expected.servFlags = 0x41;
    // The expected clean names come from the item's entry, not from the record's own "Das Erste
    // U".
    expected.ServCleanName = item.entry.Name;
    expected.ServCleanNameUpper = UpperAscii(item.entry.Name);
    EXPECT_TRUE(RecordOf(item) == expected);
}

TEST(ServiceRecord, LongTextsAreCutToTheirWidthsWithoutSplittingACharacter) {
    ServiceRecord r;
    // A kind is needed: a record with an empty servT is skipped on decoding, and records.at(0)
    // would throw.
    r.servT.assign(1, 'n');
    // The limits are 100 bytes for the name and ServExtra, 27 for ServTrExtra and 1000 UTF-16
    // units for StreamURL. This name has 99 + 2 = 101 bytes, so the cut falls back to 99; the URL
    // below has 999 + 2 units and is cut to 999.
    r.servName = std::string(99, 'a') + "\xc3\xa9" + "tail";  // the two-byte letter would end past 100
    r.ServExtra = std::string(150, 'x');
    r.ServTrExtra = std::string(30, '1');
    r.StreamURL = std::string(999, 'u') + "\xf0\x9f\x98\x80";  // the pair would end past 1000 units
    const DecodedBlock back = DecodeBlock(EncodeBlock({r}));
    ASSERT_TRUE(back.ok);
    const ServiceRecord& got = back.records.at(0);
    EXPECT_EQ(got.servName, std::string(99, 'a'));
    EXPECT_EQ(got.ServExtra, std::string(100, 'x'));
    EXPECT_EQ(got.ServTrExtra, std::string(27, '1'));
    EXPECT_EQ(got.StreamURL, std::string(999, 'u'));

    r.StreamURL = std::string(1200, 'v');
    EXPECT_EQ(DecodeBlock(EncodeBlock({r})).records.at(0).StreamURL, std::string(1000, 'v'));
}

// A block of n plain records of kind n, to be spoiled by each case.
std::string Plain(size_t n) {
    std::vector<ServiceRecord> records(n);
    for (size_t i = 0; i < n; ++i) {
        records[i].servT.assign(1, 'n');
        records[i].servName = std::string("S").append(std::to_string(i));
        records[i].servAceNr = static_cast<int32_t>(i + 1);
    }
    return EncodeBlock(records);
}

void PutInt(std::string& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A refused block gives no records at all, even where the first one is whole. Records of an
// unusable kind do not spoil the block: they are left out and counted in skipped.
TEST(ServiceRecord, HostileBlocksAreRefusedOrReadWithinTheirBounds) {
    constexpr size_t R = 4;  // first record
    struct Case {
        const char* what;
        std::string block;
        bool ok;
        size_t records;
        size_t skipped;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", "", false, 0, 0});
    cases.push_back({"shorter than its size field", "\x05\x00", false, 0, 0});
    {
        std::string b = Plain(1);
        PutInt(b, 0, 4 + 2 * 2960);  // claims two records, holds one
        cases.push_back({"size field past the data", b, false, 0, 0});
    }
    {
        std::string b = Plain(2);
        b.resize(4 + 2960 + 100);  // cut short in the second record
        cases.push_back({"truncated", b, false, 0, 0});
    }
    {
        std::string b = Plain(1);
        PutInt(b, 0, 0xFFFFFFF0u);
        cases.push_back({"negative size", b, false, 0, 0});
    }
    {
        std::string b = Plain(1);
        // Size and data agree at 2965 bytes, so what fails is that 2961 is not a multiple of the
        // record size.
        PutInt(b, 0, 4 + 2960 + 1);
        b.push_back('\0');
        cases.push_back({"size between records", b, false, 0, 0});
    }
    {
        std::string b = Plain(2);
        b.append(4096, '\x7f');  // a clipboard that pads the data
        cases.push_back({"padding after the records", b, true, 2, 0});
    }
    cases.push_back({"no records", Plain(0), true, 0, 0});
    {
        std::string b = Plain(1);
        // The field has room for 100 bytes, so 255 is read as 100. Taken at its word it would run
        // on into the package texts. The resulting name is checked after the loop.
        b[R + 20] = static_cast<char>(255);  // name length past its width
        std::memset(b.data() + R + 21, 'z', 100);
        cases.push_back({"length byte clamped", b, true, 1, 0});
    }
    // The offsets count as if for the first record, and 2960 is added when the byte is written.
    // They hit the first and second letter of the name and the second letter of servDesc, whose
    // length byte is at 408.
    for (auto [at, c] : {std::pair{R + 21, '\n'}, std::pair{R + 22, '\r'}, std::pair{R + 410, '\x01'}}) {
        std::string b = Plain(2);
        b[R + 2960 + 20] = 5;  // the second record holds it: the first is refused with it
        b[R + 2960 + 408] = 5;
        std::memset(b.data() + R + 2960 + 21, 'a', 5);
        std::memset(b.data() + R + 2960 + 409, 'a', 5);
        b[2960 + at] = c;
        cases.push_back({"control byte in a text", b, false, 0, 0});
    }
    {
        std::string b = Plain(1);
        b[R + 20] = 10;  // counts the zero bytes after "S0"
        cases.push_back({"NUL inside a text", b, false, 0, 0});
    }
    {
        std::string b = Plain(3);
        // Offset 509 is the length of servT and 510 its letter: the second record gets the kind q,
        // the third gets none.
        b[R + 2960 + 510] = 'q';
        b[R + 2 * 2960 + 509] = 0;
        cases.push_back({"unknown and empty kinds", b, true, 1, 2});
    }
    {
        std::string b = Plain(1);
        b[R + 960] = '\n';
        cases.push_back({"control character in the URL", b, false, 0, 0});
    }
    {
        std::string b = Plain(1);
        b[R + 960] = '\x00';
        // The unit is D800, low byte first, and the next one is 0061, which cannot complete a
        // pair.
        b[R + 961] = '\xd8';  // a high surrogate with no partner
        b[R + 962] = 'a';
        cases.push_back({"lone surrogate in the URL", b, false, 0, 0});
    }
    for (const Case& c : cases) {
        const DecodedBlock d = DecodeBlock(c.block);
        EXPECT_EQ(d.ok, c.ok) << c.what;
        EXPECT_EQ(d.records.size(), c.records) << c.what;
        EXPECT_EQ(d.skipped.size(), c.skipped) << c.what;
        if (!c.ok) {
            EXPECT_FALSE(d.error.empty()) << c.what;
        }
    }
    std::string clamped = Plain(1);
    clamped[R + 20] = static_cast<char>(255);
    std::memset(clamped.data() + R + 21, 'z', 100);
    EXPECT_EQ(DecodeBlock(clamped).records.at(0).servName, std::string(100, 'z'));
}

}  // namespace
