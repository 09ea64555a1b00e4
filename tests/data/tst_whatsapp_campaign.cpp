// Debt-reminder campaigns: the lenient readers, the composed messages and the time estimate; the
// campaign endpoint's requests over a scripted server on 127.0.0.1; the composer's state against
// it: the poll (skipped while a read runs, stopped one tick after the end, paused while hidden),
// the start's template save, its router and its permission check.

#include "app/base/app_foreground.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/data_api.h"
#include "app/data/whatsapp_campaign.h"
#include "app/data/whatsapp_campaign_state.h"
#include "app/data/whatsapp_placeholders.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Fixtures are written with single quotes to spare the escapes, and every one becomes a double
// quote before parsing, so no fixture text can hold an apostrophe. A fixture that doesn't parse
// ends the whole run at once, because a function that returns a value cannot use QVERIFY.
JsonValue parsed(const char* text)
{
    QByteArray json(text);
    json.replace('\'', '"');
    const auto value = parseJson(json);
    if (!value)
        qFatal("bad test JSON: %s", text);
    return *value;
}

JsonObject object(const char* text)
{
    return parsed(text).as_object();
}

Debtor debtorOf(const char* text)
{
    return Debtor::fromJson(object(text));
}

// The same path serves the status reads, the start and the cancel. Tests that need one kind have
// to look at the method or the action field as well.
const QString kCampaignPath = u"orvex-api/whatsapp/campaign.php"_s;
const QString kDebtsPath = u"orvex-api/debts/list.php"_s;
const QString kSettingsPath = u"orvex-api/whatsapp/get_settings.php"_s;
const QString kSavePath = u"orvex-api/whatsapp/save_settings.php"_s;

// Three debtors: one without a phone, one who owes nothing, two reachable.
const char* kDebts
    = "{'router':{'id':'1','name':'R'},'summary':{},'debts':["
      "{'username':'nophone','display_name':'No Phone','phone_number':'  ','total_debt_full':90000},"
      "{'username':'small','display_name':'Small','phone_number':'0770 1','total_debt_full':10000,"
      " 'monthly_debt_count':1,'unpaid_items':[{'type':'monthly','month_key':'2026-11','amount_full':10000}]},"
      "{'username':'zero','phone_number':'0770 2','total_debt_full':0},"
      "{'username':'big','display_name':'','phone_number':' 0770 3 ','total_debt_full':50000}]}";

// Only the server, the router and the role vary between tests; the token, user and language stay
// fixed. The router id may belong to the own system, as "1", or to a panel account, as "s4-7" or
// "el-2".
SessionContext::Values valuesFor(const QString& baseUrl, const QString& routerId, const QString& role)
{
    SessionUser user;
    user.id = u"5"_s;
    user.username = u"u"_s;
    user.role = role;
    return {BackendClient::configure(baseUrl, [] { return u"t"_s; }), user, RouterRef::fromId(routerId), u"en"_s, true};
}

// Blocks the test until the task ends but keeps the event loop turning, so that timers and sockets
// on this thread go on working. A test that must act in the middle of a request cannot use it for
// that request and starts the task another way.
template <typename T> ApiResult<T> wait(QCoro::Task<ApiResult<T>>&& task)
{
    return QCoro::waitFor(std::move(task));
}

void wait(QCoro::Task<>&& task)
{
    QCoro::waitFor(std::move(task));
}

} // namespace

