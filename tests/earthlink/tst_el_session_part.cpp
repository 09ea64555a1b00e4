// The EarthLink session the area keeps for the Orvex session, against the sample backend on
// 127.0.0.1: its sign-ins link to the signed-in Orvex user and belong to him, a collector never
// links, an unlink signs out and forgets, and a change of Orvex user leaves nothing behind.

#include "app/data/local_notifier.h"
#include "app/earthlink/el_session_part.h"
#include "app/net/session_context.h"
#include "sample_backend/sample_backend.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/signed_in_session.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the session part against a sample backend: the context's session decides who is signed in
// to Orvex, the client factory points at the sample's EarthLink API, and the memory host holds the
// stored keys. A test signs in to Orvex first, then to EarthLink, and checks the sample's world,
// the host's keys and the part's state. A change of user takes two steps: appUserChanged() ends
// the old session, then a new context session names the next user.
struct Fixture
{
    ScaledClock clock{100};
    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    SessionContext context{std::make_shared<ClientContext>()};
    std::shared_ptr<test::MemoryElHost> host = std::make_shared<test::MemoryElHost>();
    std::unique_ptr<EarthlinkSessionPart> part;
    int linkChanges = 0;

    Fixture()
    {
        // A failed QVERIFY would only leave the constructor and let the test run on, so a start
        // that returns 0 ends the program.
        if (sample.start() == 0)
            qFatal("sample backend did not start");
        part = std::make_unique<EarthlinkSessionPart>(context, host, [this] {
            return EarthlinkClient::create({}, {sample.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        });
        // The tests compare messages word for word, so the language is fixed.
        part->setLanguage(u"en"_s);
        part->onLinkChanged = [this] { ++linkChanges; };
    }
    void signInToOrvex(const QString& user, const QString& password)
    {
        // Only replaces the context's session; a test that changes users calls appUserChanged()
        // itself beforehand.
        context.set(signedInSession(sample.baseUrl(), user, password));
    }
    // The name must be one the sample world holds: the result is dereferenced unchecked.
    qint64 idOf(const QString& user) { return sample.world().userByUsername(user)->id; }
};

} // namespace

class TestElSessionPart : public QObject
{
    Q_OBJECT

private slots:
    void signInLinksAndBelongsToTheOrvexUser()
    {
        Fixture f;
        f.signInToOrvex(u"manager"_s, u"manager123"_s);
        const QString managerId = QString::number(f.idOf(u"manager"_s));
        // nullopt means no error. The link is made within the sign-in, so the checks below need no
        // further wait.
        QCOMPARE(QCoro::waitFor(f.part->session().signInWithPassword(u"elreseller"_s, u"el123"_s)), std::nullopt);
        QCOMPARE(f.sample.world().earthlinkPanel.links.value(f.idOf(u"manager"_s)), u"elreseller"_s);
        QCOMPARE(f.linkChanges, 1);
        QCOMPARE(f.host->keys.value(elkeys::tokenOwner), managerId);
        QCOMPARE(f.host->keys.value(elkeys::rememberOwner), managerId);
        QCOMPARE(f.part->session().rememberedUserFor(managerId), std::optional<QString>(u"elreseller"_s));

        // Another Orvex user: signed out of EarthLink, and the manager's login is not his.
        QSignalSpy changed(f.part.get(), &EarthlinkSessionPart::changed);
        f.part->appUserChanged();
        QVERIFY(!changed.isEmpty());
        QVERIFY(f.part->state().token.isEmpty());
        QVERIFY(!f.host->keys.contains(elkeys::token));
        f.signInToOrvex(u"staff"_s, u"staff123"_s);
        // Without this wait an empty token could just mean that the new session had not settled
        // yet.
        QCoro::waitFor(f.part->session().ready());
        QVERIFY(f.part->state().token.isEmpty());
        // nullopt comes back here though nobody is signed in, so the token check after it is what
        // shows that the manager's login was not used.
        QCOMPARE(QCoro::waitFor(f.part->session().signInWithRemembered()), std::nullopt);
        QVERIFY(f.part->state().token.isEmpty());
    }

