/*
 * Decodes PNG files into scaled display pictures and keeps the outcome by stem. A picture goes
 * from QImage to plain RGBA bytes, through the picon rule, and back to QImage. configure() sets
 * the folder, size and colour that picon() uses for each stem it has not looked up yet.
 */
#include "PiconCache.h"

#include <cstring>

namespace kestrova::ui {

RgbaPicture ToRgba(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    RgbaPicture p;
    p.width = rgba.width();
    p.height = rgba.height();
    // Four bytes per pixel, so a row 100 pixels wide takes 400. Rows are copied singly because a
    // QImage has its own line stride, while the target is packed.
    const auto rowBytes = static_cast<size_t>(p.width) * 4;
    p.pixels.resize(rowBytes * static_cast<size_t>(p.height));
    for (int y = 0; y < p.height; ++y)
        std::memcpy(p.pixels.data() + rowBytes * static_cast<size_t>(y), rgba.constScanLine(y), rowBytes);
    return p;
}

QImage FromRgba(const RgbaPicture& p) {
    if (p.empty()) return {};
    QImage image(p.width, p.height, QImage::Format_RGBA8888);
    const auto rowBytes = static_cast<size_t>(p.width) * 4;
    for (int y = 0; y < p.height; ++y)
        std::memcpy(image.scanLine(y), p.pixels.data() + rowBytes * static_cast<size_t>(y), rowBytes);
    return image;
}

std::optional<QImage> LoadPiconPicture(const std::filesystem::path& file, int32_t backColor, PiconSize size) {
    QImage image;
    if (!image.load(QString::fromStdString(file.string()), "PNG") || image.isNull()) return std::nullopt;
    return FromRgba(PiconPicture(ToRgba(image), backColor, size));
}

void PiconCache::configure(std::filesystem::path folder, PiconSize size, int32_t backColor) {
    // Repeating the same values keeps the cache, so calling this often costs no new decoding.
    if (folder == folder_ && size.width == size_.width && size.height == size_.height &&
        backColor == backColor_)
        return;
    folder_ = std::move(folder);
    size_ = size;
    backColor_ = backColor;
    entries_.clear();
}

const QImage* PiconCache::picon(const std::string& stem) {
    auto it = entries_.find(stem);
    if (it == entries_.end()) {
        std::optional<QImage> image;
        // With an error code, is_regular_file() reports trouble as false and does not throw.
        std::error_code ec;
        const std::filesystem::path file = folder_ / (stem + ".png");
        if (!folder_.empty() && std::filesystem::is_regular_file(file, ec))
            image = LoadPiconPicture(file, backColor_, size_);
        // An empty optional is stored as well, which is how a miss is remembered until forget(),
        // clear() or a changed configuration.
        it = entries_.emplace(stem, std::move(image)).first;
    }
    // The pointer refers into the map. Adding other stems leaves it valid, but erasing this one or
    // emptying the cache does not.
    return it->second ? &*it->second : nullptr;
}

}  // namespace kestrova::ui
