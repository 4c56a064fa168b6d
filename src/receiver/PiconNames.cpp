/*
 * Builds picon file names from a service key and turns a decoded picture into an opaque picon of
 * the chosen size. PiconPicture first flattens the picture with OnBackground, then scales it with
 * ResampleLanczos3, which runs one pass per axis. Taps works out the weights for an axis once, and
 * the pass reuses them for each row or column. The functions share no state and leave their input
 * unchanged.
 */
#include "PiconNames.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrova {

namespace {

// Digits come out lowest first and are then written in reverse: 0x437 is buffered as 7, 3, 4 and
// appended as "437". The do loop runs at least once, so zero gives "0"; eight places hold any
// 32-bit value.
void AppendHex(std::string& out, uint32_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char buf[8];
    int n = 0;
    do {
        buf[n++] = kDigits[v & 0xF];
        v >>= 4;
    } while (v != 0);
    while (n > 0)
        out.push_back(buf[--n]);
}

double Sinc(double x) {
    // The limit at zero, where the formula below would divide zero by zero.
    if (x == 0.0) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double Lanczos3(double x) {
    if (x <= -3.0 || x >= 3.0) return 0.0;
    return Sinc(x) * Sinc(x / 3.0);
}

// The source pixels behind one output position: weights[k] belongs to pixel first + k.
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

// The weights of every output position along one axis; downscaling widens the kernel so every
// source pixel contributes.
std::vector<Tap> Taps(int from, int to) {
    // The caller must pass a positive size, as the scale divides by it. Going from 400 to 100
    // gives scale 4 and support 12: output 0 is centred on 2.0 and takes pixels 0 to 14, those
    // beyond the kernel with weight 0. When enlarging, stretch stays 1 and the support stays 3.
    std::vector<Tap> taps(static_cast<size_t>(to));
    const double scale = static_cast<double>(from) / to;
    const double support = 3.0 * std::max(1.0, scale);
    const double stretch = std::max(1.0, scale);
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) * scale;
        const int first = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int last = std::min(from - 1, static_cast<int>(std::ceil(centre + support)));
        Tap& t = taps[static_cast<size_t>(i)];
        t.first = first;
        std::vector<double> weights;
        double sum = 0;
        for (int j = first; j <= last; ++j) {
            const double w = Lanczos3((j + 0.5 - centre) / stretch);
            weights.push_back(w);
            sum += w;
        }
        // Near the edges the kernel is cut off and its sum is no longer 1; dividing by the sum
        // keeps a flat colour flat right up to the border.
        for (double w : weights)
            t.weights.push_back(static_cast<float>(sum != 0 ? w / sum : w));
    }
    return taps;
}

// The kernel has negative lobes, so sums can fall below 0 or pass 255 beside sharp edges; without
// the limits the cast to a byte would be undefined. Adding 0.5 rounds to nearest.
uint8_t Clamp8(float v) {
    if (v <= 0.0f) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v + 0.5f);
}

}  // namespace

std::string PiconStem(const ServiceKey& key, int32_t refType) {
    std::string s;
    s.reserve(40);
    // The reference type is written in decimal, unlike the key fields: 4097 stays "4097".
    s.append(std::to_string(refType)).append("_0_");
    AppendHex(s, static_cast<uint32_t>(key.type));
    s.push_back('_');
    AppendHex(s, static_cast<uint32_t>(key.sid));
    s.push_back('_');
    AppendHex(s, static_cast<uint32_t>(key.tsid));
    s.push_back('_');
    AppendHex(s, static_cast<uint32_t>(key.nid));
    s.push_back('_');
    AppendHex(s, static_cast<uint32_t>(key.uniq));
    s.append("_0_0_0");
    return s;
}

std::string PiconFileName(const ServiceKey& key, int32_t refType) {
    return PiconStem(key, refType) + ".png";
}

std::string PiconFolder(std::string_view profileFolder, std::string_view globalFolder) {
    return std::string(profileFolder.empty() ? globalFolder : profileFolder);
}

PiconSize PiconSizeFor(int piconDim) {
    switch (piconDim) {
        case 1:
            return {100, 60};
        case 2:
            return {70, 53};
        case 3:
            return {50, 30};
        case 4:
            return {40, 30};
        case 5:
            return {40, 24};
        default:
            return {220, 132};
    }
}

