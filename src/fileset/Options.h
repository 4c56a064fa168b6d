#pragma once
// The configuration values that the file-set readers and writers read.
#include <string>
#include <vector>

namespace kestrova {

struct FileSetOptions {
    bool Transliteration = false;
    bool AllowDuplicates = false;
    bool AllowFastscan = false;
    bool DeleteBackup = false;
    // Decimal service type texts counted as TV and as radio.
    std::vector<std::string> TVTypes{"1", "17", "22", "25", "4"};
    std::vector<std::string> RDTypes{"10", "2"};
    std::string PathServices = "/etc/enigma2/";
    std::string PathUserBouquets = "/etc/enigma2/";
    std::string PIDCacheFormat = "0";
    // The program version written into the footers of the set's files.
    std::string AppVersion = "0.1.0.0";
};

}  // namespace kestrova
