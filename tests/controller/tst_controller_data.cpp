/*
 * Checks that data bound to a router or an account ends up where it belongs when replies are late,
 * fail or overlap. Most tests script the fake backend first, start a quietSession() whose user
 * reload fails, and then call the subscribers, debts, announcements or message-template parts
 * directly. Queued replies are used up in order and the default answers the rest, so the order of
 * calls decides which request gets the late reply. The results are read from the controller's
 * state and from the store, since a dropped reply must show in neither.
 */
#include "controller_fixture.h"

#include "app/admin/announcement_feed.h"
#include "app/base/texts.h"
#include "app/debts/debts_cache.h"
#include "app/debts/debts_notifier.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/subscriber_views_cache.h"
#include "app/subscribers/subscribers_cache.h"
#include "tests/support/app_controller_test.h"

using namespace orvex;
using namespace orvex::test;
using namespace std::chrono_literals;

namespace {

// The id 15 reappears in the store keys below, such as ui_prefs_pending_v1:15, so the two have to
// be changed together.
SessionUser manager()
{
    return SessionUser::fromJson(userJson(u"15"_s, u"admin"_s).get_object());
}

// Carries nothing but the router's name, which serves as a marker: reading it back tells which of
// several replies was taken.
JsonValue dashboardJson(const QString& routerName)
{
    JsonObject router;
    router["name"] = jsonString(routerName);
    JsonObject data;
    data["router"] = router;
    return data;
}

// A view with one subscriber whose name marks the reply; the total of 1 matches the one entry in
// the list.
JsonValue viewJson(const QString& view, const QString& username)
{
    JsonObject user;
    user["username"] = jsonString(username);
    JsonObject data;
    data["view"] = jsonString(view);
    data["total"] = 1;
    data["users"] = JsonArray{user};
    return data;
}

const QString kPrefs = u"orvex-api/auth/ui_prefs.php"_s;
const QString kDebts = u"orvex-api/debts/list.php"_s;

// A started session whose bootstrap never answers, so the test drives every
// load itself.
AppController& quietSession(ControllerFixture& f, const QString& routerId = u"r1"_s)
{
    // Has to be set before start(), which sends the user reload. The failure leaves the session
    // with the user, token and router passed in here.
    f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
    return f.start(u"tok"_s, routerId, manager());
}

} // namespace

