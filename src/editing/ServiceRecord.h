#pragma once
// The clipboard block of the program's own format: a 32-bit total size, then one fixed-size
// record per service or entry. Integers are 32-bit little-endian; short texts are a length byte
// and their width in bytes; the stream URL is UTF-16LE. The layout is shared with other running
// instances of the program, so it is kept byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

inline constexpr size_t kRecordSize = 2960;
inline constexpr size_t kBlockHeaderSize = 4;
inline constexpr size_t kStreamUrlUnits = 1000;

// One record: the service (identity, tuning data, PIDs and cache values, flags, names) and the
// entry it was taken from (kind, own name, alternatives file, stream URL). Texts are bytes; the
// stream URL is held as UTF-8 bytes and carried as UTF-16LE.
struct ServiceRecord {
    int32_t servSID = 0;
    int32_t servUniq = 0;
    int32_t servTSID = 0;
    int32_t servNID = 0;
    int32_t servType = 0;
    std::string servName;
    std::string servPackage;
    std::string servPackageUpper;
    int32_t servNr = 0;
    int32_t servFreq = 0;
    int32_t servSymb = 0;
    int32_t servPol = 0;
    int32_t servFEC = 0;
    int32_t servPos = 0;
    int32_t servVPID = 0;
    int32_t servAPID = 0;
    int32_t servTPID = 0;
    int32_t servPPID = 0;
    int32_t serv3PID = 0;
    int32_t servC07BSDelay = 0;
    int32_t servC08PCMDelay = 0;
    int32_t servC09Subtitle = 0;
    int32_t servC10AudioType = 0;
    int32_t servC11AudioPID = 0;
    int32_t servC12PliHEAAC = 0;
    int32_t servC13PliEAC3 = 0;
    int32_t servC14PliAAC = 0;
    int32_t servFlags = 0;
    int32_t servAceNr = 0;
    std::string servDesc;
    std::string servT;
    std::string servSTC;
    std::string ServTrExtra;
    std::string ServCleanName;
    std::string ServCleanNameUpper;
    std::string ServExtra;
    int32_t ServSatSystem = 0;
    int32_t ServModulation = 0;
    std::string AltFileName;
    std::string StreamURL;

    friend bool operator==(const ServiceRecord&, const ServiceRecord&) = default;
};

// The block for the records, in their order. Texts longer than their field are cut to its width
// without splitting a UTF-8 sequence; the flags lose the program's own mark.
std::string EncodeBlock(const std::vector<ServiceRecord>& records);

// A block read back. A block that is cut short, whose size field does not match, or that holds a
// text with control bytes is refused as a whole (error says why); records of unknown kinds are
// skipped (skipped names each).
struct DecodedBlock {
    bool ok = false;
    std::string error;
    std::vector<ServiceRecord> records;
    std::vector<std::string> skipped;
};
DecodedBlock DecodeBlock(std::string_view block);

// The entry kinds a record may carry.
bool IsRecordKind(std::string_view kind);

}  // namespace kestrova
