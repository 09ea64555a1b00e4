// The device cards' pictures on the UI thread: the model detection of a 500-device list with a
// cold memo (every device a new key), and a card avatar rebuilt for a device whose candidates were
// resolved before, painted once: it must draw the picture, not an empty frame.

#include "app/devices/device_models.h"
#include "app/devices/ui/device_pieces.h"
#include "app/kit/app_fonts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Model texts as a network reports them: every rule family, and some that match nothing.
const std::pair<const char*, const char*> kModels[] = {
    {"RB4011iGS+RM", "RouterBOARD 4011iGS+RM"},
    {"CRS326-24G-2S+RM", ""},
    {"LiteBeam 5AC Gen2", ""},
    {"NanoStation M5", "NanoStation M5 XW"},
    {"PowerBeam 5AC Gen2", ""},
    {"LTU-Pro", ""},
    {"B5c", "mimosa B5c"},
    {"AirMetro 460G", "Ruijie AirMetro460G"},
    {"CPE510", "TP-Link CPE510 v3"},
    {"x86 CHR", "MikroTik x86"},
    {"", ""},
    {"Unknown box", ""},
};
const char* const kTypes[] = {"mikrotik", "ubnt", "mimosa", "ruijie", "tplink", "cisco"};

QList<std::pair<MonitoredDevice, DeviceStatus>> network(int size, int round)
{
    QList<std::pair<MonitoredDevice, DeviceStatus>> out;
    for (int i = 0; i < size; ++i) {
        MonitoredDevice d;
        d.id = u"%1-%2"_s.arg(round).arg(i);
        d.type = QString::fromLatin1(kTypes[i % std::size(kTypes)]);
        d.name = u"Sector %1 north"_s.arg(i);
        DeviceStatus s;
        s.status = u"online"_s;
        const auto& [model, modelLong] = kModels[i % std::size(kModels)];
        s.model = QString::fromLatin1(model);
        s.modelLong = QString::fromLatin1(modelLong);
        if (d.type == u"cisco")
            s.model = u"WS-C2960X-48FPS-L"_s;
        out.append({d, s});
    }
    return out;
}

void detectColdList(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto devices = network(500, ++round);
        state.ResumeTiming();
        for (const auto& [device, status] : devices)
            benchmark::DoNotOptimize(deviceIconCandidates(device, &status));
    }
}

void rebuildCardWithKnownKey(benchmark::State& state)
{
    MonitoredDevice d;
    d.id = u"11"_s;
    d.type = u"mikrotik"_s;
    DeviceStatus s;
    s.status = u"online"_s;
    s.model = u"RB4011iGS+RM"_s;
    {
        DeviceAvatar warm;
        warm.setDevice(d, &s);
    }
    QImage frame(84, 84, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        DeviceAvatar avatar;
        avatar.setDevice(d, &s);
        if (avatar.picturePath().isEmpty()) {
            state.SkipWithError("the rebuilt card had no picture in its first frame");
            break;
        }
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        avatar.render(&p);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installAppFonts();
    benchmark::RegisterBenchmark("detect_500_devices_cold_memo", detectColdList)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("rebuild_card_known_key", rebuildCardWithKnownKey)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
