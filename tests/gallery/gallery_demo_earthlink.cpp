// Gallery pages of the store-review demo's EarthLink side: the subscriber list and one
// subscriber's page over an EarthLink session that the demo answers inside the program.

#include "app/base/deployment.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/ui/el_subscriber_list_page.h"
#include "app/earthlink/ui/el_subscriber_page.h"
#include "app/kit/overlay_host.h"
#include "app/net/backend_client.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/gallery/gallery.h"

#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;
using namespace Qt::StringLiterals;

namespace {

// The review account's demo session, gone with `root`; nothing leaves the machine.
EarthlinkSession* demoSessionFor(QWidget* root)
{
    // Starts from a copy of the current settings so that only the review fields change, and
    // overrides them before the session is made.
    DeploymentSettings settings = deploymentSettings();
    settings.reviewBackendUsers = {u"storereview"_s};
    settings.reviewEarthlinkUser = u"demo@tamiq7.iq"_s;
    settings.reviewEarthlinkPassword = u"Tamiq-26"_s;
    overrideDeploymentSettingsForTests(settings);
    auto* session = new EarthlinkSession(
        std::make_shared<test::MemoryElHost>(), EarthlinkClient::create({}, {u"http://127.0.0.1:9/"_s, nullptr}), root);
    // The client context and both owner functions are set before startDemoSession, so the session
    // has them when it starts. The owner name is the same one that was entered in
    // reviewBackendUsers above.
    session->setClientContext(std::make_shared<ClientContext>());
    session->ownerIdOf = [] { return u"g6"_s; };
    session->ownerNameOf = [] { return u"storereview"_s; };
    session->startDemoSession();
    return session;
}

// Fills root with the page and installs the overlay host, then returns the same root so that a
// page function can end with this call.
QWidget* hostedPage(QWidget* root, QWidget* page)
{
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    OverlayHost::install(root);
    return root;
}

QWidget* demoListPage()
{
    auto* root = new QWidget;
    EarthlinkSession* session = demoSessionFor(root);
    // listsIn is handed nothing but root, so the session travels with it as a property, stored as
    // a plain QObject pointer.
    root->setProperty("demoSession", QVariant::fromValue<QObject*>(session));
    return hostedPage(root, new ElSubscriberListPage(*session, {}));
}

// Returns a root without a subscriber page. The page is added by the connection below when the
// session reports enough subscribers, which is why its registrar tests for the page as well as the
// lists.
QWidget* demoSubscriberPage()
{
    auto* root = new QWidget;
    EarthlinkSession* session = demoSessionFor(root);
    root->setProperty("demoSession", QVariant::fromValue<QObject*>(session));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    OverlayHost::install(root);
    // The page opens from his row once the lists are in, as from the list.
    QObject::connect(session, &EarthlinkSession::changed, root, [root, session, layout] {
        // The signal can come many times, so an existing page stops a second one from being added.
        // at(3) reads the fourth row: with three subscribers it waits, with four it goes ahead.
        if (root->findChild<ElSubscriberPage*>() || session->state().subscribers.size() < 4)
            return;
        layout->addWidget(new ElSubscriberPage(*session, session->state().subscribers.at(3), {}));
    });
    return root;
}

bool listsIn(QWidget* root)
{
    // A missing property or an object of another type ends as null in the cast, and the page then
    // counts as not ready.
    auto* session = qobject_cast<EarthlinkSession*>(root->property("demoSession").value<QObject*>());
    // Rows alone are not enough: the session must also have stopped being busy, so the capture
    // does not fall in the middle of a load.
    return session && !session->state().subscribers.isEmpty() && !session->state().busy;
}

const GalleryRegistrar demoList{{u"demo-el-list"_s, [] { return demoListPage(); }, {480, 900}, listsIn}};
// Loaded lists do not prove that the subscriber page was made, so both are checked.
const GalleryRegistrar demoSubscriber{{u"demo-el-subscriber"_s, [] { return demoSubscriberPage(); }, {480, 900},
    [](QWidget* root) { return listsIn(root) && root->findChild<ElSubscriberPage*>(); }}};

} // namespace
