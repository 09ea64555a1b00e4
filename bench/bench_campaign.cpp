// The debt-reminder composer over thousands of debtors (the sample backend on 127.0.0.1, started
// by bench/campaign_figures.sh), offscreen. One round a process. Prints one line of figures:
//   debtors          the debtors listed;
//   open_ms          from the screen's creation until the composer's first frame is painted;
//   open_stall_ms    the longest stall of the event loop meanwhile (a 10 ms heartbeat), and
//   open_busy_ms     the UI thread's own CPU time within that stall;
//   select_all_ms    "select all" pressed twice (none, then all again), the worse, with its frame;
//   compose_ms       the start's own work on the UI thread: every message composed and the request
//                    body written, until the request leaves.
// ORVEX_BASE_URL names the backend.

#include "app/data/ui/whatsapp_campaign_screen.h"
#include "app/data/whatsapp_campaign_state.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/session/session_api.h"
#include "bench/program_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QListView>

#include <cstdio>

using namespace orvex;
using namespace orvex::bench;
using namespace Qt::StringLiterals;

namespace {

class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString baseUrl = qEnvironmentVariable("ORVEX_BASE_URL");
    if (baseUrl.isEmpty()) {
        std::fprintf(stderr, "ORVEX_BASE_URL is not set\n");
        return 2;
    }
    auto anonymous = BackendClient::configure(baseUrl, [] { return QString(); });
    auto signingIn = SessionApi(anonymous).signIn(u"manager"_s, u"manager123"_s);
    const ApiResult<SignInResult> signedIn = QCoro::waitFor(std::move(signingIn));
    if (!signedIn.isSuccess()) {
        std::fprintf(stderr, "sign-in refused\n");
        return 2;
    }
    const QString token = signedIn.value().token;
    SessionContext session(std::make_shared<ClientContext>());
    session.set({BackendClient::configure(baseUrl, [token] { return token; }), signedIn.value().user,
        RouterRef::fromId(u"1"_s), u"ar"_s, true});

    QWidget window;
    window.resize(480, 900);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;

    Heartbeat beat;
    beat.start();
    const qint64 opened = nowNs();
    auto* screen = new WhatsAppCampaignScreen(
        session, [] { return false; }, u"orvex"_s);
    PaintCounter painted;
    screen->composerList()->viewport()->installEventFilter(&painted);
    layout->addWidget(screen);
    const bool shown
        = QTest::qWaitFor([&] { return screen->currentView() == u"composer" && painted.paints > 0; }, 120000);
    const double openMs = double(nowNs() - opened) / 1e6;
    beat.stop();
    if (!shown) {
        std::fprintf(stderr, "the composer never showed\n");
        return 3;
    }

    double selectMs = 0;
    for (int i = 0; i < 2; ++i) {
        const qint64 t = nowNs();
        screen->selectAllBox()->click();
        window.repaint();
        selectMs = std::max(selectMs, double(nowNs() - t) / 1e6);
    }

    // The start runs on the UI thread until its request leaves (the template is unchanged, so no
    // save comes first).
    const qint64 composing = nowNs();
    auto starting = screen->state().startCampaign();
    const double composeMs = double(nowNs() - composing) / 1e6;
    QCoro::waitFor(std::move(starting));

    std::printf("debtors=%lld open_ms=%.1f open_stall_ms=%.1f open_busy_ms=%.1f select_all_ms=%.1f compose_ms=%.1f\n",
        qlonglong(screen->state().debtors().size()), openMs, beat.worstMs(), beat.worstBusyMs(), selectMs, composeMs);
    return 0;
}
