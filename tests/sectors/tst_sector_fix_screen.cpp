// One sector's screen over the sample backend on 127.0.0.1, as a manager works through it: a fix
// with automatic undo followed to its outcome, a scan, the move it suggests and the undo of that move
// from the history, each through its real sheet or dialog; a poll that redraws only what follows
// the job; the tab bar pinned once the header has scrolled away; rows built as they come into view;
// Latin names at the start side of the Arabic screen; over a scripted server, a new reading that
// rebuilds only the rows it changed, and the open tab's pill that slides once to a new tab.

#include "app/base/interaction_debouncer.h"
#include "app/base/texts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/area_registry.h"
#include "app/kit/overlay_host.h"
#include "app/kit/reduced_motion.h"
#include "app/net/backend_client.h"
#include "app/sectors/sector_fix_state.h"
#include "app/sectors/ui/sector_fix_screen.h"
#include "app/sectors/ui/sectors_registration.h"
#include "app/sectors/ui/sectors_routes.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/ink_span.h"
#include "tests/support/signed_in_session.h"
#include "tests/support/stepped_clock.h"
#include "tests/support/toast_log.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

struct Screen
{
    Screen(const QString& sectorId, const QString& name, const QString& language = u"en"_s)
    {
        LanguageScope::current().setCode(language);
        QVERIFY(sample.start() != 0);
        client = signedInSession(sample.baseUrl(), u"manager"_s, u"manager123"_s).client;
        state = new SectorFixScreenState(
            sectorId, name, u"10.10.2.42"_s, [this] { return client; }, [] { return LanguageScope::current().code(); },
            false, clock);
        screen = new SectorFixScreen(state);
        navigator.setHome(screen);
        navigator.resize(420, 860);
        OverlayHost::install(&navigator);
        navigator.show();
        setRootNavigator(&navigator);
    }
    ~Screen() { setRootNavigator(nullptr); }

    bool liveReadingShown() const
    {
        return state->diagnosis() && !state->diagnosis()->cached && !state->refreshInFlight();
    }
    template <typename W = QAbstractButton> W* find(const QString& name) const
    {
        QApplication::processEvents();
        for (W* w : navigator.findChildren<W*>(name))
            if (w->isVisibleTo(&navigator))
                return w;
        return nullptr;
    }
    // Clicks the control once it stands (a sheet slides in, a tab is built on the next turn).
    void click(const QString& name)
    {
        QAbstractButton* button = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (button = find(name)) != nullptr; }, 5000), qPrintable(name));
        button->click();
        QApplication::processEvents();
    }
    // Polls the followed job until the backend says it ended, then waits for the reading after it.
    QStringList followJob()
    {
        QStringList titles;
        for (int i = 0; i < 20 && state->followedJob(); ++i) {
            if (auto* title = find<QLabel>(u"sf-job-title"_s))
                titles.append(title->text());
            auto poll = state->pollJob(state->followedJob()->id);
            QCoro::waitFor(poll);
        }
        [&] { QVERIFY(QTest::qWaitFor([&] { return !state->followedJob() && liveReadingShown(); }, 5000)); }();
        return titles;
    }
    QString pill() const
    {
        auto* pill = find<QWidget>(u"sf-mode"_s);
        return pill ? pill->accessibleName() : QString();
    }

    SteppedClock clock;
    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    std::shared_ptr<BackendClient> client;
    AppNavigator navigator;
    SectorFixScreenState* state = nullptr;
    SectorFixScreen* screen = nullptr;
};

