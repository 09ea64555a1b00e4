/*
 * Drives the subscriber screens as a user would and checks what they send, show and report back.
 * Each test scripts replies on a local fake backend, puts a screen into a shown window, acts on
 * it, and then reads the recorded requests, the finished signal or the toast. Replies arrive
 * through the event loop, so results that depend on them are awaited with the QTRY macros, while
 * plain checks cover what must hold at once. Clock, backend and client are new for each test;
 * language, foreground state, toasts and haptic counts are shared by the process and have to be
 * restored or measured as differences.
 */
#include "app/base/app_foreground.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/form_fields.h"
#include "app/kit/haptics.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/subscribers/ui/add_pppoe_user_screen.h"
#include "app/subscribers/ui/location_picker_row.h"
#include "app/subscribers/ui/option_picker_sheet.h"
#include "app/subscribers/ui/subscriber_details_sheet.h"
#include "app/subscribers/ui/subscriber_edit_screen.h"
#include "app/subscribers/ui/subscriber_page.h"
#include "tests/support/fake_backend.h"
#include "tests/support/fake_expiry_reminders.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/toast_log.h"

#include "app/kit/text_area.h"
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The paths serve both to script a reply and to count or fetch the requests that arrived, so they
// have to match what the client really calls.
const QString kStatus = u"orvex-api/reseller/user_status.php"_s;
const QString kDetails = u"orvex-api/reseller/user.php"_s;
const QString kUpdate = u"orvex-api/reseller/user_update.php"_s;
const QString kAction = u"orvex-api/reseller/user_action.php"_s;
const QString kAdd = u"orvex-api/reseller/add_user.php"_s;
const QString kProfiles = u"orvex-api/reseller/profiles.php"_s;

// A shown window with an overlay host, holding the screen under test.
struct Window
{
    // Declared before the host, because members are initialised in this order and the host is
    // installed on the finished root.
    QWidget root;
    OverlayHost* host = OverlayHost::install(&root);
    explicit Window(QWidget* content)
    {
        auto* layout = new QVBoxLayout(&root);
        // The layout makes the content a child of root, so it is deleted with the Window. That is
        // why the tests create screens with new and never delete them.
        layout->addWidget(content);
        root.resize(420, 800);
        // The root has to be really visible, since the details sheet polls only while it is shown.
        root.show();
    }
};

// Starts online on a paid plan. Tests that need another state change their own copy or let the
// status reply overrule it.
Subscriber onlineSubscriber()
{
    Subscriber s;
    s.id = u"*1"_s;
    s.username = u"ali"_s;
    s.profile = u"Plus"_s;
    s.isOnline = true;
    s.phone = u"0770 123"_s;
    return s;
}

// Accepts only the text of a JSON object, because the parse result is dereferenced and opened as
// an object directly.
JsonObject record(const char* json)
{
    return parseJson(QByteArray(json))->get_object();
}

} // namespace

// The subscriber screens against a scripted backend: the live poll, the action sheet, the edit
// and add forms.
class TestSubscriberScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScaledClock> clock;
    // Made anew for each test, so request counts start from zero and no scripted reply is left
    // over from an earlier test.
    std::unique_ptr<FakeBackend> backend;
    std::shared_ptr<BackendClient> client;

