// The reseller's EarthLink record pages over the sample EarthLink API: the errors (their second page
// failing under the rows of the first), the support phones, the card orders behind the deposit
// password and after it, the card prices, a list that fails outright, and the activity log.

#include "app/earthlink/el_client.h"
#include "app/earthlink/el_paged_list.h"
#include "app/earthlink/el_record_pages.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_activity_page.h"
#include "app/earthlink/ui/el_records_page.h"
#include "app/kit/overlay_host.h"
#include "sample_backend/sample_backend.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/gallery/gallery.h"
#include "tests/support/fake_backend.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace orvex::gallery {

namespace {

// Starts the sample backend once and keeps the address of its reseller API. start() returns 0 when
// it fails; the base is then empty and stays so for the rest of the run, because the initialiser
// is not tried again.
QString recordsPanelBase()
{
    static const QString base = []() -> QString {
        auto* sample = new sample::SampleBackend({}, QCoreApplication::instance());
        if (sample->start() == 0)
            return QString();
        return sample->baseUrl() + u"earthlink/api/reseller/"_s;
    }();
    return base;
}

// A panel that refuses every call with EarthLink's own text.
std::shared_ptr<EarthlinkClient> refusingRecordsClient()
{
    // One server is kept for the run, while each call creates a fresh client for it. The fallback
    // answers whatever path is asked for with status 400, and the client gets a token up front, so
    // no sign-in has to pass through the refusing server.
    static auto* server = [] {
        auto* s = new test::FakeBackend(QCoreApplication::instance());
        s->setFallback(
            test::FakeReply::json(JsonObject{{"isSuccessful", false},
                                      {"error", jsonString(u"The list is not available now"_s)}, {"value", nullptr}},
                400));
        return s;
    }();
    return EarthlinkClient::create(u"el-token"_s, {server->baseUrl() + u"api/reseller/"_s, nullptr});
}

// The two belong together: the session is a child of the root, so a page placed under this root
// can keep the plain session pointer for as long as it lives.
struct RecordsWorld
{
    QWidget* root;
    EarthlinkSession* session;
};

// A signed-in EarthLink session of its own, gone with the root it makes.
RecordsWorld recordsWorld()
{
    setEarthlinkUiLanguage(tr2("ar", "en"));
    auto* root = new QWidget;
    auto client = EarthlinkClient::create({}, {recordsPanelBase(), nullptr});
    client->setLanguage(tr2("ar", "en"));
    auto* session = new EarthlinkSession(std::make_shared<test::MemoryElHost>(), client, root);
    // Set before the sign-in, so the session can already tell whose account it is while signing
    // in.
    session->ownerIdOf = [] { return u"1"_s; };
    // Waits for the sign-in, so the pages start with a signed-in session and their first request
    // carries its token.
    QCoro::waitFor(session->signInWithPassword(u"elreseller"_s, u"el123"_s));
    return {root, session};
}

QWidget* hostRecords(QWidget* root, QWidget* page)
{
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    OverlayHost::install(root);
    return root;
}

// The function may be called after the session is gone, so it holds a guarded pointer and returns
// null then. It asks the session on each call, so a client replaced in the meantime is picked up.
std::function<std::shared_ptr<EarthlinkClient>()> sessionClient(EarthlinkSession* session)
{
    const QPointer<EarthlinkSession> guard(session);
    return [guard] { return guard ? guard->client() : nullptr; };
}

ElRecordsPage* recordsIn(QWidget* w)
{
    return w->findChild<ElRecordsPage*>();
}

// A list that has not begun to load is neither loading nor filled, so rows or an error are
// required too. Either will do, which lets the outright failure use the same check.
bool recordsSettled(QWidget* w)
{
    ElRecordsPage* page = recordsIn(w);
    return page && !page->list().loading() && (!page->list().rows().isEmpty() || !page->list().error().isEmpty());
}

QWidget* recordsPage(ElRecordsConfig config, bool withPassword)
{
    RecordsWorld world = recordsWorld();
    // The password has to be kept before the page is built. This is what separates the two order
    // pages: without it the page stays at its gate, with it the orders load.
    if (withPassword)
        world.session->keepDepositPassword(u"4321"_s);
    return hostRecords(world.root, new ElRecordsPage(std::move(config), sessionClient(world.session), world.session));
}

// The first page from the panel, then the second refused: the rows stay with the failure under them.
QWidget* errorsPagingFailure()
{
    RecordsWorld world = recordsWorld();
    // The flag is shared by the client function and the later step. While it is false, requests go
    // to the signed-in client; once it is true, they go to the refusing one.
    auto refuse = std::make_shared<bool>(false);
    const QPointer<EarthlinkSession> guard(world.session);
    auto client = [guard, refuse]() -> std::shared_ptr<EarthlinkClient> {
        if (*refuse)
            return refusingRecordsClient();
        return guard ? guard->client() : nullptr;
    };
    auto* page = new ElRecordsPage(errorsRecordsPage(), client, world.session);
    const QPointer<ElRecordsPage> shown(page);
    whenSettled(
        page,
        [shown, refuse] {
            if (!shown)
                return;
            *refuse = true;
            // The flag is turned before the scrolling, because reaching the end of the list is
            // what asks for the second page. The other way round, that request could still go to
            // the working panel and succeed.
            QScrollBar* bar = shown->scroll()->verticalScrollBar();
            bar->setValue(bar->maximum());
        },
        [shown] { return shown && shown->list().rows().size() >= 50 && !shown->list().loading(); });
    // The step above waits for at least 50 rows and an idle list, so the first page is complete
    // before the panel starts to refuse.
    return hostRecords(world.root, page);
}

QWidget* recordsFailing()
{
    // The session itself signs in as usual; only the list's client refuses, so the page shows a
    // failed list and not a missing session.
    RecordsWorld world = recordsWorld();
    return hostRecords(world.root,
        new ElRecordsPage(
            phonesRecordsPage(), [] { return refusingRecordsClient(); }, world.session));
}

QWidget* activityLog()
{
    RecordsWorld world = recordsWorld();
    return hostRecords(world.root, new ElActivityPage(sessionClient(world.session)));
}

// Asks for an error and rows together. recordsSettled would already be content with the first
// page's rows, before the second request has failed.
bool pagingFailed(QWidget* w)
{
    ElRecordsPage* page = recordsIn(w);
    return page && !page->list().error().isEmpty() && !page->list().rows().isEmpty();
}

// Waits for events that are actually shown. An error does not count here, unlike in
// recordsSettled.
bool activitySettled(QWidget* w)
{
    auto* page = w->findChild<ElActivityPage*>();
    return page && !page->list().loading() && page->shownEvents() > 0;
}

const GalleryRegistrar kErrorsPagingFailure{
    {u"earthlink-records-errors-paging-error"_s, errorsPagingFailure, {430, 860}, pagingFailed}};
const GalleryRegistrar kPhones{{u"earthlink-records-phones"_s, [] { return recordsPage(phonesRecordsPage(), false); },
    {430, 860}, recordsSettled}};
// No readiness check is given: at the gate there are neither rows nor an error, so recordsSettled
// would not become true.
const GalleryRegistrar kOrdersGate{
    {u"earthlink-records-orders-gate"_s, [] { return recordsPage(ordersRecordsPage(), false); }, {430, 860}}};
const GalleryRegistrar kOrders{
    {u"earthlink-records-orders"_s, [] { return recordsPage(ordersRecordsPage(), true); }, {430, 860}, recordsSettled}};
const GalleryRegistrar kCardPrices{{u"earthlink-records-card-prices"_s,
    [] { return recordsPage(cardPricesRecordsPage(), false); }, {430, 860}, recordsSettled}};
// Settles through the error half of recordsSettled, since no rows ever arrive from the refusing
// panel.
const GalleryRegistrar kRecordsFailing{{u"earthlink-records-failing"_s, recordsFailing, {430, 860}, recordsSettled}};
const GalleryRegistrar kActivity{{u"earthlink-activity-log"_s, activityLog, {430, 860}, activitySettled}};

} // namespace

} // namespace orvex::gallery