// A MikroTik sector of three stations, three history entries and three ranked frequencies, read
// over a scripted server on 127.0.0.1; `weakStation` reads 15 dB lower than the others.
struct ReadingScreen
{
    ReadingScreen()
    {
        LanguageScope::current().setCode(u"en"_s);
        backend.setResponder([this](const RecordedRequest&) -> std::optional<FakeReply> {
            return FakeReply::success(*parseJson(reading()));
        });
        client = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
        state = new SectorFixScreenState(
            u"11"_s, u"North"_s, u"10.0.0.1"_s, [this] { return client; }, [] { return u"en"_s; }, false, clock);
        screen = new SectorFixScreen(state);
        screen->resize(420, 1400);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen))
            qFatal("window not shown");
    }
    ~ReadingScreen() { delete screen; }

    QByteArray reading() const
    {
        const qint64 now = clock.now().toSecsSinceEpoch();
        QString stations;
        for (int i = 0; i < 3; ++i)
            stations += (i ? u","_s : QString())
                + uR"J({"name":"client-%1","mac":"DC:2C:6E:00:00:0%1","last_ip":"10.9.0.%1","tx_signal":%2,
                    "snr":30,"tx_ccq":90,"rx_ccq":88,"tx_rate":"130Mbps","rx_rate":"117Mbps","uptime":3600,
                    "diag":{"sev":"ok","notes":[]}})J"_s.arg(i)
                      .arg(i == weakStation ? -75 : -60);
        return uR"J({"read_at":%1,"cached":false,"brand":"mikrotik","health":80,"ccq":80,
            "iface":{"name":"wlan1","frequency":5180,"channel_width":"20mhz","running":true},
            "findings":[],"clients":[%2],
            "history":[{"id":3,"at":%3,"kind":"change","actor":"manager","title":"Frequency 5200 MHz",
                "props":{"frequency":"5200"},"old":{"frequency":"5180"},"ok":true,"can_revert":true},
              {"id":2,"at":%4,"kind":"change","actor":"manager","title":"Width 40",
                "props":{"channel-width":"40"},"old":{"channel-width":"20"},"ok":true,"can_revert":false},
              {"id":1,"at":%4,"kind":"change","actor":"manager","title":"Width 20",
                "props":{"channel-width":"20"},"old":{"channel-width":"40"},"ok":true,"can_revert":false}],
            "last_scan":{"at":%3,"aps":[],"usage":[],"best":{"freq":5180},
              "ranking":[{"freq":5180,"lo":5170,"hi":5190,"score":90,"interference_dbm":-90,"use":5,
                  "standard":true,"rank":1,"hits":[]},
                {"freq":5200,"lo":5190,"hi":5210,"score":80,"interference_dbm":-88,"use":8,"standard":true,
                  "rank":2,"hits":[]},
                {"freq":5220,"lo":5210,"hi":5230,"score":70,"interference_dbm":-85,"use":9,"standard":true,
                  "rank":3,"hits":[]}],
              "recommendation":{"change":false,"reason":"none-left"},"scope":"full","stale":""}})J"_s.arg(now)
            .arg(stations)
            .arg(now - 600)
            .arg(now - 7200)
            .toUtf8();
    }
    void read()
    {
        QVERIFY(QTest::qWaitFor([&] { return !state->refreshInFlight(); }, 5000));
        auto reading = state->refresh();
        QCoro::waitFor(reading);
        QApplication::processEvents();
        // What a rebuild replaced goes now, so that a kept widget is told from a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The open tab's rows by the name they are built under.
    QHash<QString, QPointer<QWidget>> rows(const QString& prefix) const
    {
        QHash<QString, QPointer<QWidget>> out;
        for (QWidget* w : screen->findChildren<QWidget*>())
            if (w->objectName().startsWith(prefix) && w->isVisibleTo(screen))
                out.insert(w->objectName() + u'|' + w->accessibleName(), w);
        return out;
    }

    SteppedClock clock;
    FakeBackend backend;
    std::shared_ptr<BackendClient> client;
    int weakStation = -1;
    SectorFixScreenState* state = nullptr;
    SectorFixScreen* screen = nullptr;
};

} // namespace

