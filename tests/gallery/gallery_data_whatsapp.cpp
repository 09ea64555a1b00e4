// Gallery pages of the WhatsApp screens: the link screen in its states (not linked, QR, pairing
// code, linked, link lost), the alerts with an open editor, and the message settings' preview.

#include "app/base/texts.h"
#include "app/data/ui/whatsapp_link_screen.h"
#include "app/data/ui/whatsapp_settings_screen.h"
#include "app/kit/overlay_host.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/gallery_session.h"
#include "tests/support/fake_backend.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;
using namespace Qt::StringLiterals;

namespace {

// Runs the WhatsApp link and settings screens on a controller with a scripted backend, one gallery
// page for each state. sessionIs prepares the replies for a given link status, waPage builds the
// root, the controller and the screen, and linkScreen joins the two. Two pages go further and act
// on the screen once the session has been read, one opening the pairing sheet and the other an
// alert's editor. The checks given to the registrars tell when a page has reached its state.
SessionUser waUser()
{
    SessionUser user;
    user.id = u"15"_s;
    user.username = u"ahmed.k"_s;
    user.displayName = tr2("أحمد كريم", "Ahmed Karim");
    user.role = u"admin"_s;
    return user;
}

// A QR-like picture as the backend delivers it.
QString sampleQrUri()
{
    QImage image(29, 29, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The pattern is computed without random numbers, so the picture is the same on every run. At
    // x 0, y 0 the result is 0 and the cell turns black, while x 1, y 0 gives 7, which leaves a
    // remainder of 1 and stays white.
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 29; ++x)
            if (((x * 7 + y * 13) ^ (x * y)) % 3 == 0)
                image.setPixel(x, y, qRgb(0, 0, 0));
    QPainter p(&image);
    // The corner squares are drawn over the pattern, so they have to come after it. The offset 22
    // plus the size 7 ends exactly at the edge of 29.
    for (const QPoint corner : {QPoint(0, 0), QPoint(22, 0), QPoint(0, 22)}) {
        p.fillRect(QRect(corner, QSize(7, 7)), Qt::black);
        p.fillRect(QRect(corner + QPoint(1, 1), QSize(5, 5)), Qt::white);
        p.fillRect(QRect(corner + QPoint(2, 2), QSize(3, 3)), Qt::black);
    }
    // Painting has to end before the image is read for scaling below.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // 203 is 29 times 7, so each cell becomes a block of exactly 7 by 7 pixels. The default fast
    // scaling does not smooth, which keeps the edges sharp.
    image.scaled(203, 203).save(&buffer, "PNG");
    return u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
}

void sessionIs(test::FakeBackend& backend, const QString& status, const QString& qr = {}, const QString& linkLost = {})
{
    JsonObject data;
    data["status"] = jsonString(status);
    data["qr"] = jsonString(qr);
    data["phone"] = jsonString(u"9647701234567"_s);
    data["saved_phone"] = jsonString(u"9647701234567"_s);
    data["link_lost"] = jsonString(linkLost);
    // Set as a default reply, so repeated session requests keep getting the same status and the
    // page stays in its state.
    backend.setDefault(u"orvex-api/whatsapp/session.php"_s, test::FakeReply::success(data));
    JsonObject setup;
    setup["enable_expiry_alert"] = true;
    // An Arabic template in the Arabic looks: its wrapped paragraph must end at the right.
    setup["expiry_template"] = jsonString(LanguageScope::current().code() == u"ar"
            ? u"مرحبا {name}، ينتهي اشتراكك {profile} يوم {expiration_date} الساعة {expiration_time}. التجديد: {price}.\nشكرا لك."_s
            : u"Hello {name}, your {profile} subscription ends on {expiration_date} at {expiration_time}. Renewal: {price}."_s);
    // Off while the expiry alert is on, so both positions of the switch are covered. The template
    // is sent all the same.
    setup["enable_activation_alert"] = false;
    setup["activation_template"] = jsonString(u"Welcome {name}, {profile} is active until {expiration_date}."_s);
    backend.setDefault(u"orvex-api/whatsapp/setup_get.php"_s, test::FakeReply::success(setup));
    JsonObject code;
    code["code"] = "ab12cd34";
    backend.setDefault(u"orvex-api/whatsapp/pair.php"_s, test::FakeReply::success(code));
}

// Make is a template parameter so that a caller can return its own screen type. It is called only
// after the controller exists, because it takes a reference to it.
template <typename Make> QWidget* waPage(const std::function<void(test::FakeBackend&)>& script, Make make)
{
    auto* root = new QWidget;
    std::shared_ptr<LocalStore> store = freshGalleryStore();
    if (!store)
        return root;
    AppController* controller = galleryController(root, store, waUser(), script, onGalleryTower);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(make(*controller));
    OverlayHost::install(root);
    return root;
}

// Only the status is required. The empty defaults mean no QR picture and no lost link, and
// linkOnly is switched off just for the alerts page.
QWidget* linkScreen(const QString& status, const QString& qr = {}, const QString& linkLost = {}, bool linkOnly = true)
{
    return waPage([=](test::FakeBackend& b) { sessionIs(b, status, qr, linkLost); },
        [linkOnly](AppController& c) { return new WhatsAppLinkScreen(c, u"orvex"_s, linkOnly); });
}

// Requires a session as well as the end of loading, so a load that ended without one does not
// count as ready.
bool sessionRead(QWidget* root)
{
    auto* screen = root->findChild<WhatsAppLinkScreen*>();
    return screen && screen->session() && !screen->isLoading();
}

GalleryRegistrar idle{{u"whatsapp-link-idle"_s, [] { return linkScreen(u"idle"_s); }, {420, 760}, sessionRead}};
GalleryRegistrar qr{
    {u"whatsapp-link-qr"_s, [] { return linkScreen(u"scan_needed"_s, sampleQrUri()); }, {420, 760}, sessionRead}};
GalleryRegistrar connected{
    {u"whatsapp-link-connected"_s, [] { return linkScreen(u"connected"_s); }, {420, 760}, sessionRead}};
// Reports the same "idle" status as the first page. The reason in linkLost is all that sets the
// two apart.
GalleryRegistrar lost{
    {u"whatsapp-link-lost"_s, [] { return linkScreen(u"idle"_s, {}, u"forbidden"_s); }, {420, 760}, sessionRead}};
GalleryRegistrar pairing{{u"whatsapp-link-pairing-code"_s,
    [] {
        QWidget* root = linkScreen(u"idle"_s);
        whenSettled(
            root,
            [root] {
                // The result is given a name only to avoid a warning about dropping it, and the
                // sheet is not awaited.
                if (auto* screen = root->findChild<WhatsAppLinkScreen*>()) [[maybe_unused]]
                    auto opening = screen->openPairSheet();
            },
            [root] { return sessionRead(root); });
        return root;
    },
    {420, 860},
    [](QWidget* root) {
        // Searches from the top-level window, so the code is found even if the sheet is not a
        // child of root.
        auto* code = root->window()->findChild<QWidget*>(u"pairCode"_s);
        return code && code->isVisible();
    }}};
GalleryRegistrar alerts{{u"whatsapp-alerts-editor"_s,
    [] {
        QWidget* root = linkScreen(u"idle"_s, {}, {}, false);
        whenSettled(
            root,
            [root] {
                // The toggle is looked up inside the expiry card because findChild returns the
                // first match, which could otherwise belong to another card. If a lookup fails,
                // nothing is clicked.
                if (auto* screen = root->findChild<WhatsAppLinkScreen*>())
                    if (auto* card = screen->findChild<QWidget*>(u"expiryCard"_s))
                        if (auto* edit = card->findChild<QAbstractButton*>(u"editToggle"_s))
                            edit->click();
            },
            [root] { return sessionRead(root); });
        return root;
    },
    {420, 1500}, sessionRead}};
GalleryRegistrar settings{{u"whatsapp-message-settings"_s,
    [] { return waPage({}, [](AppController& c) { return new WhatsAppSettingsScreen(c); }); }, {420, 1500},
    [](QWidget* root) {
        auto* page = root->findChild<WhatsAppSettingsScreen*>();
        return page && page->isSynced();
    }}};

} // namespace
