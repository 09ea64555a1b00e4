// The backend's EarthLink VPN link: the status as read from its odd shapes, the ages, the looks and
// periods as tables; the notifier's one read at a time; an hour of the chip on the scaled clock,
// shown and hidden, in and out of its tab, in the background and back; and the page's save, wait
// and unlink against the sample backend's vpn.php on 127.0.0.1.
// ORVEX_SHOTS_DIR=<folder> saves the chip's states, the notice and the page in both languages and looks.

#include "app/base/app_foreground.h"
#include "app/base/detach.h"
#include "app/base/json.h"
#include "app/base/texts.h"
#include "app/earthlink/el_vpn.h"
#include "app/earthlink/ui/el_vpn_chip.h"
#include "app/earthlink/ui/el_vpn_page.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/elided_label.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/overlay_host.h"
#include "app/kit/painters/small_icons.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/toast_log.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

JsonObject parse(const QByteArray& text)
{
    return boost::json::parse(std::string_view(text.constData(), size_t(text.size()))).as_object();
}

void applyLook(const QString& language, bool light)
{
    LanguageScope::current().setCode(language);
    QGuiApplication::setLayoutDirection(textDirectionOf(language));
    AppTheme::instance().setLight(light);
}

std::shared_ptr<BackendClient> clientOf(const QString& base, const QString& token = u"t"_s)
{
    return BackendClient::configure(base, [token] { return token; });
}

QByteArray statusBody(const QByteArray& data)
{
    return QByteArray(R"({"status":"success","data":)") + data + '}';
}

void shoot(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("ORVEX_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(300);
    w->grab().save(folder + u"/el_vpn_"_s + name + u".png"_s);
}

} // namespace

