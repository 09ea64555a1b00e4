// The picture diagnostics: its hint rules, the payload lines, the rows before and after a test,
// and the test itself over real HTTP on 127.0.0.1 (the sample backend's cached and fresh
// readings, and scripted replies that are no map, fail or carry lists of the wrong shape).

#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/devices/device_image_diagnostics.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/signed_in_session.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The text must be a JSON map, since value() and as_object() are called without a check first. The
// parse result is a temporary that is gone when the statement ends, so the map is passed through
// ownedCopy and returned by value.
JsonObject object(const char* text)
{
    return ownedCopy(parseJson(QByteArray(text)).value().as_object());
}

DeviceStatus status(const QString& word, const QString& model = {})
{
    DeviceStatus s;
    s.status = word;
    s.model = model;
    return s;
}

MonitoredDevice ubnt(const QString& id = u"7"_s)
{
    MonitoredDevice d;
    d.id = id;
    d.name = u"Roof"_s;
    d.type = u"UBNT"_s;
    d.ipAddress = u"10.0.0.7"_s;
    return d;
}

// The first line with the label wins. "<absent>" tells a row that is not listed at all from one
// that shows a dash, which the check for the "error" row depends on.
QString valueOf(const DeviceImageDiagnosticsState& state, const QString& label)
{
    for (const DiagnosticLine& line : state.lines())
        if (line.label == label)
            return line.value;
    return u"<absent>"_s;
}

// A missing label reads as plain, so a check for good, warn or bad also proves that the row
// exists, while a check for plain would not.
DiagnosticTone toneOf(const DeviceImageDiagnosticsState& state, const QString& label)
{
    for (const DiagnosticLine& line : state.lines())
        if (line.label == label)
            return line.tone;
    return DiagnosticTone::plain;
}

// qWaitFor keeps the event loop running, so replies can arrive while the test waits, and it gives
// false after 10 seconds. It must be called after testApi(): on an idle state it returns true at
// once and the checks would read the old rows.
bool waitUntilDone(const DeviceImageDiagnosticsState& state)
{
    return QTest::qWaitFor([&state] { return !state.testing(); }, 10000);
}

} // namespace

