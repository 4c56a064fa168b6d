#include "AudioTracks.h"

#include <algorithm>

namespace kestrova {

std::string AudioTrackCaption(std::string_view description) {
    const size_t open = description.find('[');
    if (open == std::string_view::npos) return std::string(description);
    const size_t close = description.find(']', open + 1);
    // Without a "]" the caption runs to the end.
    const size_t end = close == std::string_view::npos ? description.size() : close;
    return std::string(description.substr(open + 1, end - open - 1));
}

std::vector<AudioTrackItem> AudioTrackItems(const std::vector<AudioTrack>& tracks, int count, int currentId) {
    std::vector<AudioTrackItem> items;
    // The count and the list come from two calls; never read past the list.
    const size_t n = std::min(tracks.size(), count > 0 ? static_cast<size_t>(count) : size_t(0));
    for (size_t i = 1; i < n; ++i) {
        items.push_back({AudioTrackCaption(tracks[i].name), tracks[i].id == currentId, tracks[i].id});
    }
    return items;
}

}  // namespace kestrova
