#pragma once
// The "Audio Track" submenu, rebuilt from the player's track list at each opening.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Player.h"

namespace kestrova {

struct AudioTrackItem {
    std::string caption;
    bool checked = false;
    int trackId = 0;
};

// A track's description, or the text between its "[" and the next "]" after it.
std::string AudioTrackCaption(std::string_view description);

// The items for list positions 1 to count - 1 (position 0, the player's "off" entry, is not
// offered); checked is the current track.
std::vector<AudioTrackItem> AudioTrackItems(const std::vector<AudioTrack>& tracks, int count, int currentId);

}  // namespace kestrova