class TestDeviceImageDiagnostics : public QObject
{
    Q_OBJECT

private slots:
    // An empty slug, asset or payload stands for an absent one, and an empty word for no status at
    // all. An empty "holds" is found in any text, so those rows check only how the hint begins.
    void hintRules_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QByteArray>("payload"); // empty: no test yet
        QTest::addColumn<QString>("begins");
        QTest::addColumn<QString>("holds");
        // Slug and matching picture are both given, yet the hint must speak of the offline device,
        // so the status has to be looked at before the picture.
        QTest::newRow("offline wins") << u"offline"_s << u"Rocket M5"_s << u"ubnt-rocket-m5"_s
                                      << u"ubnt-rocket-m5.svg"_s << QByteArray() << u"الجهاز غير متصل"_s
                                      << u"فور اتصاله"_s;
        QTest::newRow("no status word") << QString() << ""
                                        << ""
                                        << "" << QByteArray() << u"الجهاز غير متصل"_s << "";
        // The model is known but gave no slug: the hint quotes the model as it was sent and points
        // to the rule function.
        QTest::newRow("model without rule")
            << u"online"_s << u"Box 9"_s << ""
            << "" << QByteArray() << u"الجهاز أرسل model = \"Box 9\""_s << u"_modelKey()"_s;
        // There is a slug but no picture of any kind. The hint builds the wanted file names from
        // the slug, here ubnt-bullet-m5 with .png and .webp.
        QTest::newRow("slug without file")
            << u"online"_s << u"Bullet M5"_s << u"ubnt-bullet-m5"_s << "" << QByteArray()
            << u"الـ slug \"ubnt-bullet-m5\" مكتشف"_s << u"ubnt-bullet-m5.png أو ubnt-bullet-m5.webp"_s;
        QTest::newRow("the product's picture") << u"online"_s << u"Rocket M5"_s << u"ubnt-rocket-m5"_s
                                               << u"ubnt-rocket-m5.svg"_s << QByteArray() << u"✓ كل شيء تمام"_s << "";
        // ubnt.svg exists but is not named after the slug ubnt-bullet-m5, so it counts as the
        // brand's fallback and not as the product's picture.
        QTest::newRow("brand logo instead") << u"online"_s << u"Bullet M5"_s << u"ubnt-bullet-m5"_s << u"ubnt.svg"_s
                                            << QByteArray() << u"تمّ اختيار شعار العلامة كاحتياط"_s << "";
        QTest::newRow("cached without model")
            << u"online"_s << ""
            << ""
            << "" << QByteArray(R"({"cached":true})") << u"الـ API رجّع entry قديم"_s << u"systemctl reload php-fpm"_s;
        QTest::newRow("not tested yet") << u"online"_s << ""
                                        << ""
                                        << "" << QByteArray() << u"لم يصلنا حقل model."_s
                                        << u"\"اختبار الـ API الآن\""_s;
        QTest::newRow("fresh without model")
            << u"online"_s << ""
            << ""
            << "" << QByteArray(R"({"cached":false,"ip":"10.9.9.9"})") << u"الـ API عمل live fetch"_s
            << u"ssh user@10.9.9.9 'cat /etc/board.info'"_s;
        // "cached" is the text "1" here, not the boolean true, and the hint still treats the reply
        // as a live fetch. With no ip in the payload the command keeps the placeholder IP.
        QTest::newRow("fresh without an address")
            << u"online"_s << ""
            << ""
            << "" << QByteArray(R"({"cached":"1"})") << u"الـ API عمل live fetch"_s << u"ssh user@IP '"_s;
    }
    void hintRules()
    {
        QFETCH(QString, word);
        QFETCH(QString, model);
        QFETCH(QString, slug);
        QFETCH(QString, asset);
        QFETCH(QByteArray, payload);
        QFETCH(QString, begins);
        QFETCH(QString, holds);
        const DeviceStatus s = status(word, model);
        // The hint takes a pointer to the map, so this optional owns the map for as long as the
        // call below needs it.
        const std::optional<JsonObject> raw
            = payload.isEmpty() ? std::nullopt : std::optional<JsonObject>(object(payload.constData()));
        // The model reaches the hint only inside the status, so a row without a word passes null
        // and its model column has no effect.
        const QString hint
            = imageDiagnosisHint(slug.isEmpty() ? std::nullopt : std::optional<QString>(slug), raw ? &*raw : nullptr,
                asset.isEmpty() ? std::nullopt : std::optional<QString>(asset), word.isEmpty() ? nullptr : &s);
        QVERIFY2(hint.startsWith(begins), qPrintable(hint));
        QVERIFY2(hint.contains(holds), qPrintable(hint));
    }

    // The input is shuffled on purpose: status, model, cached and cache_age must move to the
    // front, while zeta and extra follow in the order the payload has them, not by alphabet. A
    // cache_age of 0 is still printed, and a nested map becomes compact JSON on one line.
    void payloadLinesKnownKeysFirstWithoutClients()
    {
        const JsonObject payload = object(R"({"zeta":1,"clients_list":[{"name":"a"}],"model":"RB4011",)"
                                          R"("status":"online","cached":false,"extra":{"a":1},"cache_age":0})");
        QCOMPARE(diagnosticsPayloadText(payload),
            u"status: online\nmodel: RB4011\ncached: false\ncache_age: 0\nzeta: 1\nextra: {\"a\":1}"_s);
    }

    // No test is started here, so the function that hands out the client may return null. The type
    // UBNT is shown in lower case, "cached" is a dash, and the "error" row is not listed at all.
    void rowsBeforeAnyTest()
    {
        const DeviceStatus offline = status(u"offline"_s);
        DeviceImageDiagnosticsState state(ubnt(), offline, [] { return nullptr; });
        QCOMPARE(valueOf(state, u"النوع"_s), u"ubnt"_s);
        QCOMPARE(valueOf(state, u"الحالة"_s), u"offline"_s);
        QCOMPARE(toneOf(state, u"الحالة"_s), DiagnosticTone::warn);
        QCOMPARE(valueOf(state, u"model"_s), u"— فارغ —"_s);
        QCOMPARE(toneOf(state, u"model"_s), DiagnosticTone::bad);
        QCOMPARE(valueOf(state, u"cached"_s), u"—"_s);
        QCOMPARE(valueOf(state, u"error"_s), u"<absent>"_s);
        QCOMPARE(valueOf(state, u"slug"_s), u"— لا يوجد تطابق —"_s);
        QVERIFY(!state.testing());
        QVERIFY(!state.errorText());
        QVERIFY(!state.rawPayload());

        // With no name, no status and a type that leads to no picture, each of the three rows must
        // show its own replacement text instead of staying empty.
        MonitoredDevice nameless = ubnt();
        nameless.name.clear();
        nameless.type = u"airmax"_s;
        DeviceImageDiagnosticsState none(nameless, std::nullopt, [] { return nullptr; });
        QCOMPARE(valueOf(none, u"الاسم"_s), u"—"_s);
        QCOMPARE(valueOf(none, u"الحالة"_s), u"لا توجد بيانات"_s);
        QCOMPARE(valueOf(none, u"الصورة المعروضة"_s), u"— أيقونة احتياط —"_s);
        QCOMPARE(toneOf(none, u"الصورة المعروضة"_s), DiagnosticTone::bad);
    }

    void shownAssetComesFromThePictures()
    {
        // The test folder fixes which pictures exist: Rocket M5 has its own svg and gets the good
        // tone, while Bullet M5 has none, falls to ubnt.svg and gets warn.
        DeviceIconResolver pictures(u":/test_devices/"_s);
        DeviceImageDiagnosticsState product(ubnt(), status(u"online"_s, u"Rocket M5"_s), {}, pictures);
        QCOMPARE(product.shownAsset(), u"ubnt-rocket-m5.svg"_s);
        QCOMPARE(toneOf(product, u"الصورة المعروضة"_s), DiagnosticTone::good);
        QVERIFY(product.hint().startsWith(u"✓"_s));
        DeviceImageDiagnosticsState logo(ubnt(), status(u"online"_s, u"Bullet M5"_s), {}, pictures);
        QCOMPARE(logo.shownAsset(), u"ubnt.svg"_s);
        QCOMPARE(toneOf(logo, u"الصورة المعروضة"_s), DiagnosticTone::warn);
        // The lookup is its own: the cards' resolver stays untouched.
        QCOMPARE(pictures.resolutions(), 0);
    }

    void testAgainstTheSampleBackend()
    {
        ScaledClock clock(100);
        sample::SampleBackend sample({});
        QVERIFY(sample.start() != 0);
        // Only the client is kept from the session. The lambdas below copy the shared pointer, so
        // each state can still reach it.
        const std::shared_ptr<BackendClient> client
            = signedInSession(sample.baseUrl(), u"manager"_s, u"manager123"_s).client;

        // A switch read fresh: its model, "not cached".
        MonitoredDevice core = ubnt(u"21"_s);
        core.type = u"cisco"_s;
        // No status is given, so the slug row starts without a match. Once the reply has brought
        // WS-C2960X-24PS-L, the same row must show cisco-c2960x-24, which proves that the rows are
        // rebuilt from the reply.
        DeviceImageDiagnosticsState fresh(core, std::nullopt, [client] { return client; });
        QCOMPARE(valueOf(fresh, u"slug"_s), u"— لا يوجد تطابق —"_s);
        detach(fresh.testApi());
        // testing() must already be true when testApi() first gives control back, otherwise
        // waitUntilDone would return before the request was answered.
        QVERIFY(fresh.testing());
        QVERIFY(waitUntilDone(fresh));
        QVERIFY(!fresh.errorText());
        QVERIFY(fresh.rawPayload());
        QCOMPARE(valueOf(fresh, u"model"_s), u"WS-C2960X-24PS-L"_s);
        QCOMPARE(valueOf(fresh, u"slug"_s), u"cisco-c2960x-24"_s);
        QCOMPARE(valueOf(fresh, u"cached"_s), u"لا (تم جلبها مباشرة)"_s);
        QCOMPARE(toneOf(fresh, u"cached"_s), DiagnosticTone::good);

        // A device read by ping comes from the monitor's cache without a model.
        MonitoredDevice west = ubnt(u"15"_s);
        west.type = u"tplink"_s;
        // The reply has cached set and no model, which leads to the hint about an old entry. The
        // row also shows the entry's age, here 95 seconds, in the warn tone.
        DeviceImageDiagnosticsState cached(west, status(u"online"_s), [client] { return client; });
        detach(cached.testApi());
        QVERIFY(waitUntilDone(cached));
        QCOMPARE(valueOf(cached, u"cached"_s), u"نعم (cache_age=95s)"_s);
        QCOMPARE(toneOf(cached, u"cached"_s), DiagnosticTone::warn);
        QVERIFY(cached.hint().startsWith(u"الـ API رجّع entry قديم"_s));
        const QString text = diagnosticsPayloadText(*cached.rawPayload());
        QVERIFY(text.startsWith(u"status: online\n"_s));
        QVERIFY(!text.contains(u"clients_list"_s));

        // An unknown device: the body has no map "data", so the whole body is the payload.
        DeviceImageDiagnosticsState unknown(ubnt(u"nope"_s), std::nullopt, [client] { return client; });
        // A backend that answers with an error map has still answered: errorText stays unset, and
        // the refusal is seen only as "error" under the payload's status key.
        detach(unknown.testApi());
        QVERIFY(waitUntilDone(unknown));
        QVERIFY(!unknown.errorText());
        QCOMPARE(textOf(&unknown.rawPayload()->at("status")), u"error"_s);
    }

    // One state goes through all the replies in turn, so each step also shows that an earlier
    // failure does not block the next test.
    void badRepliesEndAsTheErrorText()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const std::shared_ptr<BackendClient> client
            = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
        const QString path = u"orvex-api/devices/status.php"_s;
        // The replies below carry no model. If a badly shaped reply were taken over even in part,
        // Rocket M5 would be lost and the comparison with this value would fail.
        const DeviceStatus before = status(u"online"_s, u"Rocket M5"_s);
        DeviceImageDiagnosticsState state(ubnt(), before, [client] { return client; });

        // Lists of the wrong shape in an otherwise good reply.
        for (const char* data :
            {R"({"status":"online","clients_list":{"a":1}})", R"({"status":"online","ports":"x"})"}) {
            backend.enqueue(path, FakeReply::success(object(data)));
            detach(state.testApi());
            QVERIFY(waitUntilDone(state));
            QVERIFY(state.errorText());
            QVERIFY(!state.errorText()->isEmpty());
            QVERIFY(!state.rawPayload());
            QCOMPARE(state.status(), before);
        }

        // A body that is valid JSON but no map ends as an error that names the kind of value
        // received.
        backend.enqueue(path, FakeReply::json(JsonArray{1, 2}));
        detach(state.testApi());
        QVERIFY(waitUntilDone(state));
        QCOMPARE(state.errorText(), u"Unexpected response: List"_s);
        // HTML is no JSON, so the body counts as a String. The error text names that kind, not the
        // HTTP status 502.
        backend.enqueue(path, FakeReply::html(502, "<h1>Bad gateway</h1>"));
        detach(state.testApi());
        QVERIFY(waitUntilDone(state));
        QCOMPARE(state.errorText(), u"Unexpected response: String"_s);

        // The request carries the device and the mode, once while it runs.
        backend.enqueue(
            path, FakeReply::success(object(R"({"status":"offline"})")).after(std::chrono::milliseconds(300)));
        // Earlier steps have sent requests too, so the list is cleared to make the count below
        // cover this step alone.
        backend.clearRequests();
        detach(state.testApi());
        // The delayed reply keeps the first test running, so this second call must return without
        // sending anything. Only one reply is queued, and the count must be 1.
        detach(state.testApi());
        QVERIFY(waitUntilDone(state));
        QCOMPARE(backend.count(path), 1);
        QCOMPARE(backend.last().parts.size(), 2);
        QCOMPARE(backend.last().parts[0].name + u'=' + QString::fromUtf8(backend.last().parts[0].data), u"id=7"_s);
        QCOMPARE(
            backend.last().parts[1].name + u'=' + QString::fromUtf8(backend.last().parts[1].data), u"mode=status"_s);
        // The error left by the 502 step must be gone after a good reply, and this time the status
        // is replaced.
        QVERIFY(!state.errorText());
        QCOMPARE(state.status()->status, u"offline"_s);

        // With nobody listening the request fails without any reply. The state must still leave
        // testing and give a text to show.
        backend.stopListening();
        detach(state.testApi());
        QVERIFY(waitUntilDone(state));
        QVERIFY(state.errorText() && !state.errorText()->isEmpty());
    }

    void replyAfterCloseIsDropped()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const std::shared_ptr<BackendClient> client
            = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
        backend.enqueue(u"orvex-api/devices/status.php"_s,
            FakeReply::success(object(R"({"status":"online"})")).after(std::chrono::milliseconds(200)));
        // A plain pointer, because the state has to be destroyed in the middle of its own request.
        auto* state = new DeviceImageDiagnosticsState(ubnt(), std::nullopt, [client] { return client; });
        QSignalSpy changes(state, &DeviceImageDiagnosticsState::changed);
        // The task is kept instead of detached, so the end of the coroutine can be awaited after
        // the state is gone.
        auto testing = state->testApi();
        // Waiting for the request makes sure the state is deleted while the call is under way. The
        // reply is delayed so that it does not come first.
        QVERIFY(backend.waitForRequests(1));
        // The one change so far is the start of the test.
        QCOMPARE(changes.size(), 1);
        delete state;
        // The reply lands on nothing: the test ends without touching the closed dialog's state.
        QCoro::waitFor(std::move(testing));
        // The spy keeps its list after its sender is deleted, so the count can still be read. The
        // stronger check is the wait above, where a coroutine that went on using the state would
        // touch freed memory.
        QCOMPARE(changes.size(), 1);
    }
};

// The macro creates the application object whose event loop the waits need. The Q_OBJECT class is
// declared in this source file, so its moc file has to be included after it.
QTEST_MAIN(TestDeviceImageDiagnostics)
#include "tst_device_image_diagnostics.moc"
