// Gallery page of the account switcher: three saved accounts over a screen, the current one
// marked, a collector and a staff account whose session ended.

#include "app/base/texts.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/shell/saved_accounts_sheet.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/gallery_session.h"

#include <QTimer>

using namespace orvex;
using namespace orvex::gallery;

namespace {

SavedAccount account(const QString& id, const QString& username, const QString& name, const QString& role,
    const QString& token, qint64 lastUsedAt)
{
    SavedAccount a;
    a.userId = id;
    a.username = username;
    a.displayName = name;
    a.role = role;
    a.token = token;
    a.lastUsedAt = lastUsedAt;
    return a;
}

QWidget* savedAccountsPage()
{
    QWidget* root = makeScreenRoot(tr2("الديون", "Debts"));
    std::shared_ptr<LocalStore> store = freshGalleryStore();
    // Without a store the page stays a bare screen, since the calls below go through the pointer.
    if (!store)
        return root;
    // The last-use values 30, 20 and 10 are all different, so an order by recency has no ties.
    store->upsertSavedAccount(account(QStringLiteral("15"), QStringLiteral("ahmed.k"), tr2("أحمد كريم", "Ahmed Karim"),
        QStringLiteral("admin"), QStringLiteral("tok-a"), 30));
    store->upsertSavedAccount(account(QStringLiteral("16"), QStringLiteral("sara.collector"),
        tr2("سارة علي", "Sara Ali"), QStringLiteral("collector"), QStringLiteral("tok-b"), 20));
    store->upsertSavedAccount(account(QStringLiteral("17"), QStringLiteral("noor.support"),
        tr2("فريق دعم شبكة النور للإنترنت", "Al-Noor Internet support team"), QStringLiteral("super_admin"), QString(),
        10));

    // The id equals that of the first saved account, and galleryController sets the session token
    // to the same "tok-a", so the signed-in user and that row agree.
    SessionUser user;
    user.id = QStringLiteral("15");
    user.username = QStringLiteral("ahmed.k");
    user.role = QStringLiteral("admin");
    auto* controller = galleryController(root, store, user);
    // The zero delay queues the sheet until the event loop runs, after this function has handed
    // the page back. With root as context, the pending call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, root, [root, controller] { showSavedAccountsSheet(root, *controller); });
    return root;
}

GalleryRegistrar sheet{{QStringLiteral("saved-accounts-sheet"), savedAccountsPage, {420, 760}}};

} // namespace
