/*
 * Scripts replies on a fake backend, waits for the API's coroutines with QCoro::waitFor and
 * compares both the decoded result and the request the backend recorded. A reply is either the
 * default of its path or taken from a queue, and in the queued tests the order of the calls is
 * part of what is checked. The backend and the API are made anew for each slot and data row, so
 * scripted replies and request counts do not carry over. The last test puts a session and a
 * RoutingSwitchesState on the same client and follows its view, its signal and its requests from
 * one reply to the next.
 */
#include "app/net/session_context.h"
#include "app/routers/routers_api.h"
#include "app/routers/routing_switches_state.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Fixtures are written with single quotes to keep the C++ literals free of escapes: {'id':'7'} is
// parsed as {"id":"7"}. Every single quote is replaced, so a fixture text cannot hold an
// apostrophe. A text that does not parse ends the whole test program through qFatal, since it is a
// mistake in the test and not a result.
JsonValue parsed(const char* text)
{
    auto v = parseJson(QByteArray(text).replace('\'', '"'));
    if (!v)
        qFatal("bad fixture: %s", text);
    return *v;
}

// Keeps the order of the parts and any repeated name, so comparing with a list checks the order
// and the absence of extra fields as well as their presence.
QStringList fieldNames(const RecordedRequest& request)
{
    QStringList names;
    for (const MultipartPart& part : request.parts)
        names.append(part.name);
    return names;
}

} // namespace

// The router endpoints against a scripted server: the reply shapes they accept, the fields they
// send and the replies that make them fail.
class TestRoutersApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    // Its client is configured with the backend's address, so it is declared after the backend and
    // goes before it.
    std::unique_ptr<RoutersApi> api;

