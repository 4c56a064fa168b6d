#pragma once
// What the picon tests share: reading an archive back with Python's zipfile.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::test {

// The members of a zip archive in archive order, with their bytes as lower-case hex, as Python's
// zipfile reads them; empty when it cannot.
inline std::vector<std::pair<std::string, std::string>> ZipMembers(const std::filesystem::path& zip) {
    const std::string cmd =
        std::string(KESTROVA_PEER_PYTHON) +
        " -c \"import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\nassert z.testzip() is None\n"
        "for n in z.namelist(): print(n + '\\t' + z.read(n).hex())\" '" +
        zip.string() + "' 2>&1";
    std::vector<std::pair<std::string, std::string>> out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::string all;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        all.append(buf, n);
    if (pclose(p) != 0) return {{"<python failed>", all}};
    size_t pos = 0;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string::npos) end = all.size();
        const std::string line = all.substr(pos, end - pos);
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        pos = end + 1;
    }
    return out;
}

inline std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

}  // namespace kestrova::test
