// Gallery pages of the account screens: profile (manager and super admin), the deletion dialog,
// notifications and app settings with the info sheet, registration, first setup in its three
// views, and the announcement strip.

#include "app/account/ui/backup_email_prompt.h"
#include "app/account/ui/delete_account_dialog.h"
#include "app/account/ui/profile_page.h"
#include "app/account/ui/register_page.h"
#include "app/account/ui/settings_page.h"
#include "app/admin/announcement_feed.h"
#include "app/admin/ui/announcement_strip.h"
#include "app/base/texts.h"
#include "app/kit/form_fields.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/session/startup_state.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/gallery_session.h"
#include "tests/support/fake_backend.h"

#include <QTimer>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;
using namespace Qt::StringLiterals;

namespace {

// Builds the account screens as gallery pages, with builders that return a root widget and
// registrars at the end that pair a name and a size with a builder. Screens that need a session go
// through accountPage, which makes a fresh store, signs galleryUser in through a controller, lets
// a script set the fake backend's replies and puts the finished page under an overlay host. The
// sheets and the dialog start from makeScreenRoot instead and open from a zero timer, after the
// builder has returned its root. The announcement page makes its own controller, because its board
// has to be in the start-up state.
SessionUser galleryUser(const QString& role)
{
    SessionUser user;
    user.id = u"15"_s;
    user.username = u"ahmed.k"_s;
    user.displayName = tr2("أحمد كريم", "Ahmed Karim");
    user.role = role;
    user.email = u"ahmed@example.com"_s;
    return user;
}

// A window-like root with an overlay host holding `page` full size.
QWidget* hosted(QWidget* root, QWidget* page)
{
    // A layout constructed with root is installed on it, so addWidget also makes page a child of
    // root and the caller has one widget to delete.
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    OverlayHost::install(root);
    return root;
}

// Make is a template parameter so that lambdas returning different page pointers, such as
// SetupPage* or ProfilePage*, can be passed as they are. The default script is an empty
// std::function, which sets no replies.
template <typename Make>
QWidget* accountPage(const QString& role, Make make, const std::function<void(test::FakeBackend&)>& script = {})
{
    auto* root = new QWidget;
    std::shared_ptr<LocalStore> store = freshGalleryStore();
    // Without a store there is nothing to build a controller on, so the caller gets an empty
    // widget and not null.
    if (!store)
        return root;
    AppController* controller = galleryController(root, store, galleryUser(role), script);
    return hosted(root, make(*controller));
}

// Repeats the id, names, role and address of galleryUser, so that the page shows the same person
// whether it reads the session or the backend's reply. Change both together.
void profileReplies(test::FakeBackend& backend)
{
    JsonObject user;
    user["id"] = "15";
    user["username"] = "ahmed.k";
    user["display_name"] = jsonString(tr2("أحمد كريم", "Ahmed Karim"));
    user["role"] = "admin";
    user["email"] = "ahmed@example.com";
    // The reply follows the language the gallery runs in; a fixed code here would contradict one
    // of the two languages.
    user["lang"] = jsonString(languageCodeOf());
    JsonObject data;
    data["user"] = user;
    backend.setDefault(u"orvex-api/auth/profile.php"_s, test::FakeReply::success(data));
    JsonObject backup;
    backup["backup_time"] = "19:30";
    backend.setDefault(u"orvex-api/backup_email/status.php"_s, test::FakeReply::success(backup));
}

// Both variants script the same 409 reply, but nothing is sent unless refused is true. The plain
// variant leaves the passwords empty and shows the form before any attempt.
QWidget* registerPage(bool refused)
{
    return accountPage(
        u"admin"_s,
        [refused](AppController& c) {
            auto* page = new RegisterPage(c);
            page->displayNameField()->setText(tr2("علي فاضل", "Ali Fadel"));
            page->usernameField()->setText(refused ? u"ali2024"_s : u"ali"_s);
            if (refused) {
                page->passwordField()->setText(u"secret1"_s);
                page->confirmField()->setText(u"secret1"_s);
                // Sending waits for the event loop, by which time accountPage has put the page
                // into its root. The page is also the timer's context, so the call is dropped if
                // the page is deleted first.
                QTimer::singleShot(0, page, [page] { [[maybe_unused]] auto sending = page->submit(); });
            }
            return page;
        },
        [](test::FakeBackend& backend) {
            backend.setDefault(u"orvex-api/auth/register.php"_s,
                test::FakeReply::failure(tr2("اسم المستخدم مستخدم بالفعل", "This username is already taken"), 409));
        });
}

// The status picks the kind of reply: 200 sends the parsed JSON as a success, another value sends
// a failure with that status. The script captures reply as a bare pointer, so pass a string
// literal or something else that outlives the page.
QWidget* setupPage(int status, const char* reply)
{
    return accountPage(
        u"admin"_s, [](AppController& c) { return new SetupPage(c); },
        [status, reply](test::FakeBackend& backend) {
            // parseJson's result is dereferenced unchecked, so reply must be valid JSON when
            // status is 200. The conditional evaluates one branch, which is why the 500 page can
            // pass an empty string.
            backend.setDefault(u"orvex-api/auth/setup.php"_s,
                status == 200 ? test::FakeReply::success(*parseJson(QByteArray(reply)))
                              : test::FakeReply::failure(u"Service unavailable"_s, status));
        });
}

// Shows three announcements that differ in type, in markup (bold, italic, a named link, a bare
// link) and in flags: the first is pinned, the second cannot be dismissed and the third has no
// title.
QWidget* announcementsPage()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = canvas(layout, 12);
    std::shared_ptr<LocalStore> store = freshGalleryStore();
    if (!store)
        return page;
    auto item
        = [](qint64 id, const char* type, const char* titleAr, const char* titleEn, const char* ar, const char* en) {
              Announcement a;
              a.id = id;
              a.type = QString::fromLatin1(type);
              a.title = tr2(titleAr, titleEn);
              a.message = tr2(ar, en);
              return a;
          };
    QList<Announcement> items{
        item(1, "urgent", "صيانة الليلة", "Maintenance tonight",
            "سيتوقف الخادم **من 2 إلى 3 فجراً**.\nالتفاصيل: [صفحة الحالة](https://status.example.com)",
            "The server stops **from 2 to 3 am**.\nDetails: [status page](https://status.example.com)"),
        item(2, "success", "أسعار جديدة", "New prices", "_تبدأ من الشهر القادم_",
            "_Starting next month_ — see https://orvex.example/prices"),
        item(3, "info", "", "", "رسالة بلا عنوان", "A message without a title")};
    items[0].pinned = true;
    items[1].dismissible = false;
    AnnouncementBoard board;
    // The board is keyed by system, so this key must equal the one given to AnnouncementBanner
    // below; with another key the banner would look up a list that was never filled.
    board.items.insert(u"earthlink"_s, items);
    // The cache is written before the controller exists, so the stored board and the start-up
    // board already agree when the session begins.
    saveAnnouncementCache(*store->prefs(), board);
    // A gallery session starts from its start-up state, as the program does from its worker.
    AppController* controller
        = galleryController(page, store, galleryUser(u"admin"_s), {}, [board](StartupState& startup) {
              // The board is captured by value, so the callback does not depend on this function's
              // locals. The key is the feed's own constant, which keeps the two from drifting
              // apart.
              startup.areaValues.insert(QByteArray(AnnouncementFeed::kSessionPartName), board);
          });
    layout->addWidget(new AnnouncementBanner(*controller, u"earthlink"_s, 12));
    return page;
}

