#pragma once
// A set folder in a temporary directory with services filled by hand, for the bouquet file tests.
#include <string>
#include <string_view>

#include "CleanText.h"
#include "FileSet.h"
#include "Options.h"
#include "Parsing.h"
#include "SetFolder.h"
#include "TestSupport.h"

namespace kestrova::test {

struct BouquetSet {
    TempDir dir;
    FileSet set;
    ScriptedUi ui;
    FileSetOptions options;
    SetFolder folder{dir.str()};

    explicit BouquetSet(int version = 4) { SetVersionDefaults(set, version, ui); }

    void write(std::string_view name, std::string_view content) {
        WriteFile(dir.path() / std::string(name), content);
    }

    ServiceRow& addService(int32_t sid, int32_t uniq, int32_t tsid, int32_t nid, int32_t type,
                           std::string name, int32_t pos = 192) {
        ServiceRow r;
        r.servSID = sid;
        r.servUniq = uniq;
        r.servTSID = tsid;
        r.servNID = nid;
        r.servType = type;
        r.servName = std::move(name);
        r.servCleanName = CleanText(r.servName, false);
        r.servPos = pos;
        r.servTypeTxt = TrnsServType(type, options);
        r.servAceNr = static_cast<int32_t>(set.cdsSERV.size()) + 1;
        set.HighAceNr = r.servAceNr;
        set.cdsSERV.append(r);
        return set.cdsSERV.mutableRow(set.cdsSERV.size() - 1);
    }
};

// CR LF line ends for the files written that way.
inline std::string Crlf(std::string_view lf) {
    std::string s;
    for (char c : lf) {
        if (c == '\n') s += '\r';
        s += c;
    }
    return s;
}

}  // namespace kestrova::test
