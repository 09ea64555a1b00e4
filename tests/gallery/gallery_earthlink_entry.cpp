// The EarthLink entry: the sign-in form with a notice and an error, the saved account's face, the
// session banner (ended, and the refused password) and the collector gate.

#include "app/base/json.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/earthlink_sign_in_screen.h"
#include "app/earthlink/ui/el_collector_gate.h"
#include "app/earthlink/ui/el_session_notice_banner.h"
#include "app/kit/overlay_host.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/gallery/gallery.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex::gallery {

namespace {

// A session of its own for the page, gone with it; nothing answers at its address.
EarthlinkSessionPart* partFor(QWidget* root, const std::shared_ptr<test::MemoryElHost>& host)
{
    // The part takes the context by reference, so the context is created on the heap under the
    // root and not as a local, which would be gone when this function returns.
    auto* context = new SessionContext(std::make_shared<ClientContext>(), root);
    // The part receives a way to make clients, not a finished one. Each call creates a new client
    // without a token.
    auto* part = new EarthlinkSessionPart(*context, host, [] {
        return EarthlinkClient::create({}, {u"http://127.0.0.1:9/"_s, nullptr});
    });
    part->setParent(root);
    part->setLanguage(tr2("ar", "en"));
    return part;
}

// Takes a root that may already own session objects but has no layout yet. The callers make the
// root first because partFor needs an owner, and only then build the page that uses the part.
QWidget* hosted(QWidget* root, QWidget* page)
{
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    OverlayHost::install(root);
    return root;
}

QWidget* signInForm()
{
    auto* root = new QWidget;
    auto host = std::make_shared<test::MemoryElHost>();
    EarthlinkSessionPart* part = partFor(root, host);
    // Signing out with a message before the screen exists leaves the message in the session, where
    // the new screen finds it as its notice.
    part->session().signOut(false,
        tr2("تم فك ارتباط حساب إيرثلنك عن حسابك في Orvex PRO. سجّل الدخول لربطه من جديد.",
            "The Earthlink account was unlinked from your Orvex PRO account. Sign in to link it again."));
    auto* screen = new EarthlinkSignInScreen(*part, {u"1"_s, u"manager"_s, u"reseller@earthlink.iq"_s});
    // Nothing typed as password: the screen says so.
    screen->submit();
    return hosted(root, screen);
}

QWidget* signInSaved()
{
    auto* root = new QWidget;
    auto host = std::make_shared<test::MemoryElHost>();
    EarthlinkSessionPart* part = partFor(root, host);
    // The login is remembered before the screen is built, and under the same id, 1, that the
    // screen is given below, so it can be matched to the current user.
    part->session().rememberLogin(u"reseller@earthlink.iq"_s, u"secret"_s, u"1"_s);
    return hosted(root, new EarthlinkSignInScreen(*part, {u"1"_s, u"manager"_s, QString()}));
}

QWidget* banners()
{
    auto* root = new QWidget;
    QVBoxLayout* column = nullptr;
    QWidget* page = canvas(column, 12);
    // Each banner has a host and a session of its own, so the refused password of the second does
    // not affect the first.
    for (const bool refused : {false, true}) {
        auto host = std::make_shared<test::MemoryElHost>();
        host->keys.insert(elkeys::token, u"t"_s);
        host->keys.insert(elkeys::username, u"reseller"_s);
        EarthlinkSessionPart* part = partFor(root, host);
        // The order matters. The token and username must be stored before start(), so that there
        // is a session to end, and the refused flag is set before the session is marked as ended,
        // so both facts are known when the banner is made.
        part->session().start();
        part->session().setSavedPasswordRefused(refused);
        part->session().markSessionEnded();
        column->addWidget(new ElSessionNoticeBanner(*part));
    }
    column->addStretch();
    return hosted(root, page);
}

QWidget* collectorGate()
{
    // The gate gets no hooks, since nothing is pressed on this page; the setter picks the variant
    // for a collector with routers of their own.
    auto* gate = new ElCollectorGate({});
    gate->setHasOwnRouters(true);
    return hosted(new QWidget, gate);
}

// These pages set up their state before they return and load nothing afterwards, so none of them
// gives a readiness check.
GalleryRegistrar elSignInForm{{u"earthlink_sign_in_form"_s, [] { return signInForm(); }, QSize(420, 860)}};
GalleryRegistrar elSignInSaved{{u"earthlink_sign_in_saved"_s, [] { return signInSaved(); }, QSize(420, 760)}};
GalleryRegistrar elSessionBanners{{u"earthlink_session_banners"_s, [] { return banners(); }, QSize(420, 300)}};
GalleryRegistrar elCollectorGate{{u"earthlink_collector_gate"_s, [] { return collectorGate(); }, QSize(420, 640)}};

} // namespace

} // namespace orvex::gallery
