// The EarthLink payments over the sample panel's reseller with 24,000 subscribers, whose invoice
// list holds 6,000 invoices: the page loads them all (60 pages of 100) while a heartbeat measures
// how long the UI thread was held at most; then the grouping by month of all of them, and search
// keystrokes with the page's list reset and painted. The panel answers from a thread of its own, so
// that only the program's side of the load counts. A timed program, not a test: it prints the
// median and the worst of each.

#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_payments.h"
#include "app/earthlink/ui/el_payments_page.h"
#include "app/kit/app_theme.h"
#include "bench/el_bench_timing.h"
#include "sample_backend/sample_backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>

using namespace orvex;
using namespace orvex::bench;
using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QThread panelThread;
    panelThread.start();
    QObject anchor;
    anchor.moveToThread(&panelThread);
    sample::SampleBackend* server = nullptr;
    quint16 port = 0;
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
            sample::SampleBackend::Options options;
            options.earthlinkSubscribers = 24000;
            server = new sample::SampleBackend(options);
            port = server->start();
        },
        Qt::BlockingQueuedConnection);
    if (port == 0)
        return 1;
    const QString base = u"http://127.0.0.1:%1/earthlink/api/reseller/"_s.arg(port);
    auto client = EarthlinkClient::create({}, {base, nullptr});
    auto signingIn = client->signIn(u"elreseller"_s, u"el123"_s);
    QCoro::waitFor(signingIn);

    LanguageScope::current().setCode(u"en"_s);
    Figures loads;
    Figures stalls;
    for (int round = 0; round < 5; ++round) {
        ElPaymentsPage page([client] { return client; });
        page.resize(430, 860);
        // The heartbeat: how late each 5 ms tick came is how long the loop was held.
        QElapsedTimer beat;
        beat.start();
        double worstLate = 0;
        QTimer heart;
        heart.setTimerType(Qt::PreciseTimer);
        heart.setInterval(5);
        QObject::connect(&heart, &QTimer::timeout, [&] {
            worstLate = std::max(worstLate, double(beat.nsecsElapsed()) / 1e6 - 5);
            beat.restart();
        });
        QElapsedTimer whole;
        whole.start();
        heart.start();
        page.show();
        while (page.state().loading() || page.state().invoices().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        heart.stop();
        loads.add(double(whole.nsecsElapsed()) / 1e6);
        stalls.add(worstLate);
        if (round == 0)
            std::printf("%lld invoices loaded, %lld months\n", qlonglong(page.state().invoices().size()),
                qlonglong(page.state().view().months.size()));
    }
    loads.print("load of 6,000 (whole, wall)");
    stalls.print("load: longest UI-thread stall");

    ElPaymentsPage page([client] { return client; });
    page.resize(430, 860);
    page.show();
    while (page.state().loading() || page.state().invoices().isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QList<ElInvoice>& invoices = page.state().invoices();

    Figures grouping;
    for (int round = 0; round < 60; ++round)
        grouping.add(timedMs([&] { [[maybe_unused]] auto v = buildPaymentsView(invoices, std::nullopt, QString()); }));
    grouping.print("grouping 6,000 by month");

    Figures keystrokes;
    QImage frame(page.view()->viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    const QStringList words{u"ali"_s, u"el1999"_s, u"fiber"_s, u"s2345"_s, u"zainab"_s, u"7123"_s};
    for (int round = 0; round < 3; ++round)
        for (const QString& word : words)
            for (qsizetype n = 1; n <= word.size() * 2; ++n) {
                const QString typed = n <= word.size() ? word.left(n) : word.left(word.size() * 2 - n);
                keystrokes.add(timedMs([&] {
                    page.searchField()->setText(typed);
                    QPainter p(&frame);
                    page.view()->viewport()->render(&p);
                }));
            }
    keystrokes.print("search keystroke (view reset and painted)");

    QMetaObject::invokeMethod(
        &anchor, [&] { delete server; }, Qt::BlockingQueuedConnection);
    panelThread.quit();
    panelThread.wait();
    return 0;
}
