// The WhatsApp screens over the controller and a scripted server on 127.0.0.1: the link screen's
// session reads and alerts, the pairing sheet, the message settings and their previews.

#include "app/base/texts.h"
#include "app/data/ui/whatsapp_components.h"
#include "app/data/ui/whatsapp_link_screen.h"
#include "app/data/ui/whatsapp_pair_sheet.h"
#include "app/data/ui/whatsapp_settings_screen.h"
#include "app/data/ui/whatsapp_template_widgets.h"
#include "app/kit/app_navigator.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/gradient_button.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/setting_switch_row.h"
#include "app/kit/toast_center.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/sharing.h"
#include "tests/controller/controller_fixture.h"
#include "tests/support/toast_log.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace std::chrono_literals;

namespace {

// These paths are the keys under which replies are scripted and requests counted, so they must
// match what the app asks for.
const QString kSession = u"orvex-api/whatsapp/session.php"_s;
const QString kSetupGet = u"orvex-api/whatsapp/setup_get.php"_s;
const QString kSetupSave = u"orvex-api/whatsapp/setup_save.php"_s;
const QString kPair = u"orvex-api/whatsapp/pair.php"_s;
const QString kGetSettings = u"orvex-api/whatsapp/get_settings.php"_s;
const QString kSaveSettings = u"orvex-api/whatsapp/save_settings.php"_s;

// The phone is the same for every status, so an idle or pairing session carries one too.
FakeReply sessionReply(const char* status)
{
    JsonObject data;
    data["status"] = jsonString(QString::fromLatin1(status));
    data["phone"] = jsonString(u"9647701234567"_s);
    return FakeReply::success(data);
}

// A window with an overlay and the root navigator, and a controller signed in as a manager.
struct Window
{
    // Members are destroyed in reverse order, so the root widget and the widgets under it go
    // before the fixture that holds the controller they use.
    ControllerFixture f;
    AppController* c = nullptr;
    QWidget root;
    AppNavigator* navigator = nullptr;
    ToastLog toasts;

    explicit Window(const QString& lang = u"en"_s, const QString& routerId = u"r1"_s)
    {
        LanguageScope::current().setCode(lang);
        // A profile read fails, so nothing fetched takes the place of the user handed to start()
        // below. Both defaults are set before start(), so requests made while the controller comes
        // up already meet them.
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kSession, sessionReply("idle"));
        c = &f.start(u"tok"_s, routerId, SessionUser::fromJson(userJson(u"15"_s, u"admin"_s, lang).get_object()));
        root.resize(420, 860);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new AppNavigator(&root);
        layout->addWidget(navigator);
        // The empty home page makes up the depth of 1 that the Escape test waits for after a page
        // has closed.
        navigator->setHome(new QWidget);
        setRootNavigator(navigator);
        OverlayHost::install(&root);
        root.show();
        // The toast centre is one object for the whole process; a toast left by an earlier test
        // would otherwise still be up.
        ToastCenter::instance().hide();
    }
    // Undoes what the constructor set for the whole process. The navigator is unregistered here,
    // while it still exists, because the members are destroyed only after this body.
    ~Window()
    {
        setRootNavigator(nullptr);
        LanguageScope::current().setCode(u"ar"_s);
    }

    template <typename Page> Page* push(Page* page)
    {
        [[maybe_unused]] auto pushed = navigator->push(page);
        // Waits until the page is on top and the slide is over, because a click or key sent during
        // the move could miss it. If that does not happen within Qt's default wait, the run is
        // aborted.
        if (!QTest::qWaitFor([&] { return navigator->currentPage() == page && !navigator->isSliding(); }))
            qFatal("page did not come up");
        return page;
    }
};

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Records what is handed to the platform's share sheet.
class FakeSharing final : public Sharing
{
public:
    QList<SharedFile> shared;
    // Answers at once with success and the file name, so the sharing code runs to its end with no
    // system dialog.
    QCoro::Task<PlatformResult<QString>> shareFile(SharedFile file, QString) override
    {
        shared.append(file);
        co_return PlatformResult<QString>::success(file.fileName);
    }
};

} // namespace