class TestSectorFixScreen : public QObject
{
    Q_OBJECT

private slots:
    void aManagerFixesScansMovesAndUndoes()
    {
        ToastLog toasts;
        Screen s(u"42"_s, u"Hill AC"_s);
        QVERIFY(QTest::qWaitFor([&] { return s.liveReadingShown(); }, 5000));
        QCOMPARE(s.find<QLabel>(u"sf-title"_s)->text().contains(u"Hill AC"_s), true);
        QCOMPARE(s.pill(), u"Live"_s);
        QCOMPARE(s.find(u"sf-tab-0"_s)->text(), u"Diagnosis (1)"_s);
        QVERIFY(s.find<QWidget>(u"sf-cause"_s));

        // The width fix is a step of the plan: its card offers it alone.
        QWidget* card = s.find<QWidget>(u"finding-width"_s);
        QVERIFY(card);
        auto* fix = card->findChild<QAbstractButton*>(u"sf-issue-fix"_s);
        QCOMPARE(fix->text(), u"Fix this one only"_s);
        fix->click();
        // The sheet shows what goes out, with the automatic undo switched on.
        QVERIFY(QTest::qWaitFor([&] { return s.find<QWidget>(u"sf-apply-sheet"_s); }, 5000));
        QCOMPARE(s.find<QLabel>(u"sf-apply-preview"_s)->text(), u"radio.1.chanbw=40"_s);
        QCOMPARE(s.find<QLabel>(u"sf-apply-old"_s)->text(), u"20"_s);
        QCOMPARE(s.find<QLabel>(u"sf-apply-new"_s)->text(), u"40"_s);
        QVERIFY(s.find(u"sf-switch-auto-undo"_s)->isChecked());
        QVERIFY(s.find<QLabel>(u"sf-sheet-note-text"_s)->text().startsWith(u"The device applies it"_s));
        QString sentAutoRevert;
        s.sample.setObserver([&](const sample::SampleRequest& r) {
            if (r.text(u"action") == u"fix")
                sentAutoRevert = r.text(u"auto_revert");
        });
        s.click(u"sf-apply"_s);
        QVERIFY(QTest::qWaitFor([&] { return s.state->followedJob().has_value(); }, 5000));
        QCOMPARE(sentAutoRevert, u"1"_s);
        QCOMPARE(s.pill(), u"Working"_s);
        QVERIFY(s.find<QWidget>(u"sf-job"_s));

        // A poll redraws the job's parts, not the tabs.
        const int full = s.screen->fullRedraws();
        const int job = s.screen->jobRedraws();
        auto poll = s.state->pollJob(s.state->followedJob()->id);
        QCoro::waitFor(poll);
        QCOMPARE(s.screen->fullRedraws(), full);
        QCOMPARE(s.screen->jobRedraws(), job + 1);
        QVERIFY(s.find<QLabel>(u"sf-job-title"_s)->text().startsWith(u"Fix: "_s));
        const QStringList steps = s.followJob();
        QVERIFY2(steps.contains(u"Fix: Backing up on the device…"_s), qPrintable(steps.join(u" | "_s)));
        QVERIFY(toasts.has(u"Done. 3 of 5 clients are back."_s));
        // The panel goes with the job.
        QVERIFY(QTest::qWaitFor([&] { return !s.find<QWidget>(u"sf-job"_s); }, 5000));
        QCOMPARE(s.pill(), u"Live"_s);
        QVERIFY(!s.find<QWidget>(u"finding-width"_s));

        // A scan from the Frequency tab, with the site survey sheet of a radio without airView.
        s.click(u"sf-tab-2"_s);
        QVERIFY(QTest::qWaitFor([&] { return s.screen->currentTab() == 2 && s.find(u"sf-scan-button"_s); }, 5000));
        QCOMPARE(s.find(u"sf-scan-button"_s)->text(), u"Scan again"_s); // the old scan was on another frequency
        s.click(u"sf-scan-button"_s);
        QVERIFY(QTest::qWaitFor([&] { return s.find<QWidget>(u"sf-site-survey"_s); }, 5000));
        QVERIFY(!s.find(u"sf-switch-analyser"_s));
        QString radio;
        s.sample.setObserver([&](const sample::SampleRequest& r) {
            if (r.text(u"action") == u"scan")
                radio = r.text(u"radio");
        });
        s.click(u"sf-scan-start"_s);
        QVERIFY(QTest::qWaitFor([&] { return s.state->followedJob().has_value(); }, 5000));
        QCOMPARE(radio, u"main"_s);
        QVERIFY(QTest::qWaitFor(
            [&] { return s.find(u"sf-scan-button"_s) && !s.find(u"sf-scan-button"_s)->isEnabled(); }, 5000));
        s.followJob();
        QVERIFY(toasts.has(u"The frequency scan finished"_s));
        QVERIFY(QTest::qWaitFor([&] { return s.find(u"sf-advice-move"_s); }, 5000));
        QVERIFY(s.find<QWidget>(u"sf-spectrum"_s));
        QVERIFY(s.find<QWidget>(u"sf-legend-suggested"_s));

        // The suggested move, then its undo from the history.
        const QString move = s.find(u"sf-advice-move"_s)->text();
        const qint64 target = s.state->shownScan()->freq.value();
        QCOMPARE(move, u"Move to %1 MHz"_s.arg(target));
        s.click(u"sf-advice-move"_s);
        QVERIFY(QTest::qWaitFor([&] { return s.find<QWidget>(u"sf-apply-sheet"_s); }, 5000));
        QCOMPARE(s.find<QLabel>(u"sf-apply-preview"_s)->text(), u"radio.1.freq=%1"_s.arg(target));
        s.click(u"sf-apply"_s);
        QVERIFY(QTest::qWaitFor([&] { return s.state->followedJob().has_value(); }, 5000));
        s.followJob();
        QCOMPARE(s.state->diagnosis()->iface.frequency, target);

        s.click(u"sf-tab-3"_s);
        QVERIFY(
            QTest::qWaitFor([&] { return s.screen->currentTab() == 3 && s.find<QWidget>(u"sf-change-undo"_s); }, 5000));
        QWidget* newest = s.find<QWidget>(u"sf-change-%1"_s.arg(s.state->changeItems().first().entry.id));
        QVERIFY(newest);
        QCOMPARE(newest->findChild<QLabel*>(u"sf-change-title"_s)->text(), u"Frequency %1 MHz"_s.arg(target));
        newest->findChild<QAbstractButton*>(u"sf-change-undo"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return s.find<QWidget>(u"sf-undo-dialog"_s); }, 5000));
        QCOMPARE(s.find<QLabel>(u"sf-undo-line"_s)->text(), u"radio.1.freq: %1 → 5745"_s.arg(target));
        s.click(u"sf-undo-confirm"_s);
        QVERIFY(QTest::qWaitFor([&] { return s.state->followedJob().has_value(); }, 5000));
        // While the undo runs no row offers another.
        QVERIFY(QTest::qWaitFor([&] { return !s.find(u"sf-change-undo"_s); }, 5000));
        s.followJob();
        QCOMPARE(s.state->diagnosis()->iface.frequency, 5745);
        QVERIFY(s.state->changeItems().first().entry.title.startsWith(u"Undo: "_s));
    }

    void theTabBarStaysAndRowsComeAsTheyShow()
    {
        Screen s(u"11"_s, u"Sector North 5G"_s);
        QVERIFY(QTest::qWaitFor([&] { return s.liveReadingShown(); }, 5000));
        s.click(u"sf-tab-1"_s);
        QVERIFY(QTest::qWaitFor([&] { return s.screen->currentTab() == 1; }, 5000));
        const auto rows = [&] { return s.screen->findChildren<QLabel*>(u"sf-client-name"_s).size(); };
        QVERIFY(QTest::qWaitFor([&] { return rows() == SectorFixScreen::kRowBatch; }, 5000));
        QVERIFY(s.find<QLabel>(u"sf-clients-note"_s));
        QVERIFY(!s.screen->tabBarPinned());
        QScrollBar* bar = s.screen->scroller()->verticalScrollBar();
        // Scrolling holds new readings back and pins the tab bar once the header has gone.
        bar->setValue(bar->maximum());
        QVERIFY(s.state->debouncer().busy());
        QVERIFY(s.screen->tabBarPinned());
        QVERIFY(QTest::qWaitFor([&] { return rows() == 23; }, 5000));
        // The pinned bar changes the tab too.
        const auto pinnedHistory = s.screen->scroller()->findChildren<QAbstractButton*>(u"sf-tab-3"_s);
        QVERIFY(!pinnedHistory.isEmpty());
        for (QAbstractButton* tab : pinnedHistory)
            if (tab->isVisibleTo(s.screen))
                tab->click();
        QVERIFY(QTest::qWaitFor([&] { return s.screen->currentTab() == 3; }, 5000));
    }

    void latinNamesStandAtTheStartSideInArabic()
    {
        Screen s(u"11"_s, u"Sector North 5G"_s, u"ar"_s);
        QVERIFY(QTest::qWaitFor([&] { return s.liveReadingShown(); }, 5000));
        QCOMPARE(s.screen->layoutDirection(), Qt::RightToLeft);
        s.click(u"sf-tab-1"_s);
        QLabel* name = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (name = s.find<QLabel>(u"sf-client-name"_s)) != nullptr; }, 5000));
        QVERIFY(QTest::qWaitFor([&] { return name->width() > 100; }, 5000));
        for (QLabel* label : {name, s.find<QLabel>(u"sf-title"_s)}) {
            const auto span = inkColumns(label->grab().toImage(), label->palette().color(QPalette::WindowText));
            QVERIFY2(span, qPrintable(label->text()));
            const int gap = label->width() - 1 - span->second;
            QVERIFY2(gap <= 4, qPrintable(u"%1: %2 px from the start side"_s.arg(label->text()).arg(gap)));
        }
    }

    // A reading that changes one station's signal rebuilds that station's row alone: the other rows,
    // the history and the ranking keep their widgets.
    void aReadingRebuildsOnlyTheRowsItChanged()
    {
        ReadingScreen s;
        s.read();
        QVERIFY(s.state->diagnosis());
        s.screen->selectTab(1);
        QApplication::processEvents();
        QList<QPointer<QLabel>> names;
        for (QLabel* label : s.screen->findChildren<QLabel*>(u"sf-client-name"_s))
            names.append(label);
        QCOMPARE(names.size(), 3);
        int built = s.screen->builtBlocks();
        s.read();
        QCOMPARE(s.screen->builtBlocks(), built);
        for (const QPointer<QLabel>& name : names)
            QVERIFY(name);

        s.weakStation = 1;
        s.read();
        QCOMPARE(s.screen->builtBlocks(), built + 1);
        QStringList rebuilt;
        for (int i = 0; i < names.size(); ++i)
            if (!names[i])
                rebuilt.append(QString::number(i));
        QCOMPARE(rebuilt, QStringList{u"1"_s});
        QCOMPARE(s.screen->findChildren<QLabel*>(u"sf-client-name"_s).size(), 3);

        for (const auto& [tab, prefix] : {std::pair{2, u"sf-rank-"_s}, std::pair{3, u"sf-change-"_s}}) {
            s.screen->selectTab(tab);
            QApplication::processEvents();
            const auto before = s.rows(prefix);
            QVERIFY(!before.isEmpty());
            built = s.screen->builtBlocks();
            s.weakStation = s.weakStation == 1 ? 2 : 1;
            s.read();
            QCOMPARE(s.screen->builtBlocks(), built);
            QCOMPARE(s.rows(prefix), before);
        }
    }

    // The open tab's pill slides to a new tab and then rests; with reduced motion it moves at once.
    void theTabPillSlidesOnce()
    {
        ReadingScreen s;
        s.read();
        QVERIFY(!s.screen->tabSliding());
        s.screen->selectTab(2);
        QVERIFY(s.screen->tabSliding());
        QCOMPARE(s.screen->currentTab(), 2);
        QVERIFY(s.screen->findChild<QWidget*>(u"sf-spectrum"_s));
        QVERIFY(QTest::qWaitFor([&] { return !s.screen->tabSliding(); }, 5000));

        ReducedMotion::instance().setValue(true);
        s.screen->selectTab(0);
        const bool slid = s.screen->tabSliding();
        ReducedMotion::instance().setValue(false);
        QVERIFY(!slid);
        QCOMPARE(s.screen->currentTab(), 0);
    }

    void theOverviewFindsTheScreen()
    {
        PageTable pages;
        ServiceRegistry services;
        AreaRegistry registry(pages, services);
        registerSectors(registry);
        QVERIFY(pages.has(QString(sectors_routes::sectorFix)));
    }
};

QTEST_MAIN(TestSectorFixScreen)
#include "tst_sector_fix_screen.moc"