RgbaPicture OnBackground(const RgbaPicture& picture, int32_t backColor) {
    const auto c = static_cast<uint32_t>(backColor);
    // Red sits in the lowest byte, so the array comes out in the R, G, B order of the pixels.
    const uint32_t back[3] = {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
    RgbaPicture out = picture;
    for (size_t i = 0; i + 3 < out.pixels.size(); i += 4) {
        const uint32_t a = picture.pixels[i + 3];
        for (size_t k = 0; k < 3; ++k) {
            // Blends in integers, with 127 added to round to nearest. A value of 200 at alpha 128
            // over 100 gives (25600 + 12700 + 127) / 255 = 150.
            const uint32_t v = (picture.pixels[i + k] * a + back[k] * (255 - a) + 127) / 255;
            out.pixels[i + k] = static_cast<uint8_t>(v);
        }
        out.pixels[i + 3] = 255;
    }
    return out;
}

RgbaPicture ResampleLanczos3(const RgbaPicture& picture, int width, int height) {
    // Only the dimensions are checked here; pixels must really hold width x height x 4 bytes, as
    // the passes below read by them.
    if (picture.empty() || width <= 0 || height <= 0) return {};
    if (picture.width == width && picture.height == height) return picture;
    const auto sw = static_cast<size_t>(picture.width);
    const auto sh = static_cast<size_t>(picture.height);
    const auto dw = static_cast<size_t>(width);
    const auto dh = static_cast<size_t>(height);

    // Horizontal pass, then vertical; each pass gives a picture of bytes, as the common
    // resamplers do (so results match theirs pixel for pixel but for rounding).
    const std::vector<Tap> hx = Taps(picture.width, width);
    // The picture between the passes has the new width but still the old height: 400 x 240 to 100
    // x 60 goes through 100 x 240.
    std::vector<uint8_t> mid(dw * sh * 4);
    for (size_t y = 0; y < sh; ++y) {
        const uint8_t* row = picture.pixels.data() + y * sw * 4;
        uint8_t* dst = mid.data() + y * dw * 4;
        for (size_t x = 0; x < dw; ++x) {
            const Tap& t = hx[x];
            const uint8_t* px = row + static_cast<size_t>(t.first) * 4;
            float acc[4] = {};
            for (size_t k = 0; k < t.weights.size(); ++k, px += 4) {
                const float w = t.weights[k];
                for (size_t c = 0; c < 4; ++c)
                    acc[c] += w * static_cast<float>(px[c]);
            }
            for (size_t c = 0; c < 4; ++c)
                dst[x * 4 + c] = Clamp8(acc[c]);
        }
    }
    const std::vector<Tap> vy = Taps(picture.height, height);
    RgbaPicture out;
    out.width = width;
    out.height = height;
    out.pixels.resize(dw * dh * 4);
    const size_t rowBytes = dw * 4;
    // Whole rows are summed at once, so memory is read in order; the sums must be cleared for each
    // output row.
    std::vector<float> acc(rowBytes);
    for (size_t y = 0; y < dh; ++y) {
        const Tap& t = vy[y];
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (size_t k = 0; k < t.weights.size(); ++k) {
            const float w = t.weights[k];
            const uint8_t* src = mid.data() + (static_cast<size_t>(t.first) + k) * rowBytes;
            for (size_t i = 0; i < rowBytes; ++i)
                acc[i] += w * static_cast<float>(src[i]);
        }
        uint8_t* dst = out.pixels.data() + y * rowBytes;
        for (size_t i = 0; i < rowBytes; ++i)
            dst[i] = Clamp8(acc[i]);
    }
    return out;
}

// Flattening comes first so that colours hidden under transparent pixels cannot bleed into their
// neighbours during resampling. The proportions are not kept: a 100 x 100 picture is stretched to
// fill 220 x 132.
RgbaPicture PiconPicture(const RgbaPicture& picture, int32_t backColor, PiconSize size) {
    return ResampleLanczos3(OnBackground(picture, backColor), size.width, size.height);
}

}  // namespace kestrova