private slots:
    // Qt Test runs this before every slot and again for every data row.
    void init()
    {
        backend = std::make_unique<FakeBackend>();
        api = std::make_unique<RoutersApi>(BackendClient::configure(backend->baseUrl(), [] { return u"t"_s; }));
    }
    void cleanup()
    {
        // The client goes first, while the server it talks to still exists.
        api.reset();
        backend.reset();
    }

    // A member that is missing or null becomes an empty text, so a router of nulls still gives the
    // entry "||". A missing or null list gives no entry at all and is not an error.
    void readsTheRouterListInEveryShape_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected"); // id|name|ip per router
        QTest::newRow("texts") << QByteArray("{'routers':[{'id':'7','name':'Main','ip_address':'10.0.0.1'}]}")
                               << QStringList{u"7|Main|10.0.0.1"_s};
        // The number 12 comes back as the text "12", and the address that the reply lacks leaves
        // the part after the second bar empty.
        QTest::newRow("number id, missing address")
            << QByteArray("{'routers':[{'id':12,'name':'Branch','api_username':'x'}]}") << QStringList{u"12|Branch|"_s};
        QTest::newRow("null members") << QByteArray("{'routers':[{'id':null,'name':null,'ip_address':null}]}")
                                      << QStringList{u"||"_s};
        QTest::newRow("routers missing") << QByteArray("{}") << QStringList();
        QTest::newRow("routers null") << QByteArray("{'routers':null}") << QStringList();
        // The ids come as b, a: a reader that sorted by id or name would fail this row.
        QTest::newRow("order kept") << QByteArray("{'routers':[{'id':'b','name':'B'},{'id':'a','name':'A'}]}")
                                    << QStringList{u"b|B|"_s, u"a|A|"_s};
    }
    void readsTheRouterListInEveryShape()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        // The rows hold the raw single-quoted text; it is parsed only here, so a bad fixture shows
        // up when its own row runs.
        backend->setDefault(u"orvex-api/router/list.php"_s, FakeReply::success(parsed(data.constData())));
        const auto result = QCoro::waitFor(api->routers());
        // QVERIFY leaves the slot on a failure, so value() below is reached only with a success.
        QVERIFY(result.isSuccess());
        QStringList got;
        for (const Router& r : result.value().routers)
            got.append(r.id + u'|' + r.name + u'|' + r.ipAddress);
        QCOMPARE(got, expected);
        QCOMPARE(backend->last().method, QByteArray("GET"));
    }

    // The counterpart of the lenient rows above: null or nothing in place of a list is accepted,
    // but a value of another kind fails the whole read. An element that is not an object is not
    // skipped either.
    void malformedListsFailWithTheParseError_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("routers not a list") << u"orvex-api/router/list.php"_s << QByteArray("{'routers':{'id':'1'}}");
        QTest::newRow("router not an object") << u"orvex-api/router/list.php"_s << QByteArray("{'routers':[1,2]}");
        QTest::newRow("logs not a list") << u"orvex-api/router/logs.php"_s << QByteArray("{'logs':'none'}");
        QTest::newRow("log line not an object") << u"orvex-api/router/logs.php"_s << QByteArray("{'logs':['x']}");
        // An array stands where the group's object belongs. A null group is accepted, as the
        // validation test below shows.
        QTest::newRow("group not an object")
            << u"orvex-api/router/validate_settings.php"_s << QByteArray("{'profiles':[1]}");
    }
    void malformedListsFailWithTheParseError()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, data);
        backend->setDefault(path, FakeReply::success(parsed(data.constData())));
        // The three calls give results of different types, so each branch copies out only its
        // error for the common checks at the end.
        ApiError error;
        // The end of the path picks the call. A row with a path that matches neither ending goes
        // to validateRouterSettings(), so a further endpoint needs its own branch.
        if (path.endsWith(u"list.php"_s)) {
            const auto r = QCoro::waitFor(api->routers());
            QVERIFY(r.isFailure());
            error = r.error();
        } else if (path.endsWith(u"logs.php"_s)) {
            const auto r = QCoro::waitFor(api->routerLogs(u"7"_s));
            QVERIFY(r.isFailure());
            error = r.error();
        } else {
            const auto r = QCoro::waitFor(api->validateRouterSettings(u"7"_s));
            QVERIFY(r.isFailure());
            error = r.error();
        }
        // The reply itself was a success, so there is no HTTP status to report: a failure found
        // while reading the data has code 0, unlike the refused agent commands below, whose code
        // is their HTTP status.
        QCOMPARE(error.code, 0);
        QVERIFY(!error.message.isEmpty());
    }

    // Setting the default of the same path again replaces its reply, which lets the connection
    // test be asked twice with different data.
    void readsTestResultsValidationAndLogsLeniently()
    {
        backend->setDefault(u"orvex-api/router/test_connection.php"_s,
            FakeReply::success(parsed("{'reachable':1,'latency_ms':'12','identity':5,'board_name':'hAP'}")));
        auto test = QCoro::waitFor(api->testRouterConnection(u"1.1.1.1"_s, u"admin"_s, u"p"_s));
        QVERIFY(test.isSuccess());
        QCOMPARE(test.value().reachable, false); // only the JSON true counts
        QCOMPARE(test.value().latencyMs, 0); // only a number counts
        // Texts are read more freely than flags and numbers here: the number 5 becomes "5".
        QCOMPARE(test.value().identity, u"5"_s);
        QCOMPARE(test.value().boardName, u"hAP"_s);

        backend->setDefault(u"orvex-api/router/test_connection.php"_s,
            FakeReply::success(parsed("{'reachable':true,'latency_ms':7.9}")));
        test = QCoro::waitFor(api->testRouterConnection(u"1.1.1.1"_s, u"admin"_s, u"p"_s));
        QCOMPARE(test.value().reachable, true);
        // The fraction is cut off, not rounded: 7.9 gives 7.
        QCOMPARE(test.value().latencyMs, 7);

        backend->setDefault(u"orvex-api/router/validate_settings.php"_s,
            FakeReply::success(parsed("{'all_ok':1,'profiles':{'required':['A','b'],'present':['A'],'missing':['b'],"
                                      "'count_total':'3'},'pools':null,'router':{'name':'R','ip':'1.2.3.4'}}")));
        const auto validation = QCoro::waitFor(api->validateRouterSettings(u"7"_s));
        QVERIFY(validation.isSuccess());
        // The reply says 1, and as with reachable only the JSON true would count.
        QCOMPARE(validation.value().allOk, false);
        QCOMPARE(validation.value().profiles.missing, QStringList{u"b"_s});
        // count_total came as the text '3', which is not taken for a number, so the count stays 0.
        QCOMPARE(validation.value().profiles.countTotal, 0);
        // A null group and a group the reply does not have, queueTypes below, both end as a
        // default-constructed group, so neither needs a check of its own by the caller.
        QCOMPARE(validation.value().pools, RouterCheckGroup());
        QCOMPARE(validation.value().queueTypes, RouterCheckGroup());
        QCOMPARE(validation.value().routerIp, u"1.2.3.4"_s);
        // The id travels in the query here, not as a form field as in update and delete.
        QCOMPARE(backend->last().queryValue(u"router_id"_s), u"7"_s);

        backend->setDefault(u"orvex-api/router/logs.php"_s,
            FakeReply::success(parsed("{'logs':[{'time':'10:00','topics':['system',3],'message':'m'},"
                                      "{'level':'warning','topics':null}],'count':2}")));
        const auto logs = QCoro::waitFor(api->routerLogs(u"7"_s));
        QVERIFY(logs.isSuccess());
        QCOMPARE(logs.value().logs.size(), 2);
        // The first line has no level, and "info" is filled in for it.
        QCOMPARE(logs.value().logs[0].level, u"info"_s);
        // Topics are converted one by one, so the number 3 among them becomes "3"; the null list
        // of the second line gives an empty one.
        QCOMPARE(logs.value().logs[0].topics, (QStringList{u"system"_s, u"3"_s}));
        QCOMPARE(logs.value().logs[1].level, u"warning"_s);
        QVERIFY(logs.value().logs[1].topics.isEmpty());
    }

    // The password keeps its outer spaces, and the empty monitor interface is still sent as a
    // field, so the form has the same five parts whatever was filled in.
    void addSendsAllFiveFieldsInOrder()
    {
        backend->setDefault(u"orvex-api/router/add.php"_s, FakeReply::success(parsed("{'id':9,'name':'Back'}")));
        const auto result = QCoro::waitFor(api->addRouter(u"N"_s, u"1.2.3.4"_s, u"admin"_s, u" pw "_s, QString()));
        QVERIFY(result.isSuccess());
        // The request said "N" and the reply "Back": the router returned is the one of the reply,
        // not an echo of the arguments.
        QCOMPARE(result.value().name, u"Back"_s);
        const RecordedRequest request = backend->last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(fieldNames(request),
            (QStringList{u"name"_s, u"ip_address"_s, u"api_username"_s, u"api_password"_s, u"monitor_interface"_s}));
        QCOMPARE(request.field(u"api_password"_s), u" pw "_s);
        QCOMPARE(request.field(u"monitor_interface"_s), u""_s);
    }

    // An empty password leaves api_password out of the form altogether, while two spaces count as
    // typed and are sent. The address is not among the fields of an update.
    void updateKeepsTheStoredPasswordWhenNoneIsTyped_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("blank keeps") << QString()
                                     << QStringList{
                                            u"router_id"_s, u"name"_s, u"api_username"_s, u"monitor_interface"_s};
        QTest::newRow("spaces replace") << u"  "_s
                                        << QStringList{u"router_id"_s, u"name"_s, u"api_username"_s, u"api_password"_s,
                                               u"monitor_interface"_s};
    }
    void updateKeepsTheStoredPasswordWhenNoneIsTyped()
    {
        QFETCH(QString, password);
        QFETCH(QStringList, fields);
        backend->setDefault(u"orvex-api/router/update.php"_s, FakeReply::success(parsed("{'name':'R'}")));
        const auto result = QCoro::waitFor(api->updateRouter(u"7"_s, u"R"_s, u"admin"_s, password, QString()));
        QVERIFY(result.isSuccess());
        // The whole list is compared, so an api_password sent with an empty value would fail the
        // first row too.
        QCOMPARE(fieldNames(backend->last()), fields);
        QCOMPARE(backend->last().field(u"monitor_interface"_s), u""_s);
    }

    // Unlike add, an empty argument drops its field, down to a form without parts. The reply {}
    // still reads as a success, because the members of a test result are optional.
    void connectionTestSendsOnlyWhatWasTyped()
    {
        backend->setDefault(u"orvex-api/router/test_connection.php"_s, FakeReply::success(parsed("{}")));
        QVERIFY(QCoro::waitFor(api->testRouterConnection(u"1.1.1.1"_s, u"admin"_s, QString())).isSuccess());
        QCOMPARE(fieldNames(backend->last()), (QStringList{u"ip_address"_s, u"api_username"_s}));
        QVERIFY(QCoro::waitFor(api->testRouterConnection({}, {}, {})).isSuccess());
        QVERIFY(fieldNames(backend->last()).isEmpty());
    }

    // The queue answers the three calls in the order below: success, refusal, gateway error.
    // Swapping two calls would hand each the reply meant for the other.
    void deleteSendsTheCodeAndReportsRefusals()
    {
        // Null data is enough for a success, since a delete has nothing to read from its reply.
        backend->enqueue(u"orvex-api/router/delete.php"_s, FakeReply::success(JsonValue(nullptr)));
        backend->enqueue(u"orvex-api/router/delete.php"_s, FakeReply::failure(u"  Wrong secret code  "_s, 403));
        backend->enqueue(u"orvex-api/router/delete.php"_s, FakeReply::failure(u"down"_s, 502));
        QVERIFY(QCoro::waitFor(api->deleteRouter(u"7"_s, u"1234"_s)).isSuccess());
        // last() is the newest request, so the fields are checked before the next delete is sent.
        QCOMPARE(fieldNames(backend->last()), (QStringList{u"router_id"_s, u"secret_code"_s}));
        QCOMPARE(backend->last().field(u"secret_code"_s), u"1234"_s);
        const auto refused = QCoro::waitFor(api->deleteRouter(u"7"_s, u"0000"_s));
        QVERIFY(refused.isFailure());
        // The reply's message has spaces around it; the error carries it trimmed.
        QCOMPARE(refused.error().message, u"Wrong secret code"_s);
        // A 403 is a decision of the backend and not an outage, whereas the 502 of the third call
        // counts as offline although a reply did arrive.
        QVERIFY(!refused.error().offline);
        const auto down = QCoro::waitFor(api->deleteRouter(u"7"_s, u"0000"_s));
        QVERIFY(down.error().offline);
    }

    // Flags are read differently here than in the router replies: the texts '1' and 'true' both
    // count as true.
    void pppReadsAreLenient()
    {
        backend->setDefault(u"orvex-api/reseller/user.php"_s,
            FakeReply::success(parsed("{'user':{'id':5,'username':'ali','disabled':'1','is_online':'true'},"
                                      "'profiles':['A',2]}")));
        const auto details = QCoro::waitFor(api->userDetails(u"7"_s, u"5"_s, QString()));
        QVERIFY(details.isSuccess());
        QCOMPARE(details.value().user.disabled, true);
        QCOMPARE(details.value().user.isOnline, true);
        QCOMPARE(details.value().profiles, (QStringList{u"A"_s, u"2"_s}));
        // The user name was passed empty, and the query then leaves the item out instead of
        // sending it without a value.
        QVERIFY(!backend->last().query.hasQueryItem(u"username"_s));

        backend->setDefault(u"orvex-api/reseller/user_status.php"_s,
            FakeReply::success(parsed("{'status':'online','data':{'rx_rate_bps':'12000','tx_rate_bps':'1.5',"
                                      "'session_rx_bytes':'1.5e6','address':'10.1.1.2'}}")));
        const auto status = QCoro::waitFor(api->userStatus(u"7"_s, u"ali"_s));
        QVERIFY(status.isSuccess());
        QVERIFY(status.value().online);
        QCOMPARE(status.value().rxRateBps, 12000);
        // Rates are whole numbers: '12000' is taken, while '1.5' is not whole and gives 0, not 1.
        // The session bytes are a floating value and accept '1.5e6' as 1500000.
        QCOMPARE(status.value().txRateBps, 0);
        QCOMPARE(status.value().sessionRxBytes, 1500000.0);
        QCOMPARE(backend->last().queryValue(u"username"_s), u"ali"_s);

        // No status, and a list where the data object belongs: the read still succeeds and reports
        // the user as offline.
        backend->setDefault(u"orvex-api/reseller/user_status.php"_s, FakeReply::success(parsed("{'data':[1]}")));
        const auto offline = QCoro::waitFor(api->userStatus(u"7"_s, u"ali"_s));
        QVERIFY(offline.isSuccess());
        QVERIFY(!offline.value().online);
    }

    // The agent command reads its reply itself, whatever the HTTP status: an object's status
    // decides, its data (or an empty map) comes back with the message in it.
    void agentCommandReadsItsOwnReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("expected"); // success: "message|groups"; failure: "code|message"
        // The digit after the bar tells whether the result has a member "groups"; an empty list
        // counts as present, so it is 1.
        QTest::newRow("data object") << 200 << QByteArray("{'status':'success','message':'Done','data':{'groups':[]}}")
                                     << true << u"Done|1"_s;
        // The list is replaced by an empty map, which leaves neither a message nor groups: "|0".
        QTest::newRow("data not an object") << 200 << QByteArray("{'status':'success','data':[1]}") << true << u"|0"_s;
        // The outer message overwrites the one inside data, so "inner" is lost.
        QTest::newRow("message of data replaced")
            << 200 << QByteArray("{'status':'success','message':'Top','data':{'message':'inner'}}") << true
            << u"Top|0"_s;
        QTest::newRow("refused with a message")
            << 500 << QByteArray("{'status':'error','message':'Router offline'}") << false << u"500|Router offline"_s;
        // Without a message the text is built from the HTTP status, 422 here.
        QTest::newRow("refused without one")
            << 422 << QByteArray("{'status':'error'}") << false << u"422|Request failed (HTTP 422)."_s;
        // The body is valid JSON but has no object to take a status from, so it fails with a fixed
        // message and the HTTP status as code.
        QTest::newRow("no object") << 502 << QByteArray("[1,2]") << false << u"502|Unexpected server response."_s;
    }
    void agentCommandReadsItsOwnReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, expected);
        backend->setDefault(u"orvex-api/agent/action.php"_s, FakeReply::json(parsed(body.constData()), status));
        // The extra pairs follow router_id and action in the order given, as the field list below
        // checks.
        const auto result = QCoro::waitFor(
            api->agentAction(u"7"_s, u"routing_switch_set"_s, {{u"key"_s, u"youtube"_s}, {u"on"_s, u"1"_s}}));
        // Compared before the branch: a wrong outcome ends the slot here, before value() or
        // error() is asked of a result that does not have it.
        QCOMPARE(result.isSuccess(), success);
        if (success)
            QCOMPARE(textOf(member(result.value(), "message")) + u'|'
                    + QString::number(member(result.value(), "groups") != nullptr),
                expected);
        else
            QCOMPARE(QString::number(result.error().code) + u'|' + result.error().message, expected);
        const RecordedRequest sent = backend->last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(fieldNames(sent), (QStringList{u"router_id"_s, u"action"_s, u"key"_s, u"on"_s}));
        QCOMPARE(sent.field(u"router_id"_s), u"7"_s);
    }

    // The service routing state: a read keeps the known groups in reply order; a switch marks its
    // group busy, takes the groups of its reply and says which way it went; a switch that fails
    // offline or with 404 reads the groups again and keeps its message on the group; every
    // command goes to the router current when it is sent.
    void routingSwitchesReadAndSwitch()
    {
        using namespace std::chrono_literals;
        ScaledClock clock(100.0);
        const QString path = u"orvex-api/agent/action.php"_s;
        SessionContext session(api->client()->context());
        session.set({api->client(), std::nullopt, RouterRef::fromId(u"7"_s), u"en"_s, true});
        RoutingSwitchesState state(session);
        // The view is loading from construction on, before load() has been called.
        QVERIFY(state.view().loading);

        // Three groups, of which "other" is not a known key and is dropped. The count comes as the
        // text '7' and is read as a number.
        backend->enqueue(path,
            FakeReply::success(parsed("{'groups':[{'key':'games','state':'mixed','count':'7'},{'key':'other'},"
                                      "{'key':'youtube','state':'on'}]}")));
        QCoro::waitFor(state.load(true));
        QVERIFY(!state.view().loading && !state.view().error);
        QCOMPARE(state.view().groups.size(), 2);
        QCOMPARE(state.view().groups.first().key, u"games"_s);
        QCOMPARE(state.view().groups.first().count, 7);
        // "mixed" counts as on, so games and youtube make 2.
        QCOMPARE(state.groupsOn(), 2);
        QCOMPARE(backend->last().field(u"action"_s), u"routing_switches_list"_s);

        QSignalSpy switched(&state, &RoutingSwitchesState::switched);
        // The delay keeps the reply outstanding long enough to see the busy group and to tap a
        // second time.
        backend->enqueue(path,
            FakeReply::success(parsed("{'groups':[{'key':'games','state':'mixed'},{'key':'youtube','state':'off'}]}"))
                .after(2000ms));
        // A copy, because the reply to the switch replaces the groups in the view.
        const RoutingSwitchGroup youtube = state.view().groups.last();
        // The task starts running at the call and not when it is awaited, so the group is already
        // busy on the next line.
        auto switching = state.toggle(youtube);
        QVERIFY(state.view().busyKeys.contains(u"youtube"_s));
        auto again = state.toggle(youtube); // a second tap while it runs sends nothing
        QCoro::waitFor(std::move(switching));
        // Two requests so far: the first load and one switch.
        QCOMPARE(backend->count(path), 2);
        QCOMPARE(backend->last().field(u"key"_s), u"youtube"_s);
        // The group was on, so the command asks for off, and the signal below carries false.
        QCOMPARE(backend->last().field(u"on"_s), u"0"_s);
        QVERIFY(state.view().busyKeys.isEmpty());
        QCOMPARE(state.view().groups.last().state, u"off"_s);
        QCOMPARE(switched.size(), 1);
        QCOMPARE(switched.first().first().toBool(), false);

        // A 404: the groups are read again (from router 9 now) and the failure stays under them.
        session.set({api->client(), std::nullopt, RouterRef::fromId(u"9"_s), u"en"_s, true});
        // Queued in the order they are used: the refusal answers the switch and the single group
        // answers the read that follows it.
        backend->enqueue(path, FakeReply::failure(u"Rule set missing"_s, 404));
        backend->enqueue(path, FakeReply::success(parsed("{'groups':[{'key':'games','state':'on'}]}")));
        QCoro::waitFor(state.toggle(state.view().groups.first()));
        // First load, first switch, refused switch, second read: the last two are sent[2] and
        // sent[3] below.
        QCOMPARE(backend->count(path), 4);
        const QList<RecordedRequest> sent = backend->requestsTo(path);
        QCOMPARE(sent[2].field(u"on"_s), u"1"_s); // "mixed" switches on
        QCOMPARE(sent[2].field(u"router_id"_s), u"9"_s);
        QCOMPARE(sent[3].field(u"action"_s), u"routing_switches_list"_s);
        // The second read replaces the list, so youtube, absent from its reply, is gone.
        QCOMPARE(state.view().groups.size(), 1);
        QCOMPARE(state.view().groups.first().state, u"on"_s);
        QCOMPARE(state.view().groupErrors.value(u"games"_s), u"Rule set missing"_s);
        // Still the one signal of the first switch: a refused switch emits none, even though the
        // read after it shows the group on.
        QCOMPARE(switched.size(), 1);

        // A failed read shows its message and keeps the groups.
        backend->enqueue(path, FakeReply::failure(u"Router offline"_s, 500));
        QCoro::waitFor(state.load(false));
        // Only the error changes: the group from the last good read stays in the view.
        QCOMPARE(state.view().error, std::optional<QString>(u"Router offline"_s));
        QCOMPARE(state.view().groups.size(), 1);
    }
};

// The endpoints need an event loop but no window system, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestRoutersApi)
#include "tst_routers_api.moc"