private slots:
    // The expected texts are in English, so the language is fixed once here. A test that switches
    // it has to switch back.
    void initTestCase()
    {
        installAppFonts();
        LanguageScope::current().setCode(u"en"_s);
    }
    void init()
    {
        clock = std::make_unique<ScaledClock>(100.0);
        backend = std::make_unique<FakeBackend>();
        // The client needs the backend's address, so the backend has to exist first.
        client = BackendClient::configure(backend->baseUrl(), [] { return u"t"_s; });
        AppForeground::instance().setValue(true);
    }
    void cleanup()
    {
        // The toast center outlives the test, and a toast left standing could be taken for one of
        // the next test.
        ToastCenter::instance().hide();
        // Torn down against the order of creation: the client goes before the backend it talks to,
        // and the clock goes last.
        client.reset();
        backend.reset();
        clock.reset();
        // A failed check returns from the test at once, possibly while the app is set to the
        // background, so the state is restored here too.
        AppForeground::instance().setValue(true);
    }

    void detailsPollOnlyWhileShownAndInTheForeground()
    {
        // A default reply answers each request to this path, however many the poll sends; an
        // enqueued reply is used once, before the default.
        backend->setDefault(kStatus,
            FakeReply::success(
                record(R"({"status": "online", "data": {"address": "10.0.0.9", "tx_rate_bps": 1500}})")));
        auto* sheet = new SubscriberDetailsSheet(u"7"_s, onlineSubscriber(), client);
        Window w(sheet);
        QTRY_VERIFY(sheet->status().has_value());
        QVERIFY(sheet->isPolling());
        // One load is not enough to pass: three requests show that the sheet asks again by itself.
        QVERIFY(backend->waitForRequests(3));
        // The reply carries no totals, and the missing number is shown as zero bytes.
        QVERIFY(sheet->lineTexts().contains(u"Total download: 0 B"_s));

        AppForeground::instance().setValue(false);
        // Checked without waiting, because polling has to stop within the change of state itself
        // and not at the next tick. Hiding the sheet below is held to the same.
        QVERIFY(!sheet->isPolling());
        AppForeground::instance().setValue(true);
        QVERIFY(sheet->isPolling());
        sheet->hide();
        QVERIFY(!sheet->isPolling());
    }

    void detailsPollSkipsATickWhileALoadRuns()
    {
        // The stalled reply keeps the first load open for the whole test, which makes the overlap
        // with the ticks certain and not a matter of timing.
        backend->enqueue(kStatus, FakeReply::stall());
        auto* sheet = new SubscriberDetailsSheet(u"7"_s, onlineSubscriber(), client);
        Window w(sheet);
        QVERIFY(backend->waitForRequests(1));
        QVERIFY(sheet->isRequestRunning());
        sheet->pollTick();
        sheet->pollTick();
        // Lets the event loop run, so that a second request queued by a tick could set off before
        // the count is taken.
        QCoreApplication::processEvents();
        QCOMPARE(backend->count(kStatus), 1);
    }

    void detailsKeepTheLastStatusAfterAFailure()
    {
        // The first load gets this single reply and later ones fail, so the test sees one good
        // status followed by errors.
        backend->enqueue(kStatus, FakeReply::success(record(R"({"status": "offline", "data": {}})")));
        backend->setDefault(kStatus, FakeReply::failure(u"Router busy"_s, 500));
        auto* sheet = new SubscriberDetailsSheet(u"7"_s, onlineSubscriber(), client);
        Window w(sheet);
        QTRY_VERIFY(sheet->status().has_value());
        // The subscriber passed in is marked online, so this shows that the loaded status wins
        // over the list's older knowledge.
        QVERIFY(!sheet->online());
        QTRY_COMPARE(sheet->errorText(), u"Router busy"_s);
        // The error text appears next to the last good status and does not replace it. With empty
        // data the logout line shows a dash.
        QVERIFY(sheet->status().has_value());
        QVERIFY(sheet->lineTexts().contains(u"Last logout: -"_s));
    }

    void pageOffersTheRouterPageOnlyOnceTheAddressIsKnown()
    {
        // The status never arrives, so the address stays unknown while the labels are read: "..."
        // stands in its place and the row is marked inert.
        backend->enqueue(kStatus, FakeReply::stall());
        auto* page = new SubscriberPage(u"7"_s, onlineSubscriber(), SubscriberPermissions{}, client);
        Window w(page);
        QVERIFY(page->shownLabels().value(2).contains(u"Open router page (...) (inert)"_s));
    }

    void pageReportsActionsAndKeepsTheReminderOnDisconnect()
    {
        ExpiryRemindersInScope reminders;
        // A reference, not a copy, so cancellations made later by the page show up in it.
        const QStringList& cancelled = reminders.reminders->cancelledFor;
        backend->setDefault(kStatus, FakeReply::success(record(R"({"status": "offline"})")));
        // The three replies are consumed in this order by the three blocks below: kick succeeds,
        // disable fails and activate brings a payment. Moving a block means moving its reply as
        // well.
        backend->enqueue(kAction, FakeReply::success(JsonObject{}));
        backend->enqueue(kAction, FakeReply::failure(u"Secret not found"_s, 500));
        backend->enqueue(kAction,
            FakeReply::success(record(
                R"({"payment_modal_data": {"username": "ali", "month_key": "2026-12", "router_id": "7", "price": 25000}})")));

        {
            auto* page = new SubscriberPage(u"7"_s, onlineSubscriber(), SubscriberPermissions{}, client);
            Window w(page);
            QSignalSpy done(page, &SubscriberPage::finished);
            auto run = page->runAction(u"kick"_s, u"User \"ali\" disconnected."_s);
            QTRY_COMPARE(done.size(), 1);
            // Disconnecting ends only the session and leaves the subscription alone, so the
            // reminder has to survive it.
            QVERIFY(cancelled.isEmpty());
            const auto result = done.first().first().value<SubscriberActionResult>();
            QVERIFY(result.done && !result.isError);
        }
        {
            auto* page = new SubscriberPage(u"7"_s, onlineSubscriber(), SubscriberPermissions{}, client);
            Window w(page);
            QSignalSpy done(page, &SubscriberPage::finished);
            auto run = page->runAction(u"disable"_s, u"ok"_s);
            QTRY_COMPARE(done.size(), 1);
            // The reminder is cancelled for disable although the backend answers with a failure,
            // and the failure's own message reaches the result in place of the "ok" text.
            QCOMPARE(cancelled, QStringList{u"ali"_s});
            const auto result = done.first().first().value<SubscriberActionResult>();
            QVERIFY(result.isError);
            QCOMPARE(result.message, u"Secret not found"_s);
        }
        {
            auto* page = new SubscriberPage(u"7"_s, onlineSubscriber(), SubscriberPermissions{}, client);
            Window w(page);
            QSignalSpy done(page, &SubscriberPage::finished);
            // The third argument is the plan, which has to travel as the profile field of the
            // request.
            auto run = page->runAction(u"activate"_s, u"Subscriber ali activated"_s, u"Plus"_s);
            QTRY_COMPARE(done.size(), 1);
            const auto result = done.first().first().value<SubscriberActionResult>();
            QVERIFY(result.payment.has_value());
            // The reply holds the price as a number and the proposal carries it as text, without
            // grouping.
            QCOMPARE(result.payment->price, u"25000"_s);
            QCOMPARE(backend->requestsTo(kAction).last().field(u"profile"_s), u"Plus"_s);
        }
    }

    // The extend question reads right to left in both languages; the delete question follows the
    // program's direction.
    void pageQuestionsTakeTheirDirection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("labelKey");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        // The two extend rows expect the same direction in both languages, so only the delete rows
        // depend on the language.
        QTest::newRow("extend, English") << u"en"_s << u"extend_1_day"_s << Qt::RightToLeft;
        QTest::newRow("extend, Arabic") << u"ar"_s << u"extend_1_day"_s << Qt::RightToLeft;
        QTest::newRow("delete, English") << u"en"_s << u"delete_user"_s << Qt::LeftToRight;
        QTest::newRow("delete, Arabic") << u"ar"_s << u"delete_user"_s << Qt::RightToLeft;
    }
    void pageQuestionsTakeTheirDirection()
    {
        QFETCH(QString, language);
        QFETCH(QString, labelKey);
        QFETCH(Qt::LayoutDirection, direction);
        LanguageScope::current().setCode(language);
        backend->setDefault(kStatus, FakeReply::success(record(R"({"status": "offline"})")));
        auto* page = new SubscriberPage(u"7"_s, onlineSubscriber(), SubscriberPermissions{}, client);
        Window w(page);
        // Set by hand because this bare test window does not follow the language by itself.
        w.root.setLayoutDirection(language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        QWidget* row = nullptr;
        // Rows are recognised by their label in the language under test. The temporary byte array
        // lives until the end of the full expression, so its pointer is valid during the call.
        for (QWidget* r : page->findChildren<QWidget*>(u"actionRow"_s))
            if (r->property("label").toString() == appText(language, labelKey.toLatin1().constData()))
                row = r;
        // Restored before the first check that could leave the test early. The question therefore
        // opens with English current, and the Arabic delete row can get its direction only from
        // what page or window took on before.
        LanguageScope::current().setCode(u"en"_s);
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        ConfirmDialog* dialog = nullptr;
        // The assignment inside the macro is repeated until the dialog turns up, and the doubled
        // parentheses mark it as intended.
        QTRY_VERIFY((dialog = w.root.findChild<ConfirmDialog*>()) != nullptr);
        QCOMPARE(dialog->layoutDirection(), direction);
        dialog->cancelButton()->click();
        // Cancelling the question must not send the action.
        QCOMPARE(backend->count(kAction), 0);
    }

    // From an always-on plan to a paid one, the page's profile change starts a month (it sent the
    // stored "up-" and he never expired); the rest of the record goes unchanged.
    void pageProfileChangeStartsAMonthAfterAFreePlan()
    {
        backend->setDefault(kProfiles, FakeReply::success(record(R"({"profiles": ["Plus", "default"]})")));
        backend->setDefault(kUpdate, FakeReply::success(JsonObject{}));
        // Turns the sample into a user on an always-on plan: offline, "default", with the "up-"
        // text in place of a date.
        Subscriber s = onlineSubscriber();
        s.isOnline = false;
        s.profile = u"default"_s;
        s.expirationDate = u"up-"_s;
        s.userNote = u"gate"_s;
        auto* page = new SubscriberPage(u"7"_s, s, SubscriberPermissions{}, client);
        Window w(page);
        QSignalSpy done(page, &SubscriberPage::finished);
        QWidget* row = nullptr;
        for (QWidget* r : page->findChildren<QWidget*>(u"actionRow"_s))
            if (r->property("label").toString() == u"Change profile"_s)
                row = r;
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        ProfileChoiceList* picker = nullptr;
        QTRY_VERIFY((picker = w.root.findChild<ProfileChoiceList*>()) != nullptr);
        // Emits the picker's signal directly, since only the page's reaction matters here; the
        // picker's own controls are tested further down.
        emit picker->confirmed(u"Plus"_s);
        QTRY_COMPARE(backend->count(kUpdate), 1);
        const auto request = backend->requestsTo(kUpdate).last();
        QCOMPARE(request.field(u"profile"_s), u"Plus"_s);
        // The clock stands at 2026-12-01, and a month later is 2027-01-01. Only the date is
        // compared, because the time of day keeps running during the test.
        QVERIFY2(request.field(u"expiration_date"_s).startsWith(u"2027-01-01 "_s),
            qPrintable(request.field(u"expiration_date"_s)));
        // The note comes from the subscriber handed to the page. The password was not changed and
        // reads as empty.
        QCOMPARE(request.field(u"user_note"_s), u"gate"_s);
        QCOMPARE(request.field(u"password"_s), QString(u""_s));
        QTRY_COMPARE(done.size(), 1);
    }

    void editSavesWhatWasLoadedUnlessChanged()
    {
        // Now is 2026-12-01 12:00 on the scaled clock.
        backend->setDefault(
            kDetails, FakeReply::success(record(R"({"user": {"id": "*1", "username": " ali", "password": " secret ",
                "profile": "Plus", "subscriber_name": " Ali ", "phone_number": "0770", "user_note": "gate  ",
                "expiration_date": "2026-12-20 08:00:00"}, "profiles": ["Plus", "Basic", "10M"]})")));
        backend->setDefault(kUpdate, FakeReply::success(JsonObject{}));
        auto* form = new SubscriberEditScreen(u"7"_s, u"*1"_s, u"ali"_s, client);
        Window w(form);
        QTRY_VERIFY(!form->isLoading());
        QVERIFY(form->expiry().has_value());
        // The options come back sorted, and "10M" from the reply is not among them.
        QCOMPARE(form->profileOptions(), (QStringList{u"Basic"_s, u"Plus"_s}));
        QVERIFY(!form->passwordField()->isRevealed());
        QCOMPARE(form->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);

        QSignalSpy done(form, &SubscriberEditScreen::finished);
        // Saves without any edit, so differences between the loaded record and the request come
        // from the form alone.
        auto save = form->save();
        QTRY_COMPARE(backend->count(kUpdate), 1);
        auto request = backend->requestsTo(kUpdate).last();
        // Blanks are treated field by field: user name and note go back exactly as loaded, while
        // the subscriber name " Ali " is trimmed to "Ali".
        QCOMPARE(request.field(u"username"_s), u" ali"_s);
        // The loaded password was not touched, so it goes out empty and " secret " is not sent
        // back.
        QCOMPARE(request.field(u"password"_s), QString(u""_s));
        QCOMPARE(request.field(u"subscriber_name"_s), u"Ali"_s);
        QCOMPARE(request.field(u"user_note"_s), u"gate  "_s);
        QCOMPARE(request.field(u"expiration_date"_s), u"2026-12-20 08:00:00"_s);
        QCOMPARE(request.field(u"disconnect"_s), u"false"_s);
        QTRY_COMPARE(done.size(), 1);
    }

    // The form reads only a full date and time: what it cannot read exactly is no expiry, so a
    // save asks for one instead of sending midnight or a rolled-over month.
    void editReadsOnlyFullExpiryTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: no expiry
        QTest::newRow("seconds") << u"2026-12-20 08:00:15"_s << QDateTime(QDate(2026, 12, 20), QTime(8, 0, 15));
        QTest::newRow("minutes") << u"2026-12-20 08:30"_s << QDateTime(QDate(2026, 12, 20), QTime(8, 30));
        // Midnight would be a guess here, so a date without a time counts as no expiry.
        QTest::newRow("bare date") << u"2026-12-20"_s << QDateTime();
        QTest::newRow("month 13") << u"2026-13-01 10:00:00"_s << QDateTime();
        QTest::newRow("day 32") << u"2026-12-32 10:00:00"_s << QDateTime();
        QTest::newRow("month first") << u"12/20/2026 08:00:00"_s << QDateTime();
        // The "up-" prefix is recognised in capitals too, and the year behind it is not taken for
        // a date.
        QTest::newRow("no expiry, any case") << u"UP-2026"_s << QDateTime();
    }
    void editReadsOnlyFullExpiryTexts()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // Built in code because the expiry changes from row to row; the rest is a plain valid
        // record, so only the expiry text can affect the outcome.
        JsonObject user{{"id", "*1"}, {"username", "ali"}, {"password", "p"}, {"profile", "Plus"},
            {"expiration_date", text.toStdString()}};
        backend->setDefault(kDetails, FakeReply::success(JsonObject{{"user", user}, {"profiles", JsonArray{"Plus"}}}));
        auto* form = new SubscriberEditScreen(u"7"_s, u"*1"_s, u"ali"_s, client);
        Window w(form);
        QTRY_VERIFY(!form->isLoading());
        // An absent expiry becomes an invalid QDateTime, and invalid ones compare equal, so one
        // comparison serves both kinds of row.
        QCOMPARE(form->expiry().value_or(QDateTime()), expected);
    }

    void editSendsAChangedPasswordAsTypedAndShowsAFailedSave()
    {
        backend->setDefault(
            kDetails, FakeReply::success(record(R"({"user": {"id": "*1", "username": "ali", "password": "old",
                "profile": "default", "expiration_date": "up-"}, "profiles": ["default"]})")));
        backend->setDefault(kUpdate, FakeReply::failure(u"Router unreachable"_s, 500));
        auto* form = new SubscriberEditScreen(u"7"_s, u"*1"_s, u"ali"_s, client);
        Window w(form);
        QTRY_VERIFY(!form->isLoading());
        // The blanks are deliberate: unlike a name, a password has to arrive exactly as typed.
        form->passwordField()->setText(u" new pass "_s);
        QSignalSpy done(form, &SubscriberEditScreen::finished);
        auto save = form->save();
        // Waits for the request and also for the end of saving, because the toast and the enabled
        // button belong to the time after the reply.
        QTRY_VERIFY(backend->count(kUpdate) == 1 && !form->isSaving());
        const auto request = backend->requestsTo(kUpdate).last();
        QCOMPARE(request.field(u"password"_s), u" new pass "_s);
        // The always-on text goes back as loaded; without a readable date, such a plan can still
        // be saved.
        QCOMPARE(request.field(u"expiration_date"_s), u"up-"_s);
        // Checked first, because the next lines call methods on the current toast.
        QVERIFY(ToastCenter::instance().current());
        QCOMPARE(ToastCenter::instance().current()->text(), u"Router unreachable"_s);
        QCOMPARE(ToastCenter::instance().current()->type(), ToastType::error);
        // A failed save must not report that it is finished, and the button is usable again, so
        // the user can correct the form and retry.
        QCOMPARE(done.size(), 0);
        QVERIFY(form->saveButton()->isEnabled());
    }

    void editActivationReturnsThePaymentProposal()
    {
        // The plan is "expired" and the date lies a month before the clock's now, so choosing a
        // paid plan means activating and not merely editing.
        backend->setDefault(
            kDetails, FakeReply::success(record(R"({"user": {"id": "*1", "username": "ali", "password": "p",
                "profile": "expired", "expiration_date": "2026-11-01 00:00:00"}, "profiles": ["Plus", "expired"]})")));
        backend->setDefault(kAction,
            FakeReply::success(
                record(R"({"payment_modal_data": {"username": "ali", "month_key": "2026-12", "router_id": "7"}})")));
        auto* form = new SubscriberEditScreen(u"7"_s, u"*1"_s, u"ali"_s, client);
        // Stands in for the confirming dialog and answers yes at once; otherwise save() would wait
        // for someone to press a button.
        form->setActivationQuestion([](QWidget*, QString) -> QCoro::Task<bool> { co_return true; });
        Window w(form);
        QTRY_VERIFY(!form->isLoading());
        form->selectProfile(u"Plus"_s);
        QSignalSpy done(form, &SubscriberEditScreen::finished);
        auto save = form->save();
        QTRY_COMPARE(done.size(), 1);
        const auto outcome = done.first().first().value<SubscriberEditOutcome>();
        QVERIFY(outcome.changed);
        QVERIFY(outcome.payment.has_value());
        QCOMPARE(outcome.payment->monthKey, u"2026-12"_s);
        const auto request = backend->requestsTo(kAction).last();
        QCOMPARE(request.field(u"action"_s), u"activate"_s);
        QCOMPARE(request.field(u"profile"_s), u"Plus"_s);
        QCOMPARE(request.field(u"days"_s), u"0"_s);
        // The activation takes the place of the ordinary update, so exactly one of the two paths
        // is used.
        QCOMPARE(backend->count(kUpdate), 0);
    }

    void addFormSendsTheFieldsAndCarriesTheFirstDebt()
    {
        backend->setDefault(
            kProfiles, FakeReply::success(record(R"({"profiles": ["Basic", "default", "Gold", "Turbo"]})")));
        backend->setDefault(kAdd,
            FakeReply::success(
                record(R"({"payment_modal_data": {"username": "new1", "month_key": "2026-12", "router_id": "7"}})")));
        auto* form = new AddPppoeUserScreen(u"7"_s, u"monthly"_s, client);
        Window w(form);
        QTRY_VERIFY(!form->profilesLoading());
        // The offer leaves out "Gold" from the reply and places "default" last; its first entry is
        // preselected.
        QCOMPARE(form->offeredProfiles(), (QStringList{u"Basic"_s, u"Turbo"_s, u"default"_s}));
        QCOMPARE(form->selectedProfile().value_or(QString()), u"Basic"_s);

        // A user name of blanks counts as missing, while a password of blanks is a valid password
        // and raises no error.
        form->usernameField()->setText(u"   "_s);
        form->passwordField()->setText(u"  "_s);
        auto refused = form->submit();
        QCOMPARE(form->usernameField()->errorText(), u"Required"_s);
        QCOMPARE(form->passwordField()->errorText(), QString());
        // The refused submit returns without sending, so the next request seen is the first.
        QCOMPARE(backend->count(kAdd), 0);

        form->usernameField()->setText(u" new1 "_s);
        form->noteField()->setPlainText(u" note "_s);
        auto sent = form->submit();
        QTRY_COMPARE(backend->count(kAdd), 1);
        const auto request = backend->requestsTo(kAdd).last();
        QStringList names;
        for (const auto& part : request.parts)
            names << part.name;
        // Compares the complete list of parts in order. Without a picked place there is no
        // location part at all, not even an empty one.
        QCOMPARE(names,
            (QStringList{u"router_id"_s, u"username"_s, u"password"_s, u"profile"_s, u"user_type"_s,
                u"subscriber_name"_s, u"phone_number"_s, u"user_note"_s}));
        // Name and note are trimmed, but the two blanks of the password arrive unchanged.
        QCOMPARE(request.field(u"username"_s), u"new1"_s);
        QCOMPARE(request.field(u"password"_s), u"  "_s);
        QCOMPARE(request.field(u"user_type"_s), u"monthly"_s);
        QCOMPARE(request.field(u"user_note"_s), u"note"_s);
        QTRY_VERIFY(form->proposedPayment().has_value());
    }

    // The place chosen on the add form goes with the new subscriber; the row shows its landmark, or
    // its coordinates without one; a reply that kept no place says so instead of the plain success.
    void addFormSendsThePickedPlace()
    {
        backend->setDefault(kProfiles, FakeReply::success(record(R"({"profiles": ["Basic"]})")));
        backend->setDefault(kAdd, FakeReply::success(record(R"({"location": null})")));
        auto* form = new AddPppoeUserScreen(u"7"_s, u"test"_s, client);
        // Declared before the windows, so it is still alive when they and their forms are
        // destroyed; the callback writes to it by reference.
        QStringList located;
        const auto noteLocated
            = [&located](const QString& router, const QString& name) { located << router + u'|' + name; };
        form->setOnLocated(noteLocated);
        Window w(form);
        QTRY_VERIFY(!form->profilesLoading());
        QVERIFY(form->findChild<QWidget*>(u"locationPickButton"_s));
        QCOMPARE(form->locationPickerTitle(), u"Set subscriber location"_s);
        form->usernameField()->setText(u"new1"_s);
        // The title names the subscriber as soon as a user name has been typed, and is general
        // until then.
        QCOMPARE(form->locationPickerTitle(), u"new1 — location"_s);

        LocationDraft place;
        place.latitude = 33.3152234;
        place.longitude = 44.3661;
        place.accuracy = 12.25;
        place.source = u"coords"_s;
        form->setPickedLocation(place);
        // Shown with five decimals: 33.3152234 becomes 33.31522 and 44.3661 is filled up to
        // 44.36610. The request below carries seven.
        QCOMPARE(form->locationRow()->placeText(), u"33.31522, 44.36610"_s);
        place.landmark = u" near the mosque "_s;
        form->setPickedLocation(place);
        QCOMPARE(form->locationRow()->placeText(), u"near the mosque"_s);
        QVERIFY(!form->findChild<QWidget*>(u"locationPickButton"_s));

        form->passwordField()->setText(u"pw"_s);
        // Counts are taken relative to this value, because the test submits several forms to the
        // same backend.
        const int addsBefore = backend->count(kAdd);
        ToastLog toasts;
        auto sent = form->submit();
        QTRY_COMPARE(backend->count(kAdd), addsBefore + 1);
        const auto request = backend->requestsTo(kAdd).last();
        QCOMPARE(request.field(u"latitude"_s), u"33.3152234"_s);
        QCOMPARE(request.field(u"longitude"_s), u"44.3661000"_s);
        // The landmark is trimmed only for display and is sent with its blanks. The accuracy 12.25
        // goes out with one decimal, as 12.3.
        QCOMPARE(request.field(u"landmark"_s), u" near the mosque "_s);
        QCOMPARE(request.field(u"location_source"_s), u"coords"_s);
        QCOMPARE(request.field(u"accuracy_m"_s), u"12.3"_s);
        // Allows more time than the macro's usual limit, since the toast appears only after the
        // reply has been handled.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.lastText(), appText(u"en", "loc_add_failed_after_user"), 15000);
        QVERIFY(located.isEmpty()); // the place was not kept

        // Removed again, nothing of it is sent.
        auto* again = new AddPppoeUserScreen(u"7"_s, u"test"_s, client);
        Window w2(again);
        QTRY_VERIFY(!again->profilesLoading());
        again->setPickedLocation(place);
        QTest::mouseClick(again->findChild<QWidget*>(u"locationRemoveButton"_s), Qt::LeftButton);
        QVERIFY(!again->pickedLocation());
        again->usernameField()->setText(u"new2"_s);
        again->passwordField()->setText(u"pw"_s);
        auto sentAgain = again->submit();
        QTRY_COMPARE(backend->count(kAdd), addsBefore + 2);
        // A null string means the request had no such part, which is stricter than finding an
        // empty value.
        QVERIFY(backend->requestsTo(kAdd).last().field(u"latitude"_s).isNull());

        // Kept: the new subscriber counts as located at once, under his trimmed name.
        backend->setDefault(kAdd, FakeReply::success(record(R"({"location": {"latitude": 33.3}})")));
        auto* kept = new AddPppoeUserScreen(u"7"_s, u"test"_s, client);
        kept->setOnLocated(noteLocated);
        Window w3(kept);
        QTRY_VERIFY(!kept->profilesLoading());
        kept->setPickedLocation(place);
        kept->usernameField()->setText(u" new3 "_s);
        kept->passwordField()->setText(u"pw"_s);
        auto sentKept = kept->submit();
        QTRY_COMPARE(located, QStringList{u"7|new3"_s});
    }

    void typedCoordinates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::newRow("comma and space") << u"33.31522, 44.36610"_s << true;
        QTest::newRow("space only, signs") << u"-33.5 +44"_s << true;
        // Latitude ends at 90 and longitude at 180, so 91 and 181 lie just beyond and the whole
        // text is refused.
        QTest::newRow("latitude out of range") << u"91, 44"_s << false;
        QTest::newRow("longitude out of range") << u"33, 181"_s << false;
        QTest::newRow("one number") << u"33.3"_s << false;
        QTest::newRow("words") << u"near the mosque"_s << false;
    }
    void typedCoordinates()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        const std::optional<LocationDraft> place = parseCoordinates(text);
        QCOMPARE(place.has_value(), read);
        // The place exists only when the text was read, so its source is looked at only then.
        if (read)
            QCOMPARE(place->source, u"coords"_s);
    }

    // The plan sheet opens folded on the marked plan (the first when the current one is not
    // offered); the head opens the list, a plan marks itself and folds it, Confirm returns the
    // marked plan and Cancel nothing.
    void planSheetOpensFoldedAndReturnsTheMarkedPlan()
    {
        auto* context = new QWidget;
        Window w(context);
        // Starts with a value that no outcome gives, so it differs both from a returned plan and
        // from the empty result of Cancel.
        std::optional<QString> picked = u"unset"_s;
        bool done = false;
        const auto open = [&](const QString& current) {
            done = false;
            // The coroutine takes what it needs as parameters and captures nothing. Parameters are
            // kept in its frame, whereas captures would live in this local lambda, which is gone
            // once open() returns while the sheet still waits.
            auto run
                = [](QWidget* where, QString current, std::optional<QString>* out, bool* finished) -> QCoro::Task<> {
                auto sheet = showOptionPickerSheet(where, current, {u"Basic"_s, u"Plus"_s, u"default"_s},
                    translate("change_profile_subtitle"), u"Change profile"_s);
                *out = co_await sheet;
                *finished = true;
            };
            detach(run(context, current, &picked, &done));
            ProfileChoiceList* list = nullptr;
            // The sheet opens asynchronously, and on the second call the first one may still be
            // closing. Skipping a closing sheet makes sure the new list is returned.
            [[maybe_unused]] const bool shown = QTest::qWaitFor([&] {
                list = w.root.findChild<ProfileChoiceList*>();
                return list && !ModalRoute::of(list)->isClosing();
            });
            return list;
        };
        // "Turbo" is not among the three plans offered, so the first of them is marked instead.
        ProfileChoiceList* list = open(u"Turbo"_s);
        QVERIFY(list);
        QCOMPARE(list->chosen(), u"Basic"_s);
        QVERIFY(!list->isListOpen());
        QCOMPARE(list->optionList()->height(), 0);
        QCOMPARE(list->head()->actionText(), translate("change"));
        QCOMPARE(list->findChild<QLabel*>(u"optionCount"_s)->text(), u"3"_s);

        // The counter is shared by the process, so the value before the clicks is the base for the
        // difference checked below.
        const int ticks = Haptics::instance().count(HapticKind::lightImpact);
        QTest::mouseClick(list->head(), Qt::LeftButton);
        QVERIFY(list->isListOpen());
        QCOMPARE(list->head()->actionText(), translate("done"));
        // isListOpen() changes at once, but the height is awaited because the list takes some time
        // to unfold.
        QTRY_COMPARE(list->optionList()->height(), list->openListHeight(w.root.height()));
        QVERIFY(list->optionList()->height() > 0);
        QWidget* plus = nullptr;
        for (QWidget* row : list->findChildren<QWidget*>(u"planOption"_s))
            if (row->property("plan").toString() == u"Plus"_s)
                plus = row;
        QVERIFY(plus);
        QTest::mouseClick(plus, Qt::LeftButton);
        QCOMPARE(list->chosen(), u"Plus"_s);
        QCOMPARE(list->head()->name(), u"Plus"_s);
        QVERIFY(!list->isListOpen());
        // Two ticks are expected: one for opening the list from the head and one for choosing the
        // plan.
        QCOMPARE(Haptics::instance().count(HapticKind::lightImpact), ticks + 2);
        QTRY_COMPARE(list->optionList()->height(), 0);
        QTest::mouseClick(list->findChild<QPushButton*>(u"confirmButton"_s), Qt::LeftButton);
        QTRY_VERIFY(done);
        QCOMPARE(picked, std::optional<QString>(u"Plus"_s));

        // Now the current plan is offered and stays marked. Cancelling after another choice has to
        // return nothing, replacing the "Plus" left from the first round.
        list = open(u"Plus"_s);
        QCOMPARE(list->chosen(), u"Plus"_s);
        list->choose(u"default"_s);
        QTest::mouseClick(list->findChild<QPushButton*>(u"cancelButton"_s), Qt::LeftButton);
        QTRY_VERIFY(done);
        QVERIFY(!picked);
    }

    // The open list is as tall as its rows, at most 85 % of the window less 280, kept between 180
    // and half the window.
    void planListHeight_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("expected"); // -1: the rows' own height
        // 85 % of 900 less 280 is 485, which half the window limits to 450. At 600 the rule gives
        // 230, below the half. At 400 it gives 60, which is raised to 180.
        QTest::newRow("200 plans, 900 high") << 200 << 900 << 450;
        QTest::newRow("200 plans, 600 high") << 200 << 600 << 230;
        QTest::newRow("200 plans, 400 high") << 200 << 400 << 180;
        QTest::newRow("3 plans") << 3 << 900 << -1;
    }
    void planListHeight()
    {
        QFETCH(int, options);
        QFETCH(int, window);
        QFETCH(int, expected);
        QStringList names;
        for (int i = 0; i < options; ++i)
            names << u"plan%1"_s.arg(i);
        ProfileChoiceList list(names, QString(), u"t"_s, u"s"_s);
        // The natural height of the rows is measured, not written down, because it depends on font
        // and style.
        const int rows = list.optionList()->widget()->sizeHint().height();
        QCOMPARE(list.openListHeight(window), expected < 0 ? rows : expected);
        // Makes sure the three rows really stay below the limit of 450 for this window; otherwise
        // the row would test the limit again and not the natural height.
        if (expected < 0)
            QVERIFY(rows < 450);
    }
};

// Unlike the guiless variant, this creates a QApplication, which the widgets need.
QTEST_MAIN(TestSubscriberScreens)
#include "tst_subscriber_screens.moc"
