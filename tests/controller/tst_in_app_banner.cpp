/*
 * Checks the app-wide banner with a fake entry, so no overlay is needed, and checks that Google
 * sign-in reports its error code when it is unavailable. show() takes a key, a builder for the
 * entry, a tap action and a dismiss action, and the tests count how often these run. InAppBanner
 * is a singleton, so whatever one test leaves showing reaches the next.
 */
#include "app/base/in_app_banner.h"
#include "app/session/google_sign_in.h"
#include "tests/support/scaled_clock.h"

#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// A banner that only records whether it is in the overlay.
class FakeEntry final : public InAppBannerEntry
{
public:
    bool isInserted() const override { return m_inserted; }
    void remove() override { m_inserted = false; }
    // Starts as true, so an entry counts as being on screen as soon as the builder returns it.
    bool m_inserted = true;
};

// Runs a coroutine to its end from plain test code by spinning the event loop for up to two
// seconds.
template <typename T> T runSync(QCoro::Task<T> task)
{
    std::optional<T> out;
    // Task and target are parameters, not captures: parameters live in the coroutine's frame,
    // while captures would live in the lambda object.
    auto runner = [](QCoro::Task<T> t, std::optional<T>* o) -> QCoro::Task<> { *o = co_await std::move(t); };
    auto t = runner(std::move(task), &out);
    // Aborts instead of returning, since an unfinished runner still holds a pointer to the local
    // `out`.
    if (!QTest::qWaitFor([&] { return out.has_value(); }, 2000))
        qFatal("task did not finish");
    return *out;
}

} // namespace

// The one top banner: shown once per key, dismissed once, and gone after 5.9 s.
class TestInAppBanner : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function. A leftover banner would make a show with the
    // same key do nothing.
    void init() { InAppBanner::instance().dismiss(); }

    void dismissRunsCallbackOnceAndStopsTimer()
    {
        // At 1000 times real speed, the 20 ms wait below amounts to 20 logical seconds.
        test::ScaledClock clock(1000.0);
        auto* entry = new FakeEntry;
        int dismissed = 0;
        InAppBanner::instance().show(
            u"paid"_s, [&] { return entry; }, nullptr, [&] { ++dismissed; });
        QVERIFY(InAppBanner::instance().hideTimerActive());
        InAppBanner::instance().dismiss();
        QCOMPARE(dismissed, 1);
        QVERIFY(!entry->isInserted());
        QVERIFY(!InAppBanner::instance().hideTimerActive());
        QTest::qWait(20); // well past 5.9 logical seconds
        InAppBanner::instance().dismiss(); // nothing on screen, no callback left
        QCOMPARE(dismissed, 1);
        delete entry;
    }

    void sameKeyIgnoredNewKeyCommitsOld()
    {
        FakeEntry first, second;
        int dismissedFirst = 0, builds = 0;
        auto& banner = InAppBanner::instance();
        banner.show(
            u"a"_s,
            [&] {
                ++builds;
                return &first;
            },
            nullptr, [&] { ++dismissedFirst; });
        banner.show(
            u"a"_s,
            [&] {
                ++builds;
                return &second;
            },
            nullptr, nullptr);
        // The second show with "a" returned before calling its builder, so `first` is still on
        // screen.
        QCOMPARE(builds, 1);
        banner.show(
            u"b"_s,
            [&] {
                ++builds;
                return &second;
            },
            nullptr, nullptr);
        QCOMPARE(dismissedFirst, 1);
        QVERIFY(!first.isInserted());
        QCOMPARE(banner.key(), std::optional<QString>(u"b"_s));
        // Both entries are locals, so the banner has to let go of `second` before it goes out of
        // scope.
        banner.dismiss();
    }

    void tapRunsActionNotDismiss()
    {
        FakeEntry entry;
        int tapped = 0, dismissed = 0;
        InAppBanner::instance().show(
            u"k"_s, [&] { return &entry; }, [&] { ++tapped; }, [&] { ++dismissed; });
        // A tap removes the entry and drops the dismiss callback, so the later dismiss() finds
        // nothing to run.
        emit entry.tapped();
        QCOMPARE(tapped, 1);
        QCOMPARE(dismissed, 0);
        QVERIFY(!entry.isInserted());
        InAppBanner::instance().dismiss();
        QCOMPARE(dismissed, 0);
    }

    void withoutOverlayDismissRunsAtOnce()
    {
        int dismissed = 0;
        QSignalSpy shown(&InAppBanner::instance(), &InAppBanner::shown);
        // A builder that returns null means there is nowhere to show the banner. The dismiss
        // action then runs inside show(), so the work tied to it isn't lost.
        InAppBanner::instance().show(
            u"k"_s, [] { return nullptr; }, nullptr, [&] { ++dismissed; });
        QCOMPARE(dismissed, 1);
        QCOMPARE(shown.count(), 0);
    }

    void hidesAfterTimeout()
    {
        test::ScaledClock clock(1000.0);
        FakeEntry entry;
        int dismissed = 0;
        InAppBanner::instance().show(
            u"k"_s, [&] { return &entry; }, nullptr, [&] { ++dismissed; });
        QTRY_COMPARE_WITH_TIMEOUT(dismissed, 1, 2000);
        QVERIFY(!entry.isInserted());
        // Checks the requested duration itself; in real time it is only about 6 ms, too short to
        // measure reliably.
        QVERIFY(clock.waits().contains(std::chrono::milliseconds(5900)));
    }

    void googleSignInIsHonestWithoutClient()
    {
        const auto result = runSync(obtainGoogleIdToken());
        const auto* error = std::get_if<GoogleSignInError>(&result);
        // get_if gives null when the result holds another alternative, and QVERIFY leaves the test
        // before the pointer is used.
        QVERIFY(error);
        QCOMPARE(error->code, QString::fromLatin1(kGoogleUnavailableCode));
    }
};

QTEST_GUILESS_MAIN(TestInAppBanner)
#include "tst_in_app_banner.moc"