// Router-bound data and UI preferences: late replies for another router are
// dropped, and a preference change is never lost between the device and the
// server.
class TestControllerData : public QObject
{
    Q_OBJECT
private slots:
    // Two loads are started for r1, the router is changed while both are waiting, and their late
    // replies must then disappear without a trace.
    void lateDashboardAndViewOfPreviousRouterAreDropped()
    {
        ControllerFixture f;
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"r2"_s, {})));
        // The queued late replies go to the first request of their path, which is r1's; the
        // defaults below answer whatever r2 asks for afterwards.
        f.backend.enqueue(
            u"orvex-api/reseller/dashboard.php"_s, FakeReply::success(dashboardJson(u"Old"_s)).after(30s));
        f.backend.enqueue(
            u"orvex-api/reseller/users.php"_s, FakeReply::success(viewJson(u"online"_s, u"old-user"_s)).after(30s));
        f.backend.setDefault(u"orvex-api/reseller/dashboard.php"_s, FakeReply::success(dashboardJson(u"New"_s)));
        f.backend.setDefault(
            u"orvex-api/reseller/users.php"_s, FakeReply::success(viewJson(u"online"_s, u"new-user"_s)));
        auto& c = quietSession(f);

        // The tasks are kept, not awaited, so that both requests are under way when the router
        // changes.
        auto dashboard = subscribersOf(c).refreshResellerDashboard();
        auto view = subscribersOf(c).loadSubscriberView(u"online"_s);
        // Waiting until the backend has both requests fixes who gets which reply. If the router
        // changed earlier, r2's request could pick up the reply meant to be late.
        QTRY_COMPARE(f.backend.count(u"orvex-api/reseller/users.php"_s), 1);
        QTRY_COMPARE(f.backend.count(u"orvex-api/reseller/dashboard.php"_s), 1);
        await(c.selectRouter(RouterEntry{u"r2"_s, u"Second"_s, {}}));
        await(std::move(dashboard));
        // A dropped view is reported to its caller as an empty optional, so a screen that waits
        // for it does not show the wrong router's subscribers.
        QCOMPARE(await(std::move(view)), std::optional<SubscriberView>());

        // The dashboard may still be missing while r2's load runs; the empty name keeps the retry
        // going without reading through a null value.
        QTRY_COMPARE(c.state().resellerDashboard ? c.state().resellerDashboard->router.name : QString(), u"New"_s);
        QTRY_VERIFY(!readSubscriberViews(*f.store->prefs(), u"r2"_s).isEmpty());
        // Nothing of r1's late replies reached r2's state or caches.
        QCOMPARE(readResellerCache(*f.store->prefs(), u"r2"_s)->router.name, u"New"_s);
        // The late reply is not filed under its own router either: it is dropped altogether, not
        // merely kept away from r2.
        QVERIFY(!readResellerCache(*f.store->prefs(), u"r1"_s));
        for (const SubscriberView& v : c.state().subscriberViews)
            for (const Subscriber& s : v.users)
                QVERIFY(s.username != u"old-user");
        QVERIFY(!readSubscriberViews(*f.store->prefs(), u"r1"_s).contains(u"online"_s));
    }

    // The debts and a subscriber view that land after the user signed out are neither shown nor
    // written: the next user of the device finds no cache of his.
    void downloadsLandingAfterSignOutAreDropped()
    {
        ControllerFixture f;
        // Held back past the sign-out, within the client's receive time-out.
        f.backend.enqueue(kDebts, FakeReply::success(debtsJson(u"r1"_s, {u"ali"_s})).after(30s));
        f.backend.enqueue(
            u"orvex-api/reseller/users.php"_s, FakeReply::success(viewJson(u"users"_s, u"late"_s)).after(30s));
        // The sign-out must be able to finish while both downloads are still held back.
        f.backend.setDefault(u"orvex-api/auth/logout.php"_s, FakeReply::success(JsonObject()));
        auto& c = quietSession(f);
        auto debts = debtsOf(c.registry()).refreshDebts(true);
        auto view = subscribersOf(c).loadSubscriberView(u"users"_s);
        // Both requests have to be at the backend before the sign-out, otherwise there would be no
        // late reply to drop.
        QTRY_COMPARE(f.backend.count(kDebts), 1);
        QTRY_COMPARE(f.backend.count(u"orvex-api/reseller/users.php"_s), 1);
        await(c.signOut());
        await(std::move(debts));
        QCOMPARE(await(std::move(view)), std::optional<SubscriberView>());
        // Writes can still be under way after the tasks have ended. Both kinds are finished first,
        // so that a cache written late would be there to be found by the check below.
        LocalStore::finishBackgroundWrites();
        await(f.store->settle());
        QVERIFY(debtsOf(c.registry()).state().debts.isEmpty());
        QVERIFY(c.state().subscriberViews.isEmpty());
        // Looks for the raw keys and not through the cache readers, so any leftover entry counts,
        // whatever a reader would make of it.
        for (const char* key : {"debts_cache_v1", "ppp_cache_v1"})
            QVERIFY2(!f.store->prefs()->contains(QString::fromLatin1(key)), key);
    }

    // A prefetch covers nine views, of which three requests are under way at a time. The router
    // changes while r1's first three wait, so their replies must be dropped and the other six must
    // not be sent.
    void latePrefetchIsNotCachedUnderEitherRouter()
    {
        ControllerFixture f;
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"r2"_s, {})));
        f.backend.setDefault(u"orvex-api/reseller/dashboard.php"_s, FakeReply::success(dashboardJson(u"x"_s)));
        // Exactly as many late replies as r1 has requests in flight: all three are used up before
        // r2 asks, so r2 gets the default and its new-user.
        for (int i = 0; i < 3; ++i)
            f.backend.enqueue(
                u"orvex-api/reseller/users.php"_s, FakeReply::success(viewJson(u"users"_s, u"old-user"_s)).after(30s));
        f.backend.setDefault(
            u"orvex-api/reseller/users.php"_s, FakeReply::success(viewJson(u"users"_s, u"new-user"_s)));
        auto& c = quietSession(f);
        auto prefetch = subscribersOf(c).prefetchSubscriberViews();
        QTRY_COMPARE(f.backend.count(u"orvex-api/reseller/users.php"_s), 3);
        // Started but not awaited yet, so the prefetch of r1 is still open when the router changes
        // and has to notice this on its own.
        auto switched = c.selectRouter(RouterEntry{u"r2"_s, u"Second"_s, {}});
        await(std::move(prefetch));
        await(std::move(switched));
        // Three requests for r1 plus nine for r2 make 12. If r1's prefetch had gone on after the
        // switch, the count would go beyond that.
        QTRY_COMPARE(f.backend.count(u"orvex-api/reseller/users.php"_s),
            12); // r2's own nine
        QTRY_COMPARE(readSubscriberViews(*f.store->prefs(), u"r2"_s).size(), 9);
        QVERIFY(readSubscriberViews(*f.store->prefs(), u"r1"_s).isEmpty());
        // The store and the state are checked in the same way, as a late reply could slip into one
        // of them alone.
        for (const auto& cache : {readSubscriberViews(*f.store->prefs(), u"r2"_s), c.state().subscriberViews})
            for (const SubscriberView& v : cache)
                QCOMPARE(v.users.value(0).username, u"new-user"_s);
    }

    // A change that could not be sent is kept on disk under the user's id and goes out together
    // with the next one.
    void uiPrefsFailingThenSucceedingLoseNothing()
    {
        ControllerFixture f;
        auto& c = quietSession(f);
        f.backend.enqueue(kPrefs, FakeReply::failure(u"down"_s, 500));
        await(AppControllerTest::syncUiPrefs(c, JsonObject{{"traffic_iface|r1", "ether1"}}));
        // The stored text is the pending change itself as JSON, so the exact string is compared.
        QCOMPARE(
            f.store->text(u"ui_prefs_pending_v1:15"_s), std::make_optional(u"{\"traffic_iface|r1\":\"ether1\"}"_s));

        f.backend.enqueue(kPrefs, FakeReply::success(js("{'prefs':{}}")));
        await(AppControllerTest::syncUiPrefs(c, JsonObject{{"hero_style", "neon"}}));
        const RecordedRequest sent = f.backend.requestsTo(kPrefs).last();
        QCOMPARE(sent.method, QByteArray("POST"));
        // One request carries both changes, the kept one first and the new one after it. Sending
        // hero_style alone would lose the interface chosen while the server was down.
        QCOMPARE(sent.jsonMember("prefs"), u"{\"traffic_iface|r1\":\"ether1\",\"hero_style\":\"neon\"}"_s);
        // The kept copy is removed once the server has accepted it; otherwise it would be sent
        // again later and could overwrite a newer choice.
        QVERIFY(!f.store->text(u"ui_prefs_pending_v1:15"_s));
    }

    // Calls that overlap are handled one after the other. The danger is a success that clears the
    // pending store while another call's change is in it.
    void overlappingUiPrefSyncsKeepAFailedChange()
    {
        ControllerFixture f;
        auto& c = quietSession(f);
        // The first post succeeds late; the second, started meanwhile, fails. Its
        // change must stay pending rather than be wiped by the first call's
        // success.
        f.backend.enqueue(kPrefs, FakeReply::success(js("{'prefs':{}}")).after(5s));
        f.backend.enqueue(kPrefs, FakeReply::failure(u"down"_s, 500));
        // Neither call is awaited before the next begins, which is what makes them overlap.
        auto first = AppControllerTest::syncUiPrefs(c, JsonObject{{"chart_style", "wave"}});
        auto second = AppControllerTest::syncUiPrefs(c, JsonObject{{"hero_style", "neon"}});
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(f.backend.count(kPrefs), 2);
        // The first request holds its own change alone, although the second call was made before
        // the answer came.
        QCOMPARE(f.backend.requestsTo(kPrefs).first().jsonMember("prefs"), u"{\"chart_style\":\"wave\"}"_s);
        // After one success and one failure exactly the failed change remains, ready for the calls
        // that follow.
        QCOMPARE(f.store->text(u"ui_prefs_pending_v1:15"_s), std::make_optional(u"{\"hero_style\":\"neon\"}"_s));

        // Three at once go out in call order: the empty one flushes what the
        // failed one kept, the last sends only its own change.
        f.backend.enqueue(kPrefs, FakeReply::failure(u"down"_s, 500).after(5s));
        // The replies match the calls by order: the third call gets the late failure, the fourth
        // and the fifth a success.
        f.backend.enqueue(kPrefs, FakeReply::success(js("{'prefs':{}}")));
        f.backend.enqueue(kPrefs, FakeReply::success(js("{'prefs':{}}")));
        auto third = AppControllerTest::syncUiPrefs(c, JsonObject{{"traffic_iface|r1", "ether1"}});
        // An empty change is not pointless: it sends whatever is still pending, here the text that
        // the third call could not deliver.
        auto fourth = AppControllerTest::syncUiPrefs(c, JsonObject());
        auto fifth = AppControllerTest::syncUiPrefs(c, JsonObject{{"chart_style", "ecg"}});
        await(std::move(third));
        await(std::move(fourth));
        await(std::move(fifth));
        const auto sent = f.backend.requestsTo(kPrefs);
        QCOMPARE(sent.size(), 5);
        // The hero style left from the second call plus the interface from the third. Requests 2
        // and 3 carry the same text, since the fourth call repeats what the third failed to send.
        const QString kept = u"{\"hero_style\":\"neon\",\"traffic_iface|r1\":\"ether1\"}"_s;
        QCOMPARE(sent.value(2).jsonMember("prefs"), kept);
        QCOMPARE(sent.value(3).jsonMember("prefs"), kept);
        // By now the fourth call has cleared the pending store, so the last request holds nothing
        // but its own change.
        QCOMPARE(sent.value(4).jsonMember("prefs"), u"{\"chart_style\":\"ecg\"}"_s);
        QVERIFY(!f.store->text(u"ui_prefs_pending_v1:15"_s));
    }

    // start() gets no user here, so there is no account the preference could belong to; the call
    // must end without a request.
    void signedOutChangeIsNeitherSentNorKept()
    {
        ControllerFixture f;
        auto& c = f.start();
        await(AppControllerTest::syncUiPrefs(c, JsonObject{{"hero_style", "neon"}}));
        QCOMPARE(f.backend.count(kPrefs), 0);
    }

    // Merges the server's preferences with those on the device. Where both have a key the server
    // wins, and a key that the server lacks is uploaded from here.
    void loadUiPrefsServerWinsAndLocalFillsGaps()
    {
        ControllerFixture f;
        f.store->setText(u"live_traffic_iface:r1"_s, u"ether9"_s);
        // The server's reply has a hero_device entry with an empty id. It still counts as held by
        // the server, so dev-1 must not appear in the upload.
        f.store->setText(u"el_hero_device_id_v1:15"_s, u"dev-1"_s);
        auto& c = quietSession(f);
        AppSettings look = c.state().appSettings;
        look.chartStyle = u"wave"_s;
        c.setAppSettings(look);
        // The first reply answers the load, the second the upload that follows from it.
        f.backend.enqueue(kPrefs,
            FakeReply::success(js("{'prefs':{'hero_style':'neon','traffic_iface|r1':'"
                                  "ether2','hero_device|15':{'id':'','name':'x'}}}")));
        f.backend.enqueue(kPrefs, FakeReply::success(js("{'prefs':{}}")));
        // Read before the load because the counter is not tied to this controller and may have
        // moved in earlier tests; only the difference of one is checked.
        const int revision = AppControllerTest::uiPrefsRevision();
        await(AppControllerTest::loadUiPrefs(c));
        QCOMPARE(c.state().appSettings.heroStyle, u"neon"_s);
        // The local ether9 gives way to the server's ether2 in the store too.
        QCOMPARE(f.store->text(u"live_traffic_iface:r1"_s), std::make_optional(u"ether2"_s));
        QCOMPARE(AppControllerTest::uiPrefsRevision(), revision + 1);
        // Only the chart style is uploaded: the server holds the other keys.
        QCOMPARE(f.backend.requestsTo(kPrefs).last().jsonMember("prefs"), u"{\"chart_style\":\"wave\"}"_s);
    }

    // Each text falls back on its own. In a reply that succeeds, a filled text is kept, an empty
    // one and a missing one are replaced by the app's default; without a usable reply all three
    // are defaults.
    void whatsAppTemplatesFallBackToDefaults_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("serverAnswers");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("sendOnClear");
        QTest::addColumn<QString>("clear");
        // The request is left out when the role has no right to send messages, and the defaults
        // are used at once.
        QTest::newRow("collector without send_messages") << u"collector"_s << true << 0 << false << QString();
        QTest::newRow("manager, server keeps its text") << u"admin"_s << true << 1 << true << u"Paid, thanks"_s;
        QTest::newRow("manager, request fails") << u"admin"_s << false << 1 << false << QString();
        // An unknown role is not held back from asking, so the row expects the same result as for
        // the manager.
        QTest::newRow("role the app does not know") << QString() << true << 1 << true << u"Paid, thanks"_s;
    }
    void whatsAppTemplatesFallBackToDefaults()
    {
        QFETCH(QString, role);
        QFETCH(bool, serverAnswers);
        QFETCH(int, requests);
        QFETCH(bool, sendOnClear);
        QFETCH(QString, clear);
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        const QString path = u"orvex-api/whatsapp/get_settings.php"_s;
        // One reply covers the three cases: clear_template is filled, partial_template is empty
        // and reminder_template is absent.
        f.backend.enqueue(path,
            serverAnswers ? FakeReply::success(js("{'send_on_clear':true,'clear_template':'Paid, "
                                                  "thanks','partial_template':''}"))
                          : FakeReply::failure(u"down"_s, 500));
        // quietSession() always signs in the manager, so the session is started by hand to bring
        // in the role from the row.
        auto& c = f.start(u"tok"_s, u"r1"_s, SessionUser::fromJson(userJson(u"15"_s, role).get_object()));

        await(whatsAppTemplatesOf(c).load());

        QCOMPARE(f.backend.count(path), requests);
        const WhatsAppTemplates& t = whatsAppTemplatesOf(c).templates();
        // True even after a failure or without a request: loaded says that the texts are ready for
        // use, not that the server supplied them.
        QVERIFY(whatsAppTemplatesOf(c).loaded());
        QCOMPARE(t.sendOnClear, sendOnClear);
        QCOMPARE(t.clearTemplate, clear.isEmpty() ? appText(u"en"_s, "default_clear_template") : clear);
        QCOMPARE(t.partialTemplate, appText(u"en"_s, "default_partial_template"));
        QCOMPARE(t.reminderTemplate, appText(u"en"_s, "default_reminder_template"));
    }

    // The state holds exactly what was sent (not the reply); a failure reaches the screen.
    void whatsAppTemplatesSave_data()
    {
        QTest::addColumn<QString>("routerId");
        QTest::addColumn<bool>("serverAnswers");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("stateChanged");
        QTest::addColumn<NoticeKind>("notice");
        QTest::newRow("saved") << u"r1"_s << true << 1 << true << NoticeKind::success;
        QTest::newRow("refused") << u"r1"_s << false << 1 << false << NoticeKind::error;
        // Without a router the save ends early and posts nothing. The notice kind in this row is a
        // filler, as the test returns before comparing it.
        QTest::newRow("no router") << QString() << true << 0 << false << NoticeKind::info;
    }
    void whatsAppTemplatesSave()
    {
        QFETCH(QString, routerId);
        QFETCH(bool, serverAnswers);
        QFETCH(int, requests);
        QFETCH(bool, stateChanged);
        QFETCH(NoticeKind, notice);
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        const QString path = u"orvex-api/whatsapp/save_settings.php"_s;
        // The server answers with a text of its own, "server text", so taking over the reply
        // instead of what was sent would show in the state. The refusal brings a message that must
        // reach the user.
        f.backend.enqueue(path,
            serverAnswers ? FakeReply::success(js("{'send_on_clear':false,'clear_template':'server text'}"))
                          : FakeReply::failure(u"Templates locked"_s, 422));
        auto& c = f.start(u"tok"_s, routerId, manager());
        const WhatsAppTemplates before = whatsAppTemplatesOf(c).templates();
        const WhatsAppTemplates sent{true, u"Cleared {name}"_s, u"Owe {total}"_s, true, u"{paid} / {paid_total}"_s};

        await(whatsAppTemplatesOf(c).save(sent));

        QCOMPARE(f.backend.count(path), requests);
        // Holds for all three rows: a save that was refused or not sent must not leave the screen
        // in its saving state.
        QVERIFY(!whatsAppTemplatesOf(c).saving());
        QCOMPARE(whatsAppTemplatesOf(c).templates(), stateChanged ? sent : before);
        if (requests == 0) {
            QVERIFY(f.postedNotices().isEmpty());
            return;
        }
        const auto request = f.backend.requestsTo(path).last();
        QStringList names;
        // Cuts each form field at the first "=", leaving the name. The comparison below therefore
        // fixes both the set of fields and their order.
        for (const QString& field : request.fields())
            names.append(field.section(u'=', 0, 0));
        QCOMPARE(names,
            (QStringList{u"router_id"_s, u"send_on_clear"_s, u"clear_template"_s, u"reminder_template"_s,
                u"send_on_partial"_s, u"partial_template"_s}));
        QCOMPARE(request.field(u"router_id"_s), routerId);
        QCOMPARE(request.field(u"partial_template"_s), sent.partialTemplate);
        const Notice told = f.postedNotices().last();
        QCOMPARE(told.kind, notice);
        QVERIFY(told.shown());
        // A success shows the app's own text, a refusal the server's wording unchanged.
        QCOMPARE(*told.text, serverAnswers ? appText(u"en"_s, "settings_saved") : u"Templates locked"_s);
    }

    // Texts loaded for one router and saved after the router changed go to the router they were
    // loaded for, and do not become the new router's texts.
    void whatsAppTemplatesSaveGoesToTheRouterTheyWereLoadedFor()
    {
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"el-9"_s, {})));
        const QString get = u"orvex-api/whatsapp/get_settings.php"_s;
        const QString save = u"orvex-api/whatsapp/save_settings.php"_s;
        // The first load, for r1, takes the queued text A; the load after the router change gets
        // text B from the default.
        f.backend.enqueue(get, FakeReply::success(js("{'reminder_template':'A reminder'}")));
        f.backend.setDefault(get, FakeReply::success(js("{'reminder_template':'B reminder'}")));
        f.backend.setDefault(save, FakeReply::success(js("{}")));
        auto& c = quietSession(f);
        auto& feed = whatsAppTemplatesOf(c);
        await(feed.load());
        // Has to be remembered before the router changes, because loadedRouterId() moves to el-9
        // with the next load.
        const QString loadedFor = feed.loadedRouterId();
        QCOMPARE(loadedFor, u"r1"_s);

        await(c.setActiveRouterId(u"el-9"_s));
        // The texts of the new router arrive after the switch itself, so the save waits for them.
        // Only then can it be seen that it does not overwrite them.
        QTRY_COMPARE(whatsAppTemplatesOf(c).templates().reminderTemplate, u"B reminder"_s);
        await(feed.save(WhatsAppTemplates{false, u"c"_s, u"A edited"_s, false, u"p"_s}, loadedFor));

        // The edited text goes to r1, the router passed along with it, although el-9 is active by
        // now.
        QCOMPARE(f.backend.requestsTo(save).last().field(u"router_id"_s), u"r1"_s);
        QCOMPARE(whatsAppTemplatesOf(c).templates().reminderTemplate, u"B reminder"_s);
        QCOMPARE(feed.loadedRouterId(), u"el-9"_s);
    }

    // The texts belong to the router and the account they were loaded for: another router's wait
    // for their own load (the receipts keep the last ones meanwhile), and none outlive a sign-out.
    void whatsAppTemplatesFollowTheRouterAndTheSession()
    {
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"el-9"_s, {})));
        f.backend.setDefault(u"orvex-api/auth/logout.php"_s, FakeReply::success(JsonObject()));
        const QString get = u"orvex-api/whatsapp/get_settings.php"_s;
        f.backend.enqueue(get, FakeReply::success(js("{'send_on_clear':true,'clear_template':'A paid'}")));
        f.backend.setDefault(get, FakeReply::success(js("{'clear_template':'B paid'}")));
        auto& c = quietSession(f);
        auto& feed = whatsAppTemplatesOf(c);
        await(feed.load());
        QVERIFY(feed.loaded());

        // Not awaited yet, so the state between the change of router and the new load can be
        // checked on the next lines.
        auto switching = c.setActiveRouterId(u"el-9"_s);
        QVERIFY(!feed.loaded());
        // loaded() is already false while the old text is still readable: a screen can tell that
        // the texts are not the new router's, and a receipt is not left without one.
        QCOMPARE(feed.templates().clearTemplate, u"A paid"_s);
        await(std::move(switching));
        QTRY_VERIFY(feed.loaded());
        QCOMPARE(feed.templates().clearTemplate, u"B paid"_s);
        QCOMPARE(feed.loadedRouterId(), u"el-9"_s);

        await(c.signOut());
        QVERIFY(!feed.loaded());
        // After the sign-out the feed is back at an empty WhatsAppTemplates, so the next user does
        // not see the texts of the previous one.
        QCOMPARE(feed.templates(), WhatsAppTemplates{});
        QVERIFY(feed.loadedRouterId().isEmpty());
    }

    void failingPanelSyncStillLoadsTheDebts()
    {
        ControllerFixture f;
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"el-9"_s, {u"ali"_s})));
        auto& c = quietSession(f);
        // The co_return after the throw makes this lambda a coroutine. The exception is thereby
        // stored in the task and comes out where the task is awaited, as with a real sync that
        // fails.
        debtsOf(c.registry()).setPanelDebtsSync([](bool) -> QCoro::Task<> {
            throw std::runtime_error("panel unreachable");
            co_return;
        });
        await(c.setActiveRouterId(u"el-9"_s));
        // The failure must not leave the list in its loading state, and the debts request goes out
        // in spite of it.
        QVERIFY(!debtsOf(c.registry()).state().loading);
        QCOMPARE(debtsOf(c.registry()).state().debts.size(), 1);
        const auto debtsRequest = f.backend.requestsTo(kDebts).last();
        QCOMPARE(debtsRequest.method, QByteArray("GET"));
        QCOMPARE(debtsRequest.queryValue(u"router_id"_s), u"el-9"_s);
        // The id el-9 makes the request name earthlink as its system; the backend is told both the
        // router and the system it belongs to.
        QCOMPARE(f.backend.requestsTo(kDebts).last().header("X-Orvex-System"), QByteArray("earthlink"));
    }

    void debtsOfPreviousRouterAreNotShown()
    {
        ControllerFixture f;
        // The late reply belongs to r1's request. Once that one is under way, the default answers
        // el-9 with the debtor "new".
        f.backend.enqueue(kDebts, FakeReply::success(debtsJson(u"r1"_s, {u"old"_s})).after(5s));
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"el-9"_s, {u"new"_s})));
        auto& c = quietSession(f);
        auto first = debtsOf(c.registry()).refreshDebts(true);
        QTRY_COMPARE(f.backend.count(kDebts), 1);
        await(c.setActiveRouterId(u"el-9"_s));
        // Awaited after the switch, so the old reply has been dealt with before the list is read.
        await(std::move(first));
        QCOMPARE(debtsOf(c.registry()).state().debts.value(0).username, u"new"_s);
        // The reply is not written under its own router r1 either, where it would turn up on a
        // later visit.
        QVERIFY(!readDebtsCache(*f.store->prefs(), u"r1"_s, c.currentUserId()));
    }

    void subscriberCardsMarkTheOwnRoutersDebtors()
    {
        ControllerFixture f;
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"r1"_s, {u"ali"_s})));
        auto& c = quietSession(f);
        SubscribersNotifier& subscribers = subscribersOf(c);
        // Connected before the refresh, so the signal sent during the load is not missed.
        QSignalSpy told(&subscribers, &SubscribersNotifier::debtTextsChanged);
        await(debtsOf(c.registry()).refreshDebts(true));
        QVERIFY(!told.isEmpty());
        // The text is the debtor's amount ready for the card, with the thousands separated, keyed
        // by user name.
        QCOMPARE(subscribers.debtTexts(), (QHash<QString, QString>{{u"ali"_s, u"10,000"_s}}));
        // The same list again (a search, a sort) makes nothing new.
        told.clear();
        debtsOf(c.registry()).setSearchText(u"al"_s);
        QVERIFY(told.isEmpty());
        // A panel account's debtors are another router's: the own subscribers' cards mark nothing.
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"el-9"_s, {u"ali"_s})));
        // The panel account has a debtor of the same name, ali, so matching by name alone would
        // mark the wrong subscriber.
        await(c.setActiveRouterId(u"el-9"_s));
        QVERIFY(!told.isEmpty());
        QVERIFY(subscribers.debtTexts().isEmpty());
        // An empty id leaves the panel account again, and the own subscribers' marks return.
        await(c.setActiveRouterId(QString()));
        QCOMPARE(subscribers.debtTexts().value(u"ali"_s), u"10,000"_s);
    }

    // The waiting time between fetches runs per system. The second orvex call is held back while
    // earthlink goes through, which makes two requests; the forced call ignores the limit and
    // makes three.
    void announcementsAreThrottledPerSystem()
    {
        ControllerFixture f(1.0);
        auto& c = quietSession(f);
        const QString path = u"orvex-api/admin/announcements.php"_s;
        await(c.registry().part<AnnouncementFeed>()->refresh(false, u"orvex"_s));
        await(c.registry().part<AnnouncementFeed>()->refresh(false, u"orvex"_s));
        await(c.registry().part<AnnouncementFeed>()->refresh(false, u"earthlink"_s));
        QCOMPARE(f.backend.count(path), 2);
        await(c.registry().part<AnnouncementFeed>()->refresh(true, u"orvex"_s));
        QCOMPARE(f.backend.count(path), 3);
        QCOMPARE(f.backend.requestsTo(path).last().queryValue(u"system"_s), u"orvex"_s);
    }

    // The shell's one way to change tabs: who may open which tab, what is remembered, and the
    // dashboard load that the reseller tab starts.
    void setTabFollowsTheRoleRules_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("viewDevices");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("expectedTab");
        QTest::addColumn<bool>("quietNotice");
        QTest::newRow("manager to devices") << u"admin"_s << false << u"devices"_s << u"devices"_s << false;
        // A missing right and a missing role are refused differently: the collector stays on debts
        // and gets a notice, while the manager who asks for the admin tab two rows below stays
        // there without one.
        QTest::newRow("collector without the right") << u"collector"_s << false << u"devices"_s << u"debts"_s << true;
        QTest::newRow("collector with the right") << u"collector"_s << true << u"devices"_s << u"devices"_s << false;
        QTest::newRow("manager to admin") << u"admin"_s << false << u"admin"_s << u"debts"_s << false;
        QTest::newRow("super admin to admin") << u"super_admin"_s << false << u"admin"_s << u"admin"_s << false;
        QTest::newRow("manager to reseller") << u"admin"_s << false << u"reseller"_s << u"reseller"_s << false;
    }
    void setTabFollowsTheRoleRules()
    {
        QFETCH(QString, role);
        QFETCH(bool, viewDevices);
        QFETCH(QString, tab);
        QFETCH(QString, expectedTab);
        QFETCH(bool, quietNotice);
        ControllerFixture f(1.0);
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(u"orvex-api/reseller/dashboard.php"_s, FakeReply::success(dashboardJson(u"R1"_s)));
        SessionUser user = SessionUser::fromJson(userJson(u"15"_s, role).get_object());
        // Set explicitly in each row, also as false, so the result does not depend on what
        // userJson() gives the role.
        user.permissions.insert(u"view_devices"_s, viewDevices);
        auto& c = f.start(u"tok"_s, u"r1"_s, user);
        // Gives every row the same starting point: a refused change must leave exactly this tab in
        // the state.
        c.setTab(AppTab::debts);
        const int dashboardsBefore = f.backend.count(u"orvex-api/reseller/dashboard.php"_s);
        // Notices from the start-up would spoil the count, so the list is emptied right before the
        // change under test.
        f.notices->clear();

        // value() throws for a name that is not a tab, so a misspelt row fails instead of testing
        // some other tab.
        c.setTab(enumFromName<AppTab>(tab).value());
        QCOMPARE(enumName(c.state().currentTab), expectedTab);
        // The stored tab follows the one actually opened. A refused tab must not be remembered, or
        // the next start would try to open it.
        QCOMPARE(f.store->text(u"last_tab"_s).value_or(QString()), expectedTab);
        const QList<Notice> notices = f.postedNotices();
        QCOMPARE(notices.size(), quietNotice ? 1 : 0);
        if (quietNotice) {
            // A refusal, shown as one: a visible warning, never a success.
            QVERIFY(notices.first().shown());
            QCOMPARE(notices.first().kind, NoticeKind::warning);
            QCOMPARE(notices.first().text.value_or(QString()), u"This option isn't enabled for your account"_s);
        }
        // The load is started by opening the reseller tab and is not finished when setTab()
        // returns, hence the wait for one request more than before.
        if (expectedTab == u"reseller" && tab == u"reseller")
            QTRY_VERIFY(f.backend.count(u"orvex-api/reseller/dashboard.php"_s) > dashboardsBefore);
    }
};

QTEST_GUILESS_MAIN(TestControllerData)
#include "tst_controller_data.moc"