// The sheet opens over root once the event loop runs. Its title and subtitle come from appText
// under the current language code, while the screen behind takes its title from tr2.
QWidget* infoSheet()
{
    QWidget* root = makeScreenRoot(tr2("الإشعارات", "Notifications"));
    QTimer::singleShot(0, root, [root] {
        showSettingsInfoSheet(root, Icon::notificationsActive, QColor(0xF59E0B),
            appText(languageCodeOf(), "notify_subscriber_expiry_title"),
            appText(languageCodeOf(), "notify_subscriber_expiry_subtitle"));
    });
    return root;
}

// No store or controller is made for this page; the sheet is opened with a null second argument.
QWidget* backupEmailReminder()
{
    QWidget* root = makeScreenRoot(tr2("لوحة التحكم", "Dashboard"));
    QTimer::singleShot(0, root, [root] { [[maybe_unused]] auto shown = showBackupEmailSheet(root, nullptr); });
    return root;
}

// The dialog is created inside the timer callback, just before it is shown, so none is left
// without an owner if root is deleted earlier.
QWidget* deleteDialog()
{
    QWidget* root = makeScreenRoot(tr2("ملفي الشخصي", "My profile"));
    QTimer::singleShot(0, root,
        [root] { [[maybe_unused]] auto shown = showAppDialog(root, createDeleteAccountDialog(languageCodeOf())); });
    return root;
}

// Registrars are static objects, constructed before a QApplication exists, so they are given a
// function that builds the page and not a widget. The unnamed namespace lets other gallery files
// reuse short names such as profile.
GalleryRegistrar profile{{u"account-profile"_s,
    [] {
        return accountPage(
            u"admin"_s, [](AppController& c) { return new ProfilePage(c); }, profileReplies);
    },
    {420, 1100}}};
// Passes no script, so profile.php has no reply set here, unlike on the manager's page above.
GalleryRegistrar profileSuper{{u"account-profile-super-admin"_s,
    [] { return accountPage(u"super_admin"_s, [](AppController& c) { return new ProfilePage(c); }); }, {420, 1100}}};
GalleryRegistrar backupReminder{{u"account-backup-email-reminder"_s, backupEmailReminder, {420, 820}}};
GalleryRegistrar deletion{{u"account-delete-dialog"_s, deleteDialog, {420, 760}}};
GalleryRegistrar notifications{{u"account-notifications"_s,
    [] {
        return accountPage(
            u"admin"_s, [](AppController& c) { return new SettingsPage(c, SettingsPageKind::ownNotifications); });
    },
    {420, 640}}};
GalleryRegistrar appSettings{{u"account-app-settings"_s,
    [] {
        return accountPage(
            u"admin"_s, [](AppController& c) { return new SettingsPage(c, SettingsPageKind::appSettings); });
    },
    {420, 480}}};
GalleryRegistrar info{{u"account-settings-info-sheet"_s, infoSheet, {420, 760}}};
GalleryRegistrar registration{{u"account-register"_s, [] { return registerPage(false); }, {420, 900}}};
GalleryRegistrar registrationRefused{{u"account-register-refused"_s, [] { return registerPage(true); }, {420, 960}}};
// The three setup pages differ in the reply alone: setup_required true gives the form, false gives
// the notice that no setup is needed, and status 500 gives the failure view.
GalleryRegistrar setupForm{
    {u"account-setup-form"_s, [] { return setupPage(200, "{\"setup_required\":true}"); }, {420, 1100}}};
GalleryRegistrar setupDone{
    {u"account-setup-not-required"_s, [] { return setupPage(200, "{\"setup_required\":false}"); }, {420, 560}}};
GalleryRegistrar setupFailed{{u"account-setup-failed"_s, [] { return setupPage(500, ""); }, {420, 560}}};
GalleryRegistrar announcements{{u"announcement-strip"_s, announcementsPage, {420, 0}}};

} // namespace