class TestElVpn : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        AppForeground::instance().setValue(true);
        applyLook(u"ar"_s, true);
    }

    void readsTheStatus_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("sinceAge");
        QTest::addColumn<qint64>("connectedFor");
        QTest::addColumn<bool>("everConnected");
        QTest::addColumn<bool>("needsCredentials");
        QTest::newRow("no state is unlinked")
            << QByteArray("{}") << false << u"unlinked"_s << 0LL << 0LL << false << false;
        QTest::newRow("linked as text 1 is not linked") << QByteArray(R"({"linked":"1","state":"connected"})") << false
                                                        << u"connected"_s << 0LL << 0LL << false << false;
        QTest::newRow("ages on the server's clock")
            << QByteArray(R"({"linked":true,"state":"connected","server_time":1000,"since":400,"connected_at":"100"})")
            << true << u"connected"_s << 600LL << 900LL << true << false;
        QTest::newRow("no server time, no ages")
            << QByteArray(R"({"linked":true,"state":"x","since":400,"connected_at":100})") << true << u"x"_s << 0LL
            << 0LL << true << false;
        QTest::newRow("since at or after the server time")
            << QByteArray(R"({"linked":true,"state":"x","server_time":1000,"since":1000,"connected_at":2000})") << true
            << u"x"_s << 0LL << 0LL << true << false;
        QTest::newRow("a decimal text counts as 0")
            << QByteArray(R"({"linked":true,"state":"x","server_time":1000,"connected_at":"100.5"})") << true << u"x"_s
            << 0LL << 0LL << false << false;
        QTest::newRow("refused") << QByteArray(R"({"linked":true,"state":"auth_failed"})") << true << u"auth_failed"_s
                                 << 0LL << 0LL << false << true;
        QTest::newRow("secret error needs the password")
            << QByteArray(R"({"linked":true,"state":"error","error":"secret"})") << true << u"error"_s << 0LL << 0LL
            << false << true;
        QTest::newRow("another error does not") << QByteArray(R"({"linked":true,"state":"error","error":"down"})")
                                                << true << u"error"_s << 0LL << 0LL << false << false;
    }
    void readsTheStatus()
    {
        QFETCH(QByteArray, data);
        const EarthlinkVpnStatus s = EarthlinkVpnStatus::fromJson(parse(data));
        QTEST(s.linked, "linked");
        QTEST(s.state, "state");
        QTEST(s.sinceAge, "sinceAge");
        QTEST(s.connectedFor, "connectedFor");
        QTEST(s.everConnected, "everConnected");
        QTEST(vpnNeedsCredentials(s), "needsCredentials");
    }

    void ageTexts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        QTest::newRow("59 s") << 59LL << u"just now"_s << u"الآن"_s;
        QTest::newRow("60 s") << 60LL << u"1m ago"_s << u"منذ 1 د"_s;
        QTest::newRow("3599 s") << 3599LL << u"59m ago"_s << u"منذ 59 د"_s;
        QTest::newRow("3600 s") << 3600LL << u"1h ago"_s << u"منذ 1 س"_s;
        QTest::newRow("86399 s") << 86399LL << u"23h ago"_s << u"منذ 23 س"_s;
        QTest::newRow("86400 s") << 86400LL << u"1d ago"_s << u"منذ 1 يوم"_s;
    }
    void ageTexts()
    {
        QFETCH(qint64, seconds);
        QTEST(vpnAgeText(seconds, u"en"_s), "english");
        QTEST(vpnAgeText(seconds, u"ar"_s), "arabic");
    }

    void looksAndPeriods_data()
    {
        QTest::addColumn<QByteArray>("data"); // empty: no status known
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("attention");
        QTest::addColumn<int>("periodSeconds");
        QTest::addColumn<QString>("detail");
        using Row = VpnStatusLook::Row;
        QTest::newRow("unknown") << QByteArray() << int(Row::unknown) << true << false << 4 << QString();
        QTest::newRow("connected") << QByteArray(
            R"({"linked":true,"state":"connected","vpn_user":"u1","tunnel_ip":"10.0.0.2"})")
                                   << int(Row::connected) << false << false << 30 << u"u1  ·  10.0.0.2"_s;
        QTest::newRow("connected without address")
            << QByteArray(R"({"linked":true,"state":"connected","vpn_user":"u1"})") << int(Row::connected) << false
            << false << 30 << u"u1"_s;
        QTest::newRow("refused") << QByteArray(R"({"linked":true,"state":"auth_failed"})") << int(Row::refused) << false
                                 << true << 30 << u"Monitoring is paused — tap to correct them"_s;
        QTest::newRow("dropped") << QByteArray(R"({"linked":true,"state":"retrying","connected_at":5})")
                                 << int(Row::dropped) << true << false << 4
                                 << u"Reconnecting by itself · device states are held"_s;
        QTest::newRow("unknown state connects") << QByteArray(R"({"linked":true,"state":"starting","vpn_user":"u1"})")
                                                << int(Row::connecting) << true << false << 4 << u"u1"_s;
        QTest::newRow("other error connects") << QByteArray(R"({"linked":true,"state":"error","error":"down"})")
                                              << int(Row::connecting) << true << false << 4 << QString();
        QTest::newRow("not linked")
            << QByteArray(R"({"linked":false,"state":"unlinked"})") << int(Row::unlinked) << false << true << 30
            << u"Add the username and password of your free admin subscription so the server can see your devices"_s;
    }
    void looksAndPeriods()
    {
        QFETCH(QByteArray, data);
        std::optional<EarthlinkVpnStatus> status;
        if (!data.isEmpty())
            status = EarthlinkVpnStatus::fromJson(parse(data));
        const VpnStatusLook look = vpnStatusLook(status, u"en"_s);
        QTEST(int(look.row), "row");
        QTEST(look.busy, "busy");
        QTEST(vpnNeedsAttention(status), "attention");
        QTEST(int(std::chrono::duration_cast<std::chrono::seconds>(vpnPollPeriod(status)).count()), "periodSeconds");
        QTEST(look.detail, "detail");
    }

    // One read at a time; a failed read keeps what was known; save and remove send their forms.
    void notifierReadsOnceAndKeepsTheLastStatus()
    {
        ScaledClock clock{100};
        FakeBackend backend;
        const QString path = u"orvex-api/earthlink/vpn.php"_s;
        backend.enqueue(path,
            FakeReply::raw(
                200, statusBody(R"({"linked":true,"state":"connected","vpn_user":"u1"})"), "application/json")
                .after(std::chrono::milliseconds(2000)));
        backend.enqueue(path, FakeReply::raw(500, "{}", "application/json"));
        EarthlinkVpnNotifier notifier([client = clientOf(backend.baseUrl())] { return client; });
        auto first = notifier.refresh();
        auto second = notifier.refresh();
        QVERIFY(notifier.busy());
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCOMPARE(backend.requests().size(), 1);
        QVERIFY(notifier.status() && notifier.status()->vpnUser == u"u1"_s);
        QCoro::waitFor(notifier.refresh());
        QCOMPARE(backend.requests().size(), 2);
        QVERIFY(notifier.status() && isVpnConnected(*notifier.status()));
        QVERIFY(!notifier.busy());

        backend.enqueue(path, FakeReply::failure(u"The VPN server is busy."_s, 422));
        const std::optional<QString> refused = QCoro::waitFor(notifier.save(u"u2"_s, u" p w "_s));
        QCOMPARE(refused, std::optional<QString>(u"The VPN server is busy."_s));
        const RecordedRequest save = backend.requests().last();
        QCOMPARE(save.method, QByteArray("POST"));
        QCOMPARE(save.fields(), (QStringList{u"action=save"_s, u"vpn_user=u2"_s, u"vpn_password= p w "_s}));
        QCOMPARE(save.header("X-Orvex-System"), QByteArray("earthlink"));
        QVERIFY(notifier.status() && notifier.status()->vpnUser == u"u1"_s);
        backend.enqueue(
            path, FakeReply::raw(200, statusBody(R"({"linked":false,"state":"unlinked"})"), "application/json"));
        QCOMPARE(QCoro::waitFor(notifier.remove()), std::optional<QString>());
        QCOMPARE(backend.requests().last().fields(), QStringList{u"action=remove"_s});
        QVERIFY(notifier.status() && !notifier.status()->linked);
        // Another user: nothing known of his link.
        notifier.followUserId(u"9"_s);
        QVERIFY(!notifier.status());
    }

    // An hour on the scaled clock: never two reads at once, none while the chip is hidden, out of
    // its tab or the program in the background, one at once when the chip is seen again, and the
    // periods otherwise. What the poll decides is read where it decides it (the reads it starts, the
    // period it arms), so a loaded machine that runs its timers late cannot fail it; times are held
    // only to bounds that lateness can only widen.
    void anHourOfTheChip()
    {
        // 36 s of real time.
        ScaledClock clock{100};
        const qint64 startMs = nowMs();
        const auto logical = [startMs] { return nowMs() - startMs; };
        const QString path = u"orvex-api/earthlink/vpn.php"_s;
        struct Arrival
        {
            qint64 at;
            qint64 delay;
            QByteArray state;
            qint64 armed; // the period the chip's poll had armed when the read came
        };
        QList<Arrival> arrivals;
        QByteArray serverState = "connecting";
        EarthlinkVpnChip* chip = nullptr;
        FakeBackend backend;
        backend.setResponder([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path != path)
                return std::nullopt;
            // Every seventh read is slow, longer than the 4 s period.
            const qint64 delay = arrivals.size() % 7 == 6 ? 6000 : 300;
            arrivals.append({logical(), delay, serverState, chip ? qint64(chip->poller().period().count()) : 0});
            const QByteArray data = R"({"linked":true,"state":")" + serverState + R"(","connected_at":)"
                + (serverState == "connecting" ? "0" : "1") + "}";
            return FakeReply::raw(200, statusBody(data), "application/json").after(std::chrono::milliseconds(delay));
        });
        EarthlinkVpnNotifier notifier([client = clientOf(backend.baseUrl())] { return client; });
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* tab = new QWidget(&window);
        auto* tabColumn = new QVBoxLayout(tab);
        chip = new EarthlinkVpnChip(&notifier, tab);
        tabColumn->addWidget(chip);
        column->addWidget(tab);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // What the test does, by logical minute; "poke" is another screen's read (the notice, the page).
        enum class Act { hide, show, tabAway, tabBack, background, foreground, connected, dropped, refused, poke };
        const QList<std::pair<double, Act>> plan
            = {{3, Act::poke}, {5, Act::hide}, {8, Act::show}, {10, Act::connected}, {14, Act::tabAway},
                {17, Act::tabBack}, {19, Act::poke}, {21, Act::background}, {24, Act::foreground}, {27, Act::dropped},
                {30, Act::tabAway}, {31, Act::background}, {33, Act::tabBack}, {35, Act::foreground}, {38, Act::poke},
                {40, Act::refused}, {44, Act::hide}, {45, Act::background}, {47, Act::show}, {49, Act::foreground},
                {51, Act::dropped}, {52.5, Act::poke}, {55, Act::connected}, {57, Act::tabAway}, {58, Act::tabBack}};
        struct Mark
        {
            qint64 at;
            Act act;
            bool wasBusy; // a read was in flight when it came
            int readsStarted; // the reads it started itself, at once
        };
        QList<Mark> done;
        bool shown = true;
        bool inTab = true;
        bool foreground = true;
        const auto seen = [&] { return shown && inTab && foreground; };
        // Every read the poll started, with whether the chip could be seen then: counted after each
        // turn of the loop, before the next act, so the order against the acts is exact.
        int counted = notifier.statusReads();
        QList<bool> readWhileSeen;
        qsizetype next = 0;
        while (logical() < 3'600'000) {
            QTest::qWait(2);
            for (; counted < notifier.statusReads(); ++counted)
                readWhileSeen.append(seen());
            if (next < plan.size() && logical() >= qint64(plan[next].first * 60'000)) {
                const Act act = plan[next].second;
                const bool wasBusy = notifier.busy();
                const int readsBefore = notifier.statusReads();
                switch (act) {
                case Act::hide:
                    chip->hide();
                    shown = false;
                    break;
                case Act::show:
                    chip->show();
                    shown = true;
                    break;
                case Act::tabAway:
                    setSubtreeAnimationsEnabled(tab, false);
                    inTab = false;
                    break;
                case Act::tabBack:
                    setSubtreeAnimationsEnabled(tab, true);
                    inTab = true;
                    break;
                case Act::background:
                    AppForeground::instance().setValue(false);
                    foreground = false;
                    break;
                case Act::foreground:
                    AppForeground::instance().setValue(true);
                    foreground = true;
                    break;
                case Act::connected:
                    serverState = "connected";
                    break;
                case Act::dropped:
                    serverState = "connecting";
                    break;
                case Act::refused:
                    serverState = "auth_failed";
                    break;
                case Act::poke:
                    detach(notifier.refresh());
                    break;
                }
                const int readsStarted = notifier.statusReads() - readsBefore;
                done.append({logical(), act, wasBusy, readsStarted});
                // The test's own read is not the poll's; those of an act are judged by the act.
                counted = notifier.statusReads();
                ++next;
            }
        }
        QVERIFY(arrivals.size() > 100);
        // Never two at once: a read starts only after the last one's answer.
        for (qsizetype i = 1; i < arrivals.size(); ++i)
            QVERIFY2(arrivals[i].at >= arrivals[i - 1].at + arrivals[i - 1].delay - 50,
                qPrintable(u"read %1 at %2 ms overlaps the one at %3 ms"_s.arg(i)
                               .arg(arrivals[i].at)
                               .arg(arrivals[i - 1].at)));
        // The chip's visibility over time, from the marks.
        const auto visibleAt = [&done](qint64 at) {
            bool s = true, t = true, f = true;
            for (const Mark& m : done) {
                if (m.at > at)
                    break;
                s = m.act == Act::hide ? false : m.act == Act::show ? true : s;
                t = m.act == Act::tabAway ? false : m.act == Act::tabBack ? true : t;
                f = m.act == Act::background ? false : m.act == Act::foreground ? true : f;
            }
            return s && t && f;
        };
        const auto pokedNear = [&done](qint64 at) {
            for (const Mark& m : done)
                if (m.act == Act::poke && at >= m.at && at - m.at < 3000)
                    return true;
            return false;
        };
        // None while unseen.
        QVERIFY(readWhileSeen.size() > 100);
        for (qsizetype i = 0; i < readWhileSeen.size(); ++i)
            QVERIFY2(readWhileSeen[i], qPrintable(u"the poll's read %1 started while the chip was not seen"_s.arg(i)));
        const auto firstAfter = [&arrivals](qint64 at) -> std::optional<qint64> {
            for (const Arrival& a : arrivals)
                if (a.at >= at)
                    return a.at;
            return std::nullopt;
        };
        for (const Mark& m : done) {
            const std::optional<qint64> nextRead = firstAfter(m.at);
            QVERIFY(nextRead);
            // Seen again (its tab, or shown): a read at once, unless one was in flight; hiding it,
            // leaving its tab, going to the background or back to the foreground reads nothing.
            const bool seenAgain = (m.act == Act::show || m.act == Act::tabBack) && visibleAt(m.at);
            if (m.act != Act::poke)
                QVERIFY2(m.readsStarted == (seenAgain && !m.wasBusy ? 1 : 0),
                    qPrintable(u"%1 reads at once at %2"_s.arg(m.readsStarted).arg(m.at)));
            // Back in the foreground: the period starts again.
            if (m.act == Act::foreground && visibleAt(m.at) && !pokedNear(*nextRead))
                QVERIFY2(*nextRead - m.at >= 2500, qPrintable(u"read at once after the foreground at %1"_s.arg(m.at)));
        }
        // The periods: 4 s while connecting, 30 s while up or refused (from the answer that said so),
        // as the poll armed them; a late timer only widens a gap, so none may be under a quarter of it.
        int steadyPairs = 0;
        for (qsizetype i = 1; i < arrivals.size(); ++i) {
            const Arrival& a = arrivals[i - 1];
            const Arrival& b = arrivals[i];
            bool eventBetween = false;
            for (const Mark& m : done)
                eventBetween = eventBetween || (m.at >= a.at - 3000 && m.at <= b.at);
            if (eventBetween || a.delay > 300 || i < 2 || arrivals[i - 2].state != a.state)
                continue;
            const qint64 gap = b.at - a.at;
            const qint64 period = a.state == "connecting" ? 4000 : 30000;
            QVERIFY2(gap > period / 4,
                qPrintable(
                    u"%1 ms between reads at %2 while %3"_s.arg(gap).arg(a.at).arg(QString::fromLatin1(a.state))));
            QVERIFY2(b.armed == period,
                qPrintable(u"%1 ms armed at %2 while %3"_s.arg(b.armed).arg(b.at).arg(QString::fromLatin1(a.state))));
            ++steadyPairs;
        }
        QVERIFY(steadyPairs > 50);
        // And shown again after the hour ended seen: the tab away and back reads at once.
        QTRY_VERIFY(!notifier.busy());
        const int readsBefore = notifier.statusReads();
        const qsizetype before = arrivals.size();
        setSubtreeAnimationsEnabled(tab, false);
        setSubtreeAnimationsEnabled(tab, true);
        QCOMPARE(notifier.statusReads(), readsBefore + 1);
        QTRY_VERIFY(arrivals.size() > before);
    }

    // The page over the sample backend's vpn.php: a wrong password is refused and keeps the page,
    // the right one connects and closes it; unlinking asks first.
    // The sheet hides the screen under it through its whole height, in each language and theme.
    void pageSheetIsOpaque_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("light");
        QTest::newRow("ar light") << u"ar"_s << true;
        QTest::newRow("ar dark") << u"ar"_s << false;
        QTest::newRow("en light") << u"en"_s << true;
        QTest::newRow("en dark") << u"en"_s << false;
    }
    void pageSheetIsOpaque()
    {
        QFETCH(QString, lang);
        QFETCH(bool, light);
        applyLook(lang, light);
        EarthlinkVpnNotifier notifier([] { return std::shared_ptr<BackendClient>(); });
        QWidget root;
        root.resize(430, 860);
        root.setAutoFillBackground(true);
        QPalette loud = root.palette();
        loud.setColor(QPalette::Window, QColor(0xFF00FF));
        root.setPalette(loud);
        OverlayHost::install(&root);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        detach(openEarthlinkVpnPage(&root, &notifier));
        BottomSheetFrame* frame = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            frame = root.findChild<BottomSheetFrame*>();
            return frame && frame->findChild<EarthlinkVpnPage*>() && frame->geometry().bottom() == root.height() - 1;
        }));
        QTest::qWait(300);
        shoot(&root, u"page_unlinked_"_s + lang + (light ? u"_light"_s : u"_dark"_s));
        const QImage shot = root.grab().toImage();
        const QColor surface = appColors().surface;
        const QRect sheet = frame->geometry();
        for (const QPoint at :
            {QPoint(6, sheet.center().y()), QPoint(6, sheet.bottom() - 4), QPoint(sheet.width() - 6, sheet.top() + 30)})
            QVERIFY2(shot.pixelColor(at) == surface,
                qPrintable(u"%1,%2 is %3"_s.arg(at.x()).arg(at.y()).arg(shot.pixelColor(at).name())));
    }

    void pageSavesWaitsAndUnlinks()
    {
        applyLook(u"en"_s, true);
        ScaledClock clock{20};
        sample::SampleBackend server{sample::SampleBackend::Options{}};
        QVERIFY(server.start() != 0);
        const QString token = server.world().userByUsername(u"manager"_s)->token;
        EarthlinkVpnNotifier notifier([client = clientOf(server.baseUrl(), token)] { return client; });
        QCoro::waitFor(notifier.refresh());
        QVERIFY(notifier.status() && !notifier.status()->linked);

        QWidget root;
        root.resize(430, 860);
        OverlayHost::install(&root);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        ToastLog toasts;
        auto* notice = new EarthlinkVpnNotice(&notifier, &root);
        notice->setGeometry(12, 12, 406, 120);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->title(), u"The monitor is not connected to the VPN"_s);
        QVERIFY(notice->actionButton()->isVisible());
        shoot(&root, u"notice_unlinked_en_light"_s);

        const auto openPage = [&]() -> EarthlinkVpnPage* {
            detach(openEarthlinkVpnPage(&root, &notifier));
            EarthlinkVpnPage* page = nullptr;
            const bool up = QTest::qWaitFor([&] {
                page = root.findChild<EarthlinkVpnPage*>();
                return page && page->isVisible();
            });
            return up ? page : nullptr;
        };
        EarthlinkVpnPage* page = openPage();
        QVERIFY(page);
        QVERIFY(page->editing());
        QVERIFY(!page->unlinkButton()->isVisible());
        // Blanks are no username.
        page->usernameField()->setText(u"   "_s);
        page->passwordField()->setText(u"x"_s);
        QCoro::waitFor(page->reconnect());
        QCOMPARE(page->error(), u"Type the username and password."_s);
        page->usernameField()->setText(u" free.admin "_s);
        page->passwordField()->setText(u"wrong"_s);
        detach(page->reconnect());
        QTRY_VERIFY(page->waiting());
        QVERIFY(page->mainButton()->isBusy());
        QCOMPARE(page->mainButton()->busyText(), u"Connecting to Earthlink…"_s);
        shoot(&root, u"page_waiting_en_light"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!page->waiting(), 5000);
        QCOMPARE(page->error(), u"Earthlink refused the username or password. Check them and try again."_s);
        QVERIFY(page->isVisible());
        QVERIFY(page->editing());
        QVERIFY(page->passwordField()->text().isEmpty());
        QCOMPARE(notifier.status()->vpnUser, u"free.admin"_s);
        // The refusal stands inside the sheet, not below its fold.
        const auto sheetScroll = [page] { return qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget()); };
        QVERIFY(sheetScroll());
        const auto errorInView = [&] {
            auto* error = page->findChild<QLabel*>(u"vpnError"_s);
            QWidget* viewport = sheetScroll()->viewport();
            return error && error->isVisible()
                && viewport->rect().contains(QRect(error->mapTo(viewport, QPoint()), error->size()));
        };
        QTRY_VERIFY(errorInView());
        shoot(&root, u"page_refused_en_light"_s);
        // The right password: connected after a few reads, and the page closes.
        page->passwordField()->setText(u"vpn123"_s);
        detach(page->reconnect());
        QTRY_VERIFY_WITH_TIMEOUT(!root.findChild<EarthlinkVpnPage*>(), 8000);
        QVERIFY(toasts.has(u"Connected to the Earthlink network."_s));
        QVERIFY(notifier.status() && isVpnConnected(*notifier.status()));
        QVERIFY(!notice->isVisible());

        // Connected: the status box and unlink; cancelling the question keeps the link.
        page = openPage();
        QVERIFY(page);
        QVERIFY(!page->editing());
        QVERIFY(page->changeButton()->isVisible());
        QVERIFY(page->unlinkButton()->isVisible());
        shoot(&root, u"page_connected_en_light"_s);
        // The sheet is as tall as the status box and its buttons: nothing to scroll.
        QTRY_COMPARE(
            qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget())->verticalScrollBar()->maximum(), 0);
        // Each value of the status box has room for its text beside its label.
        const QList<ElidedLabel*> values = page->findChildren<ElidedLabel*>(u"vpnInfoValue"_s);
        QVERIFY(!values.isEmpty());
        for (ElidedLabel* value : values) {
            if (value->isVisible())
                QVERIFY2(value->width() >= QFontMetrics(value->font()).horizontalAdvance(value->text()),
                    qPrintable(value->text()));
        }
        // A redraw replaces the status box's rows at once: the old ones never stand under the new.
        const auto shownTitles = [page] {
            // The layout shows new rows by a queued call; deletions wait for the next turn.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            int n = 0;
            for (QLabel* title : page->findChildren<QLabel*>(u"vpnStatusTitle"_s))
                n += title->isVisible() ? 1 : 0;
            return n;
        };
        QCOMPARE(shownTitles(), 1);
        AppTheme::instance().setLight(false);
        QCOMPARE(shownTitles(), 1);
        AppTheme::instance().setLight(true);
        detach(page->unlink());
        QTRY_VERIFY(root.findChild<ConfirmDialog*>());
        QCOMPARE(root.findChild<ConfirmDialog*>()->cancelLabel(), u"Cancel"_s);
        QTest::qWait(300);
        GradientButton* confirm = root.findChild<ConfirmDialog*>()->findChild<GradientButton*>();
        QVERIFY(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(!root.findChild<EarthlinkVpnPage*>(), 5000);
        QVERIFY(toasts.has(u"Unlinked."_s));
        QVERIFY(notifier.status() && !notifier.status()->linked);
    }
};

QTEST_MAIN(TestElVpn)
#include "tst_el_vpn.moc"
