/*
 * Drives the account pages and the announcement strip as a user would, by typing and clicking,
 * over a real controller whose backend is a fake. A test builds a Window, tells the fake backend
 * what to answer, pushes a page onto the navigator and then reads the page, the toasts, the
 * controller's state or the recorded requests. Replies have to be set before the step that sends
 * the request. Whatever depends on a reply is waited for with the QTRY macros or await, while
 * effects of the click itself are checked at once. A few tests show a single row or card without a
 * Window to measure its layout.
 */
#include "app/account/ui/account_registration.h"
#include "app/account/ui/account_routes.h"
#include "app/account/ui/profile_cards.h"
#include "app/account/ui/profile_page.h"
#include "app/account/ui/register_page.h"
#include "app/account/ui/settings_page.h"
#include "app/admin/announcement_feed.h"
#include "app/admin/ui/announcement_strip.h"
#include "app/base/texts.h"
#include "app/devices/device_alerts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/area_registry.h"
#include "app/kit/error_retry_view.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "tests/controller/controller_fixture.h"
#include "tests/support/ink_span.h"
#include "tests/support/toast_log.h"

#include <QLabel>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;

namespace {

// Goes through SessionUser::fromJson, so a test's user is parsed from JSON rather than filled in
// by hand.
SessionUser userOf(const QString& id, const QString& role)
{
    return SessionUser::fromJson(userJson(id, role).get_object());
}

// A window with an overlay and the root navigator over a blank home, and a controller signed in
// as `user` (or signed out).
struct Window
{
    // Declared first and so destroyed last: the pages inside root refer to the controller and have
    // to go before it.
    ControllerFixture f;
    AppController* c = nullptr;
    QWidget root;
    // Not owned here; root deletes it as its child.
    AppNavigator* navigator = nullptr;

