// One sector's screen over a local backend on 127.0.0.1 whose MikroTik sector has 150 stations, 40
// ranked frequencies and 100 history entries; each reading differs from the last in one station's
// signal. Prints one line of figures, name=value:
//   apply_ms_<tab>   a new reading applied and the screen redrawn (the state's change signal to the
//                    end of the redraw and its layout pass, on the UI thread), the worst of 10, with
//                    that tab open;
//   rows_<tab>       the rows that tab shows;
//   rebuilt_<tab>    the cards and rows a reading built again, on average (one station changes);
//   idle_cpu_pct     the program's CPU over 10 s with the Clients tab left open (a reading every
//                    5 s), in per cent of one core.

#include "app/base/json.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/net/backend_client.h"
#include "app/sectors/sector_fix_state.h"
#include "app/sectors/ui/sector_fix_screen.h"
#include "tests/support/fake_backend.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

int g_reading = 0;

QByteArray diagnosisJson()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QString stations;
    for (int i = 0; i < 150; ++i)
        stations += (i ? u","_s : QString())
            + uR"J({"name":"client-%1","mac":"DC:2C:6E:00:00:%1","last_ip":"10.9.0.%1","tx_signal":%2,"snr":30,
                "tx_ccq":90,"rx_ccq":88,"tx_rate":"130Mbps","rx_rate":"117Mbps","uptime":%3,
                "diag":{"sev":"%4","notes":["Weak signal"]}})J"_s.arg(i)
                  .arg(i == g_reading % 150 ? -70 : -60)
                  .arg(3600 + i * 60)
                  .arg(i % 7 == 3 ? u"warning"_s : u"ok"_s);
    QString ranking;
    for (int i = 0; i < 40; ++i)
        ranking += (i ? u","_s : QString())
            + uR"J({"freq":%1,"lo":%2,"hi":%3,"score":%4,"interference_dbm":-90,"use":5,"standard":true,"rank":%5,
                "hits":[]})J"_s.arg(5180 + i * 20)
                  .arg(5170 + i * 20)
                  .arg(5190 + i * 20)
                  .arg(95 - i)
                  .arg(i + 1);
    QString history;
    for (int i = 0; i < 100; ++i)
        history += (i ? u","_s : QString())
            + uR"J({"id":%1,"at":%2,"kind":"change","actor":"manager","title":"Frequency %3 MHz",
                "props":{"frequency":"%3"},"old":{"frequency":"5180"},"ok":true,"can_revert":%4})J"_s.arg(100 - i)
                  .arg(now - i * 3600)
                  .arg(5180 + (i % 10) * 20)
                  .arg(i == 0 ? u"true"_s : u"false"_s);
    const QString d = uR"J({"read_at":%1,"cached":false,"brand":"mikrotik","health":80,"ccq":80,
        "iface":{"name":"wlan1","frequency":5180,"channel_width":"20mhz","running":true},
        "findings":[{"id":"noise","sev":"warning","title":"Noise","detail":"d","action":"scan"}],
        "clients":[%2],"history":[%3],
        "last_scan":{"at":%4,"aps":[],"usage":[],"ranking":[%5],"best":{"freq":5180},
          "recommendation":{"change":false,"reason":"none-left"},"scope":"full","stale":""}})J"_s.arg(now - g_reading)
                          .arg(stations, history)
                          .arg(now - 600)
                          .arg(ranking);
    return d.toUtf8();
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installAppFonts();
    LanguageScope::current().setCode(u"en"_s);
    test::FakeBackend backend;
    backend.setResponder([](const test::RecordedRequest&) -> std::optional<test::FakeReply> {
        ++g_reading;
        return test::FakeReply::success(*parseJson(diagnosisJson()));
    });
    auto client = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
    auto* state = new SectorFixScreenState(
        u"11"_s, u"North"_s, u"10.0.0.1"_s, [client] { return client; }, [] { return LanguageScope::current().code(); },
        false);
    QElapsedTimer applying;
    qint64 lastApply = 0;
    QObject::connect(state, &SectorFixScreenState::changed, state, [&] { applying.start(); });
    SectorFixScreen screen(state);
    QObject::connect(state, &SectorFixScreenState::changed, state, [&] {
        // The layout pass the redraw asked for counts too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        lastApply = applying.nsecsElapsed();
    });
    screen.resize(420, 860);
    screen.show();
    auto first = state->refresh();
    QCoro::waitFor(first);
    if (!state->diagnosis()) {
        std::printf("no reading\n");
        return 1;
    }
    std::printf("stations=%lld ranked=%lld history=%lld", qint64(state->diagnosis()->clients.size()),
        qint64(state->shownScan() ? state->shownScan()->ranking.size() : 0),
        qint64(state->diagnosis()->history.size()));
    for (int tab : {0, 1, 2, 3}) {
        screen.selectTab(tab);
        QApplication::processEvents();
        qint64 worst = 0;
        const int builtBefore = screen.builtBlocks();
        for (int i = 0; i < 10; ++i) {
            auto read = state->refresh();
            QCoro::waitFor(read);
            QApplication::processEvents();
            worst = std::max(worst, lastApply);
        }
        int rows = 0;
        for (QWidget* w : screen.findChildren<QWidget*>())
            rows += w->objectName().startsWith(u"sf-change-"_s) && w->objectName().mid(10).toInt() > 0 ? 1 : 0;
        rows += int(screen.findChildren<QWidget*>(u"sf-client"_s).size()
            + screen.findChildren<QWidget*>(u"sf-client-stripe-warning"_s).size());
        for (QWidget* w : screen.findChildren<QWidget*>())
            rows += w->objectName().startsWith(u"sf-rank-"_s) && w->objectName().mid(8).toInt() > 0 ? 1 : 0;
        std::printf(" apply_ms_%d=%.1f rows_%d=%d rebuilt_%d=%.1f", tab, double(worst) / 1e6, tab, rows, tab,
            double(screen.builtBlocks() - builtBefore) / 10);
    }
    screen.selectTab(1);
    state->start();
    QTest::qWait(2000);
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(10000);
    std::printf(" idle_cpu_pct=%.1f readings=%d\n", 100.0 * (cpuSeconds() - before) / (double(wall.elapsed()) / 1000),
        g_reading);
    return 0;
}