class TestWhatsAppCampaign : public QObject
{
    Q_OBJECT

private slots:
    void readersAreLenient()
    {
        // A numeric id becomes text, but a total given as text is not read and stays 0. A missing
        // status counts as "done", so a reply without one never looks like a running campaign.
        // With a total of 0 the progress is 0.0 instead of a division by zero.
        const WhatsAppCampaign bare = WhatsAppCampaign::fromJson(object("{'id':17,'total':'5'}"));
        QCOMPARE(bare.id, u"17"_s);
        QCOMPARE(bare.total, 0);
        QCOMPARE(bare.status, u"done"_s);
        QVERIFY(bare.counts.isEmpty());
        QVERIFY(bare.items.isEmpty());
        QCOMPARE(bare.progress(), 0.0);

        const WhatsAppCampaign c = WhatsAppCampaign::fromJson(object(
            "{'id':'a','status':'running','note':'limit','total':4.9,'counts':{'sent':'3','queued':1.0,"
            "'failed':'x'},'items':['plain',{'u':'ali','n':7,'p':'0770'},{'u':'b','s':'sent','e':'duplicate'}]}"));
        // The total 4.9 is cut to 4. Counts are more lenient than the total: '3' as text reads as
        // 3, while 'x' and a missing key both read as 0. Three sent out of four gives the progress
        // 0.75.
        QCOMPARE(c.total, 4);
        QCOMPARE(c.count(u"sent"_s), 3);
        QCOMPARE(c.count(u"queued"_s), 1);
        QCOMPARE(c.count(u"failed"_s), 0);
        QCOMPARE(c.count(u"waiting"_s), 0);
        QCOMPARE(c.remaining(), 1);
        QCOMPARE(c.progress(), 0.75);
        // The bare string 'plain' is skipped, which leaves two of the three items. An item without
        // a state is waiting, and the numeric name 7 becomes text.
        QCOMPARE(c.items.size(), 2);
        QCOMPARE(c.items[0].state, u"waiting"_s);
        QCOMPARE(c.items[0].name, u"7"_s);
        QCOMPARE(c.items[1].error, u"duplicate"_s);
        // A list where an object belongs, or an object where a list belongs, reads as empty and
        // does not fail the whole campaign.
        QVERIFY(WhatsAppCampaign::fromJson(object("{'counts':[1],'items':{}}")).items.isEmpty());
    }

    void labelsAndStatusLines()
    {
        QCOMPARE(campaignStateLabel(u"queued"_s, u"en"_s), u"Sending…"_s);
        QCOMPARE(campaignChipLabel(u"queued"_s, u"en"_s), u"Sending"_s);
        // A state the app does not know gets the waiting label, whereas an unknown error code
        // below gives no text at all.
        QCOMPARE(campaignStateLabel(u"whatever"_s, u"ar"_s), u"بانتظار دورها"_s);
        QCOMPARE(campaignErrorText(u"invalid_phone"_s, u"en"_s), u"Invalid number"_s);
        QVERIFY(campaignErrorText(u"other"_s, u"en"_s).isEmpty());

        // A note on a running campaign takes the place of the time estimate and turns the line
        // amber. The estimate row has no total, so its four messages come from the counts, 3
        // waiting and 1 queued, and at half a minute each that makes 2 minutes.
        const struct
        {
            const char* json;
            QString text;
            CampaignTone tone;
        } cases[] = {
            {"{'status':'running','note':'not_connected'}",
                u"Held: WhatsApp is not connected. It resumes by itself when it is back."_s, CampaignTone::amber},
            {"{'status':'running','note':'limit'}",
                u"Resting: the 60-an-hour limit that protects your number was reached. It resumes by itself."_s,
                CampaignTone::amber},
            {"{'status':'running','counts':{'waiting':3,'queued':1}}",
                u"Sending calmly to protect your number — about 2 min left."_s, CampaignTone::accent},
            {"{'status':'cancelled'}", u"Sending was stopped."_s, CampaignTone::red},
            {"{'status':'finished'}", u"Sending is complete."_s, CampaignTone::green},
        };
        for (const auto& c : cases) {
            const CampaignStatusLine line = campaignStatusLine(WhatsAppCampaign::fromJson(object(c.json)), u"en"_s);
            QCOMPARE(line.text, c.text);
            QCOMPARE(line.tone, c.tone);
        }
    }