// Each test builds its own widgets, mostly in a fresh Window, so there is no shared init().
// Replies arrive through the event loop, hence the QTRY checks, which repeat until Qt's default
// limit of five seconds; the three-second delays scripted below fit inside it.
class TestWhatsAppScreens : public QObject
{
    Q_OBJECT
private slots:
    // A reply older than the newest read started is dropped: a "connected" from before cannot
    // replace what a later read found.
    void lateSessionReplyDoesNotWin()
    {
        Window w;
        auto* screen = w.push(new WhatsAppLinkScreen(*w.c, u"orvex"_s, true));
        // The screen's own first read must be over before a reply is queued, or it would take the
        // delayed one meant for the next read.
        QTRY_VERIFY(screen->session().has_value());
        // Only the next session request gets this reply. The one after it falls back to the
        // default "idle", which returns at once and so overtakes it.
        w.f.backend.enqueue(kSession, sessionReply("connected").after(3s));
        const int before = w.f.backend.count(kSession);
        auto slow = screen->loadSession();
        // The second read may start only when the server has counted the first; otherwise the two
        // could arrive in the other order and swap replies.
        QTRY_VERIFY(w.f.backend.count(kSession) > before);
        await(screen->loadSession());
        QCOMPARE(screen->session()->status, u"idle"_s);
        // The older read is now let run to its end. Its "connected" arrives last and must still
        // leave the session and the card as they were.
        await(std::move(slow));
        QCOMPARE(screen->session()->status, u"idle"_s);
        QCOMPARE(screen->statusCard()->title(), appText(u"en", "wa_disconnected"));
    }