    explicit Window(std::optional<SessionUser> user = std::nullopt, std::optional<AnnouncementBoard> board = {})
    {
        // Written before the controller starts, so that whatever reads the cache from then on
        // finds the board.
        if (board)
            saveAnnouncementCache(*f.store->prefs(), *board);
        // Without this a profile answer could replace the user handed to start(). Tests that count
        // requests to this address rely only on its being asked, not on its answer.
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        c = &f.start(user ? u"tok-a"_s : QString(), {}, user);
        root.resize(420, 820);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new AppNavigator(&root);
        layout->addWidget(navigator);
        navigator->setHome(new QWidget);
        // The root navigator is one pointer for the whole process, so two Windows should not be
        // alive side by side.
        setRootNavigator(navigator);
        OverlayHost::install(&root);
        root.show();
        // The toast centre outlives each Window, so a toast left by an earlier test is taken down
        // here.
        ToastCenter::instance().hide();
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while the
    // navigator still exists.
    ~Window() { setRootNavigator(nullptr); }

    // Returns only when the page is on top and the slide has ended, because a click on a page
    // still moving could miss its target. QVERIFY cannot be used here, as it returns without a
    // value, so a page that never arrives ends the run with qFatal.
    template <typename Page> Page* push(Page* page)
    {
        [[maybe_unused]] auto pushed = navigator->push(page);
        if (!QTest::qWaitFor([&] { return navigator->currentPage() == page && !navigator->isSliding(); }))
            qFatal("page did not come up");
        return page;
    }

    QString toast() const { return toasts.lastText(); }

    ToastLog toasts;
};

// Press and release are delivered before this returns, so whatever the click changes without
// waiting for a reply can be checked on the next line.
void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Fields not named here keep their defaults, which the tests lean on: an announcement with id 4
// and no version set gets the card name ann-4-1.
Announcement announcement(qint64 id, const QString& title, const QString& message, bool dismissible = true)
{
    Announcement a;
    a.id = id;
    a.title = title;
    a.message = message;
    a.dismissible = dismissible;
    return a;
}

} // namespace

// The account screens over the controller and the fake backend: what each shows for each answer,
// that failures reach the screen, and that every page can be left.
class TestAccountScreens : public QObject
{
    Q_OBJECT
private slots:
    void setupAsksFirst_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("view");
        QTest::newRow("required") << 200 << QByteArray("{'setup_required':true}") << int(SetupPage::View::form);
        QTest::newRow("not required") << 200 << QByteArray("{'setup_required':false}")
                                      << int(SetupPage::View::notRequired);
        QTest::newRow("failing") << 500 << QByteArray() << int(SetupPage::View::failed);
    }
    void setupAsksFirst()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(int, view);
        Window w;
        // Queued before the push, since the page asks for the setup status by itself when it
        // opens. A row with status 200 uses its JSON; any other status becomes a failure with that
        // code.
        w.f.backend.enqueue(u"orvex-api/auth/setup.php"_s,
            status == 200 ? FakeReply::success(js(reply.constData())) : FakeReply::failure(u"down"_s, status));
        auto* page = w.push(new SetupPage(*w.c));
        // The page begins in the checking view, so the test waits until the answer has moved it
        // on.
        QTRY_VERIFY(page->view() != SetupPage::View::checking);
        QCOMPARE(int(page->view()), view);
        // Only the row with status 500 goes on to the retry below.
        if (page->view() != SetupPage::View::failed)
            return;
        // The failure says so with a retry; it is not the "created successfully" view.
        auto* retry = page->findChild<ErrorRetryView*>();
        QVERIFY(retry && retry->isVisible());
        QVERIFY(retry->message().contains(appText(u"en", "setup_status_failed")));
        w.f.backend.enqueue(u"orvex-api/auth/setup.php"_s, FakeReply::success(js("{'setup_required':true}")));
        click(retry->retryButton());
        QTRY_COMPARE(page->view(), SetupPage::View::form);
        // One request from opening the page and one from the retry.
        QCOMPARE(w.f.backend.count(u"orvex-api/auth/setup.php"_s), 2);
    }

    void setupRefusalStaysInTheRedBox()
    {
        Window w;
        w.f.backend.enqueue(u"orvex-api/auth/setup.php"_s, FakeReply::success(js("{'setup_required':true}")));
        auto* page = w.push(new SetupPage(*w.c));
        QTRY_COMPARE(page->view(), SetupPage::View::form);
        // All five fields satisfy the local rules, for example boss1 with five characters and a
        // digit, so the refusal can come only from the backend.
        page->displayNameField()->setText(u"Boss"_s);
        page->usernameField()->setText(u"boss1"_s);
        page->passwordField()->setText(u"secret1"_s);
        page->confirmField()->setText(u"secret1"_s);
        page->keyField()->setText(u"wrong"_s);
        // The status question and the submission go to the same address. The first reply was used
        // up when the form appeared, so this one answers the submission.
        w.f.backend.enqueue(u"orvex-api/auth/setup.php"_s, FakeReply::failure(u"Wrong setup key"_s, 403));
        click(page->submitButton());
        QTRY_COMPARE(page->errorBox()->message(), u"Wrong setup key"_s);
        QVERIFY(page->errorBox()->isVisible());
        QCOMPARE(page->keyField()->text(), u"wrong"_s);
        QCOMPARE(w.navigator->currentPage(), page);
    }

    void registrationShowsTheRuleAndItsRefusal()
    {
        Window w;
        auto* page = w.push(new RegisterPage(*w.c));
        // With no username typed yet there is nothing to submit.
        QVERIFY(!page->submitButton()->isEnabled());
        page->usernameField()->setText(u"abcde"_s);
        // Long enough and all English letters, so the missing digit is the one rule left to break.
        QCOMPARE(page->usernameStatus()->text(), appText(u"en", "username_one_number"));
        QCOMPARE(page->usernameStatus()->role(), TextRole::amber);
        page->usernameField()->setText(u"abc12"_s);
        QCOMPARE(page->usernameStatus()->role(), TextRole::success);
        // The name and both passwords are still empty: the button depends on the username alone,
        // and the other fields are checked on submission.
        QVERIFY(page->submitButton()->isEnabled());

        page->displayNameField()->setText(u"Ali"_s);
        page->passwordField()->setText(u"secret1"_s);
        page->confirmField()->setText(u"secret1"_s);
        w.f.backend.enqueue(u"orvex-api/auth/register.php"_s, FakeReply::failure(u"Username taken"_s, 409));
        click(page->submitButton());
        // The refusal is on the page, not only on the quiet notice stream; what was typed stays.
        QTRY_COMPARE(page->errorBox()->message(), u"Username taken"_s);
        QCOMPARE(page->usernameField()->text(), u"abc12"_s);
        QCOMPARE(w.navigator->currentPage(), page);

        // The same form is sent again unchanged, which works because the refusal left the fields
        // filled.
        w.f.backend.enqueue(u"orvex-api/auth/register.php"_s, FakeReply::success(js("{'pending_approval':true}")));
        click(page->submitButton());
        // Depth 1 is the blank home alone, so the page has closed itself.
        QTRY_COMPARE(w.navigator->depth(), 1);
        // An account waiting for approval is not signed in.
        QVERIFY(w.c->state().token.isEmpty());
    }

    void profileFillsSavesAndTellsFailures()
    {
        Window w(userOf(u"15"_s, u"admin"_s));
        JsonObject fetched;
        JsonValue user = userJson(u"15"_s, u"admin"_s);
        user.as_object()["email"] = "ali@example.com";
        fetched["user"] = user;
        // A default answers every request to this address, both the loading and the saving of the
        // profile. A reply added with enqueue is used once, ahead of the default.
        w.f.backend.setDefault(u"orvex-api/auth/profile.php"_s, FakeReply::success(fetched));
        w.f.backend.setDefault(
            u"orvex-api/backup_email/status.php"_s, FakeReply::success(js("{'backup_time':'19:15'}")));
        auto* page = w.push(new ProfilePage(*w.c));
        QTRY_COMPARE(page->settingsCard()->emailField()->text(), u"ali@example.com"_s);
        // The backend's 19:15 is shown on the 12-hour clock as 7, 15 and PM.
        QTRY_COMPARE(page->settingsCard()->backupTime(), (BackupTime{7, 15, u"PM"_s}));
        QCOMPARE(page->settingsCard()->language(), u"en"_s);
        QVERIFY(page->deleteCard()->deleteButton());

        // A mismatching confirmation is refused before anything is sent.
        const int posts = w.f.backend.count(u"orvex-api/auth/profile.php"_s);
        page->settingsCard()->newPasswordField()->setText(u"abc123"_s);
        // The confirmation is still empty and so differs from abc123.
        click(page->settingsCard()->saveButton());
        QTRY_COMPARE(w.toast(), appText(u"en", "passwords_mismatch"));
        QCOMPARE(w.f.backend.count(u"orvex-api/auth/profile.php"_s), posts);

        page->settingsCard()->confirmPasswordField()->setText(u"abc123"_s);
        w.f.backend.enqueue(u"orvex-api/auth/profile.php"_s, FakeReply::failure(u"Email in use"_s, 422));
        click(page->settingsCard()->saveButton());
        QTRY_COMPARE(w.toast(), u"Email in use"_s);
        // A refused save keeps the new password, so the next click can send it again.
        QCOMPARE(page->settingsCard()->newPasswordField()->text(), u"abc123"_s);

        // The queued refusal is spent, so this save gets the default success and goes on to its
        // second request, the backup address.
        click(page->settingsCard()->saveButton());
        QTRY_COMPARE(w.f.backend.count(u"orvex-api/backup_email/save.php"_s), 1);
        const RecordedRequest backup = w.f.backend.requestsTo(u"orvex-api/backup_email/save.php"_s).value(0);
        QCOMPARE(backup.field(u"backup_email"_s), u"ali@example.com"_s);
        // The time goes out in its 12-hour parts, hour 7 with PM, not as the 19 that came in.
        QCOMPARE(backup.field(u"start_hour"_s), u"7"_s);
        QCOMPARE(backup.field(u"start_ampm"_s), u"PM"_s);
        // Once saved, the password is cleared, so the next save leaves the password as it is.
        QTRY_VERIFY(page->settingsCard()->newPasswordField()->text().isEmpty());

        // The profile is saved, the backup address refused: the manager is told.
        w.f.backend.enqueue(u"orvex-api/backup_email/save.php"_s, FakeReply::failure(u"Mail box unknown"_s, 422));
        click(page->settingsCard()->saveButton());
        // Waits for the second backup request first, so that the toast checked next belongs to
        // this save.
        QTRY_COMPARE(w.f.backend.count(u"orvex-api/backup_email/save.php"_s), 2);
        QTRY_COMPARE(w.toast(), u"Mail box unknown"_s);
    }

    // The language chips turn into their new look over a short fade, not at once, and end there;
    // the chip chosen when the page opens is drawn chosen from its first frame.
    void languageChipsFadeBetweenLooks()
    {
        Window w(userOf(u"15"_s, u"admin"_s));
        auto* page = w.push(new ProfilePage(*w.c));
        const QList<LanguageChip*> chips = page->settingsCard()->languageChips();
        QCOMPARE(chips.size(), 2);
        // The chips are told apart by their code, so their order on the card may change.
        LanguageChip* arabic = chips.at(0)->code() == u"ar" ? chips.at(0) : chips.at(1);
        LanguageChip* english = arabic == chips.at(0) ? chips.at(1) : chips.at(0);
        // The selection runs from 0.0 for the plain look to 1.0 for the chosen one. Reading 1.0
        // right after the page opens shows that no fade ran for the initial choice.
        QCOMPARE(english->selection(), 1.0);
        QCOMPARE(arabic->selection(), 0.0);

        click(arabic);
        // The choice itself changes with the click; only the look follows later.
        QCOMPARE(page->settingsCard()->language(), u"ar"_s);
        // No waiting lies between the click and these two checks, so the fade must still be on its
        // way. An immediate switch would already read 1.0 and 0.0.
        QVERIFY(arabic->selection() < 1.0);
        QVERIFY(english->selection() > 0.0);
        QTRY_COMPARE(arabic->selection(), 1.0);
        QTRY_COMPARE(english->selection(), 0.0);
    }

    void superAdminCannotDeleteAndOthersAreToldTheOutcome()
    {
        {
            // The inner block ends this Window before the next one is built, because both set the
            // same root navigator and the destructor clears it.
            Window w(userOf(u"1"_s, u"super_admin"_s));
            auto* page = w.push(new ProfilePage(*w.c));
            // The button is absent rather than disabled, and a text explains why.
            QVERIFY(!page->deleteCard()->deleteButton());
            QCOMPARE(page->deleteCard()->text(), appText(u"en", "delete_account_super_blocked_app"));
        }
        Window w(userOf(u"15"_s, u"collector"_s));
        auto* page = w.push(new ProfilePage(*w.c));
        QVERIFY(page->deleteCard()->deleteButton());
        // The request succeeds but says that nothing was deleted. The page has to read the flag,
        // not just the success, and must leave the user signed in.
        w.f.backend.enqueue(u"orvex-api/auth/delete_account.php"_s, FakeReply::success(js("{'deleted':false}")));
        // Calls the deletion directly instead of going through the button. await returns when it
        // has finished, so the toast needs no retrying check.
        await(page->deleteWithPassword(u"pw"_s));
        QCOMPARE(w.toast(), appText(u"en", "delete_account_not_deleted"));
        QCOMPARE(w.c->state().token, u"tok-a"_s);

        w.f.backend.enqueue(u"orvex-api/auth/delete_account.php"_s, FakeReply::success(js("{'deleted':true}")));
        await(page->deleteWithPassword(u"pw"_s));
        QCOMPARE(w.toast(), appText(u"en", "delete_account_done_app"));
        QVERIFY(!w.c->state().user);
        // The empty text may not exist until the page has noticed the missing user, so the pointer
        // is tested on every try before it is used.
        QTRY_VERIFY(page->emptyText() && page->emptyText()->text() == appText(u"en", "no_user_data"));
    }

    void notificationsTellFailedSavesAndRefuseCollectors()
    {
        {
            Window w(userOf(u"15"_s, u"admin"_s));
            auto* page = w.push(new SettingsPage(*w.c, SettingsPageKind::ownNotifications));
            w.f.backend.enqueue(u"orvex-api/devices/alert_settings.php"_s, FakeReply::failure(u"Not saved"_s, 500));
            // The switch is clicked only after loading has ended. Both queued replies carry the
            // same refusal, so the save fails whichever of them it takes.
            QTRY_VERIFY(!w.c->registry().part<DeviceAlerts>()->loading());
            w.f.backend.enqueue(u"orvex-api/devices/alert_settings.php"_s, FakeReply::failure(u"Not saved"_s, 500));
            click(page->deviceAlertsRow()->toggle());
            QTRY_COMPARE(w.toast(), u"Not saved"_s);
            // The row does not keep a value that the backend refused.
            QVERIFY(!page->deviceAlertsRow()->value());

            // The own reminders go through the app settings.
            click(page->expiryRow()->toggle());
            // Checked without waiting, as this switch changes the app settings straight away.
            QVERIFY(w.c->state().appSettings.notifySubscriberExpiry);
            QVERIFY(page->expiryRow()->value());
        }
        Window w(userOf(u"16"_s, u"collector"_s));
        auto* page = w.push(new SettingsPage(*w.c, SettingsPageKind::earthlinkNotifications));
        const int reloads = w.f.backend.count(u"orvex-api/auth/me.php"_s);
        // Clears notices from the start, so that the count of one below belongs to the click.
        w.f.notices->clear();
        click(page->deviceAlertsLink());
        // The refusal is a warning the shell shows as a warning toast.
        const QList<Notice> posted = w.f.postedNotices();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().kind, NoticeKind::warning);
        QCOMPARE(posted.first().text, std::make_optional(appText(u"en", "col_not_permitted")));
        // The refusal also makes the controller ask for the user again. Any increase will do,
        // since other requests to this address may come in between.
        QTRY_VERIFY(w.f.backend.count(u"orvex-api/auth/me.php"_s) > reloads);
        click(page->expiryRow()->toggle());
        // On this page the expiry switch is kept under its own stored key, not in the app settings
        // used above.
        QVERIFY(w.f.store->boolValue(u"el_notify_expiry_v1"_s));
    }

    // A switch row's texts keep clear of its icon, on the left in English and on the right in Arabic.
    void switchRowTextsKeepClearOfTheIcon()
    {
        for (const Qt::LayoutDirection dir : {Qt::LeftToRight, Qt::RightToLeft}) {
            SettingSwitchRow row(Icon::info, Qt::red, u"Subscriber expiration alerts"_s, u"sub"_s);
            row.setLayoutDirection(dir);
            row.resize(400, 60);
            row.show();
            QVERIFY(QTest::qWaitForWindowExposed(&row));
            // The place of the icon is written out here, so it has to follow the row if its layout
            // changes. In a row 400 wide, visualRect leaves x at 14 from left to right and mirrors
            // it to 400 - 14 - 36 = 350 from right to left.
            const QRect icon = QStyle::visualRect(dir, row.rect(), QRect(14, 12, 36, 36));
            for (QLabel* label : row.findChildren<QLabel*>())
                if (label->isVisible())
                    QVERIFY2(!label->geometry().intersects(icon), qPrintable(label->text()));
        }
    }

    void everyPageLeavesOnEscapeAndBack()
    {
        Window w(userOf(u"15"_s, u"admin"_s));
        QList<AccountPage*> pages{new ProfilePage(*w.c), new SettingsPage(*w.c, SettingsPageKind::appSettings),
            new RegisterPage(*w.c), new SetupPage(*w.c)};
        for (int i = 0; i < pages.size(); ++i) {
            AccountPage* page = w.push(pages[i]);
            // Even positions leave by Escape, the profile and registration pages, and odd ones by
            // the back button, the settings and setup pages. Reordering the list changes which way
            // each page is tested.
            if (i % 2 == 0) {
                QTest::keyClick(page, Qt::Key_Escape);
            } else {
                auto* back = page->findChild<QAbstractButton*>(u"pageBackButton"_s);
                QVERIFY(back);
                click(back);
            }
            // Home has to be alone again before the next page is pushed.
            QTRY_COMPARE(w.navigator->depth(), 1);
        }
    }

    void accountRoutesAreRegistered()
    {
        // Registration needs no running controller: the registry fills the table, and the test
        // only asks whether each route is present.
        PageTable table;
        ServiceRegistry services;
        AreaRegistry registry(table, services);
        registerAccount(registry);
        for (QLatin1StringView route : {account_routes::registration, account_routes::firstSetup, routes::profile,
                 routes::appSettings, account_routes::notifications, account_routes::earthlinkNotifications,
                 account_routes::sas4Notifications})
            QVERIFY(table.has(QString(route)));
    }

    void announcementStripDismissesAtOnce()
    {
        Announcement kept = announcement(4, u"Maintenance"_s, u"Tonight **02:00**"_s, false);
        kept.pinned = true;
        Announcement gone = announcement(5, u"New prices"_s, u"[see](https://orvex.example/p)"_s);
        gone.version = 3;
        AnnouncementBoard board;
        // The third announcement has nothing but spaces in its title and message, so it is held on
        // the board but gets no card.
        board.items.insert(u"orvex"_s, {kept, gone, announcement(6, u"  "_s, u"  "_s)});
        // The same announcement also sits under a second key, to show that dismissing it on one
        // strip removes it from both.
        board.items.insert(u"earthlink"_s, {gone});
        Window w(userOf(u"15"_s, u"admin"_s), board);
        // The strip's own refresh when it first shows answers the same list.
        w.f.backend.setDefault(u"orvex-api/admin/announcements.php"_s,
            FakeReply::success(JsonObject{
                {"items", JsonArray{kept.toJson(), gone.toJson(), announcement(6, u"  "_s, u"  "_s).toJson()}}}));

        AnnouncementBanner strip(*w.c, u"orvex"_s, 0);
        strip.resize(400, 300);
        strip.show();
        // Waits until the strip's own refresh has been stored. A later answer could replace the
        // cards fetched next or bring the dismissed one back.
        QTRY_VERIFY(w.c->registry().part<AnnouncementFeed>()->board().fetchedAt.contains(u"orvex"_s));
        QList<AnnouncementCard*> cards = strip.cards();
        QCOMPARE(cards.size(), 2);
        // The name joins id and version: 4 with the default version 1, and 5 with version 3.
        QCOMPARE(cards[0]->objectName(), u"ann-4-1"_s);
        QCOMPARE(cards[1]->objectName(), u"ann-5-3"_s);
        // An announcement that cannot be dismissed has no button at all.
        QVERIFY(!cards[0]->dismissButton());
        // The link written in Markdown arrives in the label as an HTML anchor.
        QVERIFY(cards[1]->messageLabel()->text().contains(u"href=\"https://orvex.example/p\""_s));

        // The dismissal is made to fail on purpose, to show that the card does not depend on the
        // answer.
        w.f.backend.enqueue(u"orvex-api/admin/announcements.php"_s, FakeReply::failure(u"later"_s, 500));
        const int before = w.f.backend.count(u"orvex-api/admin/announcements.php"_s);
        click(cards[1]->dismissButton());
        // Gone at once and from the cache, whatever the request answers.
        QCOMPARE(strip.cards().size(), 1);
        // Three items less the dismissed one: the blank announcement is still cached although it
        // has no card.
        QCOMPARE(readAnnouncementCache(*w.f.store->prefs())->items.value(u"orvex"_s).size(), 2);
        QVERIFY(readAnnouncementCache(*w.f.store->prefs())->items.value(u"earthlink"_s).isEmpty());
        QTRY_COMPARE(w.f.backend.count(u"orvex-api/admin/announcements.php"_s), before + 1);
        // Loading the list uses the same address, so the newest request is taken, and its method
        // and action tell it apart.
        const RecordedRequest sent = w.f.backend.requestsTo(u"orvex-api/admin/announcements.php"_s).last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data"));
        QCOMPARE(sent.field(u"action"_s), u"dismiss"_s);
        QCOMPARE(sent.field(u"id"_s), u"5"_s);
        QCOMPARE(strip.cards().size(), 1);
    }

    // The icon box sits at the start of the line in either direction, clear of the texts.
    void announcementTextsClearTheIconBox()
    {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            // The dismiss callback does nothing, since the button is only measured here and not
            // clicked.
            AnnouncementCard card(announcement(4, u"صيانة مجدولة"_s, u"الليلة"_s), [] {});
            card.setLayoutDirection(direction);
            card.resize(400, 120);
            card.show();
            QVERIFY(QTest::qWaitForWindowExposed(&card));
            QVERIFY(!card.titleLabel()->geometry().intersects(card.iconBox()));
            QVERIFY(!card.messageLabel()->geometry().intersects(card.iconBox()));
            QVERIFY(!card.dismissButton()->geometry().intersects(card.iconBox()));
        }
    }

    // A title or message in the other script still starts beside the icon box, reading in its own
    // direction, not at the far side of the card.
    void announcementTextsStandBesideTheIconBoxWhateverTheirScript_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("English in an Arabic card") << Qt::RightToLeft << u"Collectors"_s << u"New app"_s;
        QTest::newRow("Arabic in an English card") << Qt::LeftToRight << u"المحصلون"_s << u"تطبيق جديد"_s;
    }
    void announcementTextsStandBesideTheIconBoxWhateverTheirScript()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, title);
        QFETCH(QString, message);
        AnnouncementCard card(announcement(4, title, message), [] {});
        card.setLayoutDirection(direction);
        card.resize(400, 120);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        for (QLabel* label : {card.titleLabel(), card.messageLabel()}) {
            // Measures the columns really painted, because the label's geometry can be right while
            // its text stands at the far end of it.
            const auto [first, last] = drawnColumns(label);
            // Guards against a label that drew nothing, whose gap would mean nothing.
            QVERIFY2(last > first, qPrintable(label->text()));
            // The gap is counted from the side where reading starts. In a label 300 wide in an
            // Arabic card, text ending at column 297 leaves 300 - 1 - 297 = 2 and passes, while
            // text drawn from 0 to 80 leaves 219 and fails.
            const int gap = direction == Qt::RightToLeft ? label->width() - 1 - last : first;
            QVERIFY2(gap <= 4,
                qPrintable(u"%1: %2 px from the start side of %3"_s.arg(label->text()).arg(gap).arg(label->width())));
        }
    }

    void collectorsSeeNoAnnouncements()
    {
        Window w(userOf(u"15"_s, u"admin"_s));
        w.f.backend.setDefault(u"orvex-api/admin/announcements.php"_s,
            FakeReply::success(
                JsonObject{{"items", JsonArray{announcement(4, u"Maintenance"_s, QString()).toJson()}}}));
        // Awaited before the strip is built, so the board already holds the item when the cards
        // are first counted. Its message is empty, which shows that a title alone is enough for a
        // card.
        await(w.c->registry().part<AnnouncementFeed>()->refresh(true, u"sas4"_s));
        AnnouncementBanner strip(*w.c, u"sas4"_s, 12);
        QCOMPARE(strip.cards().size(), 1);
        QVERIFY(strip.sizeHint().height() > 12);

        // The same account as a collector: the board is still held, the strip shows none of it.
        SessionUser collector = *w.c->state().user;
        collector.role = u"collector"_s;
        w.c->applyProfile(collector);
        QCOMPARE(w.c->registry().part<AnnouncementFeed>()->board().items.value(u"sas4"_s).size(), 1);
        QVERIFY(strip.cards().isEmpty());
        // With no cards the strip asks for no height at all, not even the 12 it was built with,
        // and so leaves no gap on the page.
        QCOMPARE(strip.sizeHint().height(), 0);
    }
};

// Widgets need a full QApplication, which this macro creates when QtWidgets is in use.
QTEST_MAIN(TestAccountScreens)
#include "tst_account_screens.moc"
