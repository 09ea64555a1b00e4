// The EarthLink account pages over the sample backend and its EarthLink API: the VPN page as a sheet
// over the monitor (not linked, connected, waiting for the tunnel, refused), the help centre with a
// category's sections and an article, the news, the reports, the profile with the panel language
// and unlink, and the collector access card with its question and password dialog.

#include "app/base/deployment.h"
#include "app/base/detach.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_help_centre.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/el_vpn.h"
#include "app/earthlink/ui/el_collector_access.h"
#include "app/earthlink/ui/el_help_centre_page.h"
#include "app/earthlink/ui/el_news_page.h"
#include "app/earthlink/ui/el_profile_page.h"
#include "app/earthlink/ui/el_reports_page.h"
#include "app/earthlink/ui/el_vpn_chip.h"
#include "app/earthlink/ui/el_vpn_page.h"
#include "app/kit/form_fields.h"
#include "app/kit/overlay_host.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "sample_backend/sample_backend.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/gallery/gallery.h"
#include "tests/support/fake_backend.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace orvex::gallery {

namespace {

// Starts one sample backend on the first call and returns the same one afterwards. It is parented
// to the application and so outlasts each page. The help, news, profile and reports pages all read
// from it, while the VPN pages use fakes of their own with fixed answers.
sample::SampleBackend& accountSample()
{
    static sample::SampleBackend* sample = [] {
        auto* made = new sample::SampleBackend({}, QCoreApplication::instance());
        made->start();
        return made;
    }();
    return *sample;
}

// The path is appended without a leading slash, so it relies on baseUrl() ending with one.
QString accountPanelBase()
{
    return accountSample().baseUrl() + u"earthlink/api/reseller/"_s;
}

// Signs in once for the run and shares that client between the news and profile pages. The
// initialiser waits for the sign-in, so a caller does not receive a client that is still signing
// in.
std::shared_ptr<EarthlinkClient> accountClient()
{
    static const std::shared_ptr<EarthlinkClient> client = [] {
        auto made = EarthlinkClient::create({}, {accountPanelBase(), nullptr});
        QCoro::waitFor(made->signIn(u"elreseller"_s, u"el123"_s));
        return made;
    }();
    // Set on each call and not in the initialiser, because the client outlives a page and the next
    // page may be drawn in the other language.
    client->setLanguage(tr2("ar", "en"));
    return client;
}

// Wraps a page in a root of its own without margins, so the page fills the whole window. The
// overlay host is installed on that root, which gives dialogs and notices raised by the page a
// place to appear.
QWidget* hostAccountPage(QWidget* page)
{
    setEarthlinkUiLanguage(tr2("ar", "en"));
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    OverlayHost::install(root);
    return root;
}

// ---- the VPN page

// The backend's vpn.php answering every call with one status.
QString vpnBackendWith(const char* data)
{
    // The fake belongs to the application, so the returned address goes on answering after this
    // function ends. Each call starts another server, which is why vpnSheet keeps the addresses in
    // statics.
    auto* server = new test::FakeBackend(QCoreApplication::instance());
    server->setDefault(u"orvex-api/earthlink/vpn.php"_s, test::FakeReply::success(boost::json::parse(data)));
    return server->baseUrl();
}

enum class VpnShot { unlinked, connected, waiting, refused };

QWidget* vpnSheet(VpnShot shot)
{
    // All four addresses are made on the first call, whichever shot is asked for, and are reused
    // by the later shots. A page picks its state by the server it talks to.
    static const QString unlinked = vpnBackendWith(R"({"linked":false,"state":"unlinked"})");
    // The answer carries the server's time next to the time of connecting, so their difference is
    // 100000 - 92800 = 7200 in each run, whatever the clock of the machine says.
    static const QString connected = vpnBackendWith(
        R"({"linked":true,"state":"connected","vpn_user":"free.admin","tunnel_ip":"10.66.0.14","server_time":100000,"connected_at":92800})");
    static const QString connecting
        = vpnBackendWith(R"({"linked":true,"state":"connecting","vpn_user":"free.admin","ever_connected":false})");
    static const QString refused = vpnBackendWith(R"({"linked":true,"state":"auth_failed","vpn_user":"free.admin"})");
    const QString base = shot == VpnShot::unlinked ? unlinked
        : shot == VpnShot::connected               ? connected
        : shot == VpnShot::waiting                 ? connecting
                                                   : refused;
    QWidget* root = makeScreenRoot(tr2("مراقب الأجهزة", "Devices monitor"));
    auto client = BackendClient::configure(base, [] { return u"t"_s; });
    // Parented to the root, so the notifier lives as long as the page that reads it. Its lambda
    // shares ownership of the client, which would otherwise end with this function.
    auto* notifier = new EarthlinkVpnNotifier([client] { return client; }, root);
    // The status is fetched before the sheet is opened, so the page starts from a known state and
    // not from an empty one.
    QCoro::waitFor(notifier->refresh());
    whenSettled(root, [root, notifier] { detach(openEarthlinkVpnPage(root, notifier)); });
    // Waiting and refused are outcomes of an attempt, not only of a stored status, so these two
    // shots also fill in the form and reconnect. The condition at the end holds this step back
    // until the sheet's page exists.
    if (shot == VpnShot::waiting || shot == VpnShot::refused)
        whenSettled(
            root,
            [root] {
                auto* page = root->findChild<EarthlinkVpnPage*>();
                if (!page)
                    return;
                // When the page offers its change button, it is pressed first, so that the form is
                // open before the fields are filled. When the button is hidden, the fields are
                // used directly.
                if (page->changeButton()->isVisible())
                    page->changeButton()->click();
                page->usernameField()->setText(u"free.admin"_s);
                page->passwordField()->setText(u"secret"_s);
                // The outcome rests on the fake, which gives one fixed status: `connecting` for
                // the waiting shot and `auth_failed` for the refused one. The name and password
                // typed above do not decide it.
                detach(page->reconnect());
            },
            [root] { return root->findChild<EarthlinkVpnPage*>() != nullptr; });
    return root;
}

// Tells whether the sheet has reached the state its shot is about. A page that is still saving is
// not ready in any case. After that `waiting` is tested first, `refused` needs an error text with
// the waiting over, and with both flags false a page that is present is enough.
bool vpnPageIn(QWidget* w, bool waiting, bool refused)
{
    auto* page = w->findChild<EarthlinkVpnPage*>();
    if (!page || page->saving())
        return false;
    if (waiting)
        return page->waiting();
    if (refused)
        return !page->waiting() && !page->error().isEmpty();
    return true;
}

// ---- help centre

void pointHelpCentre()
{
    // Copies the current settings and changes one address, so the rest of the deployment stays as
    // it was. The override holds for the whole process and must be in place before the first help
    // request, which is why each help page calls this first.
    DeploymentSettings settings = deploymentSettings();
    settings.helpCentreUrl = accountSample().baseUrl() + u"earthlink/help"_s;
    overrideDeploymentSettingsForTests(settings);
}

// Waits for a help request and turns an unreachable help centre into an empty list, so the page is
// still built. Other exceptions are not caught and pass on to the caller.
QList<JsonObject> helpItems(QCoro::Task<QList<JsonObject>> task)
{
    try {
        return QCoro::waitFor(std::move(task));
    } catch (const HelpCenterUnreachable&) {
        return {};
    }
}

QWidget* helpCategories()
{
    pointHelpCentre();
    return hostAccountPage(new HelpCenterPage);
}

QWidget* helpSections()
{
    pointHelpCentre();
    const QList<JsonObject> categories = helpItems(fetchHelpCategories(tr2("ar", "en")));
    // The page shows the second category. QList::value gives an empty object when the index is out
    // of range, so a list that came back empty or with one entry does not crash here.
    return hostAccountPage(new HelpSectionsPage(categories.value(1)));
}

QWidget* helpArticle()
{
    // Walks down the help centre one level at a time, since each request needs the id found by the
    // one before: the second category, its first section, that section's first article. Any step
    // may yield an empty object, which is then passed on.
    pointHelpCentre();
    const QList<JsonObject> categories = helpItems(fetchHelpCategories(tr2("ar", "en")));
    const qint64 category = helpItemId(categories.value(1));
    const QList<JsonObject> sections = helpItems(fetchHelpSections(tr2("ar", "en"), category));
    const qint64 section = helpItemId(sections.value(0));
    const QList<JsonObject> articles = helpItems(fetchHelpArticles(tr2("ar", "en"), section));
    return hostAccountPage(new HelpArticlePage(articles.value(0)));
}

bool helpSettled(QWidget* w)
{
    // A page without a help list has nothing to wait for and counts as settled. Otherwise any
    // state of the list but waiting will do, so a failure ends the wait as well.
    auto* page = w->findChild<HelpPageBase*>();
    return !page || page->list()->shown() != HelpCenterList::Shown::waiting;
}

// ---- news, reports, profile

QWidget* newsPage()
{
    // Stands in for the stored news mark. Both lambdas share the one value, so what the page
    // writes it also reads back, and the value lives as long as the hooks do. It starts at 120
    // again for each new page.
    auto mark = std::make_shared<std::optional<QString>>(u"120"_s);
    NewsPage::Hooks hooks;
    hooks.client = [] { return accountClient(); };
    hooks.mark = {[mark] { return *mark; }, [mark](const QString& v) { *mark = v; }};
    hooks.markRaised = [] {};
    return hostAccountPage(new NewsPage(std::move(hooks)));
}

bool newsSettled(QWidget* w)
{
    auto* page = w->findChild<NewsPage*>();
    // Not loading is also true before the first load has begun, so items or an error text are
    // needed as well.
    return page && !page->loading() && (!page->items().isEmpty() || !page->error().isEmpty());
}

// Unlike the news and profile pages, this one needs a whole session part. A first client signs in
// to get a token, the token and username are put in the host's store, and the session is then
// started from that store.
QWidget* reportsPage()
{
    auto* root = new QWidget;
    const QString base = accountPanelBase();
    auto host = std::make_shared<test::MemoryElHost>();
    // The temporary client lives until the end of this full expression, so it is still there while
    // waitFor runs its sign-in.
    host->keys.insert(elkeys::token,
        QCoro::waitFor(EarthlinkClient::create({}, {base, nullptr})->signIn(u"elreseller"_s, u"el123"_s)));
    host->keys.insert(elkeys::username, u"elreseller"_s);
    auto* context = new SessionContext(std::make_shared<ClientContext>(), root);
    auto* part = new EarthlinkSessionPart(*context, host, [base] {
        return EarthlinkClient::create({}, {base, nullptr});
    });
    part->setParent(root);
    part->setLanguage(tr2("ar", "en"));
    // The keys must be in the store before start(). Waiting for ready() and then for refresh()
    // lets the screen below be built on a session that has finished loading.
    part->session().start();
    QCoro::waitFor(part->session().ready());
    QCoro::waitFor(part->session().refresh());
    setEarthlinkUiLanguage(tr2("ar", "en"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new EarthlinkReportsScreen(*part));
    OverlayHost::install(root);
    return root;
}

bool reportsSettled(QWidget* w)
{
    auto* page = w->findChild<EarthlinkReportsScreen*>();
    return page && page->affiliatesLoaded();
}

// Only the client reaches the sample API; the other hooks answer on the spot. Unlinking reports
// false and choosing a language does nothing, so using the page leaves the shared account as it
// is.
EarthlinkProfilePage* makeProfile()
{
    EarthlinkProfilePage::Hooks hooks;
    hooks.username = [] { return u"elreseller"_s; };
    hooks.plansCount = [] { return 7; };
    hooks.client = [] { return accountClient(); };
    hooks.unlink = [](QWidget*, QString) -> QCoro::Task<bool> { co_return false; };
    hooks.language = [] { return tr2("ar", "en"); };
    hooks.setLanguage = [](const QString&) {};
    return new EarthlinkProfilePage(std::move(hooks));
}

QWidget* profilePage()
{
    return hostAccountPage(makeProfile());
}

bool profileSettled(QWidget* w)
{
    auto* page = w->findChild<EarthlinkProfilePage*>();
    // The profile is drawn before its details are in, so the page is ready when the affiliate
    // record has arrived.
    return page && page->affiliate().has_value();
}

// ---- collector access

enum class AccessShot { card, question, password };

// Each shot goes one step further than the one before: the card alone, the question raised by
// switching access on, and the password dialog that follows the confirmation. The hooks answer
// without any backend.
QWidget* collectorAccess(AccessShot shot)
{
    QWidget* root = makeScreenRoot(tr2("خيارات الديون", "Debts options"));
    EarthlinkCollectorAccessCard::Hooks hooks;
    hooks.value = [] { return false; };
    hooks.account = [] { return u"elreseller"_s; };
    // No login is remembered, so the card has no stored password to fall back on.
    hooks.remembered = [] { return std::optional<std::pair<QString, QString>>(); };
    hooks.send
        = [](bool, QString) -> QCoro::Task<ApiResult<bool>> { co_return ApiResult<bool>(ApiSuccess<bool>{true}); };
    hooks.refreshSystems = []() -> QCoro::Task<> { co_return; };
    auto* card = new EarthlinkCollectorAccessCard(std::move(hooks));
    // The cast is unchecked and relies on makeScreenRoot giving the root a vertical layout. Index
    // 1 puts the card right after the first item of the screen.
    static_cast<QVBoxLayout*>(root->layout())->insertWidget(1, card);
    // The step below runs later, when the card may already have been deleted; the guarded pointer
    // is null then and the step does nothing.
    const QPointer<EarthlinkCollectorAccessCard> guard(card);
    if (shot == AccessShot::question || shot == AccessShot::password)
        whenSettled(root, [guard] {
            if (guard)
                detach(guard->toggleAccess(true));
        });
    // The confirm button exists only after toggleAccess has raised the question, so the condition
    // waits for it. Clicking earlier would find nothing, and the password dialog would not open.
    if (shot == AccessShot::password)
        whenSettled(
            root,
            [root] {
                if (auto* confirm = root->findChild<QAbstractButton*>(u"confirmDialogConfirm"_s))
                    confirm->click();
            },
            [root] { return root->findChild<QAbstractButton*>(u"confirmDialogConfirm"_s) != nullptr; });
    return root;
}

// Each dialog is recognised by a widget with a known object name: the password field or the
// confirm button.
bool accessDialogShown(QWidget* w, bool password)
{
    if (password)
        return w->findChild<PasswordField*>(u"elPassword"_s) != nullptr;
    return w->findChild<QAbstractButton*>(u"confirmDialogConfirm"_s) != nullptr;
}

const GalleryRegistrar kVpnUnlinked{{u"earthlink-vpn-page-unlinked"_s, [] { return vpnSheet(VpnShot::unlinked); },
    {430, 860}, [](QWidget* w) { return vpnPageIn(w, false, false); }}};
const GalleryRegistrar kVpnConnected{{u"earthlink-vpn-page-connected"_s, [] { return vpnSheet(VpnShot::connected); },
    {430, 860}, [](QWidget* w) { return vpnPageIn(w, false, false); }}};
const GalleryRegistrar kVpnWaiting{{u"earthlink-vpn-page-waiting"_s, [] { return vpnSheet(VpnShot::waiting); },
    {430, 860}, [](QWidget* w) { return vpnPageIn(w, true, false); }}};
const GalleryRegistrar kVpnRefused{{u"earthlink-vpn-page-refused"_s, [] { return vpnSheet(VpnShot::refused); },
    {430, 860}, [](QWidget* w) { return vpnPageIn(w, false, true); }}};
const GalleryRegistrar kHelpCategories{{u"earthlink-help-centre"_s, helpCategories, {430, 860}, helpSettled}};
const GalleryRegistrar kHelpSections{{u"earthlink-help-sections"_s, helpSections, {430, 860}, helpSettled}};
// No readiness check is needed, because helpArticle has fetched the article before it creates the
// page.
const GalleryRegistrar kHelpArticle{{u"earthlink-help-article"_s, helpArticle, {430, 860}}};
const GalleryRegistrar kNews{{u"earthlink-news"_s, newsPage, {430, 860}, newsSettled}};
const GalleryRegistrar kReports{{u"earthlink-reports"_s, reportsPage, {430, 860}, reportsSettled}};
const GalleryRegistrar kProfile{{u"earthlink-profile"_s, profilePage, {430, 860}, profileSettled}};
const GalleryRegistrar kAccessCard{
    {u"earthlink-collector-access"_s, [] { return collectorAccess(AccessShot::card); }, {430, 700}}};
const GalleryRegistrar kAccessQuestion{
    {u"earthlink-collector-access-question"_s, [] { return collectorAccess(AccessShot::question); }, {430, 700},
        [](QWidget* w) { return accessDialogShown(w, false); }}};
const GalleryRegistrar kAccessPassword{
    {u"earthlink-collector-access-password"_s, [] { return collectorAccess(AccessShot::password); }, {430, 700},
        [](QWidget* w) { return accessDialogShown(w, true); }}};

} // namespace

} // namespace orvex::gallery
