// The devices area's alert settings against the sample backend on 127.0.0.1: loaded for a
// manager only, saved over what is held, a refused save shown again as it was, and nothing of one
// account reaching the next.

#include "app/base/texts.h"
#include "app/devices/device_alerts.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"
#include "app/session/session_api.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/signed_in_session.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

class TestDeviceAlerts : public QObject
{
    Q_OBJECT

    std::unique_ptr<sample::SampleBackend> m_backend;
    std::unique_ptr<SessionContext> m_session;
    QList<Notice> m_notices;

    // The session of `username`, signed in at the sample backend.
    SessionContext::Values sessionOf(const QString& username, const QString& password)
    {
        return test::signedInSession(m_backend->baseUrl(), username, password);
    }
    void signIn(const QString& username, const QString& password) { m_session->set(sessionOf(username, password)); }

private slots:
    void init()
    {
        sample::SampleBackend::Options options;
        options.today = QDate(2026, 3, 10);
        m_backend = std::make_unique<sample::SampleBackend>(options);
        QVERIFY(m_backend->start() != 0);
        m_session = std::make_unique<SessionContext>(std::make_shared<ClientContext>());
        m_notices.clear();
        connect(m_session.get(), &SessionContext::noticePosted, this, [this](const Notice& n) { m_notices << n; });
    }
    void cleanup()
    {
        m_session.reset();
        m_backend.reset();
    }

    void managerLoadsAndSavesOverWhatIsHeld()
    {
        SessionRegistry registry;
        registerDevicesSession(registry, *m_session);
        DeviceAlerts* alerts = registry.part<DeviceAlerts>();
        QVERIFY(alerts);
        signIn(u"manager"_s, u"manager123"_s);

        // The session start loads them.
        for (const auto& start : registry.sessionStarts())
            start();
        QVERIFY(alerts->loading());
        QTRY_VERIFY(!alerts->loading());
        QVERIFY(alerts->settings());
        QCOMPARE(alerts->settings()->offlineThresholdSec, 180);
        QVERIFY(alerts->settings()->enabled);

        JsonObject off;
        off["enabled"] = false;
        QCOMPARE(QCoro::waitFor(alerts->save(off)), std::nullopt);
        QVERIFY(!alerts->settings()->enabled);
        QCOMPARE(alerts->settings()->offlineThresholdSec, 180);
        QCOMPARE(m_notices.size(), 1);
        QCOMPARE(m_notices.last().text, appText(u"en", "settings_saved"));
        QVERIFY(m_notices.last().shown());

        // Refused: shown at once, then back to what was saved, and the screen gets the message.
        JsonObject tooShort;
        tooShort["offline_threshold_sec"] = 5;
        auto saving = alerts->save(tooShort);
        QCOMPARE(alerts->settings()->offlineThresholdSec, 5);
        const std::optional<QString> failure = QCoro::waitFor(std::move(saving));
        QVERIFY(failure && failure->contains(u"threshold"_s));
        QCOMPARE(alerts->settings()->offlineThresholdSec, 180);
        QVERIFY(!alerts->settings()->enabled);
        QCOMPARE(m_notices.last().text, *failure);
    }

    // A refused save that answers after a later one succeeded puts back only its own key.
    void aLateRefusalPutsBackOnlyItsOwnKey()
    {
        test::FakeBackend fake;
        SessionContext::Values values = sessionOf(u"manager"_s, u"manager123"_s);
        values.client = BackendClient::configure(fake.baseUrl(), [] { return u"t"_s; });
        m_session->set(std::move(values));
        DeviceAlerts alerts(*m_session);
        const QString path = u"orvex-api/devices/alert_settings.php"_s;
        JsonObject stored{{"enabled", true}, {"offline_threshold_sec", 180}, {"notify_via_whatsapp", true},
            {"notify_on_recovery", true}, {"whatsapp_phone", "0770"}};
        fake.enqueue(path, test::FakeReply::success(stored));
        QCoro::waitFor(alerts.load());
        QVERIFY(alerts.settings());

        fake.enqueue(path, test::FakeReply::failure(u"Refused"_s, 422).after(std::chrono::milliseconds(300)));
        JsonObject afterThat = stored;
        afterThat["offline_threshold_sec"] = 600;
        fake.enqueue(path, test::FakeReply::success(afterThat));
        auto quietRecovery = alerts.save(JsonObject{{"notify_on_recovery", false}});
        QVERIFY(!alerts.settings()->notifyOnRecovery);
        QCOMPARE(QCoro::waitFor(alerts.save(JsonObject{{"offline_threshold_sec", 600}})), std::nullopt);
        QCOMPARE(QCoro::waitFor(std::move(quietRecovery)), std::make_optional(u"Refused"_s));
        QVERIFY(alerts.settings()->notifyOnRecovery);
        QCOMPARE(alerts.settings()->offlineThresholdSec, 600);
        QVERIFY(alerts.settings()->enabled);

        // Alone, a refusal puts back what was shown before it.
        fake.enqueue(path, test::FakeReply::failure(u"Refused"_s, 422));
        QVERIFY(QCoro::waitFor(alerts.save(JsonObject{{"whatsapp_phone", ""}})));
        QCOMPARE(alerts.settings()->whatsappPhone, u"0770"_s);
        QCOMPARE(alerts.settings()->offlineThresholdSec, 600);
    }

