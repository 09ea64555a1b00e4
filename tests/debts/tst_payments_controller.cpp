/*
 * Drives the debts notifier, and in one test the debts API directly, against scripted backend
 * replies, then checks the requests that arrived, the notifier's state and the notices it posted.
 * A test sets its replies, starts a controller for an admin on router 7 and reaches the notifier
 * through the controller's registry. Enqueued replies are used up in order, while defaults answer
 * repeatedly, so tests about sequences enqueue and the others mostly set defaults. Work that a
 * test can await is checked right after it; searches and receipts that run on their own are polled
 * with QTRY or given a short wait.
 */
#include "../controller/controller_fixture.h"
#include "app/base/texts.h"
#include "app/debts/debts_api.h"
#include "app/debts/debts_notifier.h"

using namespace orvex;
using namespace orvex::test;

namespace {

const QString kSubscribers = u"orvex-api/debts/subscribers.php"_s;
const QString kSend = u"orvex-api/whatsapp/send_message.php"_s;

// The id is fixed and the role is the only thing a test chooses.
SessionUser userOf(const QString& role)
{
    return SessionUser::fromJson(userJson(u"15"_s, role).get_object());
}

// The name is pasted into the JSON text unescaped, so it must be plain text without quotes.
JsonValue subscribersJson(const QString& username)
{
    return js(qPrintable(u"{'subscribers':[{'ppp_username':'"_s + username + u"'}]}"_s));
}

// Reads a multipart form, where each field is a part of its own. The first part with the name
// wins, and a missing one gives a null string, which fails a comparison with any expected text.
QString fieldOf(const RecordedRequest& request, const QString& name)
{
    for (const MultipartPart& part : request.parts)
        if (part.name == name)
            return QString::fromUtf8(part.data);
    return {};
}

} // namespace

// What the controller does for the payment screens: the add-debt search, cancelling partial
// payments and the receipts, against a backend on 127.0.0.1.
class TestPaymentsController : public QObject
{
    Q_OBJECT
private slots:
    // Keystrokes within 280 ms send one search with the whole text; an empty text sends no q.
    void searchWaitsForTheLastKeystroke()
    {
        ControllerFixture f;
        f.backend.setDefault(kSubscribers, FakeReply::success(subscribersJson(u"ali"_s)));
        auto& c = f.start(u"tok"_s, u"7"_s, userOf(u"admin"_s));
        // The four calls run back to back without returning to the event loop, so no timer can
        // fire between them. Each text replaces the one before, and the last ends in a space to
        // show that the search text is not trimmed.
        for (const QString& text : {u"a"_s, u"al"_s, u"ali"_s, u"ali "_s})
            debtsOf(c.registry()).setDebtSubscriberQuery(text);
        // The state takes the text at once, while the request is sent only after the pause.
        QCOMPARE(debtsOf(c.registry()).state().subscribersQuery, u"ali "_s);
        QTRY_COMPARE(f.backend.count(kSubscribers), 1);
        QTRY_VERIFY(!debtsOf(c.registry()).state().subscribersLoading);
        QCOMPARE(f.backend.requestsTo(kSubscribers).first().queryValue(u"q"_s), u"ali "_s);
        QCOMPARE(debtsOf(c.registry()).state().subscribers.value(0).pppUsername, u"ali"_s);
        // Leaves time for a surplus request to turn up before the count is checked again.
        QTest::qWait(60);
        QCOMPARE(f.backend.count(kSubscribers), 1);

        // Clearing the text still sends a search, the second one, but the q parameter must be
        // absent altogether and not merely empty.
        debtsOf(c.registry()).setDebtSubscriberQuery(QString());
        QTRY_COMPARE(f.backend.count(kSubscribers), 2);
        QVERIFY(!f.backend.requestsTo(kSubscribers).last().query.hasQueryItem(u"q"_s));
    }

