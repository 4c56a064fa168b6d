// Scales a PNG with the picon resampler: picon_scale_tool IN OUT WIDTH HEIGHT.
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "PiconCache.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: picon_scale_tool IN OUT WIDTH HEIGHT\n");
        return 2;
    }
    QImage in;
    if (!in.load(QString::fromLocal8Bit(argv[1]))) return 1;
    const kestrova::RgbaPicture scaled =
        kestrova::ResampleLanczos3(kestrova::ui::ToRgba(in), std::atoi(argv[3]), std::atoi(argv[4]));
    return kestrova::ui::FromRgba(scaled).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
