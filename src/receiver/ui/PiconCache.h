#pragma once
// The display copies of picons for the contents list: each picture decoded, laid on the background
// colour and scaled (Lanczos-3) to the picon size once, then kept by its stem, so scrolling only
// paints. A missing picon is remembered too, so a repaint never touches the disk.
#include <QImage>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "PiconNames.h"

namespace kestrova::ui {

// Straight RGBA bytes of a picture, and back.
RgbaPicture ToRgba(const QImage& image);
QImage FromRgba(const RgbaPicture& picture);

// The picon picture rule on a file: nullopt when it is no readable picture.
std::optional<QImage> LoadPiconPicture(const std::filesystem::path& file, int32_t backColor, PiconSize size);

class PiconCache {
  public:
    // A change of folder, size or colour empties the cache.
    void configure(std::filesystem::path folder, PiconSize size, int32_t backColor);
    const std::filesystem::path& folder() const { return folder_; }
    PiconSize size() const { return size_; }

    // The display copy for the stem, or nullptr when the folder has no readable picon of that name.
    const QImage* picon(const std::string& stem);
    // The picon of the stem changed on disk (assigned or removed).
    void forget(const std::string& stem) { entries_.erase(stem); }
    void clear() { entries_.clear(); }
    size_t cached() const { return entries_.size(); }

  private:
    std::filesystem::path folder_;
    PiconSize size_{};
    int32_t backColor_ = 0xFFFFFF;
    std::unordered_map<std::string, std::optional<QImage>> entries_;
};

}  // namespace kestrova::ui