    // A reply to an older search that comes after the newer one's is dropped.
    void olderSearchReplyIsDropped()
    {
        ControllerFixture f;
        auto& c = f.start(u"tok"_s, u"7"_s, userOf(u"admin"_s));
        // The first request gets 'old' held back for three seconds and the second gets 'new' at
        // once, so the newer answer comes in first.
        f.backend.enqueue(kSubscribers, FakeReply::success(subscribersJson(u"old"_s)).after(std::chrono::seconds(3)));
        f.backend.enqueue(kSubscribers, FakeReply::success(subscribersJson(u"new"_s)));
        debtsOf(c.registry()).setDebtSubscriberQuery(u"o"_s);
        // The first search must have left before the next text is set. Otherwise both texts would
        // fall within one pause, a single request would go out and it would take the reply meant
        // for the older search.
        QTRY_COMPARE(f.backend.count(kSubscribers), 1);
        debtsOf(c.registry()).setDebtSubscriberQuery(u"ne"_s);
        QTRY_COMPARE(debtsOf(c.registry()).state().subscribers.value(0).pppUsername, u"new"_s);
        QTRY_VERIFY(!debtsOf(c.registry()).state().subscribersLoading);
        QCOMPARE(f.backend.requestsTo(kSubscribers).size(), 2);
        // The older reply arrives last and changes nothing.
        QTest::qWait(400);
        QCOMPARE(debtsOf(c.registry()).state().subscribers.value(0).pppUsername, u"new"_s);
        QVERIFY(!debtsOf(c.registry()).state().subscribersLoading);
    }

    // A failed search keeps the list and says so only quietly.
    void failedSearchKeepsTheList()
    {
        ControllerFixture f;
        // The loads are awaited one after the other, so the first takes the list and the second
        // the 422. The entry found afterwards must therefore come from the first.
        f.backend.enqueue(kSubscribers, FakeReply::success(subscribersJson(u"ali"_s)));
        f.backend.enqueue(kSubscribers, FakeReply::failure(u"Router offline"_s, 422));
        auto& c = f.start(u"tok"_s, u"7"_s, userOf(u"admin"_s));
        await(debtsOf(c.registry()).loadDebtSubscribers());
        await(debtsOf(c.registry()).loadDebtSubscribers());
        QCOMPARE(debtsOf(c.registry()).state().subscribers.size(), 1);
        QVERIFY(!debtsOf(c.registry()).state().subscribersLoading);
        // The failure is posted as a notice, but shown() is false for it, unlike the refused
        // cancel in the next test.
        const QList<Notice> posted = f.postedNotices();
        QVERIFY(!posted.isEmpty());
        QVERIFY(!posted.last().shown());
    }

