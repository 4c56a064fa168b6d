#pragma once
// A generated version-4 services database that looks like a large real one: satellites east and
// west, terrestrial and cable transponders, mixed service types, UTF-8 names, packages, cache
// items, CA ids and some flags. The same arguments give the same bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrova::bench {

// A folder of its own under /dev/shm (else the temporary folder), removed with the object.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& stem);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// caIds: CA ids added to every service's data line (real lists carry long ones).
std::string SyntheticServicesDb(size_t services, size_t transponders, uint32_t seed = 1, size_t caIds = 0);

// A whole version-4 set written into dir as a save writes it: the services database above, `bouquets`
// TV user bouquets each starting with a marker, holding `entries` entries in all, `streams` of them
// stream entries (types 4097, 5001 and 5002, with addresses and names); one radio bouquet. False
// when it could not be written.
bool WriteSyntheticSet(const std::string& dir, size_t services, size_t bouquets, size_t entries,
                       size_t streams, size_t caIds = 0);
// The real-sized set: 13,600 services with long data lines, 150 bouquets, 23,000 entries of which
// 8,000 are streams.
bool WriteRealSizedSet(const std::string& dir);

}  // namespace kestrova::bench