    void aBoundAccountIsRefusedAndACollectorNeverLinks()
    {
        Fixture f;
        f.signInToOrvex(u"manager"_s, u"manager123"_s);
        const std::optional<QString> error
            = QCoro::waitFor(f.part->session().signInWithPassword(u"elbound"_s, u"el123"_s));
        QVERIFY(error && error->startsWith(u"This Earthlink account is linked to another Orvex PRO account."_s));
        QVERIFY(f.part->state().token.isEmpty());
        // Stricter than a missing token: neither the username nor a remembered login may stay
        // behind.
        QVERIFY(f.host->keys.isEmpty());
        QCOMPARE(f.linkChanges, 0);

        f.part->appUserChanged();
        f.signInToOrvex(u"collector"_s, u"collector123"_s);
        const qsizetype links = f.sample.world().earthlinkPanel.links.size();
        // The account just refused to the manager, with a password other than the one used above:
        // ok with an unchanged link count shows that nothing was linked for the collector.
        const EarthlinkLinkResult r = QCoro::waitFor(f.part->link(u"elbound"_s, u"whatever"_s));
        QVERIFY(r.ok);
        QCOMPARE(f.sample.world().earthlinkPanel.links.size(), links);
    }

    void unlinkSignsOutAndForgets()
    {
        Fixture f;
        f.signInToOrvex(u"manager"_s, u"manager123"_s);
        QCOMPARE(QCoro::waitFor(f.part->session().signInWithPassword(u"elreseller"_s, u"el123"_s)), std::nullopt);
        QVERIFY(QCoro::waitFor(f.part->unlink(u"elreseller"_s)).isSuccess());
        QVERIFY(!f.sample.world().earthlinkPanel.links.contains(f.idOf(u"manager"_s)));
        QVERIFY(f.part->state().token.isEmpty());
        QCOMPARE(f.part->state().signOutNotice,
            u"Unlinked elreseller. Sign in to an Earthlink account to link it to your Orvex PRO account."_s);
        QVERIFY(!f.part->session().readRememberedLogin());
        // One change from the sign-in's link and one from the unlink; the refused unlink below
        // must leave it at 2.
        QCOMPARE(f.linkChanges, 2);

        // Signed out of Orvex: the backend refuses, and EarthLink stays as it was.
        f.context.set({});
        const CommandResult refused = QCoro::waitFor(f.part->unlink(u"elreseller"_s));
        QVERIFY(refused.isFailure());
        QCOMPARE(f.linkChanges, 2);
    }

    // The reminders come from the session's own lists, 90 s apart, and each user's session plans
    // on a throttle of its own.
    void remindersFollowTheSessionsOwnList()
    {
        Fixture f;
        // Real time: the throttle's 90 s hold whatever the load.
        ScaledClock realTime(1);
        LocalNotifier notifier(nullptr);
        f.signInToOrvex(u"manager"_s, u"manager123"_s);
        // With no list loaded nothing is planned, and this call must not start the 90 s, or the
        // first plan after the sign-in would be refused.
        QVERIFY(!f.part->planReminders(notifier, u"en"_s, false));
        QSignalSpy refreshed(f.part.get(), &EarthlinkSessionPart::refreshed);
        QCOMPARE(QCoro::waitFor(f.part->session().signInWithPassword(u"elreseller"_s, u"el123"_s)), std::nullopt);
        // The sign-in can return before its lists arrive, and the reminders need those lists.
        QVERIFY(refreshed.wait(20'000));
        QVERIFY(f.part->planReminders(notifier, u"en"_s, false));
        const QSet<QString> planned = notifier.pendingKeys(notifyblocks::earthlinkExpiry);
        QVERIFY(!planned.isEmpty());
        // Moments after the last plan, so the throttle refuses; the same call with true as its
        // last argument gets past it.
        QVERIFY(!f.part->planReminders(notifier, u"en"_s, false));
        QVERIFY(f.part->planReminders(notifier, u"en"_s, true));

        f.part->appUserChanged();
        QVERIFY(!f.part->planReminders(notifier, u"en"_s, false));
        // The user change and the refused call leave the reminders already planned in place.
        QCOMPARE(notifier.pendingKeys(notifyblocks::earthlinkExpiry), planned);
        QCOMPARE(QCoro::waitFor(f.part->session().signInWithPassword(u"elreseller"_s, u"el123"_s)), std::nullopt);
        QVERIFY(refreshed.wait(20'000));
        // Well under 90 s of real time may have passed since the forced plan above, so true here
        // shows that the new session does not inherit the old throttle.
        QVERIFY(f.part->planReminders(notifier, u"en"_s, false));
    }
};

QTEST_GUILESS_MAIN(TestElSessionPart)
#include "tst_el_session_part.moc"
