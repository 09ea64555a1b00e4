/*
 * Runs a session's router list operations against a scripted backend and checks what they leave in
 * the controller's state, the stored settings, the sent requests and the posted notices. Replies
 * are scripted before quietSession starts the session; a reply given with enqueue answers one
 * request, and setDefault answers those that find none queued. The tests then await refresh,
 * addRouter or deleteRouter on the feed that routerList fetches from the session's registry.
 * LogCapture is created around the calls that carry a secret, to show that the secret stays out of
 * the log.
 */
#include "../controller/controller_fixture.h"

#include "app/base/texts.h"
#include "app/routers/router_list_feed.h"

using namespace orvex;
using namespace orvex::test;
using namespace std::chrono_literals;

namespace {

// The router list's operations the session keeps for the routers area.
RouterListFeed& routerList(AppController& c)
{
    // qFatal stops the run here, because a QVERIFY cannot be used in a function that returns a
    // value and a null feed would crash the caller instead.
    RouterListFeed* feed = c.registry().part<RouterListFeed>();
    if (!feed)
        qFatal("the session keeps no router list");
    return *feed;
}

const QString kList = u"orvex-api/router/list.php"_s;
const QString kAdd = u"orvex-api/router/add.php"_s;
const QString kDelete = u"orvex-api/router/delete.php"_s;

SessionUser manager()
{
    return SessionUser::fromJson(userJson(u"15"_s, u"admin"_s).get_object());
}

// Builds the body of a list reply: an object whose routers array keeps the order of the given
// pairs, so tests can rely on first().
JsonValue listJson(const QList<std::pair<QString, QString>>& routers)
{
    JsonArray list;
    for (const auto& [id, name] : routers)
        list.push_back(routerJson(id, name));
    JsonObject data;
    data["routers"] = list;
    return data;
}

// A started session whose bootstrap never answers, so the test drives every load itself.
AppController& quietSession(ControllerFixture& f, const QString& routerId = QString())
{
    f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
    // Defaults answer any number of requests, so loads set off by selecting a router still find a
    // reply.
    f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"r1"_s, {})));
    f.backend.setDefault(u"orvex-api/reseller/dashboard.php"_s, FakeReply::success(js("{}")));
    return f.start(u"tok"_s, routerId, manager());
}

// Every message the run logs while it lives.
struct LogCapture
{
    // Static because a Qt message handler is a plain function pointer and its lambda can capture
    // nothing. The list is therefore shared, and a second capture would empty the lines of the
    // first.
    static inline QStringList lines;
    QtMessageHandler previous;
    LogCapture()
    {
        lines.clear();
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines.append(text); });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    // Matches a substring, so a secret inside a longer line is found too. Only lines logged since
    // the latest capture began are searched.
    static bool mentions(const QString& secret)
    {
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.contains(secret); });
    }
};

// The text must match exactly and the notice must be quiet; a loud notice with the same text does
// not count.
bool hasQuiet(const QList<Notice>& notices, const QString& text)
{
    for (const Notice& n : notices)
        if (n.quiet && n.text == text)
            return true;
    return false;
}

} // namespace

// The controller's router operations: the list with its last error, adding and deleting with
// the busy flag, and a current router that went away.
class TestRouterController : public QObject
{
    Q_OBJECT
private slots:
    void aFailedRefreshKeepsItsErrorUntilTheNextSuccess()
    {
        ControllerFixture f;
        f.backend.enqueue(kList, FakeReply::failure(u"Server down"_s, 500));
        f.backend.enqueue(kList, FakeReply::success(listJson({{u"1"_s, u"Main"_s}})));
        auto& c = quietSession(f);

        await(routerList(c).refresh());
        QVERIFY(c.state().routers.isEmpty());
        QCOMPARE(c.state().routersError, u"Server down"_s);
        QVERIFY(hasQuiet(f.postedNotices(), u"Server down"_s));

        // The second refresh takes the queued success. It must clear the old error as well as fill
        // the list, or the screen would show both.
        await(routerList(c).refresh());
        QCOMPARE(c.state().routers.size(), 1);
        QCOMPARE(c.state().routers.first().name, u"Main"_s);
        QVERIFY(c.state().routersError.isEmpty());
    }

    void aRouterDeletedElsewhereStopsBeingCurrent()
    {
        ControllerFixture f;
        f.backend.setDefault(kList, FakeReply::success(listJson({{u"1"_s, u"Main"_s}, {u"2"_s, u"Branch"_s}})));
        auto& c = quietSession(f, u"2"_s);
        // Router 2 is made current while the list still holds it, so the first refresh shows that
        // a refresh alone does not drop the choice.
        await(c.selectRouter(RouterEntry{u"2"_s, u"Branch"_s, {}}));
        await(routerList(c).refresh());
        QCOMPARE(c.state().routerId, u"2"_s);

        // The list now holds router 1 only. The current id 2 is no longer in it, so id, name and
        // dashboard must all go.
        f.backend.setDefault(kList, FakeReply::success(listJson({{u"1"_s, u"Main"_s}})));
        await(routerList(c).refresh());
        QVERIFY(c.state().routerId.isEmpty());
        QVERIFY(c.state().routerName.isEmpty());
        QVERIFY(!orvex::subscribersOf(c.registry()).state().dashboard);
        // The stored id is polled because its write may land after the refresh has finished.
        // value_or lets a removed entry and an empty text count alike.
        QTRY_COMPARE(f.store->text(u"router_id"_s).value_or(QString()), QString());
    }

