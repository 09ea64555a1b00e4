#include "app/routers/routers_api.h"
#include "tests/support/fake_backend.h"

#include <QTest>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

JsonValue parsed(const char* text)
{
    auto v = parseJson(QByteArray(text).replace('\'', '"'));
    if (!v)
        qFatal("bad fixture: %s", text);
    return *v;
}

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
    std::unique_ptr<RoutersApi> api;

private slots:
    void init()
    {
        backend = std::make_unique<FakeBackend>();
        api = std::make_unique<RoutersApi>(BackendClient::configure(backend->baseUrl(), [] { return u"t"_s; }));
    }
    void cleanup()
    {
        api.reset();
        backend.reset();
    }

    void readsTheRouterListInEveryShape_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected"); // id|name|ip per router
        QTest::newRow("texts") << QByteArray("{'routers':[{'id':'7','name':'Main','ip_address':'10.0.0.1'}]}")
                               << QStringList{u"7|Main|10.0.0.1"_s};
        QTest::newRow("number id, missing address")
            << QByteArray("{'routers':[{'id':12,'name':'Branch','api_username':'x'}]}") << QStringList{u"12|Branch|"_s};
        QTest::newRow("null members") << QByteArray("{'routers':[{'id':null,'name':null,'ip_address':null}]}")
                                      << QStringList{u"||"_s};
        QTest::newRow("routers missing") << QByteArray("{}") << QStringList();
        QTest::newRow("routers null") << QByteArray("{'routers':null}") << QStringList();
        QTest::newRow("order kept") << QByteArray("{'routers':[{'id':'b','name':'B'},{'id':'a','name':'A'}]}")
                                    << QStringList{u"b|B|"_s, u"a|A|"_s};
    }
    void readsTheRouterListInEveryShape()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        backend->setDefault(u"orvex-api/router/list.php"_s, FakeReply::success(parsed(data.constData())));
        const auto result = QCoro::waitFor(api->routers());
        QVERIFY(result.isSuccess());
        QStringList got;
        for (const Router& r : result.value().routers)
            got.append(r.id + u'|' + r.name + u'|' + r.ipAddress);
        QCOMPARE(got, expected);
        QCOMPARE(backend->last().method, QByteArray("GET"));
    }

    void malformedListsFailWithTheParseError_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("routers not a list") << u"orvex-api/router/list.php"_s << QByteArray("{'routers':{'id':'1'}}");
        QTest::newRow("router not an object") << u"orvex-api/router/list.php"_s << QByteArray("{'routers':[1,2]}");
        QTest::newRow("logs not a list") << u"orvex-api/router/logs.php"_s << QByteArray("{'logs':'none'}");
        QTest::newRow("log line not an object") << u"orvex-api/router/logs.php"_s << QByteArray("{'logs':['x']}");
        QTest::newRow("group not an object")
            << u"orvex-api/router/validate_settings.php"_s << QByteArray("{'profiles':[1]}");
    }
    void malformedListsFailWithTheParseError()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, data);
        backend->setDefault(path, FakeReply::success(parsed(data.constData())));
        ApiError error;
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
        QCOMPARE(error.code, 0);
        QVERIFY(!error.message.isEmpty());
    }

    void readsTestResultsValidationAndLogsLeniently()
    {
        backend->setDefault(u"orvex-api/router/test_connection.php"_s,
            FakeReply::success(parsed("{'reachable':1,'latency_ms':'12','identity':5,'board_name':'hAP'}")));
        auto test = QCoro::waitFor(api->testRouterConnection(u"1.1.1.1"_s, u"admin"_s, u"p"_s));
        QVERIFY(test.isSuccess());
        QCOMPARE(test.value().reachable, false); // only the JSON true counts
        QCOMPARE(test.value().latencyMs, 0); // only a number counts
        QCOMPARE(test.value().identity, u"5"_s);
        QCOMPARE(test.value().boardName, u"hAP"_s);

        backend->setDefault(u"orvex-api/router/test_connection.php"_s,
            FakeReply::success(parsed("{'reachable':true,'latency_ms':7.9}")));
        test = QCoro::waitFor(api->testRouterConnection(u"1.1.1.1"_s, u"admin"_s, u"p"_s));
        QCOMPARE(test.value().reachable, true);
        QCOMPARE(test.value().latencyMs, 7);

        backend->setDefault(u"orvex-api/router/validate_settings.php"_s,
            FakeReply::success(parsed("{'all_ok':1,'profiles':{'required':['A','b'],'present':['A'],'missing':['b'],"
                                      "'count_total':'3'},'pools':null,'router':{'name':'R','ip':'1.2.3.4'}}")));
        const auto validation = QCoro::waitFor(api->validateRouterSettings(u"7"_s));
        QVERIFY(validation.isSuccess());
        QCOMPARE(validation.value().allOk, false);
        QCOMPARE(validation.value().profiles.missing, QStringList{u"b"_s});
        QCOMPARE(validation.value().profiles.countTotal, 0);
        QCOMPARE(validation.value().pools, RouterCheckGroup());
        QCOMPARE(validation.value().queueTypes, RouterCheckGroup());
        QCOMPARE(validation.value().routerIp, u"1.2.3.4"_s);
        QCOMPARE(backend->last().queryValue(u"router_id"_s), u"7"_s);

        backend->setDefault(u"orvex-api/router/logs.php"_s,
            FakeReply::success(parsed("{'logs':[{'time':'10:00','topics':['system',3],'message':'m'},"
                                      "{'level':'warning','topics':null}],'count':2}")));
        const auto logs = QCoro::waitFor(api->routerLogs(u"7"_s));
        QVERIFY(logs.isSuccess());
        QCOMPARE(logs.value().logs.size(), 2);
        QCOMPARE(logs.value().logs[0].level, u"info"_s);
        QCOMPARE(logs.value().logs[0].topics, (QStringList{u"system"_s, u"3"_s}));
        QCOMPARE(logs.value().logs[1].level, u"warning"_s);
        QVERIFY(logs.value().logs[1].topics.isEmpty());
    }

    void addSendsAllFiveFieldsInOrder()
    {
        backend->setDefault(u"orvex-api/router/add.php"_s, FakeReply::success(parsed("{'id':9,'name':'Back'}")));
        const auto result = QCoro::waitFor(api->addRouter(u"N"_s, u"1.2.3.4"_s, u"admin"_s, u" pw "_s, QString()));
        QVERIFY(result.isSuccess());
        QCOMPARE(result.value().name, u"Back"_s);
        const RecordedRequest request = backend->last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(fieldNames(request),
            (QStringList{u"name"_s, u"ip_address"_s, u"api_username"_s, u"api_password"_s, u"monitor_interface"_s}));
        QCOMPARE(request.field(u"api_password"_s), u" pw "_s);
        QCOMPARE(request.field(u"monitor_interface"_s), u""_s);
    }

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
        QCOMPARE(fieldNames(backend->last()), fields);
        QCOMPARE(backend->last().field(u"monitor_interface"_s), u""_s);
    }

    void connectionTestSendsOnlyWhatWasTyped()
    {
        backend->setDefault(u"orvex-api/router/test_connection.php"_s, FakeReply::success(parsed("{}")));
        QVERIFY(QCoro::waitFor(api->testRouterConnection(u"1.1.1.1"_s, u"admin"_s, QString())).isSuccess());
        QCOMPARE(fieldNames(backend->last()), (QStringList{u"ip_address"_s, u"api_username"_s}));
        QVERIFY(QCoro::waitFor(api->testRouterConnection({}, {}, {})).isSuccess());
        QVERIFY(fieldNames(backend->last()).isEmpty());
    }

    void deleteSendsTheCodeAndReportsRefusals()
    {
        backend->enqueue(u"orvex-api/router/delete.php"_s, FakeReply::success(JsonValue(nullptr)));
        backend->enqueue(u"orvex-api/router/delete.php"_s, FakeReply::failure(u"  Wrong secret code  "_s, 403));
        backend->enqueue(u"orvex-api/router/delete.php"_s, FakeReply::failure(u"down"_s, 502));
        QVERIFY(QCoro::waitFor(api->deleteRouter(u"7"_s, u"1234"_s)).isSuccess());
        QCOMPARE(fieldNames(backend->last()), (QStringList{u"router_id"_s, u"secret_code"_s}));
        QCOMPARE(backend->last().field(u"secret_code"_s), u"1234"_s);
        const auto refused = QCoro::waitFor(api->deleteRouter(u"7"_s, u"0000"_s));
        QVERIFY(refused.isFailure());
        QCOMPARE(refused.error().message, u"Wrong secret code"_s);
        QVERIFY(!refused.error().offline);
        const auto down = QCoro::waitFor(api->deleteRouter(u"7"_s, u"0000"_s));
        QVERIFY(down.error().offline);
    }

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
        QVERIFY(!backend->last().query.hasQueryItem(u"username"_s));

        backend->setDefault(u"orvex-api/reseller/user_status.php"_s,
            FakeReply::success(parsed("{'status':'online','data':{'rx_rate_bps':'12000','tx_rate_bps':'1.5',"
                                      "'session_rx_bytes':'1.5e6','address':'10.1.1.2'}}")));
        const auto status = QCoro::waitFor(api->userStatus(u"7"_s, u"ali"_s));
        QVERIFY(status.isSuccess());
        QVERIFY(status.value().online);
        QCOMPARE(status.value().rxRateBps, 12000);
        QCOMPARE(status.value().txRateBps, 0);
        QCOMPARE(status.value().sessionRxBytes, 1500000.0);
        QCOMPARE(backend->last().queryValue(u"username"_s), u"ali"_s);

        backend->setDefault(u"orvex-api/reseller/user_status.php"_s, FakeReply::success(parsed("{'data':[1]}")));
        const auto offline = QCoro::waitFor(api->userStatus(u"7"_s, u"ali"_s));
        QVERIFY(offline.isSuccess());
        QVERIFY(!offline.value().online);
    }
};

QTEST_GUILESS_MAIN(TestRoutersApi)
#include "tst_routers_api.moc"
