// The EarthLink sales over the sample EarthLink API: the new subscriber with the customer found by
// phone, the test user, the plan picker and the card refill with a checked card.

#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/el_new_subscriber_form.h"
#include "app/earthlink/ui/prepaid_refill_sheet.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sample_backend.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/gallery/gallery.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace orvex::gallery {

namespace {

// Builds the sales pages against one sample server shared by the whole run, while each page gets a
// signed-in session of its own. A builder makes a root widget, hangs a session part on it and
// passes that part with its hooks to the form or sheet. Clicks that need a settled page are queued
// with whenSettled and run after the builder has returned. The server address is worked out once,
// and it stays empty for the rest of the run if the server did not start.
QString salesPanelBase()
{
    static const QString base = []() -> QString {
        // Owned by the application and not by a page, because the address is kept in a static and
        // later pages still use the server.
        auto* sample = new sample::SampleBackend({}, QCoreApplication::instance());
        if (sample->start() == 0)
            return QString();
        // The same user name that salesPart signs in with, so the subscribers added below belong
        // to the account on show.
        sample::ElSampleAccount* account = sample::earthlinkSampleAccount(sample->world(), u"elreseller"_s);
        for (const QString& id : {u"ali@fiber.iq"_s, u"zahra@fiber.iq"_s}) {
            sample::ElSampleSubscriber s = account->subscribers.first();
            // The size is read before the append, so the two copies get different indexes: with 5
            // subscribers they become 9005 and 9006. The other fields stay those of the first
            // subscriber.
            s.userIndex = 9000 + int(account->subscribers.size());
            s.userId = id;
            account->subscribers.append(s);
        }
        return sample->baseUrl() + u"earthlink/api/reseller/"_s;
    }();
    return base;
}

// A signed-in EarthLink session of its own over the sample API, gone with `root`.
EarthlinkSessionPart* salesPart(QWidget* root)
{
    const QString base = salesPanelBase();
    // This client only fetches the token. The part makes its own clients through the factory below
    // and finds the token in the host's keys.
    auto signer = EarthlinkClient::create({}, {base, nullptr});
    auto host = std::make_shared<test::MemoryElHost>();
    host->keys.insert(elkeys::token, QCoro::waitFor(signer->signIn(u"elreseller"_s, u"el123"_s)));
    host->keys.insert(elkeys::username, u"elreseller"_s);
    auto* context = new SessionContext(std::make_shared<ClientContext>(), root);
    auto* part = new EarthlinkSessionPart(*context, host, [base] {
        return EarthlinkClient::create({}, {base, nullptr});
    });
    part->setParent(root);
    part->setLanguage(tr2("ar", "en"));
    // The session is brought to a finished refresh before the part is handed out, since
    // newTestUser takes the first account type straight away and first() needs a list that is not
    // empty.
    part->session().start();
    QCoro::waitFor(part->session().ready());
    QCoro::waitFor(part->session().refresh());
    return part;
}

// The sales' hooks over that session alone: no debts behind it.
ElSalesHooks partHooks(EarthlinkSessionPart* part)
{
    ElSalesHooks hooks;
    // Turns null when the part goes with its root, so a hook called late returns null and not a
    // dangling session.
    const QPointer<EarthlinkSessionPart> guard(part);
    hooks.session = [guard]() -> EarthlinkSession* { return guard ? &guard->session() : nullptr; };
    return hooks;
}

QWidget* hostedPage(QWidget* root, QWidget* page)
{
    // Adding the page to the layout makes it a child of root, so deleting root deletes the page
    // too.
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    OverlayHost::install(root);
    return root;
}

QWidget* newSubscriberFound()
{
    auto* root = new QWidget;
    EarthlinkSessionPart* part = salesPart(root);
    auto* page = new ElNewSubscriberPage(*part, partHooks(part), false);
    page->phoneField()->setText(u"07701112233"_s);
    page->usernameField()->setText(u"hassan"_s);
    // The phone is already in its field when this click runs. With the page as context, the step
    // is dropped if the page is gone first.
    whenSettled(page, [page] { page->findChild<QAbstractButton*>(u"lookUp"_s)->click(); });
    return hostedPage(root, page);
}

QWidget* newTestUser()
{
    auto* root = new QWidget;
    EarthlinkSessionPart* part = salesPart(root);
    auto* page = new ElNewSubscriberPage(*part, partHooks(part), true);
    page->form()->setPlan(part->state().accountTypes.first());
    return hostedPage(root, page);
}

QWidget* planPicker()
{
    auto* root = new QWidget;
    EarthlinkSessionPart* part = salesPart(root);
    auto* page = new ElNewSubscriberPage(*part, partHooks(part), false);
    // By the time this runs, hostedPage has installed the overlay host on root.
    whenSettled(page, [page] { page->planField()->click(); });
    return hostedPage(root, page);
}

QWidget* cardRefill()
{
    // This root comes with its overlay host, so hostedPage is not needed here.
    QWidget* root = makeScreenRoot(tr2("المشتركون", "Subscribers"));
    EarthlinkSessionPart* part = salesPart(root);
    whenSettled(root, [root, part] {
        auto* sheet = new PrepaidRefillSheet(partHooks(part), part->state().subscribers.first());
        sheet->cardField()->setText(u"1111 2222 3333"_s);
        [[maybe_unused]] auto shown = showAppDialog(root, sheet, false);
        sheet->mainButton()->click();
    });
    return root;
}

// The gallery calls a builder once for each language in light and in dark and deletes the widget
// afterwards, so a builder must return a new root every time.
const GalleryRegistrar kNewSubscriberFound{{u"earthlink-new-subscriber"_s, newSubscriberFound, {420, 860}}};
const GalleryRegistrar kNewTestUser{{u"earthlink-new-test-user"_s, newTestUser, {420, 860}}};
const GalleryRegistrar kPlanPicker{{u"earthlink-plan-picker"_s, planPicker, {420, 860}}};
const GalleryRegistrar kCardRefill{{u"earthlink-card-refill"_s, cardRefill, {420, 700}}};

} // namespace

} // namespace orvex::gallery
