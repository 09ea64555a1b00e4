// Gallery pages of the shell's own screens: the sign-in screen with an error on show, and the
// pieces of a system's shell (app bar, online ring, language picker, view tile, bottom bar).

#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/painters/online_count_ring.h"
#include "app/kit/shell_nav_controls.h"
#include "app/kit/shell_pieces.h"
#include "app/shell/sign_in_screen.h"
#include "tests/gallery/gallery.h"

#include <QLineEdit>

using namespace orvex;
using namespace orvex::gallery;
using namespace Qt::StringLiterals;

namespace {

// A sign-in that has just failed, with two saved accounts on the device.
class GallerySignInPort final : public SignInPort
{
public:
    // Built anew on each call, so the error text and the language code follow the language scope
    // in force when the screen asks. `busy` is false because the attempt being shown is over: the
    // form is open for another try, not waiting.
    SignInView view() const override
    {
        return {.error = tr2("اسم المستخدم أو كلمة المرور غير صحيحة", "Invalid username or password"),
            .busy = false,
            .language = LanguageScope::current().code()};
    }
    void signIn(const QString&, const QString&, bool) override { }
    void signInWithGoogle() override { }
    // Finishes without awaiting anything and yields no stored pair, so the only user name on the
    // page is the one signInPage() types in.
    QCoro::Task<std::optional<std::pair<QString, QString>>> readRememberMe() override { co_return std::nullopt; }
    QString takePendingSignInUsername() override { return {}; }
    int savedAccountsCount() const override { return 2; }
    void showSavedAccounts(QWidget*) override { }
};

QWidget* signInPage()
{
    // The port has to exist before the screen, whose constructor takes it. Only afterwards can it
    // be parented to the screen, which then deletes it, so the caller has one widget to own.
    auto* port = new GallerySignInPort;
    auto* screen = new LoginScreen(port);
    port->setParent(screen);
    screen->finishEntrance();
    screen->usernameEdit()->setText(u"ahmed.net"_s);
    return screen;
}

QWidget* shellPiecesPage()
{
    auto* page = new QWidget;
    // A plain child QWidget paints its palette's Window colour only with auto-fill on, so this
    // line and the palette change below work together.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, appColors().pageBackground);
    page->setPalette(pal);
    const QString lang = LanguageScope::current().code();
    const QList<ShellBarAction> actions{
        {Icon::personAdd, QString(), appColors().light ? QColor(0x22, 0xC5, 0x5E) : QColor(0x34, 0xD3, 0x99),
            u"shell.add"_s, {}, {}},
        {Icon::tune, QString(), appColors().accent, u"shell.views"_s, {}, {}}};
    auto* bar = new ShellAppBar(appColors().light, {}, actions, nullptr, page);
    // The pieces are placed by hand, without a layout, on the 430 by 420 area registered below.
    // The bar ends at y = 56 and the ring starts at 70; a changed size means moving its neighbours
    // too.
    bar->setGeometry(0, 0, 430, 56);
    auto* ring = new OnlineCountRing({}, page);
    ring->setGeometry(20, 70, 170, 170);
    ring->setCounts(37, 52);
    auto* picker = new PanelLanguagePicker({}, page);
    picker->setGeometry(200, 120, 210, 48);
    auto* tile = new ShellViewTile(tr2("المنتهية", "Expired"), Icon::eventBusy, QColor(0xEF, 0x44, 0x44), {}, page);
    tile->setGeometry(200, 180, 210, 54);
    auto* nav = new ShellBottomNav({}, page);
    nav->setEntries({{u"/tabs/devices"_s, Icon::router, appText(lang, "devices_monitor"), 0},
        {u"/tabs/reseller"_s, Icon::spaceDashboard, appText(lang, "reseller"), 0},
        {u"/tabs/debts"_s, Icon::accountBalanceWallet, appText(lang, "debts"), 12}});
    nav->setTab(u"/tabs/reseller"_s);
    // Read after the entries and the tab are set, so the bar's height is the one it has with its
    // content. Its lower edge lands on the page's own: a height of 70 would give y = 350.
    nav->setGeometry(0, 420 - nav->height(), 430, nav->height());
    return page;
}

// Passes the function, not a widget: this object is constructed before main() runs, when no
// QApplication exists and no QWidget may be created yet.
GalleryRegistrar signIn{{u"sign-in-screen"_s, signInPage, {480, 900}}};
GalleryRegistrar shellPieces{{u"shell-pieces"_s, shellPiecesPage, {430, 420}}};

} // namespace
