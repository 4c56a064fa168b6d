#include "LineLimits.h"

#include "ServicesDb.h"
#include "TextUtil.h"

namespace kestrova {

bool ServiceLinesFit(const ServiceRow& row, const FileSet& set, const FileSetOptions& options) {
    // The real writer on a set of this one service, so the rule follows the writer.
    FileSet one;
    one.SettingsVersion = set.SettingsVersion;
    one.SatCable = set.SatCable;
    ServiceRow copy = row;
    copy.servAceNr = 1;
    one.cdsSERV.append(std::move(copy));
    RebuildTransponders(one);
    const std::string content = ServicesContent(one, options, WriteStamp{});
    for (std::string_view line : SplitLines(content)) {
        if (line.size() > kMaxWrittenLine) return false;
    }
    return true;
}

}  // namespace kestrova
