// The EarthLink subscriber list over the sample panel's reseller with 20,000 subscribers (and his
// active sessions): the page signed in as it runs, then timed as a user works it:
// - a search keystroke (the rows narrowed and the view reset), words typed a letter at a time and
//   taken back;
// - a chip (each ready-made list) and a sort (each expiry order, by plan);
// - one frame of the cards while scrolling (the viewport painted after each step);
// - the dashboard's counts and lists, and the debts sync body: made and written in a worker, then
//   its bytes on the UI thread.
// A timed program, not a test: it prints the median and the worst of each.

#include "app/base/json.h"
#include "app/base/texts.h"
#include "app/earthlink/el_classify.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_debts_sync.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/ui/el_subscriber_list_page.h"
#include "app/kit/app_theme.h"
#include "app/net/api_request.h"
#include "bench/panel_list_bench.h"
#include "sample_backend/sample_backend.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>

#include <QCoro/QCoroTask>

#include <cstdio>

using namespace orvex;
using namespace Qt::StringLiterals;

using bench::Figures;
using bench::KeysInMemory;
using bench::timedMs;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    sample::SampleBackend::Options options;
    options.earthlinkSubscribers = 20000;
    sample::SampleBackend server(options);
    if (server.start() == 0)
        return 1;
    auto client = EarthlinkClient::create({}, {server.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
    EarthlinkSession session(std::make_shared<KeysInMemory>(), client);
    session.ownerIdOf = [] { return u"1"_s; };
    if (QCoro::waitFor(session.signInWithPassword(u"elreseller"_s, u"el123"_s)))
        return 1;
    while (session.state().busy || !session.state().lastRefresh)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("%lld subscribers, %lld active sessions\n", qlonglong(session.state().subscribers.size()),
        qlonglong(session.state().activeSessions.size()));

    // The dashboard's counts and lists over all of them on the UI thread; the debts sync body, its
    // rows made, written and freed in a worker, and what of it the UI thread still holds: the bytes
    // handed to a request and freed after the send.
    Figures stats;
    Figures syncWritten;
    Figures syncBody;
    for (int round = 0; round < 40; ++round) {
        stats.add(timedMs([&] {
            const EarthlinkDashboardStats s = computeDashboardStats(
                session.state().subscribers, session.state().activeSessions, QDateTime::currentDateTime());
            Q_UNUSED(s);
        }));
        QByteArray bytes;
        syncWritten.add(
            timedMs([&] { bytes = writeElSyncBody(u"el-1-elreseller"_s, {}, session.state().subscribers, {}); }));
        syncBody.add(timedMs([&] {
            const ApiRequest request = ApiRequest::postWritten(u"earthlink/debts_sync.php"_s, std::move(bytes));
            Q_UNUSED(request);
        }));
    }
    stats.print("dashboard stats", 20);
    syncWritten.print("debts sync body written (worker)");
    syncBody.print("debts sync body (UI thread: sent bytes freed)", 50);

    LanguageScope::current().setCode(u"en"_s);
    ElSubscriberListPage page(session, {});
    page.resize(430, 860);
    page.show();
    QCoreApplication::processEvents();

    bench::timeListPage(page, {u"ali"_s, u"07701"_s, u"zainab kadhim"_s, u"el1999"_s, u"hussein"_s, u"omar al"_s},
        std::nullopt, "chip (a ready-made list)");

    Figures frames;
    QImage frame(page.view()->viewport()->size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    QScrollBar* bar = page.view()->verticalScrollBar();
    for (int step = 0; step < 400; ++step)
        frames.add(timedMs([&] {
            bar->setValue(bar->value() + 96);
            QPainter p(&frame);
            page.view()->viewport()->render(&p);
        }));
    frames.print("scroll frame (step and paint)");
    return 0;
}