    // One cancel at a time per key; success says so and reloads, a refusal is an error toast.
    void cancellingPartialPayments()
    {
        ControllerFixture f;
        const QString path = u"orvex-api/debts/cancel_single_partial.php"_s;
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"7"_s, {})));
        // The delay keeps the first cancel running while the second one with the same arguments is
        // made.
        f.backend.enqueue(path, FakeReply::success().after(std::chrono::milliseconds(500)));
        auto& c = f.start(u"tok"_s, u"7"_s, userOf(u"admin"_s));
        // The debts are loaded before the baseline is taken, so this load is not mistaken for the
        // reload that follows a cancel.
        await(debtsOf(c.registry()).refreshDebts(false));
        const int loads = f.backend.count(u"orvex-api/debts/list.php"_s);
        // Kept and not awaited yet, so that the second call meets it still in progress. It is
        // awaited afterwards, and only then is the success notice the last one posted.
        auto first = debtsOf(c.registry()).cancelSinglePartial(u"7"_s, u"42"_s, u"ali"_s);
        await(debtsOf(c.registry())
                  .cancelSinglePartial(u"7"_s, u"42"_s, u"ali"_s)); // same key while the first runs: ignored
        await(std::move(first));
        QCOMPARE(f.backend.count(path), 1);
        const RecordedRequest sent = f.backend.requestsTo(path).first();
        QCOMPARE(sent.field(u"log_id"_s), u"42"_s);
        QCOMPARE(sent.field(u"router_id"_s), u"7"_s);
        QCOMPARE(sent.field(u"username"_s), u"ali"_s);
        QCOMPARE(f.postedNotices().last().text, std::optional(appText(u"en", "partial_payment_cancelled_success")));
        // Polled, because the reload may still be on its way when the cancel itself has returned.
        QTRY_VERIFY(f.backend.count(u"orvex-api/debts/list.php"_s) > loads);
        // The key must be released at the end, or a later cancel for the same subscriber would be
        // ignored as a repeat.
        QVERIFY(debtsOf(c.registry()).state().busyKeys.isEmpty());

        // For a refusal the notice carries the backend's own text, is of the error kind and is
        // shown to the user.
        f.backend.enqueue(u"orvex-api/debts/cancel_partial.php"_s, FakeReply::failure(u"Nothing to cancel"_s, 422));
        await(debtsOf(c.registry()).cancelPartial(u"7"_s, u"ali"_s));
        QCOMPARE(f.postedNotices().last().text, std::optional(u"Nothing to cancel"_s));
        QCOMPARE(f.postedNotices().last().kind, NoticeKind::error);
        QVERIFY(f.postedNotices().last().shown());
    }

    // A cancel goes to the router it was confirmed for, through the debt runner: without a router
    // nothing is sent (it used to leave with an empty router_id).
    void cancelsKeepTheirRouter_data()
    {
        QTest::addColumn<QString>("router");
        QTest::addColumn<QString>("sent"); // "" nothing sent
        // The session is on router 7 in both rows. An empty router must lead to no request, and
        // '3' must arrive as 3, which shows that the session's router does not replace it.
        QTest::newRow("no debts router") << QString() << QString();
        QTest::newRow("confirmed for another router") << u"3"_s << u"3"_s;
    }

    void cancelsKeepTheirRouter()
    {
        QFETCH(QString, router);
        QFETCH(QString, sent);
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"7"_s, {})));
        // Answers both cancel paths, which have no reply of their own here.
        f.backend.setFallback(FakeReply::success());
        auto& c = f.start(u"tok"_s, u"7"_s, userOf(u"admin"_s));
        await(debtsOf(c.registry()).cancelPartial(router, u"ali"_s));
        await(debtsOf(c.registry()).cancelSinglePartial(router, u"42"_s, u"ali"_s));
        for (const QString& path :
            {u"orvex-api/debts/cancel_partial.php"_s, u"orvex-api/debts/cancel_single_partial.php"_s}) {
            QCOMPARE(f.backend.count(path), sent.isEmpty() ? 0 : 1);
            if (!sent.isEmpty())
                QCOMPARE(f.backend.requestsTo(path).first().field(u"router_id"_s), sent);
        }
        // Holds for the row without a router as well: giving up before sending must not leave a
        // key marked busy.
        QVERIFY(debtsOf(c.registry()).state().busyKeys.isEmpty());
    }

    // A partial payment that meets a server error is kept for a replay as the other payments
    // are; a refusal is final.
    void partialPaymentFailuresAreClassifiedAsCommands_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("offline");
        // Both 5xx rows expect offline to be true although the backend did answer; the 422 expects
        // false.
        QTest::newRow("503") << 503 << true;
        QTest::newRow("500") << 500 << true;
        QTest::newRow("422") << 422 << false;
    }
    void partialPaymentFailuresAreClassifiedAsCommands()
    {
        QFETCH(int, status);
        QFETCH(bool, offline);
        ControllerFixture f;
        auto& c = f.start(u"tok"_s, u"7"_s, userOf(u"admin"_s));
        const QString path = u"orvex-api/debts/apply_partial_payment.php"_s;
        f.backend.setDefault(path, FakeReply::failure(u"Busy"_s, status));
        // The same failure is set for a whole month's payment, which serves as the yardstick for
        // the partial one.
        f.backend.setDefault(u"orvex-api/debts/mark_month_paid.php"_s, FakeReply::failure(u"Busy"_s, status));
        // The API is called without the notifier, so the test sees the error's classification
        // itself and not what is made of it.
        const DebtsApi api(c.client());
        const auto partial = await(api.applyPartialPayment(u"7"_s, u"ali"_s, 5000, u"op"_s, {}, {}));
        const auto month = await(api.markMonthPaid(u"7"_s, u"ali"_s, u"2025-01"_s, {}, u"op2"_s));
        // Both must have failed before error() is read from either.
        QVERIFY(partial.isFailure() && month.isFailure());
        QCOMPARE(partial.error().offline, offline);
        // Besides matching the table, the two commands must agree with each other, so a change
        // that reaches only one of them is noticed.
        QCOMPARE(partial.error().offline, month.error().offline);
    }

    // The cleared receipt: the template (or the built-in one) with the name, to the phone as it
    // stands; none without a phone or for a collector.
    void clearedReceipt()
    {
        ControllerFixture f;
        f.backend.setDefault(kSend, FakeReply::success(js("{'later':false}")));
        auto& c = f.start(u"tok"_s, u"7"_s, userOf(u"admin"_s));
        Debtor debtor;
        debtor.username = u"ali"_s;
        debtor.phoneNumber = u"+964 770"_s;
        // No template is scripted here, so the built-in text is expected, and the debtor has only
        // a username, so 'ali' takes the place of {name}. The call is not awaited, hence the
        // polling for its request.
        debtsOf(c.registry()).sendClearReceipt(debtor);
        QTRY_COMPARE(f.backend.count(kSend), 1);
        const RecordedRequest sent = f.backend.requestsTo(kSend).first();
        QCOMPARE(fieldOf(sent, u"phone"_s), u"+964 770"_s);
        QCOMPARE(fieldOf(sent, u"message"_s), appText(u"en", "default_clear_template").replace(u"{name}"_s, u"ali"_s));
        // Without a phone nothing may be sent. As that cannot be waited for, the test pauses
        // briefly and checks that the count is still 1.
        debtor.phoneNumber.clear();
        debtsOf(c.registry()).sendClearReceipt(debtor);
        QTest::qWait(50);
        QCOMPARE(f.backend.count(kSend), 1);
    }

    // The debt is 30000 in every row. Paying 5000 leaves 25000, so a partial receipt is due;
    // paying 30000 clears it, and then send_on_clear decides: if on, nothing is prepared, if off,
    // the partial receipt is. A phone of blanks still gives a prepared receipt, but one without
    // message or phone.
    void partialReceiptPlan_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("sendOnClear");
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<bool>("message");
        QTest::newRow("part of the debt") << qint64(5000) << u" 0770 "_s << true << true << true;
        QTest::newRow("clears it: the cleared receipt instead") << qint64(30000) << u"0770"_s << true << false << false;
        QTest::newRow("clears it, no cleared receipt") << qint64(30000) << u"0770"_s << false << true << true;
        QTest::newRow("no phone") << qint64(5000) << u"  "_s << true << true << false;
    }
    void partialReceiptPlan()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, phone);
        QFETCH(bool, sendOnClear);
        QFETCH(bool, prepared);
        QFETCH(bool, message);
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        JsonObject debts = debtsJson(u"7"_s, {u"ali"_s}).get_object();
        // The list's single debtor gets the row's phone and a known total, so whether the amount
        // clears the debt depends on the row alone.
        debts["debts"].get_array()[0].get_object()["phone_number"] = jsonString(phone);
        debts["debts"].get_array()[0].get_object()["total_debt_full"] = 30000;
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debts));
        JsonObject wa;
        // Partial receipts are on in every row, so only send_on_clear varies between them.
        wa["send_on_partial"] = true;
        wa["send_on_clear"] = sendOnClear;
        f.backend.setDefault(u"orvex-api/whatsapp/get_settings.php"_s, FakeReply::success(wa));
        auto& c = f.start(u"tok"_s, u"7"_s, userOf(u"admin"_s));
        // The receipt is worked out from what is already loaded, so both the debts and the message
        // settings have to be there first. The check on sendOnPartial confirms that the settings
        // have arrived.
        await(debtsOf(c.registry()).refreshDebts(false));
        await(whatsAppTemplatesOf(c).load());
        QVERIFY(whatsAppTemplatesOf(c).templates().sendOnPartial);
        const auto receipt = debtsOf(c.registry()).preparePartialReceipt(u"ali"_s, amount);
        QCOMPARE(receipt.prepared, prepared);
        QCOMPARE(!receipt.message.isEmpty(), message);
        // Phone and message are filled together or left empty together.
        QCOMPARE(receipt.phone.isEmpty(), !message);
        if (message) {
            // The phone loses its outer blanks here, ' 0770 ' becoming '0770', and the amount
            // appears in the message with a thousands separator.
            QCOMPARE(receipt.phone, phone.trimmed());
            QVERIFY(receipt.message.contains(u"5,000"_s) || receipt.message.contains(u"30,000"_s));
        }
    }
};

// These tests open no widgets, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestPaymentsController)
#include "tst_payments_controller.moc"