    void reminderMessageLines()
    {
        // Each gap in this debtor has its own outcome in the first case: the empty display name
        // falls back to the username, the month without a key leaves nothing before its colon, and
        // the special debt without a note gets a general label. The spaces around the template are
        // trimmed from the message.
        const Debtor d = debtorOf("{'username':'ali','display_name':'','total_debt_full':1235000,"
                                  "'monthly_debt_count':2,'unpaid_items':["
                                  "{'type':'monthly','month_key':'2026-10','amount_full':35000},"
                                  "{'type':'monthly','amount_full':35000},"
                                  "{'type':'special','note':'','amount_full':1165000}]}");
        const struct
        {
            QString language;
            QString tmpl;
            QString expected;
        } cases[] = {
            {u"en"_s, u"  {name} ({username}) {months_count}\n{details}\n{total} {currency}  "_s,
                u"ali (ali) 2\n2026-10: 35,000 IQD\n: 35,000 IQD\nSpecial debt: 1,165,000 IQD\n1,235,000 IQD"_s},
            // An Arabic editor's aliases are filled as their placeholders.
            {u"ar"_s, localizedPlaceholders(u"{name}: {total} {currency}"_s, u"ar"_s), u"ali: 1,235,000 د.ع"_s},
        };
        for (const auto& c : cases)
            QCOMPARE(buildReminderMessage(d, c.tmpl, c.language), c.expected);

        // With no unpaid items {details} is replaced by nothing; the bars on both sides show that
        // neither the placeholder nor a line break stays behind.
        const Debtor named = debtorOf("{'username':'u1','display_name':'Omar','unpaid_items':[]}");
        QCOMPARE(buildReminderMessage(named, u"{name}|{details}|"_s, u"en"_s), u"Omar||"_s);
    }

    void sendingTimeEstimate()
    {
        // Two rates apply. Up to 60 messages count half a minute each, so 60 give 30 minutes and 7
        // give 3.5, rounded up to 4. Above that the reckoning is 60 an hour: 61 / 60 is shown as
        // 1.0, 90 / 60 as 1.5, and an exact 2 has no decimal. This is why the text jumps from 30
        // minutes to an hour between 60 and 61. Zero and negative numbers give an empty text.
        const struct
        {
            qint64 n;
            QString en;
        } cases[] = {{0, QString()}, {-3, QString()}, {1, u"about 1 min"_s}, {60, u"about 30 min"_s},
            {61, u"about 1.0 h"_s}, {90, u"about 1.5 h"_s}, {120, u"about 2 h"_s}};
        for (const auto& c : cases)
            QCOMPARE(estimateSendingTime(c.n, u"en"_s), c.en);
        QCOMPARE(estimateSendingTime(90, u"ar"_s), u"حوالي 1.5 ساعة"_s);
        QCOMPARE(estimateSendingTime(7, u"ar"_s), u"حوالي 4 دقيقة"_s);
    }

    void endpointRequestsCarryTheirFields()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const DataApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        // The fallback answers the requests that have no reply of their own; the replies enqueued
        // further down for the campaign path are used before it.
        backend.setFallback(FakeReply::success(parsed("{'campaign':{'id':9,'status':'running'}}")));

        const auto current = wait(api.whatsappCampaign());
        QVERIFY(current.isSuccess());
        QCOMPARE(current.value()->id, u"9"_s);
        QCOMPARE(backend.last().method, QByteArray("GET"));
        QCOMPARE(backend.last().path, kCampaignPath);
        // Without an id the request has no query at all, not an empty id field.
        QVERIFY(backend.last().query.isEmpty());
        QVERIFY(wait(api.whatsappCampaign(u"17"_s)).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"id=17"_s);

