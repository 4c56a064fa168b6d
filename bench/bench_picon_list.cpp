// One frame of a contents list that shows picons, once the display cache holds them: the picons of
// the visible rows looked up by stem and painted. Built where the picon display cache is linked in.
#if __has_include("PiconCache.h")

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <string>
#include <vector>

#include "PiconCache.h"

namespace {

using namespace kestrova;
namespace fs = std::filesystem;

void BM_PiconListFrame(benchmark::State& state) {
    constexpr int kEntries = 2000, kVisible = 40;
    const fs::path folder =
        fs::temp_directory_path() / ("kestrova-bench-piconlist-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::vector<std::string> stems;
    QImage logo(400, 240, QImage::Format_ARGB32);
    for (int i = 0; i < kEntries; ++i) {
        stems.push_back("1_0_1_" + std::to_string(i) + "_1_1_C00000_0_0_0");
        if (i < 200) {  // a tenth of the entries have their own picture, the rest none
            logo.fill(QColor::fromHsv(i % 360, 200, 200));
            logo.save(QString::fromStdString((folder / (stems.back() + ".png")).string()));
        }
    }
    ui::PiconCache cache;
    const PiconSize size = PiconSizeFor(3);
    cache.configure(folder, size, 0xFFFFFF);
    for (const std::string& s : stems)
        cache.picon(s);  // the cache is filled once, as the first showing does
    QImage frame(600, kVisible * (size.height + 2), QImage::Format_RGB32);
    int top = 0;
    for (auto _ : state) {
        QPainter p(&frame);
        p.fillRect(frame.rect(), Qt::white);
        for (int r = 0; r < kVisible; ++r) {
            if (const QImage* img = cache.picon(stems[static_cast<size_t>((top + r) % kEntries)]))
                p.drawImage(2, r * (size.height + 2), *img);
        }
        p.end();
        top = (top + 3) % kEntries;  // scrolling
        benchmark::DoNotOptimize(frame.constBits());
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_PiconListFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif
