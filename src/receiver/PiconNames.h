#pragma once
// Picon file names, the picon folder and size, and the picture rule: a PNG laid on the background
// colour and resampled (Lanczos-3) to the picon size. Decoding the PNG is the caller's (Qt) work;
// here a picture is 8-bit RGBA in memory.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ServiceKey.h"

namespace kestrova {

// Reference types that prefix a stem: a service, and a stream entry of kind y.
constexpr int32_t kPiconRefService = 1;
constexpr int32_t kPiconRefStream = 4097;

// refType + "_0_" + type, SID, TSID, NID and namespace in upper-case hexadecimal without leading
// zeros (the namespace as unsigned 32 bits) + "_0_0_0". Example: 1_0_1_6DCA_437_1_C00000_0_0_0.
std::string PiconStem(const ServiceKey& key, int32_t refType = kPiconRefService);
std::string PiconFileName(const ServiceKey& key, int32_t refType = kPiconRefService);

// The profile's folder when set, else the global one.
std::string PiconFolder(std::string_view profileFolder, std::string_view globalFolder);

struct PiconSize {
    int width = 0;
    int height = 0;
};
// By the "PiconDim" choice 1..5; any other value gives the largest size.
PiconSize PiconSizeFor(int piconDim);

// Straight (not premultiplied) RGBA, row by row.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // 4 bytes a pixel: R, G, B, A
    bool empty() const { return width <= 0 || height <= 0; }
};

// Lays the picture on an opaque background; colour as stored in the settings (0x00BBGGRR).
RgbaPicture OnBackground(const RgbaPicture& picture, int32_t backColor);
// Separable Lanczos-3 resample to exactly width x height (a copy when the size is already that).
RgbaPicture ResampleLanczos3(const RgbaPicture& picture, int width, int height);
// The whole picture rule: on the background, then at the picon size.
RgbaPicture PiconPicture(const RgbaPicture& picture, int32_t backColor, PiconSize size);

}  // namespace kestrova
