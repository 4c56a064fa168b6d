#include "Deinterlace.h"

namespace kestrova {

DeinterlaceChoice DeinterlaceFromItem(size_t i) {
    return {i, kDeinterlaceItems.at(i).value};
}

DeinterlaceChoice DeinterlaceFromStored(const std::optional<std::string>& stored) {
    const std::string text = stored ? *stored : std::string(kDefaultDeinterlaceMode);
    for (size_t i = 0; i < kDeinterlaceItems.size(); ++i) {
        if (text == kDeinterlaceItems[i].value) return DeinterlaceFromItem(i);
    }
    // A text that names no mode: no mark, and the mode that always exists.
    return {std::nullopt, "discard"};
}

}  // namespace kestrova