    void deleteReturnsTheRefusalToTheScreen()
    {
        ControllerFixture f;
        f.backend.setDefault(kList, FakeReply::success(listJson({{u"1"_s, u"Main"_s}})));
        f.backend.enqueue(kDelete, FakeReply::failure(u"Wrong secret code"_s, 403));
        auto& c = quietSession(f, u"1"_s);
        LogCapture log;

        const RouterChangeOutcome outcome = await(routerList(c).deleteRouter(u"1"_s, u"Main"_s, u" s3cr3t-code "_s));
        QVERIFY(!outcome.done);
        QCOMPARE(outcome.error, u"Wrong secret code"_s);
        QVERIFY(!c.state().busy);
        QCOMPARE(c.state().routerId, u"1"_s);
        // The code was typed with spaces around it and is sent trimmed. The log is searched for
        // the trimmed form, which would also be found inside the untrimmed one.
        QCOMPARE(f.backend.requestsTo(kDelete).first().field(u"secret_code"_s), u"s3cr3t-code"_s);
        QVERIFY(!LogCapture::mentions(u"s3cr3t-code"_s));
    }

    void deletingTheCurrentRouterClearsItAndReloads()
    {
        ControllerFixture f;
        // Router 1 is already absent from the list reply, so the reload after the deletion leaves
        // one entry, Branch.
        f.backend.setDefault(kList, FakeReply::success(listJson({{u"2"_s, u"Branch"_s}})));
        f.backend.enqueue(kDelete, FakeReply::success(JsonValue(nullptr)));
        auto& c = quietSession(f, u"1"_s);
        await(c.selectRouter(RouterEntry{u"1"_s, u"Main"_s, {}}));
        const int haptics = int(std::count_if(
            f.postedNotices().cbegin(), f.postedNotices().cend(), [](const Notice& n) { return n.haptic; }));

        const RouterChangeOutcome outcome = await(routerList(c).deleteRouter(u"1"_s, u"Main"_s, u"1234"_s));
        QVERIFY(outcome.done);
        QVERIFY(c.state().routerId.isEmpty());
        QVERIFY(debtsOf(c.registry()).state().debts.isEmpty());
        QCOMPARE(c.state().routers.size(), 1);
        const QList<Notice> notices = f.postedNotices();
        QCOMPARE(int(std::count_if(notices.cbegin(), notices.cend(), [](const Notice& n) { return n.haptic; })),
            haptics + 1);
        // The delete reply carries null, so the name in this notice cannot come from that reply.
        QVERIFY(std::any_of(notices.cbegin(), notices.cend(),
            [](const Notice& n) { return !n.quiet && n.text == u"Router \"Main\" deleted successfully."_s; }));
    }

    void addAndDeleteWaitForEachOther()
    {
        ControllerFixture f;
        f.backend.setDefault(kList, FakeReply::success(listJson({{u"9"_s, u"New"_s}})));
        f.backend.enqueue(kAdd, FakeReply::success(js("{'id':9,'name':'New one'}")).after(2s));
        auto& c = quietSession(f);

        // The add is started but not awaited; its delayed reply keeps it in flight, with busy set,
        // while the delete is tried.
        auto adding = routerList(c).addRouter(u"New"_s, u"10.0.0.1"_s, u"admin"_s, u"pw"_s, QString());
        QTRY_VERIFY(c.state().busy);
        const RouterChangeOutcome refused = await(routerList(c).deleteRouter(u"9"_s, u"New"_s, u"1"_s));
        QVERIFY(!refused.done);
        // An empty error tells a call turned away because another one runs from a refusal by the
        // server, which brings a message. No delete request may have gone out.
        QVERIFY(refused.error.isEmpty());
        QCOMPARE(f.backend.count(kDelete), 0);

        const RouterChangeOutcome added = await(std::move(adding));
        QVERIFY(added.done);
        QVERIFY(!c.state().busy);
        QCOMPARE(c.state().routers.size(), 1);
        const QList<Notice> notices = f.postedNotices();
        // The typed name and the listed name are both "New"; "New one" appears only in the add
        // reply, so the notice takes its name from there.
        QVERIFY(std::any_of(notices.cbegin(), notices.cend(),
            [](const Notice& n) { return n.text == u"Router \"New one\" added successfully."_s; }));
    }

    void aFailedAddReturnsItsMessage()
    {
        ControllerFixture f;
        f.backend.enqueue(kAdd, FakeReply::failure(u"Router unreachable"_s, 422));
        auto& c = quietSession(f);
        LogCapture log;
        const RouterChangeOutcome outcome
            = await(routerList(c).addRouter(u"N"_s, u"10.0.0.1"_s, u"admin"_s, u"p4ss-w0rd"_s, {}));
        QVERIFY(!outcome.done);
        QCOMPARE(outcome.error, u"Router unreachable"_s);
        QVERIFY(!c.state().busy);
        QVERIFY(!LogCapture::mentions(u"p4ss-w0rd"_s));
        QVERIFY(hasQuiet(f.postedNotices(), u"Router unreachable"_s));
    }
};

QTEST_MAIN(TestRouterController)
#include "tst_router_controller.moc"