    // The status card offers what fits the session.
    void statusCardOffersTheFittingActions_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("qr");
        QTest::addColumn<QStringList>("actions");
        // The names are listed in the order shown. A session with no QR to scan offers the same
        // two ways of linking as an idle one, and a picture on screen swaps them for sharing it or
        // going over to the phone number.
        QTest::newRow("idle") << "idle"
                              << "" << QStringList{u"linkNow"_s, u"linkByQr"_s};
        QTest::newRow("connected") << "connected"
                                   << "" << QStringList{u"unlink"_s};
        QTest::newRow("scan without qr") << "scan_needed"
                                         << "" << QStringList{u"linkNow"_s, u"linkByQr"_s};
        QTest::newRow("qr") << "scan_needed"
                            << "data:image/png;base64,AA" << QStringList{u"shareQr"_s, u"linkByPhone"_s};
        // No button at all: the link is expected to come back by itself, so there is nothing to
        // press.
        QTest::newRow("reconnecting") << "reconnecting"
                                      << "" << QStringList{};
    }
    void statusCardOffersTheFittingActions()
    {
        QFETCH(QString, status);
        QFETCH(QString, qr);
        QFETCH(QStringList, actions);
        // The card stands alone here; its actions follow from the session given to setSession(),
        // with no controller or server.
        WhatsAppStatusCard card(u"en"_s, {});
        card.setSession(WhatsAppSession{status, qr, {}, {}, {}});
        QCOMPARE(card.shownActions(), actions);
    }

    // Link only: no setup read, no spinner, the note in place of the alerts; both pages leave on
    // Escape.
    void linkOnlyReadsNoSetup()
    {
        Window w;
        auto* screen = w.push(new WhatsAppLinkScreen(*w.c, u"orvex"_s, true));
        // Checked before the session is awaited: with the link-only flag there is no setup to wait
        // for, so the page is never in a loading state.
        QVERIFY(!screen->isLoading());
        QTRY_VERIFY(screen->session().has_value());
        // Counted only after the session reply has come, so a setup request sent along with the
        // session read would be seen.
        QCOMPARE(w.f.backend.count(kSetupGet), 0);
        QVERIFY(!screen->expiryCard());
        QVERIFY(!screen->saveButton());
        QTest::keyClick(screen, Qt::Key_Escape);
        QTRY_COMPARE(w.navigator->depth(), 1);
        auto* settings = w.push(new WhatsAppSettingsScreen(*w.c));
        QTest::keyClick(settings, Qt::Key_Escape);
        QTRY_COMPARE(w.navigator->depth(), 1);
    }

    // In Arabic the stored "{name}" shows as its alias, the unchanged setup cannot be saved, an
    // edit is sent canonical, and switching an alert on and off again is no change.
    void alertsEditAndSaveCanonically()
    {
        Window w(u"ar"_s);
        // One flag is the text '1' and the other the number 0, while the save reply below uses
        // booleans. The page must treat these spellings alike, or it would count as changed right
        // after a save.
        w.f.backend.setDefault(kSetupGet,
            FakeReply::success(
                js("{'enable_expiry_alert':'1','expiry_template':'Hi {name}','enable_activation_alert':0,"
                   "'activation_template':'On {username}'}")));
        w.f.backend.setDefault(kSetupSave,
            FakeReply::success(js("{'enable_expiry_alert':true,'expiry_template':'Hi {name}!',"
                                  "'enable_activation_alert':false,'activation_template':'On {username}'}")));
        auto* screen = w.push(new WhatsAppLinkScreen(*w.c, u"earthlink"_s, false));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(w.f.backend.requestsTo(kSetupGet).last().queryValue(u"system"_s), u"earthlink"_s);
        // The editor holds the alias form while the stored text is canonical. The check after it
        // shows that this difference alone is not an edit.
        QCOMPARE(screen->expiryEditor()->toPlainText(), u"Hi {الاسم}"_s);
        QVERIFY(!screen->isDirty());
        QVERIFY(!screen->saveButton()->isEnabled());
        QCOMPARE(screen->saveButton()->text(), appText(u"ar", "saved"));
        // EarthLink's activation chips leave the password out.
        const auto chips = screen->activationCard()->editor()->chipWrap()->chips();
        // In an Arabic interface the chip's token is the alias, so this looks for the alias of
        // {password}.
        QVERIFY(std::none_of(chips.begin(), chips.end(),
            [](QAbstractButton* b) { return b->property("token").toString() == u"{كلمة المرور}"; }));

        // Dirty means different from the stored setup, not touched: off to on is a change, and
        // back to off is none.
        click(screen->activationCard()->toggle());
        QVERIFY(screen->isDirty());
        click(screen->activationCard()->toggle());
        QVERIFY(!screen->isDirty());

        click(screen->expiryCard()->editToggle());
        QCOMPARE(screen->openEditor(), u"expiry"_s);
        // The cursor is moved to the end first, so the mark lands behind the alias and the request
        // must carry "Hi {name}!".
        screen->expiryEditor()->moveCursor(QTextCursor::End);
        screen->expiryEditor()->insertPlainText(u"!"_s);
        QVERIFY(screen->isDirty());
        QCOMPARE(screen->saveButton()->text(), appText(u"ar", "save_settings"));
        click(screen->saveButton());
        QTRY_COMPARE(w.f.backend.count(kSetupSave), 1);
        const auto sent = w.f.backend.requestsTo(kSetupSave).last();
        QCOMPARE(sent.field(u"system"_s), u"earthlink"_s);
        QCOMPARE(sent.field(u"expiry_template"_s), u"Hi {name}!"_s);
        // The whole setup is sent, not just the edited template; the untouched flag goes out as 1.
        QCOMPARE(sent.field(u"enable_expiry_alert"_s), u"1"_s);
        // The request is counted when it reaches the server, before the page has handled the
        // answer. Only once saving is over do the dirty flag and the toast mean anything.
        QTRY_VERIFY(!screen->isSaving());
        QVERIFY(!screen->isDirty());
        QVERIFY(w.toasts.has(appText(u"ar", "settings_saved")));
    }

    // The warning shows for an unlinked session with an alert on, never while linked.
    void warningNeedsAnUnlinkedSessionAndAnAlertOn_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("alertOn");
        QTest::addColumn<bool>("warned");
        // Which statuses count as unlinked is the point of the rows: "error" does and warns, while
        // "reconnecting" counts as linked, since that link is expected to return.
        QTest::newRow("idle, alert on") << QByteArray("idle") << true << true;
        QTest::newRow("unreachable, alert on") << QByteArray("error") << true << true;
        QTest::newRow("idle, alerts off") << QByteArray("idle") << false << false;
        QTest::newRow("connected, alert on") << QByteArray("connected") << true << false;
        QTest::newRow("reconnecting, alert on") << QByteArray("reconnecting") << true << false;
    }
    void warningNeedsAnUnlinkedSessionAndAnAlertOn()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, alertOn);
        QFETCH(bool, warned);
        Window w;
        w.f.backend.setDefault(kSession, sessionReply(status.constData()));
        // Only the activation alert is given, so one alert that is on is enough for the warning.
        w.f.backend.setDefault(kSetupGet,
            FakeReply::success(
                alertOn ? js("{'enable_activation_alert':true}") : js("{'enable_activation_alert':false}")));
        auto* screen = w.push(new WhatsAppLinkScreen(*w.c, u"orvex"_s, false));
        // The session and the setup come from two requests that may end in either order, and the
        // warning depends on both.
        QTRY_VERIFY(!screen->isLoading() && screen->session().has_value());
        QCOMPARE(screen->warningShown(), warned);
    }

    // A failed setup read shows the error panel; its retry reads again.
    void failedSetupReadOffersARetry()
    {
        Window w;
        // The queued failure is used by the first read and the default by the retry, so the order
        // of the two answers is fixed.
        w.f.backend.enqueue(kSetupGet, FakeReply::failure(u"Setup unavailable"_s, 500));
        w.f.backend.setDefault(kSetupGet, FakeReply::success(js("{}")));
        auto* screen = w.push(new WhatsAppLinkScreen(*w.c, u"orvex"_s, false));
        QTRY_COMPARE(screen->error(), u"Setup unavailable"_s);
        // The error panel replaces the page's content, so there is no status card until a read
        // succeeds.
        QVERIFY(!screen->statusCard());
        auto* retry = screen->findChild<QAbstractButton*>(u"retry"_s);
        QVERIFY(retry);
        click(retry);
        QTRY_VERIFY(screen->statusCard());
        QVERIFY(screen->error().isEmpty());
        // The retry must ask for the same system as before: for "orvex" the query stays empty.
        QCOMPARE(w.f.backend.requestsTo(kSetupGet).last().query.toString(), QString());
    }

    // A code opened by autoStart shows in two halves and is copied whole; the phone is kept for
    // the user; "pairing" then "idle" is an expired code.
    void pairingSheetShowsCopiesAndSeesTheCodeExpire()
    {
        Window w;
        // The code comes in small letters on purpose: the sheet shows and copies it in capitals.
        w.f.backend.setDefault(kPair, FakeReply::success(js("{'code':'ab12cd34','phone':'9647701234567'}")));
        // The first session read finds the pairing open and later ones find it gone. That change,
        // not "idle" alone, is what the sheet takes for an expired code.
        w.f.backend.enqueue(kSession, sessionReply("pairing"));
        w.f.backend.setDefault(kSession, sessionReply("idle"));
        auto* sheet = new WhatsAppPairSheet(*w.c, u"0770 123 4567"_s, true);
        auto* frame = new BottomSheetFrame;
        frame->setContent(sheet);
        auto shown = showModalBottomSheet(w.navigator, frame);
        // Checked straight after opening, before the event loop can deliver the reply, to show
        // that autoStart asks without a tap.
        QCOMPARE(sheet->view(), WhatsAppPairSheet::View::requesting);
        QTRY_COMPARE(sheet->view(), WhatsAppPairSheet::View::code);
        QCOMPARE(w.f.backend.requestsTo(kPair).last().field(u"phone_number"_s), u"9647701234567"_s);
        QCOMPARE(sheet->shownCode(), u"AB12-CD34"_s);
        // The clipboard gets the code without the dash, which is only there for reading.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"AB12CD34"_s);
        // What is remembered is the normalised phone, under the key of the signed-in user.
        QCOMPARE(w.c->store().text(waLinkPhoneKey(w.c->state().user)), std::make_optional(u"9647701234567"_s));
        QTRY_COMPARE(sheet->view(), WhatsAppPairSheet::View::form);
        QCOMPARE(sheet->error(), u"The code expired before it was typed. Ask for a new one."_s);
        // After the expiry the form comes back with the phone as it was typed, not in its
        // normalised form, so a new code can be asked for at once.
        QCOMPARE(sheet->phoneText(), u"0770 123 4567"_s);
        QVERIFY(!sheet->isWaiting());
    }

    void pairingSheetRefusalsAndTheLinkedAnswer()
    {
        Window w;
        // The message blames the number and the reason says already linked; the sheet must show
        // the reason. The queued refusal is used once, so the next request gets the code from the
        // default.
        w.f.backend.enqueue(
            kPair, FakeReply::failure(u"Invalid phone number"_s, 409, js("{'blocked':'already_linked'}")));
        w.f.backend.setDefault(kPair, FakeReply::success(js("{'code':'QWERTY'}")));
        w.f.backend.setDefault(kSession, sessionReply("connected"));
        auto* sheet = new WhatsAppPairSheet(*w.c, u"0770"_s, false);
        auto* frame = new BottomSheetFrame;
        frame->setContent(sheet);
        auto shown = showModalBottomSheet(w.navigator, frame);
        sheet->requestCode();
        // "0770" is too short and is refused on the spot: the error is there without waiting, and
        // no request was sent.
        QCOMPARE(sheet->error(), appText(u"en", "wa_link_bad_number"));
        QCOMPARE(w.f.backend.count(kPair), 0);
        sheet->setPhoneText(u"07701234567"_s);
        sheet->requestCode();
        QTRY_COMPARE(sheet->error(), u"WhatsApp is already linked."_s);
        sheet->requestCode();
        // Six characters are not split, so this code is shown without a dash.
        QTRY_COMPARE(sheet->shownCode(), u"QWERTY"_s);
        // With the code on screen, the next session read says "connected"; the sheet then closes
        // itself and hands true to whoever opened it.
        const std::optional<QVariant> answer = await(std::move(shown));
        QVERIFY(answer && answer->toBool());
    }

    // Router A's texts are never saved to router B: a router change under the page refills the
    // editors with B's texts, and a save before B's texts came goes to A.
    void messageSettingsFollowTheRouterTheirTextsCameFrom()
    {
        Window w;
        w.f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"el-9"_s, {})));
        // The first read takes A's text. B's comes three seconds late, which leaves a gap in which
        // the router is changing while the editors still hold A.
        w.f.backend.enqueue(kGetSettings, FakeReply::success(js("{'reminder_template':'A reminder'}")));
        w.f.backend.setDefault(kGetSettings, FakeReply::success(js("{'reminder_template':'B reminder'}")).after(3s));
        w.f.backend.setDefault(kSaveSettings, FakeReply::success(js("{}")));
        auto* page = w.push(new WhatsAppSettingsScreen(*w.c));
        QTRY_VERIFY(page->isSynced());
        TemplateTextEdit* reminder = page->editorOf(WhatsAppTemplateKind::reminder);
        QCOMPARE(reminder->toPlainText(), u"A reminder"_s);
        reminder->setPlainText(u"A edited"_s);

        // Started but not awaited, so the click on save falls inside that gap. The task is kept
        // and awaited at the end, before the window goes away.
        auto switching = w.c->setActiveRouterId(u"el-9"_s);
        click(page->saveButton());
        QTRY_COMPARE(w.f.backend.count(kSaveSettings), 1);
        // The save goes to the router the texts were read from, r1, although the change to el-9 is
        // already under way.
        QCOMPARE(w.f.backend.requestsTo(kSaveSettings).last().field(u"router_id"_s), u"r1"_s);
        QCOMPARE(w.f.backend.requestsTo(kSaveSettings).last().field(u"reminder_template"_s), u"A edited"_s);

        // B's text replaces the edited one, and because the page now compares against B, it is not
        // dirty.
        QTRY_COMPARE(reminder->toPlainText(), u"B reminder"_s);
        QCOMPARE(page->filledFor(), u"el-9"_s);
        QVERIFY(!page->isDirty());
        await(std::move(switching));
    }

    // Turning a receipt on shows its text; the counter counts lines; the previews use the samples.
    void messageSettingsEditWithALivePreview()
    {
        Window w(u"ar"_s);
        w.f.backend.setDefault(kGetSettings,
            FakeReply::success(js("{'reminder_template':'{name} owes {total} {price}','clear_template':'Thanks "
                                  "{name}: {total}','partial_template':'{paid} of {paid_total}, left {remaining}'}")));
        auto* page = w.push(new WhatsAppSettingsScreen(*w.c));
        QTRY_VERIFY(page->isSynced());
        QCOMPARE(page->editorOf(WhatsAppTemplateKind::reminder)->toPlainText(), u"{الاسم} owes {المجموع} {السعر}"_s);
        QVERIFY(!page->isDirty());
        // {price} is not among the values of a debt text. The editor shows it as its Arabic alias,
        // but the preview is made from the canonical text, so it stays {price} there.
        QCOMPARE(page->previewText(), u"أحمد علي owes 60,000 {price}"_s);

        // One tap on the row's label does two things: it turns the receipt on and makes its
        // template the one being edited.
        click(page->clearRow()->findChild<QLabel*>());
        QCOMPARE(page->kind(), WhatsAppTemplateKind::clear);
        QVERIFY(page->clearRow()->value());
        // A cleared debt leaves nothing owing, so {total} is 0 here, while the reminder above
        // shows 60,000.
        QCOMPARE(page->previewText(), u"Thanks أحمد علي: 0"_s);
        page->setKind(WhatsAppTemplateKind::partial);
        // The samples add up: 25,000 paid and 35,000 left make the 60,000 of the reminder.
        QCOMPARE(page->previewText(), u"25,000 of 25,000, left 35,000"_s);
        page->editorOf(WhatsAppTemplateKind::partial)->setPlainText(u"a\nb\nc"_s);
        // Line breaks count as characters: three letters and two breaks make 5, on 3 lines.
        QCOMPARE(page->counterText(), appText(u"ar", "characters") + u": 5 • "_s + appText(u"ar", "lines") + u": 3"_s);
    }

    // A chip appends to a field that never had the focus and replaces a selected range.
    void chipsInsertAtTheCursor()
    {
        Window w;
        TemplateTextEdit field;
        field.setPlainText(u"Hello  there"_s);
        int changes = 0;
        ChipWrap chips(&field, {{u"Name"_s, u"{name}"_s}}, [&changes] { ++changes; });
        click(chips.chips().first());
        // The cursor of a field that was never focused stands at 0, yet the token goes to the end,
        // because that position was not chosen by the user.
        QCOMPARE(field.toPlainText(), u"Hello  there{name}"_s);
        field.setFocus();
        field.show();
        // A hidden widget cannot take the focus; setFocus() takes effect once the field is shown,
        // so this has to wait.
        QTRY_VERIFY(field.hadFocus());
        QTextCursor cursor = field.textCursor();
        // Positions 6 to 11 of "Hello  there{name}" cover the second space and "ther". Replacing
        // them leaves "Hello ", the token, then "e{name}", with the cursor at 6 + 6 = 12.
        cursor.setPosition(6);
        cursor.setPosition(11, QTextCursor::KeepAnchor);
        field.setTextCursor(cursor);
        click(chips.chips().first());
        QCOMPARE(field.toPlainText(), u"Hello {name}e{name}"_s);
        QCOMPARE(field.textCursor().position(), 12);
        // The callback runs once for each insertion, also when a range is replaced.
        QCOMPARE(changes, 2);
    }

    // A tap anywhere on a switch row flips it like the switch.
    void switchRowFlipsFromItsTitle()
    {
        SettingSwitchRow row(Icon::receipt, Qt::green, u"Send receipts"_s, u"hint"_s);
        QList<bool> asked;
        // The callback stores the asked value, so the first click asks for true and the second for
        // false. Storing it must not call back again, or the list would have more than two
        // entries.
        row.setOnChange([&](bool v) {
            asked.append(v);
            row.setValue(v);
        });
        // The row needs a size and a layout before the clicks, as they aim at the middle of its
        // child widgets.
        row.resize(360, 64);
        row.show();
        click(row.findChild<QLabel*>());
        click(row.toggle());
        QCOMPARE(asked, (QList<bool>{true, false}));
    }

    // Only a data URI with a picture is shared, each under a name of its own.
    void sharesOnlyADecodableQr()
    {
        PluginRegistry registry;
        auto sharing = std::make_unique<FakeSharing>();
        // The plain pointer is taken before ownership moves to the registry, which keeps the
        // object alive while the test reads from it.
        FakeSharing* fake = sharing.get();
        registry.add(std::move(sharing));
        setPluginRegistry(&registry);
        QWidget context;
        shareWhatsAppQr(&context, QString());
        shareWhatsAppQr(&context, u"plain text"_s);
        // A real PNG is made in memory, so the shared bytes can be compared with the exact source
        // of the data URI.
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        shareWhatsAppQr(&context, u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64()));
        // Sharing is asynchronous, hence the wait. A size of exactly 1 also shows that the empty
        // text and the plain one shared nothing.
        QTRY_COMPARE(fake->shared.size(), 1);
        QCOMPARE(fake->shared.first().bytes, png);
        QCOMPARE(fake->shared.first().mimeType, u"image/png"_s);
        QVERIFY(fake->shared.first().fileName.startsWith(u"whatsapp_qr_"_s));
        // The registry is a local variable, so the global pointer to it must be cleared before the
        // function ends.
        setPluginRegistry(nullptr);
    }
};

// Creates a full QApplication, which the widgets, the focus and the clipboard need.
QTEST_MAIN(TestWhatsAppScreens)
#include "tst_whatsapp_screens.moc"
