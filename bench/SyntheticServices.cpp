#include "SyntheticServices.h"

#include <cstdio>
#include <random>
#include <vector>

namespace kestrova::bench {

namespace {

struct Transponder {
    uint32_t ns;
    int tsid;
    int nid;
    std::string data;
};

// Satellite positions in tenths of a degree (west negative) and their share of the transponders.
struct Satellite {
    int pos;
    int weight;
};
constexpr Satellite kSatellites[] = {{192, 20}, {130, 18}, {282, 15}, {235, 10}, {90, 8},
                                     {160, 10}, {390, 6},  {-300, 7}, {-50, 5}};

const char* const kWords[] = {"Sport",   "News",   "Movie",   "Kids",  "Music",  "Docu",   "Cinema",
                              "Live",    "One",    "Two",     "Plus",  "HD",     "Family", "Drama",
                              "World",   "Travel", "Food",    "Retro", "Comedy", "Action", "Nature",
                              "History", "Jazz",   "Classic", "Radio", "Info",   "Extra"};
const char* const kUtf8Names[] = {"\xD0\x9F\xD0\xB5\xD1\x80\xD0\xB2\xD1\x8B\xD0\xB9",  // Cyrillic
                                  "\xCE\x95\xCE\xA1\xCE\xA4",                          // Greek
                                  "\xC2\x86"
                                  "Das Erste"
                                  "\xC2\x87",  // emphasis pair
                                  "T\xC3\xA9l\xC3\xA9 Monde",
                                  "\xC3\x96"
                                  "sterreich"};
const char* const kPackages[] = {"ARD",
                                 "ZDFvision",
                                 "Sky Deutschland",
                                 "CSAT",
                                 "Movistar+",
                                 "BetaDigital",
                                 "ProSiebenSat.1",
                                 "SES ASTRA",
                                 "ORF",
                                 "Canal Digitaal",
                                 "BSkyB",
                                 "RAI",
                                 "Mediaset",
                                 "TVP",
                                 "ERT",
                                 "Digi TV",
                                 "UPC",
                                 "Polsat",
                                 "Skylink",
                                 "Freesat",
                                 "OIV",
                                 "Nova",
                                 "Telekom",
                                 "Abertis",
                                 "HD+"};

std::string Format(const char* fmt, auto... args) {
    char buf[256];
    int n = std::snprintf(buf, sizeof buf, fmt, args...);
    return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

std::string SyntheticServicesDb(size_t services, size_t transponders, uint32_t seed) {
    std::mt19937 rng(seed);
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };

    // Transponders: most on satellites, the rest terrestrial and cable.
    std::vector<Transponder> tps;
    tps.reserve(transponders);
    const size_t terrestrial = transponders / 14;
    const size_t cable = transponders / 14;
    const size_t satellite = transponders - terrestrial - cable;
    int weights = 0;
    for (const Satellite& s : kSatellites)
        weights += s.weight;
    int tsid = 1;
    for (const Satellite& s : kSatellites) {
        size_t count = satellite * static_cast<size_t>(s.weight) / static_cast<size_t>(weights);
        uint32_t ns = static_cast<uint32_t>(s.pos < 0 ? 3600 + s.pos : s.pos) << 16;
        for (size_t i = 0; i < count; ++i, ++tsid) {
            int freq = 10700000 + static_cast<int>(below(2050)) * 1000;
            int symb = below(3) == 0 ? 22000000 : 27500000;
            int pol = static_cast<int>(below(2));
            std::string data =
                Format("\ts %d:%d:%d:%d:%d:2:0", freq, symb, pol, 1 + static_cast<int>(below(9)), s.pos);
            if (below(3) != 0)
                data += Format(":1:%d:%d:2", 1 + static_cast<int>(below(2)), static_cast<int>(below(3)));
            tps.push_back({ns, tsid, 1 + static_cast<int>(below(200)), std::move(data)});
        }
    }
    for (size_t i = 0; i < terrestrial; ++i, ++tsid) {
        tps.push_back(
            {0xEEEE0000u, tsid, 0x20bf,
             Format("\tt %d:0:5:5:3:2:4:4:2:0:0:0", 474000000 + static_cast<int>(i % 48) * 8000000)});
    }
    while (tps.size() < transponders) {
        tps.push_back(
            {0xFFFF0000u, tsid++, 0x85,
             Format("\tc %d:6900000:0:3:5:0:0", 114000 + static_cast<int>(tps.size() % 90) * 8000)});
    }

    std::string out;
    out.reserve(transponders * 64 + services * 110 + 256);
    out += "eDVB services /4/\ntransponders\n";
    for (const Transponder& t : tps) {
        out += Format("%08x:%04x:%04x\n", t.ns, t.tsid, t.nid);
        out += t.data;
        out += "\n/\n";
    }
    out += "end\nservices\n";
    for (size_t i = 0; i < services; ++i) {
        const Transponder& t = tps[i % tps.size()];
        const int sid = static_cast<int>(1 + i / tps.size());
        uint32_t kind = below(10);
        int type = kind < 5 ? 1 : kind < 7 ? 25 : kind == 7 ? 22 : kind == 8 ? 2 : 12;
        out += Format("%04x:%08x:%04x:%04x:%d:0\n", sid, t.ns, t.tsid, t.nid, type);

        if (below(10) == 0) {
            out += kUtf8Names[below(std::size(kUtf8Names))];
        } else {
            out += kWords[below(std::size(kWords))];
            out += ' ';
            out += kWords[below(std::size(kWords))];
        }
        if (below(3) == 0) out += Format(" %d", 1 + static_cast<int>(below(30)));
        out += '\n';

        out += "p:";
        out += kPackages[below(std::size(kPackages))];
        const int pid = 0x100 + static_cast<int>(below(0x1e00));
        if (type != 2) out += Format(",c:00%04x", pid);
        out += Format(",c:01%04x", pid + 1);
        if (below(4) == 0) out += Format(",c:02%04x", pid + 2);
        out += Format(",c:03%04x", pid);
        if (below(5) == 0) out += Format(",c:04%04x", pid + 3);
        if (type != 2) out += Format(",c:05%04x", below(2) == 0 ? 1 : 0x1b);
        if (below(3) == 0) out += Format(",c:19%04x", pid - 1);
        if (below(3) == 0) {
            int ids = 1 + static_cast<int>(below(4));
            for (int k = 0; k < ids; ++k)
                out += Format(",C:%04x", 0x0100 + static_cast<int>(below(0x1900)));
        }
        if (below(10) == 0) out += below(2) == 0 ? ",f:40" : ",f:01";
        out += '\n';
    }
    out += "end\nEdited with a generator\n";
    return out;
}

}  // namespace kestrova::bench
