/*
 * Packs services into one block of bytes and reads such a block back. A block is a size field
 * followed by records of equal size, in which numbers are stored lowest byte first, texts behind a
 * length byte and the URL as UTF-16 units. EncodeBlock fills a zeroed block through WriteRecord;
 * DecodeBlock checks the size field and then goes through ReadRecord. Both directions share one
 * table of offsets, so a change to a field has to be made on both sides. A malformed text rejects
 * the whole block, while a record of an unlisted kind is only skipped and reported by name.
 */
#include "ServiceRecord.h"

#include <cstring>

#include "TextUtil.h"

namespace kestrova {

namespace {

// Field offsets and text widths of a record.
enum Offset : size_t {
    kSID = 0,
    kUniq = 4,
    kTSID = 8,
    kNID = 12,
    kType = 16,
    // A text field takes its width plus one length byte: 20 + 101 gives 121 for the next field.
    kName = 20,
    kPackage = 121,
    kPackageUpper = 222,
    // The text before it ends at 222 + 101 = 323; one padding byte brings the numbers to a
    // multiple of four. The same padding stands before 848 and 960.
    kNr = 324,
    kFreq = 328,
    kSymb = 332,
    kPol = 336,
    kFEC = 340,
    kPos = 344,
    kVPID = 348,
    kAPID = 352,
    kTPID = 356,
    kPPID = 360,
    k3PID = 364,
    kC07 = 368,
    kC08 = 372,
    kC09 = 376,
    kC10 = 380,
    kC11 = 384,
    kC12 = 388,
    kC13 = 392,
    kC14 = 396,
    kFlags = 400,
    kAceNr = 404,
    kDesc = 408,
    kKind = 509,
    kSTC = 511,
    kTrExtra = 514,
    kCleanName = 542,
    kCleanNameUpper = 643,
    kExtra = 744,
    kSatSystem = 848,
    kModulation = 852,
    kAltFile = 856,
    // The last field, two bytes per unit, so kRecordSize must leave room for 2 * kStreamUrlUnits
    // bytes from here.
    kStreamURL = 960,
};

constexpr size_t kWide = 100;
constexpr size_t kKindWidth = 1;
constexpr size_t kSTCWidth = 2;
constexpr size_t kTrExtraWidth = 27;
// Only the low seven flag bits travel; the mask is applied on writing and again on reading. Flags
// of 0x1C0 arrive as 0x40.
constexpr int32_t kCarriedFlags = 0x7F;

// Shifting an unsigned copy makes the byte order independent of the machine and works for negative
// values: 258 is stored as 02 01 00 00, -1 as four FF bytes.
void PutInt(char* rec, size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (size_t i = 0; i < 4; ++i)
        rec[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

int32_t GetInt(const char* rec, size_t at) {
    uint32_t u = 0;
    // The cast to unsigned char matters: where char is signed, a byte of 0xFF would otherwise
    // widen to 0xFFFFFFFF and overwrite the higher bytes.
    for (size_t i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(static_cast<unsigned char>(rec[at + i])) << (8 * i);
    return static_cast<int32_t>(u);
}

// Longer text is shortened without notice. The width must stay at or below 255 to fit the length
// byte. Bytes behind the text are not written, so they keep the zeros EncodeBlock put there.
void PutText(char* rec, size_t at, size_t width, std::string_view text) {
    const std::string_view cut = Utf8Prefix(text, width);
    rec[at] = static_cast<char>(cut.size());
    std::memcpy(rec + at + 1, cut.data(), cut.size());
}

bool HasControlByte(std::string_view s) {
    for (char c : s) {
        // Unsigned, so that the bytes of UTF-8 sequences, 0x80 and up, do not count as negative
        // and thus as below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

// The length byte is clamped to the field's width.
std::string GetText(const char* rec, size_t at, size_t width) {
    size_t n = static_cast<unsigned char>(rec[at]);
    // A length byte of 200 in a field of width 100 yields 100 bytes, so the read never runs into
    // the next field. Zero bytes inside the text are kept and later caught by HasControlByte.
    if (n > width) n = width;
    return std::string(rec + at + 1, n);
}

void AppendUnit(std::u16string& out, uint32_t cp) {
    // Code points beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
    // gives 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// UTF-8 to UTF-16; a byte that starts no valid sequence stands for itself.
std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // a value from 0xF8 up.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
        // Checked before the loop, so a sequence cut off by the end of the text is never read past
        // it.
        bool valid = len != 0 && i + len <= s.size();
        for (size_t k = 1; valid && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (valid) {
            // Refuses overlong forms, surrogates and values past the Unicode range. C0 80, for
            // instance, decodes to 0, below the least value 0x80 of two bytes.
            const uint32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : len == 4 ? 0x10000 : 0;
            if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) valid = false;
        }
        // Only one byte is consumed, so the bytes after it are tried afresh: E9 followed by "a"
        // gives the units 0x00E9 and 0x0061.
        if (!valid) {
            out.push_back(b);
            ++i;
            continue;
        }
        AppendUnit(out, cp);
        i += len;
    }
    return out;
}

// Takes the shortest form for the value: 0x20AC becomes E2 82 AC. It does not check for
// surrogates; GetUrl rejects or joins them first.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void PutUrl(char* rec, std::string_view url) {
    const std::u16string units = ToUtf16(url);
    size_t n = units.size() < kStreamUrlUnits ? units.size() : kStreamUrlUnits;
    // A pair is never split at the end of the field.
    if (n == kStreamUrlUnits && n < units.size() && units[n - 1] >= 0xD800 && units[n - 1] <= 0xDBFF) --n;
    // No end mark is written: a shorter URL ends at the zeros already in the block, a full one at
    // the end of the field. When a pair was dropped above, the last unit stays zero.
    for (size_t i = 0; i < n; ++i) {
        rec[kStreamURL + 2 * i] = static_cast<char>(units[i] & 0xFF);
        rec[kStreamURL + 2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
}

// The URL up to its first zero unit; false for a control character or a lone surrogate.
bool GetUrl(const char* rec, std::string& url) {
    url.clear();
    for (size_t i = 0; i < kStreamUrlUnits; ++i) {
        const auto lo = static_cast<unsigned char>(rec[kStreamURL + 2 * i]);
        const auto hi = static_cast<unsigned char>(rec[kStreamURL + 2 * i + 1]);
        const uint32_t u = lo | (static_cast<uint32_t>(hi) << 8);
        if (u == 0) return true;
        if (u < 0x20 || u == 0x7F) return false;
        // A valid low surrogate is consumed together with its high one below, so one met here
        // stands alone.
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            // Must come before the read of the next unit, which would lie behind the field when i
            // is the last index.
            if (i + 1 >= kStreamUrlUnits) return false;
            const uint32_t next =
                static_cast<unsigned char>(rec[kStreamURL + 2 * i + 2]) |
                (static_cast<uint32_t>(static_cast<unsigned char>(rec[kStreamURL + 2 * i + 3])) << 8);
            if (next < 0xDC00 || next > 0xDFFF) return false;
            // The reverse of AppendUnit: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra step of i then passes over the low unit.
            AppendUtf8(url, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
            ++i;
            continue;
        }
        AppendUtf8(url, u);
    }
    return true;
}

// Expects rec to point at kRecordSize zeroed bytes. Texts are not checked for control characters
// here, so the caller must supply texts without them: ReadRecord refuses a record that has one.
void WriteRecord(const ServiceRecord& r, char* rec) {
    PutInt(rec, kSID, r.servSID);
    PutInt(rec, kUniq, r.servUniq);
    PutInt(rec, kTSID, r.servTSID);
    PutInt(rec, kNID, r.servNID);
    PutInt(rec, kType, r.servType);
    PutText(rec, kName, kWide, r.servName);
    PutText(rec, kPackage, kWide, r.servPackage);
    PutText(rec, kPackageUpper, kWide, r.servPackageUpper);
    // The order of the pairs has no effect, since each value goes to its own offset. A number
    // added here needs its counterpart in ReadRecord.
    const std::pair<size_t, int32_t> ints[] = {
        {kNr, r.servNr},
        {kFreq, r.servFreq},
        {kSymb, r.servSymb},
        {kPol, r.servPol},
        {kFEC, r.servFEC},
        {kPos, r.servPos},
        {kVPID, r.servVPID},
        {kAPID, r.servAPID},
        {kTPID, r.servTPID},
        {kPPID, r.servPPID},
        {k3PID, r.serv3PID},
        {kC07, r.servC07BSDelay},
        {kC08, r.servC08PCMDelay},
        {kC09, r.servC09Subtitle},
        {kC10, r.servC10AudioType},
        {kC11, r.servC11AudioPID},
        {kC12, r.servC12PliHEAAC},
        {kC13, r.servC13PliEAC3},
        {kC14, r.servC14PliAAC},
        {kFlags, r.servFlags & kCarriedFlags},
        {kAceNr, r.servAceNr},
        {kSatSystem, r.ServSatSystem},
        {kModulation, r.ServModulation},
    };
    for (const auto& [at, v] : ints)
        PutInt(rec, at, v);
    PutText(rec, kDesc, kWide, r.servDesc);
    PutText(rec, kKind, kKindWidth, r.servT);
    PutText(rec, kSTC, kSTCWidth, r.servSTC);
    PutText(rec, kTrExtra, kTrExtraWidth, r.ServTrExtra);
    PutText(rec, kCleanName, kWide, r.ServCleanName);
    PutText(rec, kCleanNameUpper, kWide, r.ServCleanNameUpper);
    PutText(rec, kExtra, kWide, r.ServExtra);
    PutText(rec, kAltFile, kWide, r.AltFileName);
    PutUrl(rec, r.StreamURL);
}

// False when a text holds control bytes.
bool ReadRecord(const char* rec, ServiceRecord& r) {
    // Fields are filled before any text is checked, so after a false result r is partly filled and
    // must be discarded.
    r.servSID = GetInt(rec, kSID);
    r.servUniq = GetInt(rec, kUniq);
    r.servTSID = GetInt(rec, kTSID);
    r.servNID = GetInt(rec, kNID);
    r.servType = GetInt(rec, kType);
    r.servName = GetText(rec, kName, kWide);
    r.servPackage = GetText(rec, kPackage, kWide);
    r.servPackageUpper = GetText(rec, kPackageUpper, kWide);
    r.servNr = GetInt(rec, kNr);
    r.servFreq = GetInt(rec, kFreq);
    r.servSymb = GetInt(rec, kSymb);
    r.servPol = GetInt(rec, kPol);
    r.servFEC = GetInt(rec, kFEC);
    r.servPos = GetInt(rec, kPos);
    r.servVPID = GetInt(rec, kVPID);
    r.servAPID = GetInt(rec, kAPID);
    r.servTPID = GetInt(rec, kTPID);
    r.servPPID = GetInt(rec, kPPID);
    r.serv3PID = GetInt(rec, k3PID);
    r.servC07BSDelay = GetInt(rec, kC07);
    r.servC08PCMDelay = GetInt(rec, kC08);
    r.servC09Subtitle = GetInt(rec, kC09);
    r.servC10AudioType = GetInt(rec, kC10);
    r.servC11AudioPID = GetInt(rec, kC11);
    r.servC12PliHEAAC = GetInt(rec, kC12);
    r.servC13PliEAC3 = GetInt(rec, kC13);
    r.servC14PliAAC = GetInt(rec, kC14);
    r.servFlags = GetInt(rec, kFlags) & kCarriedFlags;
    r.servAceNr = GetInt(rec, kAceNr);
    r.servDesc = GetText(rec, kDesc, kWide);
    r.servT = GetText(rec, kKind, kKindWidth);
    r.servSTC = GetText(rec, kSTC, kSTCWidth);
    r.ServTrExtra = GetText(rec, kTrExtra, kTrExtraWidth);
    r.ServCleanName = GetText(rec, kCleanName, kWide);
    r.ServCleanNameUpper = GetText(rec, kCleanNameUpper, kWide);
    r.ServExtra = GetText(rec, kExtra, kWide);
    r.ServSatSystem = GetInt(rec, kSatSystem);
    r.ServModulation = GetInt(rec, kModulation);
    r.AltFileName = GetText(rec, kAltFile, kWide);
    // Lists every text read above by GetText; a new text field has to be added, or its control
    // bytes would pass. The URL has its own test in GetUrl.
    for (const std::string* t :
         {&r.servName, &r.servPackage, &r.servPackageUpper, &r.servDesc, &r.servT, &r.servSTC, &r.ServTrExtra,
          &r.ServCleanName, &r.ServCleanNameUpper, &r.ServExtra, &r.AltFileName}) {
        if (HasControlByte(*t)) return false;
    }
    return GetUrl(rec, r.StreamURL);
}

}  // namespace

// Exactly one of the seven letters, in lower case: an empty text, "N" and "nr" all fail.
bool IsRecordKind(std::string_view kind) {
    return kind.size() == 1 && std::string_view("nrmfsxy").find(kind[0]) != std::string_view::npos;
}

std::string EncodeBlock(const std::vector<ServiceRecord>& records) {
    const size_t size = kBlockHeaderSize + records.size() * kRecordSize;
    // The zero fill is needed, not just tidy: it supplies the padding, the rest of each text field
    // and the end of the URL, and makes equal records give equal bytes.
    std::string block(size, '\0');
    // The size counts the header too and must fit a signed 32-bit number. An empty list gives a
    // header alone, which DecodeBlock accepts as zero records.
    PutInt(block.data(), 0, static_cast<int32_t>(size));
    for (size_t i = 0; i < records.size(); ++i)
        WriteRecord(records[i], block.data() + kBlockHeaderSize + i * kRecordSize);
    return block;
}

// ok is set only after the last record has been read; each earlier return leaves a reason in error
// and no records.
DecodedBlock DecodeBlock(std::string_view block) {
    DecodedBlock out;
    // GetInt does no bounds check of its own, so the size field must be known to be present before
    // it is read.
    if (block.size() < kBlockHeaderSize) {
        out.error = "the block has no size field";
        return out;
    }
    const int32_t total = GetInt(block.data(), 0);
    // The lower bound is tested first, as a signed comparison: it catches negative totals and
    // keeps the unsigned subtraction after it from wrapping round.
    if (total < static_cast<int32_t>(kBlockHeaderSize) ||
        (static_cast<size_t>(total) - kBlockHeaderSize) % kRecordSize != 0) {
        out.error = "its size field (" + std::to_string(total) + ") fits no number of records";
        return out;
    }
    // The size field never makes the reader go past the data it was given.
    if (static_cast<size_t>(total) > block.size()) {
        out.error =
            "it is cut short (" + std::to_string(block.size()) + " of " + std::to_string(total) + " bytes)";
        return out;
    }
    // The division leaves no remainder after the test above, and the count is bounded by the data
    // present, so a false size cannot cause a huge reserve.
    const size_t n = (static_cast<size_t>(total) - kBlockHeaderSize) / kRecordSize;
    out.records.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        ServiceRecord r;
        // One bad record discards those already read as well, so a caller never gets part of a
        // block. The number in the message counts from 1.
        if (!ReadRecord(block.data() + kBlockHeaderSize + i * kRecordSize, r)) {
            out.records.clear();
            out.skipped.clear();
            out.error = "record " + std::to_string(i + 1) + " holds a text with control characters";
            return out;
        }
        // An unlisted kind is not an error: its name, the clean one if there is one, goes to
        // skipped and reading continues. As this follows ReadRecord, a control character in such a
        // record still rejects the block.
        if (!IsRecordKind(r.servT)) {
            out.skipped.push_back(r.ServCleanName.empty() ? r.servName : r.ServCleanName);
            continue;
        }
        out.records.push_back(std::move(r));
    }
    out.ok = true;
    return out;
}

}  // namespace kestrova