        // The first recipient has no name, so the username is sent in its place. Phone numbers go
        // out exactly as given, spaces and plus sign included.
        const QString recipients = campaignRecipientsJson(
            {{u"ali"_s, QString(), u" 0770 11 "_s, u"Hi ali"_s}, {u"omar"_s, u"Omar"_s, u"+964"_s, u"Hi"_s}});
        QVERIFY(wait(api.startWhatsAppCampaign(u"s4-3"_s, recipients)).isSuccess());
        QCOMPARE(backend.last().method, QByteArray("POST"));
        const QStringList fields = backend.last().fields();
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields[0], u"action=start"_s);
        QCOMPARE(fields[1], u"router_id=s4-3"_s);
        const auto sent = parseJson(backend.last().field(u"recipients"_s).toUtf8());
        QVERIFY(sent && sent->is_array());
        QCOMPARE(writeJsonText(*sent),
            uR"([{"u":"ali","n":"ali","p":" 0770 11 ","m":"Hi ali"},{"u":"omar","n":"Omar","p":"+964","m":"Hi"}])"_s);

        QVERIFY(wait(api.cancelWhatsAppCampaign(u"9"_s)).isSuccess());
        QCOMPARE(backend.last().fields(), (QStringList{u"action=cancel"_s, u"id=9"_s}));

        // No campaign object: a success without one; a refusal carries its blocked code.
        backend.enqueue(kCampaignPath, FakeReply::success(parsed("{'campaign':null}")));
        // The outer result and the inner value are separate: a success may hold no campaign, so
        // callers have to check both before they use it.
        const auto none = wait(api.whatsappCampaign());
        QVERIFY(none.isSuccess());
        QVERIFY(!none.value());
        // The extra object of the failure is where the blocked code comes from; the message is
        // read beside it and not replaced by it.
        backend.enqueue(kCampaignPath, FakeReply::failure(u"Busy"_s, 409, parsed("{'blocked':'running'}")));
        const auto refused = wait(api.startWhatsAppCampaign(u"1"_s, u"[]"_s));
        QVERIFY(!refused.isSuccess());
        QCOMPARE(refused.error().blocked, u"running"_s);
        QCOMPARE(refused.error().message, u"Busy"_s);
    }

    // Sorted with the reachable first, most owed first; only those preselected; the select-all box
    // in its three states; the preview follows the first selected.
    void composerListAndSelection()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        backend.setDefault(kCampaignPath, FakeReply::success(parsed("{}")));
        backend.setDefault(kDebtsPath, FakeReply::success(parsed(kDebts)));
        backend.setDefault(kSettingsPath, FakeReply::success(parsed("{'reminder_template':'{name}={total}'}")));
        SessionContext session(std::make_shared<ClientContext>());
        session.set(valuesFor(backend.baseUrl(), u"1"_s, u"admin"_s));
        WhatsAppCampaignState state(session, {});
        wait(state.load());
        QVERIFY(!state.isLoading());
        // "nophone" owes the most, 90,000, but its phone is only spaces, so it comes after both
        // reachable debtors. "zero" has a phone and owes nothing, so it is left out of the list.
        QStringList order;
        for (const Debtor& d : state.debtors())
            order << d.username;
        QCOMPARE(order, (QStringList{u"big"_s, u"small"_s, u"nophone"_s}));
        QCOMPARE(state.withPhoneCount(), 2);
        QCOMPARE(state.selectAllState(), WhatsAppCampaignState::SelectAll::all);
        // The display name of "big" is empty, so {name} becomes the username.
        QCOMPARE(state.previewText(), u"big=50,000"_s);

        // A debtor without a phone cannot be selected: the toggle changes nothing and the count
        // stays at 2.
        state.toggle(u"nophone"_s);
        QCOMPARE(state.selectedCount(), 2);
        state.toggle(u"big"_s);
        QCOMPARE(state.selectAllState(), WhatsAppCampaignState::SelectAll::some);
        QCOMPARE(state.previewText(), u"Small=10,000"_s);
        // From a partial selection the box first selects every reachable debtor; only a press on a
        // full selection clears it.
        state.toggleAll();
        QCOMPARE(state.selectAllState(), WhatsAppCampaignState::SelectAll::all);
        state.toggleAll();
        QCOMPARE(state.selectAllState(), WhatsAppCampaignState::SelectAll::none);
        QVERIFY(state.selectedRecipients().isEmpty());
        // With nobody selected the preview falls back to the first debtor in the list, so the
        // template can still be judged.
        QCOMPARE(state.previewText(), u"big=50,000"_s);
    }

    // The fixes of the start: an edited reminder is saved only over settings the backend gave (loaded
    // again when the first load failed), never by a collector; the start goes to the router the
    // session works in (a panel account's); a collector whose right went is stopped before anything
    // is sent.
    void startSavesAndSendsSafely()
    {
        ScaledClock clock(100);
        // Each case runs one load, an optional edit and one start against its own backend and
        // session, so no queued reply or recorded request carries over to the next case.
        const struct
        {
            const char* name;
            QString router;
            QString role;
            bool settingsFirstFail;
            // Matters only when the first read failed, because it decides the answer to the second
            // read that the start then makes.
            bool settingsAgainFail;
            bool edit;
            // The value the guard returns: true means that the right is gone and the start must
            // not go on.
            bool blocked;
            QStringList saved; // the save's fields; empty: no save
            bool started;
        } cases[] = {
            {"edited after a good load", u"1"_s, u"admin"_s, false, false, true, false,
                {u"router_id=1"_s, u"send_on_clear=1"_s, u"clear_template=Paid {name}"_s,
                    u"reminder_template=New {name}"_s},
                true},
            {"unchanged: no save", u"1"_s, u"admin"_s, false, false, false, false, {}, true},
            {"load failed, loaded at the start", u"s4-7"_s, u"admin"_s, true, false, true, false,
                {u"router_id=s4-7"_s, u"send_on_clear=1"_s, u"clear_template=Paid {name}"_s,
                    u"reminder_template=New {name}"_s},
                true},
            {"load failed twice: never the defaults", u"s4-7"_s, u"admin"_s, true, true, true, false, {}, true},
            {"collector never saves", u"el-2"_s, u"collector"_s, false, false, true, false, {}, true},
            {"right withdrawn", u"1"_s, u"collector"_s, false, false, false, true, {}, false},
        };
        for (const auto& c : cases) {
            FakeBackend backend;
            backend.setDefault(kCampaignPath, FakeReply::success(parsed("{'campaign':{'id':'4','status':'running'}}")));
            // An enqueued reply is used before the default. The load therefore finds no campaign,
            // and the start gets the running one back.
            backend.enqueue(kCampaignPath, FakeReply::success(parsed("{}")));
            backend.setDefault(kDebtsPath, FakeReply::success(parsed(kDebts)));
            const FakeReply settings = FakeReply::success(
                parsed("{'send_on_clear':1,'clear_template':'Paid {name}','reminder_template':'Old {name}'}"));
            const FakeReply refused = FakeReply::failure(u"Down"_s, 500);
            // The replies are handed out in order: the first to the load, the second to a repeated
            // read at the start. If both fail there are no known settings to save over, so nothing
            // is saved, yet the campaign still starts.
            backend.enqueue(kSettingsPath, c.settingsFirstFail ? refused : settings);
            backend.enqueue(kSettingsPath, c.settingsAgainFail ? refused : settings);
            backend.setDefault(kSavePath, FakeReply::success(parsed("{'reminder_template':'New {name}'}")));

            SessionContext session(std::make_shared<ClientContext>());
            session.set(valuesFor(backend.baseUrl(), c.router, c.role));
            // The count shows that a start asks the guard exactly once, also when the guard
            // refuses it.
            int guardRuns = 0;
            WhatsAppCampaignState state(session, [&] {
                ++guardRuns;
                return c.blocked;
            });
            wait(state.load());
            QVERIFY2(!state.isLoading(), c.name);
            QCOMPARE(backend.requestsTo(kDebtsPath).last().queryValue(u"router_id"_s), c.router);
            if (c.edit)
                state.setTemplateText(u"New {name}"_s);
            wait(state.startCampaign());
            QCOMPARE(guardRuns, 1);

            const auto saves = backend.requestsTo(kSavePath);
            QVERIFY2(saves.size() == (c.saved.isEmpty() ? 0 : 1), c.name);
            // The save carries the whole settings, not just the edited reminder. send_on_clear and
            // clear_template must come back as the backend gave them, otherwise the save would
            // overwrite them with something else.
            if (!c.saved.isEmpty())
                QCOMPARE(saves.first().fields(), c.saved);
            // Status reads go to the same path as the start, so only the POST requests are
            // counted.
            QList<RecordedRequest> starts;
            for (const RecordedRequest& r : backend.requestsTo(kCampaignPath))
                if (r.method == "POST")
                    starts.append(r);
            QVERIFY2(starts.size() == (c.started ? 1 : 0), c.name);
            if (c.started) {
                QCOMPARE(starts.first().field(u"router_id"_s), c.router);
                QVERIFY2(state.campaign() && state.campaign()->isRunning(), c.name);
                const auto sent = parseJson(starts.first().field(u"recipients"_s).toUtf8());
                // Of the four debtors in the fixture only "big" and "small" are preselected, and
                // they are sent in list order, so the first message is for "big".
                QCOMPARE(sent->as_array().size(), size_t(2));
                const QString message = QString::fromUtf8(sent->as_array()[0].as_object().at("m").as_string().c_str());
                // The edited text is sent even where it could not be saved, as for the collector
                // and after two failed loads. The save and the messages are independent of each
                // other.
                QCOMPARE(message, c.edit ? u"New big"_s : u"Old big"_s);
            }
            // A second start of the same text saves nothing more.
            if (!c.saved.isEmpty()) {
                wait(state.startCampaign());
                QCOMPARE(backend.requestsTo(kSavePath).size(), 1);
            }
        }
    }

    // While shown and in the foreground: a tick that finds a read running sends nothing, a reply
    // that changes nothing redraws nothing, and the first tick after the end stops the timer.
    void pollSkipsWhileReadingAndStopsAfterTheEnd()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const char* running = "{'campaign':{'id':'4','status':'running','total':2,'counts':{'waiting':2}}}";
        backend.enqueue(kCampaignPath, FakeReply::success(parsed(running)));
        SessionContext session(std::make_shared<ClientContext>());
        session.set(valuesFor(backend.baseUrl(), u"1"_s, u"admin"_s));
        WhatsAppCampaignState state(session, {});
        wait(state.load());
        QVERIFY(state.campaign() && state.campaign()->isRunning());
        // Polling and the timer are two separate states. Polling follows from the running
        // campaign; the timer also needs the page to be visible and the app to be in the
        // foreground.
        QVERIFY(state.isPolling());
        QVERIFY(!state.isTimerRunning());
        state.setPageVisible(true);
        QVERIFY(state.isTimerRunning());
        // This object is shared by the whole process, so it has to be set back to true, or the
        // slots that run later would find the app in the background.
        AppForeground::instance().setValue(false);
        QVERIFY(!state.isTimerRunning());
        AppForeground::instance().setValue(true);
        QVERIFY(state.isTimerRunning());
        // The ticks below are driven by hand: the page hidden, its timer holds still.
        state.setPageVisible(false);
        QVERIFY(!state.isTimerRunning());

        QSignalSpy redraws(&state, &WhatsAppCampaignState::changed);
        // The delay keeps the first read open long enough for the second tick to meet it. That
        // tick sends nothing, so pollsSent() stays at 1.
        backend.enqueue(kCampaignPath, FakeReply::success(parsed(running)).after(std::chrono::milliseconds(2000)));
        state.pollTick();
        QVERIFY(state.pollInFlight());
        state.pollTick();
        QCOMPARE(state.pollsSent(), 1);
        QTRY_VERIFY(!state.pollInFlight());
        // The answer equals what is already shown, so changed() must not be emitted; a redraw on
        // every poll would be wasted.
        QCOMPARE(redraws.size(), 0);
        // A poll names the campaign it knows, so it keeps following that one.
        QCOMPARE(backend.last().query.toString(), u"id=4"_s);

        backend.enqueue(kCampaignPath,
            FakeReply::success(parsed("{'campaign':{'id':'4','status':'done','total':2,'counts':{'sent':2}}}")));
        // This reply ends the campaign and causes the one redraw, but polling stays on until the
        // next tick. That tick sees the end, turns polling off and sends nothing, so the count
        // remains 2.
        state.pollTick();
        QTRY_VERIFY(!state.pollInFlight());
        QCOMPARE(redraws.size(), 1);
        QVERIFY(state.isPolling());
        state.pollTick();
        QCOMPARE(state.pollsSent(), 2);
        QVERIFY(!state.isPolling());
        // Showing the page again must not bring the timer back once polling has ended.
        state.setPageVisible(true);
        QVERIFY(!state.isTimerRunning());
    }

    // A poll sent before a stop's answer never shows the stopped campaign running again.
    void readBeforeTheStopIsDropped()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const char* running = "{'campaign':{'id':'4','status':'running','total':1,'counts':{'waiting':1}}}";
        backend.enqueue(kCampaignPath, FakeReply::success(parsed(running)));
        SessionContext session(std::make_shared<ClientContext>());
        session.set(valuesFor(backend.baseUrl(), u"1"_s, u"admin"_s));
        WhatsAppCampaignState state(session, {});
        wait(state.load());
        // Replies to one path are used in the order of the requests: the slow "running" is meant
        // for the poll, the immediate "cancelled" for the stop.
        backend.enqueue(kCampaignPath, FakeReply::success(parsed(running)).after(std::chrono::milliseconds(3000)));
        backend.enqueue(kCampaignPath,
            FakeReply::success(
                parsed("{'campaign':{'id':'4','status':'cancelled','total':1,'counts':{'cancelled':1}}}")));
        state.pollTick();
        QVERIFY(state.pollInFlight());
        // The two requests are the load's read and the poll. Without this wait the stop could
        // reach the server first and take the poll's reply, and the test would no longer check the
        // late answer.
        QVERIFY(backend.waitForRequests(2));
        wait(state.stopCampaign());
        QCOMPARE(state.campaign()->status, u"cancelled"_s);
        // The poll's outdated "running" comes in during this wait, after the stop was answered,
        // and must leave the status alone.
        QTRY_VERIFY(!state.pollInFlight());
        QCOMPARE(state.campaign()->status, u"cancelled"_s);
        QCOMPARE(backend.last().fields(), (QStringList{u"action=cancel"_s, u"id=4"_s}));
    }

    // Another router chosen while the page loads: the first router's debtors never show, even when
    // their answer comes first; the page reads the new router's.
    void answersForAnotherRouterAreDropped()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        backend.setDefault(kCampaignPath, FakeReply::success(parsed("{}")));
        backend.setDefault(kSettingsPath, FakeReply::success(parsed("{}")));
        // Returning nullopt leaves the other paths to their default replies. Router 1 answers
        // after 2000 and router 2 after 5000, so the outdated debtors arrive while the new ones
        // are still awaited, which is the harder order.
        backend.setResponder([](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path != kDebtsPath)
                return std::nullopt;
            const bool first = r.queryValue(u"router_id"_s) == u"1";
            const QByteArray debts = "{'debts':[{'username':'" + QByteArray(first ? "old" : "new")
                + "','phone_number':'0770','total_debt_full':5}]}";
            return FakeReply::success(parsed(debts.constData())).after(std::chrono::milliseconds(first ? 2000 : 5000));
        });
        SessionContext session(std::make_shared<ClientContext>());
        session.set(valuesFor(backend.baseUrl(), u"1"_s, u"admin"_s));
        WhatsAppCampaignState state(session, {});
        QStringList shown;
        // Gathers the debtors at every change, since the final state alone would not show that the
        // old ones had appeared for a moment.
        connect(&state, &WhatsAppCampaignState::changed, &state, [&] {
            for (const Debtor& d : state.debtors())
                shown << d.username;
        });
        // The router changes as soon as the first read reaches the server, long before its answer
        // (polling for the request could see the answer applied first under load).
        connect(&backend, &FakeBackend::requestReceived, &state, [&](const RecordedRequest& r) {
            // The router is checked as well, so that the read for router 2 does not set the
            // session again.
            if (r.path == kDebtsPath && r.queryValue(u"router_id"_s) == u"1")
                session.set(valuesFor(backend.baseUrl(), u"2"_s, u"admin"_s));
        });
        // Started without waiting, because the router has to change while this load is still under
        // way; the wait below keeps the event loop running for it.
        detach(state.load());
        QTRY_VERIFY(!state.isLoading() && !state.debtors().isEmpty());
        QCOMPARE(state.routerId(), u"2"_s);
        QCOMPARE(state.debtors().first().username, u"new"_s);
        QVERIFY(!shown.contains(u"old"_s));
    }
};

// Runs the slots with an event loop but without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestWhatsAppCampaign)
#include "tst_whatsapp_campaign.moc"
