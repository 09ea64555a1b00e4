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
        auto anonymous = BackendClient::configure(m_backend->baseUrl(), [] { return QString(); });
        const ApiResult<SignInResult> result = QCoro::waitFor(SessionApi(anonymous).signIn(username, password));
        if (!result.isSuccess())
            qFatal("sign-in refused");
        const QString token = result.value().token;
        return {BackendClient::configure(m_backend->baseUrl(), [token] { return token; }), result.value().user, {},
            u"en"_s, true};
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
