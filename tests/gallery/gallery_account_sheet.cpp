// Gallery pages of the account sheet over a screen: a manager's entries and a collector's, and
// the change-system button.

#include "app/base/texts.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/session/management_system.h"
#include "app/shell/account_sheet.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/gallery_session.h"

#include <QTimer>

using namespace orvex;
using namespace orvex::gallery;

namespace {

// Shows the account sheet over a plain screen for a given role, and the change-system button by
// itself on a canvas. accountSheetPage signs a user in through a controller and opens the sheet
// from a zero timer, once the root has been returned; the role also picks the username, and the
// owner's name is filled in for the collector. changeSystemPage does without a controller and
// wires the notifiers the button needs by hand.
QWidget* accountSheetPage(const QString& role, const QString& name, const QString& owner)
{
    QWidget* root = makeScreenRoot(tr2("اختر نظام الإدارة", "Choose a management system"));
    std::shared_ptr<LocalStore> store = freshGalleryStore();
    // A missing store leaves the bare screen, without a sheet.
    if (!store)
        return root;
    SessionUser user;
    user.id = QStringLiteral("15");
    user.username = role == u"collector" ? QStringLiteral("sara.collector") : QStringLiteral("ahmed.k");
    user.displayName = name;
    user.role = role;
    user.ownerName = owner;
    auto* controller = galleryController(root, store, user);
    // The timer's context is root, so the sheet is not opened if root is deleted before the event
    // loop runs.
    QTimer::singleShot(0, root, [root, controller] { openAccountSheet(root, *controller); });
    return root;
}

QWidget* changeSystemPage()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = canvas(layout, 12);
    // ManagementSystemNotifier takes both of these by reference, so they have to exist before it
    // does. Making them children of page ties their lifetime to it.
    auto* defaultSystem = new DefaultSystemNotifier;
    auto* loaded = new SystemChoiceLoadedNotifier;
    defaultSystem->setParent(page);
    loaded->setParent(page);
    auto* systems = new ManagementSystemNotifier(freshGalleryStore(), *defaultSystem, *loaded, page);
    layout->addWidget(new ChangeSystemButton(*systems, page), 0, Qt::AlignHCenter);
    return page;
}

GalleryRegistrar admin{{QStringLiteral("account-sheet-admin"),
    [] { return accountSheetPage(QStringLiteral("admin"), tr2("أحمد كريم", "Ahmed Karim"), {}); }, {420, 760}}};
GalleryRegistrar collector{{QStringLiteral("account-sheet-collector"),
    [] {
        return accountSheetPage(QStringLiteral("collector"), tr2("سارة علي الجبوري", "Sara Ali Al-Jubouri"),
            tr2("شبكة النور للإنترنت", "Al-Noor Internet"));
    },
    {420, 760}}};
GalleryRegistrar changeSystem{{QStringLiteral("change-system-button"), changeSystemPage, {420, 0}}};

} // namespace