    // Off then on at once: the saves go out one after the other, and the first one's late answer
    // does not put "off" back over the "on" the user sees and the backend keeps.
    void quickSavesGoOutInTurn()
    {
        test::FakeBackend fake;
        SessionContext::Values values = sessionOf(u"manager"_s, u"manager123"_s);
        values.client = BackendClient::configure(fake.baseUrl(), [] { return u"t"_s; });
        m_session->set(std::move(values));
        DeviceAlerts alerts(*m_session);
        const QString path = u"orvex-api/devices/alert_settings.php"_s;
        JsonObject stored{{"enabled", true}, {"offline_threshold_sec", 180}};
        fake.enqueue(path, test::FakeReply::success(stored));
        QCoro::waitFor(alerts.load());
        JsonObject off = stored;
        off["enabled"] = false;
        fake.enqueue(path, test::FakeReply::success(off).after(std::chrono::milliseconds(300)));
        fake.enqueue(path, test::FakeReply::success(stored));
        auto first = alerts.save(JsonObject{{"enabled", false}});
        auto second = alerts.save(JsonObject{{"enabled", true}});
        QVERIFY(alerts.settings()->enabled);
        QCOMPARE(QCoro::waitFor(std::move(first)), std::nullopt);
        QCOMPARE(QCoro::waitFor(std::move(second)), std::nullopt);
        QVERIFY(alerts.settings()->enabled);
        const QList<test::RecordedRequest> saves = fake.requestsTo(path).mid(1);
        QCOMPARE(saves.size(), 2);
        QCOMPARE(saves[0].jsonMember("enabled"), u"false"_s);
        QCOMPARE(saves[1].jsonMember("enabled"), u"true"_s);
    }

    // A read older than a change (asked before it, or while its save is out, as a second session
    // start may) leaves the change shown: the save's own answer is the newer word.
    void aReadOlderThanAChangeDoesNotUndoIt_data()
    {
        QTest::addColumn<bool>("readFirst");
        QTest::newRow("read asked before the change, answered after it") << true;
        QTest::newRow("read asked while the save is out, answered before it") << false;
    }
    void aReadOlderThanAChangeDoesNotUndoIt()
    {
        QFETCH(bool, readFirst);
        test::FakeBackend fake;
        SessionContext::Values values = sessionOf(u"manager"_s, u"manager123"_s);
        values.client = BackendClient::configure(fake.baseUrl(), [] { return u"t"_s; });
        m_session->set(std::move(values));
        DeviceAlerts alerts(*m_session);
        const QString path = u"orvex-api/devices/alert_settings.php"_s;
        const JsonObject stored{{"enabled", true}, {"offline_threshold_sec", 180}};
        JsonObject off = stored;
        off["enabled"] = false;
        fake.enqueue(path, test::FakeReply::success(stored));
        QCoro::waitFor(alerts.load());
        // The first request of the two waits for its answer; the backend answers the other at once.
        const auto late = std::chrono::milliseconds(300);
        fake.enqueue(
            path, readFirst ? test::FakeReply::success(stored).after(late) : test::FakeReply::success(off).after(late));
        fake.enqueue(path, readFirst ? test::FakeReply::success(off) : test::FakeReply::success(stored));
        std::optional<QCoro::Task<>> reading;
        if (readFirst) {
            reading.emplace(alerts.load());
            QTRY_COMPARE(fake.requestsTo(path).size(), 2);
        }
        auto saving = alerts.save(JsonObject{{"enabled", false}});
        QTRY_COMPARE(fake.requestsTo(path).size(), readFirst ? 3 : 2);
        if (!readFirst) {
            reading.emplace(alerts.load());
            QTRY_COMPARE(fake.requestsTo(path).size(), 3);
        }
        QCoro::waitFor(std::move(*reading));
        QVERIFY(!alerts.loading());
        QVERIFY(!alerts.settings()->enabled);
        QCOMPARE(QCoro::waitFor(std::move(saving)), std::nullopt);
        QVERIFY(!alerts.settings()->enabled);
    }

    void thresholdLabels()
    {
        const QList<std::pair<qint64, QString>> cases{{45, u"45 seconds"_s}, {60, u"1 minutes"_s},
            {120, u"2 minutes"_s}, {1800, u"30 minutes"_s}, {3599, u"59 minutes"_s}, {5400, u"1 hours"_s}};
        for (const auto& [seconds, text] : cases)
            QCOMPARE(formatThresholdLabel(seconds, u"en"_s), text);
        QCOMPARE(formatThresholdLabel(180, u"ar"_s), u"3 "_s + appText(u"ar", "minutes"));
    }

    void collectorsAndOtherAccountsGetNothing()
    {
        DeviceAlerts alerts(*m_session);
        signIn(u"collector"_s, u"collector123"_s);
        const int before = m_backend->requestsReceived();
        QCoro::waitFor(alerts.load());
        QVERIFY(!alerts.settings() && !alerts.loading());
        QCOMPARE(m_backend->requestsReceived(), before);

        // A load for the manager that answers after another account signed in is dropped.
        signIn(u"manager"_s, u"manager123"_s);
        SessionContext::Values staff = sessionOf(u"staff"_s, u"staff123"_s);
        auto loading = alerts.load();
        m_session->set(std::move(staff));
        QCoro::waitFor(std::move(loading));
        QVERIFY(!alerts.settings() && !alerts.loading());

        // What was loaded goes when the account signs out.
        signIn(u"manager"_s, u"manager123"_s);
        QCoro::waitFor(alerts.load());
        QVERIFY(alerts.settings());
        m_session->set({BackendClient::configure(m_backend->baseUrl(), [] { return QString(); }), std::nullopt, {},
            u"en"_s, true});
        QVERIFY(!alerts.settings());
    }
};

QTEST_GUILESS_MAIN(TestDeviceAlerts)
#include "tst_device_alerts.moc"
