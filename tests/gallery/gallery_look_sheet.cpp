// Gallery pages of the dashboard look sheet over a stand-in dashboard: the stored looks and a
// changed choice (neon ring, capacity bars).

#include "app/kit/overlay_host.h"
#include "app/net/session_user.h"
#include "app/session/app_controller.h"
#include "app/subscribers/ui/dashboard_look_sheet.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/gallery_session.h"

#include <QTimer>

using namespace Qt::StringLiterals;
using namespace orvex;
using namespace orvex::gallery;

namespace {

QWidget* lookSheetPage(const QString& hero, const QString& chart)
{
    QWidget* root = makeScreenRoot(tr2("لوحة التحكم", "Dashboard"));
    SessionUser user;
    user.id = u"g7"_s;
    user.username = u"ahmed"_s;
    user.role = u"admin"_s;
    AppController* controller = galleryController(root, freshGalleryStore(), user);
    chooseHeroStyle(*controller, hero);
    chooseChartStyle(*controller, chart);
    QTimer::singleShot(0, root, [root, controller] { showDashboardLookSheet(root, *controller); });
    return root;
}

const GalleryRegistrar stored{{u"look-sheet"_s, [] { return lookSheetPage(u"classic"_s, u"bars"_s); }, {480, 900}}};
const GalleryRegistrar chosen{
    {u"look-sheet-chosen"_s, [] { return lookSheetPage(u"neon"_s, u"meter"_s); }, {480, 900}}};

} // namespace
