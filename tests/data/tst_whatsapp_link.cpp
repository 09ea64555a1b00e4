// The WhatsApp link's records and phone rules, and the fields the WhatsApp requests send, against
// a scripted server on 127.0.0.1.

#include "app/base/texts.h"
#include "app/data/data_api.h"
#include "app/net/session_user.h"
#include "tests/support/fake_backend.h"

#include <QTest>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Turns a fixture written with single quotes into a JSON object, so the rows need no escaped
// double quotes. Every apostrophe is swapped before parsing, so a fixture cannot hold one inside a
// text: 'it's' would end the string early.
JsonObject objectOf(const char* text)
{
    auto v = parseJson(QByteArray(text).replace('\'', '"'));
    // A text that does not parse and one that parses to something other than an object both end
    // the whole run, so a broken fixture cannot pass for a wrong result of the code under test.
    if (!v || !v->is_object())
        qFatal("bad fixture: %s", text);
    return v->get_object();
}

} // namespace

// Checks the plain phone, JSON and text functions by value, and DataApi by what reaches a local
// scripted server. Qt Test calls init() and cleanup() around every data row too, so each row
// starts with an empty request record and no replies left queued by the row before.
class TestWhatsAppLink : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<DataApi> api;

private slots:
    void init()
    {
        // The backend must exist first, because the API client is configured with its base URL.
        backend = std::make_unique<FakeBackend>();
        // A request with no queued reply gets a success holding an empty object. The request test
        // scripts nothing and counts on this, so its calls come back as successes.
        backend->setFallback(FakeReply::success(objectOf("{}")));
        api = std::make_unique<DataApi>(BackendClient::configure(backend->baseUrl(), [] { return u"t"_s; }));
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(): the client goes before the server it talks
        // to.
        api.reset();
        backend.reset();
    }

    // The normalised form is bare digits with the country code in front. Separators and the plus
    // are dropped first, then the prefix decides: a local leading 0 gives way to 964, an
    // international 00 goes, and a zero right after 964 goes. The spaced display is for the full
    // 13-digit 964 form; other numbers just get a plus.
    void normalisesAndFormatsPhones_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QString>("shown"); // formatWhatsAppPhone of the normalised form
        // 0770 123 4567 is 07701234567 once the spaces are out; the leading 0 is replaced by 964,
        // which gives the 13 digits 9647701234567, shown in groups of 3, 3, 3 and 4.
        QTest::newRow("local 07") << "0770 123 4567"
                                  << "9647701234567"
                                  << "+964 770 123 4567";
        QTest::newRow("+964") << "+964 770 123 4567"
                              << "9647701234567"
                              << "+964 770 123 4567";
        QTest::newRow("00964") << "00964 770 123 4567"
                               << "9647701234567"
                               << "+964 770 123 4567";
        // The digits read 96407701234567. The 0 after the country code belongs to the local way of
        // writing, and leaving it in would make a different number from the one in the rows above.
        QTest::newRow("+964 with trunk zero") << "+964 0770-123-4567"
                                              << "9647701234567"
                                              << "+964 770 123 4567";
        // Without any prefix, ten digits starting with 7 are taken as a local mobile number and
        // 964 is put in front.
        QTest::newRow("ten digits") << "7701234567"
                                    << "9647701234567"
                                    << "+964 770 123 4567";
        // The local rule does not ask for a full-length number: 0771234 loses its 0 and becomes
        // 964771234. That is 9 digits, not 13, so it is shown without spaces.
        QTest::newRow("short local") << "0771234"
                                     << "964771234"
                                     << "+964771234";
        // 0044 2071 8380 has exactly 12 digits with its 00, the shortest length at which the 00 is
        // removed. The 10 digits left start with 4, so 964 is not added.
        QTest::newRow("foreign 00, 12 digits") << "0044 2071 8380"
                                               << "4420718380"
                                               << "+4420718380";
        // With 11 digits the 00 stays, and the single-zero local rule does not step in either: the
        // number comes back as typed.
        QTest::newRow("00 kept under 12 digits") << "00123456789"
                                                 << "00123456789"
                                                 << "+00123456789";
        // Starting with 964 is not enough for the spaced form. This number has 12 digits, one
        // short of 13, so it stays in one piece.
        QTest::newRow("12-digit 964 unspaced") << "964770123456"
                                               << "964770123456"
                                               << "+964770123456";
        // Nothing is left after the letters are dropped, and the formatter answers an empty number
        // with an empty text, not with a lone plus.
        QTest::newRow("no digits") << "abc"
                                   << ""
                                   << "";
        // Only the ASCII digits 0 to 9 count, so a number typed in Arabic-Indic digits normalises
        // to nothing.
        QTest::newRow("Arabic-Indic digits dropped") << "٠٧٧٠"
                                                     << ""
                                                     << "";
    }
    void normalisesAndFormatsPhones()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        QFETCH(QString, shown);
        // The formatter below is fed the table's normalised form, not this call's result, so each
        // function is held to fixed text.
        QCOMPARE(normalizeWhatsAppPhone(typed), normalised);
        QCOMPARE(formatWhatsAppPhone(normalised), shown);
    }

    // The key ends in the user's id, so users who share a device do not see each other's
    // remembered number. With no user the key stops at the colon and still differs from that of
    // any user with an id.
    void keysThePairingPhonePerUser()
    {
        SessionUser user;
        user.id = u"17"_s;
        QCOMPARE(waLinkPhoneKey(user), u"wa_link_phone_v1:17"_s);
        QCOMPARE(waLinkPhoneKey(std::nullopt), u"wa_link_phone_v1:"_s);
    }

    // A missing field and a null one read alike: status falls back to "error" and the other four
    // to empty. A reply that says nothing therefore never looks like a usable link.
    void readsTheSessionReply_data()
    {
        QTest::addColumn<QByteArray>("data");
        // The {} entries in the rows are null strings, which QString compares as equal to empty
        // ones; the rows do not tell the two apart.
        QTest::addColumn<QStringList>("expected"); // status, qr, phone, saved_phone, link_lost
        QTest::newRow("no status") << QByteArray("{}") << QStringList{u"error"_s, {}, {}, {}, {}};
        QTest::newRow("nulls") << QByteArray(
            "{'status':null,'qr':null,'phone':null,'saved_phone':null,'link_lost':null}")
                               << QStringList{u"error"_s, {}, {}, {}, {}};
        // saved_phone comes as a bare number here and must turn into the same digits as the quoted
        // phone. 9647701234567 does not fit in 32 bits, so a reader going through int would spoil
        // it.
        QTest::newRow("connected") << QByteArray("{'status':'connected','phone':'9647701234567','saved_phone':"
                                                 "9647701234567}")
                                   << QStringList{u"connected"_s, {}, u"9647701234567"_s, u"9647701234567"_s, {}};
        QTest::newRow("lost") << QByteArray("{'status':'idle','link_lost':'forbidden'}")
                              << QStringList{u"idle"_s, {}, {}, {}, u"forbidden"_s};
        // The status is passed on as text and not checked against a list, so a value the app does
        // not know reaches the caller unchanged.
        QTest::newRow("unknown status kept")
            << QByteArray("{'status':'bridge_down'}") << QStringList{u"bridge_down"_s, {}, {}, {}, {}};
    }
    void readsTheSessionReply()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        const WhatsAppSession s = WhatsAppSession::fromJson(objectOf(data.constData()));
        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the macro.
        QCOMPARE((QStringList{s.status, s.qr, s.phone, s.savedPhone, s.linkLost}), expected);
    }

    // The flags may come as numbers, texts or booleans. Any of the listed spellings of yes, in
    // either letter case, and a non-zero number such as 2 turn an alert on; 0, no, null and false
    // leave it off.
    void readsAlertFlagsFlexibly_data()
    {
        QTest::addColumn<QByteArray>("flag");
        QTest::addColumn<bool>("on");
        // Each row is named after its raw JSON text, so '1' with quotes and 1 without are separate
        // rows.
        for (const char* on : {"1", "'1'", "'TRUE'", "'Yes'", "true", "2"})
            QTest::newRow(on) << QByteArray(on) << true;
        for (const char* off : {"0", "'0'", "'no'", "''", "null", "false"})
            QTest::newRow(off) << QByteArray(off) << false;
    }
    void readsAlertFlagsFlexibly()
    {
        QFETCH(QByteArray, flag);
        QFETCH(bool, on);
        // The same flag is spliced into both alert fields, so one row covers both. Its single
        // quotes become double ones in objectOf() together with the rest of the text.
        const QByteArray json
            = "{'enable_expiry_alert':" + flag + ",'enable_activation_alert':" + flag + ",'expiry_template':'{name}'}";
        const WhatsAppAlertSetup setup = WhatsAppAlertSetup::fromJson(objectOf(json.constData()));
        QCOMPARE(setup.enableExpiryAlert, on);
        QCOMPARE(setup.enableActivationAlert, on);
        QCOMPARE(setup.expiryTemplate, u"{name}"_s);
        QVERIFY(setup.activationTemplate.isEmpty());
        // An empty object must equal a default-built setup, so the reader's fallbacks and the
        // struct's own defaults have to be changed together.
        QCOMPARE(WhatsAppAlertSetup::fromJson(objectOf("{}")), WhatsAppAlertSetup());
    }

    // Method, path, query and form fields in the order sent, per request.
    void sendsTheExactRequests_data()
    {
        // The number picks the call in the switch of the test function below. A new request needs
        // both a row here and a case there under the same number.
        QTest::addColumn<int>("which");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("fields");
        const QString wa = u"orvex-api/whatsapp/"_s;
        QTest::newRow("session") << 0 << QByteArray("GET") << wa + u"session.php" << QString() << QStringList();
        QTest::newRow("start qr") << 1 << QByteArray("POST") << wa + u"start_qr.php" << QString() << QStringList();
        // The call is made with "0770 123 4567"; the normalising happens inside the API method, so
        // callers may pass the phone as it was typed.
        QTest::newRow("pair, normalised")
            << 2 << QByteArray("POST") << wa + u"pair.php" << QString() << QStringList{u"phone_number=9647701234567"_s};
        // The operation travels twice, in the query and in the form body, and both copies are
        // checked.
        QTest::newRow("logout in query and form")
            << 3 << QByteArray("POST") << wa + u"session.php" << u"op=logout"_s << QStringList{u"op=logout"_s};
        // The app's own system, "orvex", is sent by leaving the system field out. Other names,
        // such as sas4 in the next row, go out as system=.
        QTest::newRow("setup get, own system")
            << 4 << QByteArray("GET") << wa + u"setup_get.php" << QString() << QStringList();
        QTest::newRow("setup get, sas4") << 5 << QByteArray("GET") << wa + u"setup_get.php" << u"system=sas4"_s
                                         << QStringList();
        // The flags go out as 1 and 0, each one ahead of its template, and the Arabic text must
        // arrive unharmed by the form encoding.
        QTest::newRow("setup save, own system")
            << 6 << QByteArray("POST") << wa + u"setup_save.php" << QString()
            << QStringList{u"enable_expiry_alert=1"_s, u"expiry_template={name} ينتهي"_s,
                   u"enable_activation_alert=0"_s, u"activation_template=hi {username}"_s};
        // An empty template is still sent, as a field with no value, and is not skipped. The
        // system field comes first when there is one.
        QTest::newRow("setup save, earthlink")
            << 7 << QByteArray("POST") << wa + u"setup_save.php" << QString()
            << QStringList{u"system=earthlink"_s, u"enable_expiry_alert=0"_s, u"expiry_template="_s,
                   u"enable_activation_alert=1"_s, u"activation_template=a"_s};
        // The method takes the two templates before the router and the flag, while the form starts
        // with the router. Mixing up the two orders would put a template under the wrong name.
        QTest::newRow("settings, four fields")
            << 8 << QByteArray("POST") << wa + u"save_settings.php" << QString()
            << QStringList{u"router_id=5"_s, u"send_on_clear=1"_s, u"clear_template=c"_s, u"reminder_template=r"_s};
        // The partial pair goes out only when the call passes its last two arguments, so the
        // shorter call of the row above leaves those settings unmentioned. The router id is text,
        // as "el-3" shows, not a number.
        QTest::newRow("settings with the partial fields")
            << 9 << QByteArray("POST") << wa + u"save_settings.php" << QString()
            << QStringList{u"router_id=el-3"_s, u"send_on_clear=0"_s, u"clear_template=c"_s, u"reminder_template=r"_s,
                   u"send_on_partial=1"_s, u"partial_template={paid} / {paid_total}"_s};
    }
    void sendsTheExactRequests()
    {
        QFETCH(int, which);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QStringList, fields);
        bool ok = false;
        // Generic because the calls return results of different types, of which only the outcome
        // matters here. ok starts as false, so a row number with no case in the switch fails the
        // test.
        const auto succeeded = [&ok](const auto& result) { ok = result.isSuccess(); };
        switch (which) {
        case 0:
            // waitFor() runs an event loop until the coroutine is done, which lets a plain test
            // slot call an asynchronous method and read its result on the next line.
            succeeded(QCoro::waitFor(api->whatsappSession()));
            break;
        case 1:
            succeeded(QCoro::waitFor(api->whatsappStartQr()));
            break;
        case 2:
            succeeded(QCoro::waitFor(api->whatsappPair(u"0770 123 4567"_s)));
            break;
        case 3:
            succeeded(QCoro::waitFor(api->whatsappLogout()));
            break;
        case 4:
            succeeded(QCoro::waitFor(api->whatsappSetupGet(u"orvex"_s)));
            break;
        case 5:
            succeeded(QCoro::waitFor(api->whatsappSetupGet(u"sas4"_s)));
            break;
        case 6:
            succeeded(
                QCoro::waitFor(api->whatsappSetupSave(u"orvex"_s, true, u"{name} ينتهي"_s, false, u"hi {username}"_s)));
            break;
        case 7:
            succeeded(QCoro::waitFor(api->whatsappSetupSave(u"earthlink"_s, false, QString(), true, u"a"_s)));
            break;
        case 8:
            succeeded(QCoro::waitFor(api->saveWhatsAppTemplates(u"c"_s, u"r"_s, u"5"_s, true)));
            break;
        case 9:
            succeeded(QCoro::waitFor(
                api->saveWhatsAppTemplates(u"c"_s, u"r"_s, u"el-3"_s, false, u"{paid} / {paid_total}"_s, true)));
            break;
        }
        QVERIFY(ok);
        // Exactly one request must have gone out, so a hidden retry or a second read fails here,
        // and last() is sure to be the request of this row.
        QCOMPARE(backend->requests().size(), 1);
        const RecordedRequest r = backend->last();
        QCOMPARE(r.method, method);
        QCOMPARE(r.path, path);
        // Compared fully decoded, so the table can hold plain text and not percent escapes.
        QCOMPARE(r.query.toString(QUrl::FullyDecoded), query);
        QCOMPARE(r.fields(), fields);
    }

    // A pairing reply gives the code; a refusal keeps the backend's reason for the screen.
    void readsThePairingAndItsRefusal()
    {
        const QString pair = u"orvex-api/whatsapp/pair.php"_s;
        // A queued reply is used once and goes ahead of the fallback set in init(), so each call
        // below is given its own answer.
        backend->enqueue(pair, FakeReply::success(objectOf("{'code':'AB12CD34','phone':'9647701234567'}")));
        const ApiResult<WhatsAppPairing> issued = QCoro::waitFor(api->whatsappPair(u"07701234567"_s));
        QVERIFY(issued.isSuccess());
        QCOMPARE(issued.value().code, u"AB12CD34"_s);

        // The reason sits in the data of a failed reply. Both it and the message must survive into
        // ApiError, since pairErrorText() chooses its wording from the two.
        backend->enqueue(
            pair, FakeReply::failure(u"Already linked."_s, 409, JsonValue(objectOf("{'blocked':'already_linked'}"))));
        const ApiResult<WhatsAppPairing> refused = QCoro::waitFor(api->whatsappPair(u"07701234567"_s));
        QVERIFY(refused.isFailure());
        QCOMPARE(refused.error().blocked, u"already_linked"_s);
        QCOMPARE(refused.error().message, u"Already linked."_s);

        // "success" without data is a failure, not an empty session.
        backend->enqueue(
            u"orvex-api/whatsapp/session.php"_s, FakeReply::envelope(u"success"_s, QString(), std::nullopt));
        // The reply has to be queued for this check: the fallback from init() carries an empty
        // object as data, and that counts as a success.
        QVERIFY(QCoro::waitFor(api->whatsappSession()).isFailure());
    }

    // The blocked reason is looked at first, then known parts of the message in any letter case,
    // and last the message itself is shown. Expected texts taken from appText() follow the app's
    // wording; the ones written out are fixed here.
    void pairErrorTextNamesTheCause_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The message alone would give the bad number text, as the next row shows. The blocked
        // reason wins because it names the real cause.
        QTest::newRow("already linked beats the message") << "already_linked"
                                                          << "Invalid phone number"
                                                          << "WhatsApp is already linked.";
        QTest::newRow("invalid phone") << ""
                                       << "Invalid phone number" << appText(u"en", "wa_link_bad_number");
        // The odd capitals prove that letter case is ignored when the message is matched.
        QTest::newRow("not a valid phone") << ""
                                           << "Not a VALID PHONE" << appText(u"en", "wa_link_bad_number");
        QTest::newRow("bridge") << ""
                                << "Bridge unreachable" << appText(u"en", "wa_bridge_unreachable");
        QTest::newRow("malformed") << ""
                                   << "malformed answer" << appText(u"en", "wa_bridge_unreachable");
        QTest::newRow("timed out") << ""
                                   << "Request timed out"
                                   << "WhatsApp took too long to answer. Try again in a moment.";
        QTest::newRow("connection closed") << ""
                                           << "Connection closed by peer"
                                           << "WhatsApp took too long to answer. Try again in a moment.";
        // The matching must not alter the text it falls back to: the capitals of "Quota Reached"
        // come through.
        QTest::newRow("anything else as it came") << ""
                                                  << "Quota Reached"
                                                  << "Quota Reached";
    }
    void pairErrorTextNamesTheCause()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        ApiError error;
        error.message = message;
        error.blocked = blocked;
        QCOMPARE(pairErrorText(error, u"en"_s), shown);
    }

    // Only the eight-character code is split, after the fourth character. One of six is shown
    // whole, so a code of another length is not cut at an odd place.
    void pairingCodeShowsInTwoHalves()
    {
        QCOMPARE(pairingCodeForDisplay(u"AB12CD34"_s), u"AB12-CD34"_s);
        QCOMPARE(pairingCodeForDisplay(u"AB12CD"_s), u"AB12CD"_s);
    }

    // The status look, by the first condition that holds.
    void statusLookFollowsTheSession_data()
    {
        // Each row sets only the fields that decide its look. The phone is the same in every
        // session built below, yet it may appear only in the connected row.
        QTest::addColumn<QString>("status"); // empty: no session read yet
        QTest::addColumn<QString>("qr");
        QTest::addColumn<QString>("linkLost");
        QTest::addColumn<int>("tone");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        const QString refused
            = u"WhatsApp refused this link. Link your number again to bring the automatic messages back."_s;
        const QString removed
            = u"The link was removed from your phone. Link your number again to bring the automatic messages back."_s;
        QTest::newRow("before a read") << ""
                                       << ""
                                       << "" << int(LinkTone::grey) << appText(u"en", "wa_initializing") << "";
        QTest::newRow("initializing") << "initializing"
                                      << ""
                                      << "" << int(LinkTone::grey) << appText(u"en", "wa_initializing") << "";
        QTest::newRow("connected") << "connected"
                                   << ""
                                   << "" << int(LinkTone::green) << appText(u"en", "wa_connected")
                                   << "+964 770 123 4567";
        // scan_needed alone does not make a scan screen: there must be a picture to scan. The next
        // row has the same status with no QR and must look like an unreachable bridge.
        QTest::newRow("qr to scan") << "scan_needed"
                                    << "data:image/png;base64,AA"
                                    << "" << int(LinkTone::accent) << appText(u"en", "wa_scan_qr_title")
                                    << "From WhatsApp on another phone: Linked devices → Link a device";
        QTest::newRow("scan without qr") << "scan_needed"
                                         << ""
                                         << "" << int(LinkTone::red) << appText(u"en", "wa_bridge_unreachable")
                                         << "Try again shortly";
        QTest::newRow("pairing") << "pairing"
                                 << ""
                                 << "" << int(LinkTone::amber) << appText(u"en", "wa_link_pending")
                                 << "Type the code in WhatsApp, or ask for a new one";
        QTest::newRow("reconnecting") << "reconnecting"
                                      << ""
                                      << "" << int(LinkTone::amber) << "Reconnecting to WhatsApp…"
                                      << "A short drop it recovers from by itself. Messages wait and go out the "
                                         "moment it is back.";
        // An idle session with a lost-link reason is red and not the plain grey of the idle row.
        // The reason picks the subtitle: "forbidden" for a refusal by WhatsApp, "logged_out" for a
        // removal on the phone.
        QTest::newRow("refused") << "idle"
                                 << ""
                                 << "forbidden" << int(LinkTone::red) << "WhatsApp was unlinked" << refused;
        QTest::newRow("removed") << "idle"
                                 << ""
                                 << "logged_out" << int(LinkTone::red) << "WhatsApp was unlinked" << removed;
        QTest::newRow("idle") << "idle"
                              << ""
                              << "" << int(LinkTone::grey) << appText(u"en", "wa_disconnected")
                              << "Link your number to send automatic messages";
        QTest::newRow("error") << "error"
                               << ""
                               << "" << int(LinkTone::red) << appText(u"en", "wa_bridge_unreachable")
                               << "Try again shortly";
    }
    void statusLookFollowsTheSession()
    {
        QFETCH(QString, status);
        QFETCH(QString, qr);
        QFETCH(QString, linkLost);
        QFETCH(int, tone);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        std::optional<WhatsAppSession> session;
        // An empty status leaves the optional unset, which is how linkStatusLook() is told that no
        // session was read yet. The braces below fill the struct by position: status, QR, phone,
        // saved phone, lost link.
        if (!status.isEmpty())
            session = WhatsAppSession{status, qr, u"9647701234567"_s, {}, linkLost};
        const LinkStatusLook look = linkStatusLook(session, u"en"_s);
        QCOMPARE(int(look.tone), tone);
        QCOMPARE(look.title, title);
        QCOMPARE(look.subtitle, subtitle);
    }
};

// Builds a QCoreApplication, which gives the HTTP calls their event loop and needs no display. The
// .moc include after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestWhatsAppLink)
#include "tst_whatsapp_link.moc"
