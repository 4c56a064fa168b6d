/*
 * Generates a services database as text from a seeded random generator, and writes a whole set to
 * disk around it. The transponders are made first and the services are then dealt over them in
 * turn. WriteSyntheticSet puts that text and two bouquet lists into the folder, opens it through a
 * SetSession, replaces the TV bouquets and entries in memory and lets the session save. One
 * generator feeds all draws of a database, so adding, removing or moving a draw changes everything
 * generated after it.
 */
#include "SyntheticServices.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "QuietUi.h"
#include "SetSession.h"

namespace kestrova::bench {

namespace {

struct Transponder {
    // The satellite position fills the upper 16 bits; terrestrial and cable use 0xEEEE and 0xFFFF
    // there.
    uint32_t ns;
    int tsid;
    int nid;
    // The tab-indented parameter line, without its line end.
    std::string data;
};

// Satellite positions in tenths of a degree (west negative) and their share of the transponders.
struct Satellite {
    int pos;
    int weight;
};
// The weights add up to 99 and are divided by their sum, so they need not be percentages.
constexpr Satellite kSatellites[] = {{192, 20}, {130, 18}, {282, 15}, {235, 10}, {90, 8},
                                     {160, 10}, {390, 6},  {-300, 7}, {-50, 5}};

const char* const kWords[] = {"Sport",   "News",   "Movie",   "Kids",  "Music",  "Docu",   "Cinema",
                              "Live",    "One",    "Two",     "Plus",  "HD",     "Family", "Drama",
                              "World",   "Travel", "Food",    "Retro", "Comedy", "Action", "Nature",
                              "History", "Jazz",   "Classic", "Radio", "Info",   "Extra"};
// A hex escape swallows every hex digit after it, so the literal is split before the D of "Das
// Erste".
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

// The result must stay below 256 characters: snprintf returns the full length even when it cuts
// the text, and the string is built from that length. Names and packages are therefore appended
// outside of it.
std::string Format(const char* fmt, auto... args) {
    char buf[256];
    int n = std::snprintf(buf, sizeof buf, fmt, args...);
    return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

std::string SyntheticServicesDb(size_t services, size_t transponders, uint32_t seed, size_t caIds) {
    std::mt19937 rng(seed);
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };

    // Transponders: most on satellites, the rest terrestrial and cable.
    std::vector<Transponder> tps;
    tps.reserve(transponders);
    // With 681 transponders this gives 48 terrestrial, 48 cable and 585 satellite ones; below 14
    // all are meant for satellites.
    const size_t terrestrial = transponders / 14;
    const size_t cable = transponders / 14;
    const size_t satellite = transponders - terrestrial - cable;
    int weights = 0;
    for (const Satellite& s : kSatellites)
        weights += s.weight;
    // Counts on through all three loops, so no two transponders share a TSID.
    int tsid = 1;
    for (const Satellite& s : kSatellites) {
        // Rounds down, so a few transponders are left over. Of 585, the nine satellites get 582,
        // and the cable loop makes up the other 3.
        size_t count = satellite * static_cast<size_t>(s.weight) / static_cast<size_t>(weights);
        // West positions count on from 3600: -300 becomes 3300, which is 0x0CE4, and ns is
        // 0x0CE40000. The data line below keeps the signed value.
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
    // The frequencies repeat after 48 transponders; the TSID still tells them apart.
    for (size_t i = 0; i < terrestrial; ++i, ++tsid) {
        tps.push_back(
            {0xEEEE0000u, tsid, 0x20bf,
             Format("\tt %d:0:5:5:3:2:4:4:2:0:0:0", 474000000 + static_cast<int>(i % 48) * 8000000)});
    }
    // Runs to the requested total instead of the cable count, which also takes in what the
    // satellite shares lost by rounding.
    while (tps.size() < transponders) {
        tps.push_back(
            {0xFFFF0000u, tsid++, 0x85,
             Format("\tc %d:6900000:0:3:5:0:0", 114000 + static_cast<int>(tps.size() % 90) * 8000)});
    }

    std::string out;
    // A rough size per transponder and service, to spare regrowing; a wrong guess costs only time.
    out.reserve(transponders * 64 + services * 110 + 256);
    out += "eDVB services /4/\ntransponders\n";
    for (const Transponder& t : tps) {
        out += Format("%08x:%04x:%04x\n", t.ns, t.tsid, t.nid);
        out += t.data;
        out += "\n/\n";
    }
    out += "end\nservices\n";
    for (size_t i = 0; i < services; ++i) {
        // The services go round the transponders, and the SID rises by one each round, so a TSID
        // and SID pair does not repeat. With 681 transponders, service 1363 is on index 1 with SID
        // 3. At least one transponder is needed once there are services.
        const Transponder& t = tps[i % tps.size()];
        const int sid = static_cast<int>(1 + i / tps.size());
        uint32_t kind = below(10);
        // Of ten draws, five give type 1, two type 25, and one each 22, 2 and 12.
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
        // Lies between 0x100 and 0x1eff, so the neighbours used below, from pid - 1 to pid + 3,
        // also fit four hex digits.
        const int pid = 0x100 + static_cast<int>(below(0x1e00));
        if (type != 2) out += Format(",c:00%04x", pid);
        out += Format(",c:01%04x", pid + 1);
        if (below(4) == 0) out += Format(",c:02%04x", pid + 2);
        out += Format(",c:03%04x", pid);
        if (below(5) == 0) out += Format(",c:04%04x", pid + 3);
        // The second draw happens only for types other than 2, so the type also shifts the random
        // sequence for what follows.
        if (type != 2) out += Format(",c:05%04x", below(2) == 0 ? 1 : 0x1b);
        if (below(3) == 0) out += Format(",c:19%04x", pid - 1);
        if (below(3) == 0) {
            int ids = 1 + static_cast<int>(below(4));
            for (int k = 0; k < ids; ++k)
                out += Format(",C:%04x", 0x0100 + static_cast<int>(below(0x1900)));
        }
        // Comes on top of the one to four ids that a third of the services got above. With caIds 0
        // nothing is drawn here; the same id may turn up twice.
        for (size_t k = 0; k < caIds; ++k)
            out += Format(",C:%04x", 0x0100 + static_cast<int>(below(0x1900)));
        if (below(10) == 0) out += below(2) == 0 ? ",f:40" : ",f:01";
        out += '\n';
    }
    out += "end\nEdited with a generator\n";
    return out;
}

namespace {

// Accepts a folder choice with a fixed folder, where QuietUi would decline it and stop whatever
// depends on the choice.
class FolderUi : public QuietUi {
  public:
    explicit FolderUi(std::string dir) : dir_(std::move(dir)) {}
    bool selectDir(std::string& folder, bool) override {
        folder = dir_;
        return true;
    }

  private:
    std::string dir_;
};

// Binary, so the \r\n line ends are written as they stand; existing content is replaced.
bool WriteText(const std::filesystem::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
    return static_cast<bool>(out);
}

}  // namespace

// The process id keeps parallel runs apart. Within one process the stems must differ, as two
// objects with the same stem share a folder and the first one destroyed removes it for both.
ScratchFolder::ScratchFolder(const std::string& stem) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    path_ = base / (stem + "-" + std::to_string(::getpid()));
    // A failure to create the folder is not thrown; it shows when something is written there.
    fs::create_directories(path_, ec);
}

ScratchFolder::~ScratchFolder() {
    // The error code form keeps remove_all from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool WriteSyntheticSet(const std::string& dir, size_t services, size_t bouquets, size_t entries,
                       size_t streams, size_t caIds) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path d(dir);
    // The files must be on disk before the session opens the folder. About 20 services share a
    // transponder, and the + 1 keeps one transponder even for zero services. The first failed
    // write skips the rest.
    if (!WriteText(d / "lamedb", SyntheticServicesDb(services, services / 20 + 1, 1, caIds)) ||
        !WriteText(d / "bouquets.tv", "#NAME User - bouquets (TV)\r\n") ||
        !WriteText(d / "bouquets.radio", "#NAME User - bouquets (Radio)\r\n"))
        return false;
    FileSetOptions options;
    FolderUi ui(dir);
    SessionHooks hooks;
    SetSession session(options, ui, hooks);
    if (!session.openFolder(dir)) return false;
    FileSet& set = session.set();
    // Drops the TV bouquets and entries that opening the folder left, so only the generated ones
    // are saved.
    set.tree.tv().clear();
    set.cdsFTV.clear();
    // One less than asked for, so 150 gives 149, but at least one, which the modulo below relies
    // on.
    const size_t tvBouquets = bouquets > 1 ? bouquets - 1 : 1;
    for (size_t b = 0; b < tvBouquets; ++b) {
        set.tree.tv().add(
            "Bouquet " + std::to_string(b),
            TListData{"userbouquet.b" + std::to_string(b) + ".tv", static_cast<int32_t>(b), false});
    }
    int32_t seq = 0;
    for (size_t b = 0; b < tvBouquets; ++b) {
        EntryRow m;
        m.SeqNr = ++seq;
        m.SetNr = static_cast<int32_t>(b);
        m.T = kEntryMarker;
        m.Name = m.Descr = "Marker " + std::to_string(b);
        set.cdsFTV.append(m);
    }
    // A generator of its own with a fixed seed: the stream entries do not depend on the draws made
    // for the database.
    std::mt19937 rng(7);
    // Unsigned, so more streams than entries must be caught before subtracting. The markers come
    // on top: 23,000 entries with 8,000 streams make 15,000 service entries.
    const size_t serviceEntries = entries > streams ? entries - streams : 0;
    for (size_t i = 0; i < serviceEntries && !set.cdsSERV.empty(); ++i) {
        // The services in file order, then again from the start: a service may stand in two bouquets.
        const ServiceRow& s = set.cdsSERV[i % set.cdsSERV.size()];
        EntryRow e;
        e.SeqNr = ++seq;
        // Each new pass over the services shifts by one bouquet. With 100 services and 10
        // bouquets, service 0 goes to bouquet 0 and then, at i = 100, to 101 % 10 = 1; without the
        // shift it would land in bouquet 0 twice.
        e.SetNr = static_cast<int32_t>((i + i / set.cdsSERV.size()) % tvBouquets);
        e.SID = s.servSID;
        e.Uniq = s.servUniq;
        e.TSID = s.servTSID;
        e.NID = s.servNID;
        e.ServType = s.servType;
        e.AceNr = s.servAceNr;
        e.Name = s.servCleanName;
        set.cdsFTV.append(e);
    }
    static constexpr int32_t kStreamTypes[] = {4097, 4097, 5001, 5002};
    for (size_t i = 0; i < streams; ++i) {
        EntryRow e;
        e.SeqNr = ++seq;
        e.SetNr = static_cast<int32_t>(i % tvBouquets);
        e.T = kEntryStream4097;
        // Half of the streams are 4097, which is stored as 0; 5001 and 5002 keep their number.
        e.RefType = kStreamTypes[i % 4] == 4097 ? 0 : kStreamTypes[i % 4];
        e.ServType = 1;
        e.SID = static_cast<int32_t>(rng() % 0xFFFF);
        // The doubled percent sign leaves %3a in the text, an escaped colon, because plain colons
        // separate the fields of a service reference.
        e.StreamURL = Format("http%%3a//iptv.example.com%%3a8080/live/user/secret/%zu.ts", 100000 + i);
        e.Name = e.Descr =
            Format("%s %s %zu", kWords[rng() % std::size(kWords)], kWords[rng() % std::size(kWords)], i);
        set.cdsFTV.append(e);
    }
    // Until here the new bouquets exist only in memory; the result of the save is the result of
    // the function.
    return session.save();
}

bool WriteRealSizedSet(const std::string& dir) {
    // Gives 681 transponders, and six CA ids per service beside the random ones.
    return WriteSyntheticSet(dir, 13600, 150, 23000, 8000, 6);
}

}  // namespace kestrova::bench
