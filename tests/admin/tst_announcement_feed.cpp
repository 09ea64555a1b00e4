// The admin area's announcement feed against the sample backend on 127.0.0.1: fetched and stored
// for a manager, none for a collector, and nothing of one account reaching the next.

#include "app/admin/announcement_feed.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"
#include "app/session/session_api.h"
#include "app/store/prefs_store.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/signed_in_session.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

class TestAnnouncementFeed : public QObject
{
    Q_OBJECT

    std::unique_ptr<sample::SampleBackend> m_backend;
    std::unique_ptr<SessionContext> m_session;
    QTemporaryDir m_dir;
    std::shared_ptr<PrefsStore> m_prefs;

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
        m_prefs
            = PrefsStore::open(m_dir.filePath(u"prefs-%1.db"_s.arg(QLatin1StringView(QTest::currentTestFunction()))));
        QVERIFY(m_prefs);
    }
    void cleanup()
    {
        m_prefs.reset();
        m_session.reset();
        m_backend.reset();
    }

    void managersFeedIsFetchedStoredAndDismissed()
    {
        SessionRegistry registry;
        registerAdminSession(registry, *m_session, m_prefs);
        QVERIFY(registry.signOutKeys().contains(QString(storekeys::announcementCache)));
        AnnouncementFeed* feed = registry.part<AnnouncementFeed>();
        QVERIFY(feed);
        signIn(u"manager"_s, u"manager123"_s);

        QCoro::waitFor(feed->refresh(false));
        const QList<Announcement> fetched = feed->board().items.value(u"orvex"_s);
        QVERIFY(!fetched.isEmpty());
        QCOMPARE(readAnnouncementCache(*m_prefs)->items.value(u"orvex"_s), fetched);
        // Within two minutes a second fetch is not sent.
        const int sent = m_backend->requestsReceived();
        QCoro::waitFor(feed->refresh(false));
        QCOMPARE(m_backend->requestsReceived(), sent);

        const auto dismissible
            = std::find_if(fetched.begin(), fetched.end(), [](const Announcement& a) { return a.dismissible; });
        QVERIFY(dismissible != fetched.end());
        const qint64 id = dismissible->id;
        QCoro::waitFor(feed->dismiss(id));
        for (const Announcement& a : feed->board().items.value(u"orvex"_s))
            QVERIFY(a.id != id);
        QCOMPARE(readAnnouncementCache(*m_prefs)->items.value(u"orvex"_s).size(), fetched.size() - 1);
        // The backend keeps it dismissed for him.
        QCoro::waitFor(feed->refresh(true));
        for (const Announcement& a : feed->board().items.value(u"orvex"_s))
            QVERIFY(a.id != id);
    }

    void nothingReachesAnotherAccount()
    {
        AnnouncementFeed feed(*m_session, m_prefs);
        AnnouncementBoard kept;
        kept.items.insert(u"orvex"_s, {Announcement{}});
        // What the last run stored stays through the start's sign-in.
        feed.restore(kept);
        signIn(u"manager"_s, u"manager123"_s);
        QCOMPARE(feed.board(), kept);

        // A fetch that answers after another account signed in is dropped, and nothing is stored.
        SessionContext::Values staff = sessionOf(u"staff"_s, u"staff123"_s);
        auto fetching = feed.refresh(true);
        m_session->set(std::move(staff));
        QCOMPARE(feed.board(), AnnouncementBoard());
        QCoro::waitFor(std::move(fetching));
        QCOMPARE(feed.board(), AnnouncementBoard());
        QVERIFY(!readAnnouncementCache(*m_prefs));

        // A collector fetches none.
        signIn(u"collector"_s, u"collector123"_s);
        const int sent = m_backend->requestsReceived();
        QCoro::waitFor(feed.refresh(true));
        QCOMPARE(m_backend->requestsReceived(), sent);
        QCOMPARE(feed.board(), AnnouncementBoard());
    }
};

QTEST_GUILESS_MAIN(TestAnnouncementFeed)
#include "tst_announcement_feed.moc"
