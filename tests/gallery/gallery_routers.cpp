/*
 * Puts the router screens in front of a scripted local backend and registers each state as a
 * gallery page. A page function makes a root widget, then a signed-in controller whose replies are
 * already in place, and finally the screen, which is wrapped with an overlay host. The replies and
 * the backend address must be set before the controller is created. Pages that need typing or
 * pressing do it through whenSettled, nested so that each step starts after the previous one. The
 * last page needs no backend and shows plain cards and lists.
 */
#include "app/base/deployment.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/routers/ui/router_choice_screen.h"
#include "app/routers/ui/router_forms.h"
#include "app/routers/ui/router_header_card.h"
#include "app/routers/ui/router_validation_screen.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/session/startup_state.h"
#include "app/subscribers/ui/dashboard_pieces.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/gallery_session.h"
#include "tests/support/fake_backend.h"
#include "tests/support/shell_areas.h"

#include <QStackedLayout>

using namespace Qt::StringLiterals;

namespace orvex::gallery {

namespace {

using test::FakeBackend;
using test::FakeReply;

// Lets replies be written with single quotes: {'id':'1'} becomes {"id":"1"} before parsing. An
// apostrophe inside a text would be turned into a quote as well and break it. The result is
// dereferenced unchecked, so the input has to be valid JSON.
JsonValue json(const QString& text)
{
    return *parseJson(text.toUtf8().replace('\'', '"'));
}

// A signed-in controller over a local backend that `script` fills; both live with `owner`.
AppController* routerController(
    QWidget* owner, const QString& role, const std::function<void(FakeBackend&)>& script, const QString& routerId = {})
{
    auto* backend = new FakeBackend(owner);
    // Requests that the script does not cover get a failure with status 500. It is set before the
    // script runs, so a script may replace it.
    backend->setFallback(FakeReply::failure(u"busy"_s, 500));
    // The script runs here and is not kept, which is why callers may capture their locals by
    // reference.
    script(*backend);
    DeploymentSettings deployment;
    deployment.backendBaseUrl = backend->baseUrl();
    // The address is handed over before the controller exists, so its first request already goes
    // to this backend. Each page built through this function sets it again for its own backend.
    overrideDeploymentSettingsForTests(deployment);
    SessionUser user;
    user.id = u"15"_s;
    user.username = u"manager"_s;
    user.displayName = tr2("أحمد كريم", "Ahmed Karim");
    user.role = role;
    // The user and the settings get the same language, so the two sources cannot disagree about
    // it.
    user.lang = languageCodeOf();
    auto startup = std::make_shared<StartupState>();
    startup->settings = defaultSettings();
    // A token in the settings together with the user below makes the controller start as signed
    // in, without going through a login.
    startup->settings.token = u"tok-a"_s;
    startup->settings.language = languageCodeOf();
    // Empty unless the caller names a router, which stands for a user who has not chosen one yet.
    startup->settings.routerId = routerId;
    startup->user = user;
    AppController::Options options;
    // The probe answers true at once, so the outcome does not depend on the network of the
    // machine.
    options.probe = []() -> QCoro::Task<bool> { co_return true; };
    return new AppController(freshGalleryStore(), startup, test::shellAreas(), options, owner);
}

// The third router has no ip_address, to show an entry with that field absent. The ids are the
// same in both languages, because pages select a router by id.
QString routerList()
{
    return tr2("{'routers':[{'id':'1','name':'راوتر المركز الرئيسي','ip_address':'192.168.88.1'},"
               "{'id':'2','name':'برج الحي الصناعي','ip_address':'10.20.0.1'},{'id':'3','name':'فرع الكرادة'}]}",
        "{'routers':[{'id':'1','name':'Main office router','ip_address':'192.168.88.1'},"
        "{'id':'2','name':'Industrial district tower','ip_address':'10.20.0.1'},{'id':'3','name':'Karrada branch'}]}");
}

// A window-like root with an overlay host, holding `page`.
QWidget* hosted(QWidget* root, QWidget* page)
{
    // The stacked layout makes the page fill the root and gives the root ownership of it.
    auto* layout = new QStackedLayout(root);
    layout->addWidget(page);
    OverlayHost::install(root);
    return root;
}

// Shows the choice screen for one role and one list reply. An empty listReply means that the
// request fails; a successful reply without routers has to be passed as {'routers':[]}. The
// current router is "1" unless the caller says otherwise.
QWidget* choicePage(const QString& role, const QString& listReply, const QString& routerId = u"1"_s)
{
    auto* root = new QWidget;
    AppController* c = routerController(
        root, role,
        [&](FakeBackend& b) {
            if (listReply.isEmpty())
                b.setDefault(u"orvex-api/router/list.php"_s,
                    FakeReply::failure(tr2("تعذّر الاتصال بالخادم.", "Could not reach the server."), 500));
            else
                b.setDefault(u"orvex-api/router/list.php"_s, FakeReply::success(json(listReply)));
        },
        routerId);
    return hosted(root, new RouterChoiceScreen(*c, nullptr));
}

GalleryRegistrar manager{
    {u"routers-choice-manager"_s, [] { return choicePage(u"admin"_s, routerList()); }, {420, 620}}};
// Passes "2", so the current router here is the second in the list rather than the default first
// one.
GalleryRegistrar collector{
    {u"routers-choice-collector"_s, [] { return choicePage(u"collector"_s, routerList(), u"2"_s); }, {420, 620}}};
GalleryRegistrar superAdmin{
    {u"routers-choice-super-admin"_s, [] { return choicePage(u"super_admin"_s, routerList()); }, {420, 400}}};
// The last argument is an explicit empty id, since the default would name a router that this list
// does not contain.
GalleryRegistrar empty{
    {u"routers-choice-empty"_s, [] { return choicePage(u"admin"_s, u"{'routers':[]}"_s, {}); }, {420, 620}}};
GalleryRegistrar emptyCollector{{u"routers-choice-empty-collector"_s,
    [] { return choicePage(u"collector"_s, u"{'routers':[]}"_s, {}); }, {420, 620}}};
// The empty reply selects the failure branch in choicePage, so this page shows the error and not
// an empty list.
GalleryRegistrar failed{{u"routers-choice-error"_s, [] { return choicePage(u"admin"_s, {}, {}); }, {420, 620}}};

GalleryRegistrar deleteDialog{{u"routers-delete-dialog"_s,
    [] {
        QWidget* root = choicePage(u"admin"_s, routerList());
        // The dialog is opened only after the page has settled, and its field is filled only after
        // the dialog has settled in turn.
        whenSettled(root, [root] {
            auto* dialog = new DeleteRouterDialog(languageCodeOf(), tr2("فرع الكرادة", "Karrada branch"));
            // The result is held in a local and dropped when the callback ends; the page does not
            // wait for an answer from the dialog.
            [[maybe_unused]] auto shown = showAppDialog(root, dialog);
            whenSettled(dialog, [dialog] {
                // findChild returns null when there is no such field, hence the check. With
                // several fields it returns just one of them.
                if (auto* field = dialog->findChild<DecoratedTextField*>())
                    field->setText(u"4821"_s);
            });
        });
        return root;
    },
    {420, 620}}};

GalleryRegistrar addForm{{u"routers-add-test-result"_s,
    [] {
        auto* root = new QWidget;
        AppController* c = routerController(root, u"admin"_s, [](FakeBackend& b) {
            b.setDefault(u"orvex-api/router/test_connection.php"_s,
                FakeReply::success(json(u"{'reachable':true,'latency_ms':23,'identity':'Core-GW',"
                                        "'routeros_version':'7.14.2 (stable)','board_name':'RB4011iGS+'}"_s)));
        });
        auto* form = new AddRouterForm(*c);
        form->nameField()->setText(tr2("راوتر المركز الرئيسي", "Main office router"));
        form->ipField()->setText(u"192.168.88.1"_s);
        form->passwordField()->setText(u"secret"_s);
        // The fields are filled first and the test starts once the form has settled, so the
        // request is made from a complete form and its result is on the page.
        whenSettled(form, [form] { form->testConnection(); });
        return hosted(root, form);
    },
    {420, 860}}};

GalleryRegistrar addFormFailed{{u"routers-add-errors"_s,
    [] {
        auto* root = new QWidget;
        AppController* c = routerController(root, u"admin"_s, [](FakeBackend& b) {
            // The request itself succeeds and the answer says that the router cannot be reached.
            // This is a different path from a failed request, which add.php covers below with
            // status 422.
            b.setDefault(u"orvex-api/router/test_connection.php"_s, FakeReply::success(json(u"{'reachable':false}"_s)));
            b.setDefault(u"orvex-api/router/add.php"_s,
                FakeReply::failure(
                    tr2("اسم المستخدم أو كلمة المرور غير صحيحة.", "Wrong API user name or password."), 422));
        });
        auto* form = new AddRouterForm(*c);
        // The last part of the address is above 255, so it is not a valid IPv4 address, and the
        // page leaves the name and password untouched for the first submit.
        form->ipField()->setText(u"10.0.0.999"_s);
        whenSettled(form, [form] {
            form->submit();
            whenSettled(form, [form] {
                // The second round uses well-formed values, so that the form can get as far as the
                // backend. The connection test runs first and the second submit waits for it to
                // settle, which lets both answers show on the page.
                form->nameField()->setText(u"Tower"_s);
                form->ipField()->setText(u"10.0.0.9"_s);
                form->passwordField()->setText(u"x"_s);
                form->testConnection();
                whenSettled(form, [form] { form->submit(); });
            });
        });
        return hosted(root, form);
    },
    {420, 860}}};

GalleryRegistrar editForm{{u"routers-edit"_s,
    [] {
        auto* root = new QWidget;
        AppController* c = routerController(root, u"admin"_s, [](FakeBackend& b) {
            // The translated name is placed between single quotes before json converts them, so
            // neither language version may contain an apostrophe.
            b.setDefault(u"orvex-api/router/details.php"_s,
                FakeReply::success(json(u"{'name':'"_s + tr2("برج الحي الصناعي", "Industrial district tower")
                    + u"','ip_address':'10.20.0.1','api_username':'api-orvex','monitor_interface':'sfp-sfpplus1'}"_s)));
        });
        // Id "2" carries the same name and address here as in routerList, which keeps the pages
        // consistent.
        return hosted(root, new RouterEditForm(*c, u"2"_s));
    },
    {420, 700}}};

GalleryRegistrar editFailed{{u"routers-edit-load-failed"_s,
    [] {
        auto* root = new QWidget;
        AppController* c = routerController(root, u"admin"_s, [](FakeBackend& b) {
            // The form asks for the details of the router and gets a 500, so it has no values to
            // fill its fields with.
            b.setDefault(u"orvex-api/router/details.php"_s,
                FakeReply::failure(tr2("الراوتر غير متصل.", "The router is not reachable."), 500));
        });
        return hosted(root, new RouterEditForm(*c, u"2"_s));
    },
    {420, 700}}};

GalleryRegistrar validation{{u"routers-validation"_s,
    [] {
        auto* root = new QWidget;
        AppController* c = routerController(root, u"admin"_s, [](FakeBackend& b) {
            // The reply mixes complete and incomplete groups. Four of the five required profiles
            // are present, which leaves 20M as missing, while the pools have all they need and an
            // empty missing list. Since something is missing, all_ok has to be false.
            b.setDefault(u"orvex-api/router/validate_settings.php"_s,
                FakeReply::success(json(u"{'all_ok':false,'router':{'name':'Core-GW','ip':'192.168.88.1'},"
                                        "'profiles':{'required':['ADMIN','default','5M','10M','20M'],"
                                        "'present':['ADMIN','default','5M','10M'],'missing':['20M']},"
                                        "'pools':{'required':['pool-main','pool-expired'],"
                                        "'present':['pool-main','pool-expired'],'missing':[]},"
                                        "'queue_types':{'required':['s1','s2'],'present':['s1'],'missing':['sector-2'],"
                                        "'count_total':12}}"_s)));
        });
        return hosted(root, new RouterValidationScreen(*c, u"1"_s));
    },
    {420, 860}}};

GalleryRegistrar validationFailed{{u"routers-validation-error"_s,
    [] {
        auto* root = new QWidget;
        AppController* c = routerController(root, u"admin"_s, [](FakeBackend& b) {
            // The whole check fails with 504, so there is no partial result to show, unlike the
            // page before.
            b.setDefault(u"orvex-api/router/validate_settings.php"_s,
                FakeReply::failure(tr2("انتهت مهلة الاتصال بالراوتر.", "The router did not answer in time."), 504));
        });
        return hosted(root, new RouterValidationScreen(*c, u"1"_s));
    },
    {420, 600}}};

GalleryRegistrar errors{{u"routers-system-errors"_s,
    [] {
        auto* root = new QWidget;
        AppController* c = routerController(root, u"admin"_s, [](FakeBackend& b) {
            // The entries differ in shape on purpose: one time has a date in front, one entry has
            // five topics, and the last has no level. The angle brackets in the second message
            // would be taken for a tag if it were shown as rich text.
            b.setDefault(u"orvex-api/router/logs.php"_s,
                FakeReply::success(
                    json(u"{'logs':["
                         "{'time':'jan/02 10:14:03','topics':['system','error','critical'],'level':'critical',"
                         "'message':'router was rebooted without proper shutdown'},"
                         "{'time':'10:21:47','topics':['pppoe','ppp','error','info','x'],'level':'error',"
                         "'message':'<pppoe-ali.k>: terminating... - peer is not responding'},"
                         "{'time':'10:30:12','topics':['interface','warning'],'level':'warning',"
                         "'message':'ether5 link down'},"
                         "{'time':'10:31:00','topics':['dhcp'],'message':'dhcp1 assigned 10.0.0.21'}]}"_s)));
        });
        return hosted(root, new SystemErrorsScreen(*c, u"1"_s));
    },
    {420, 860}}};

GalleryRegistrar errorsFailed{{u"routers-system-errors-failed"_s,
    [] {
        auto* root = new QWidget;
        AppController* c = routerController(root, u"admin"_s, [](FakeBackend& b) {
            b.setDefault(u"orvex-api/router/logs.php"_s,
                FakeReply::failure(tr2("تعذّر قراءة السجلات.", "Could not read the logs."), 500));
        });
        return hosted(root, new SystemErrorsScreen(*c, u"1"_s));
    },
    {420, 500}}};

GalleryRegistrar header{{u"routers-header-and-counters"_s,
    [] {
        QVBoxLayout* layout = nullptr;
        QWidget* page = canvas(layout, 12);
        auto* a = new RouterHeaderCard;
        // Three cards in a row show all values set, only the third one set, and a card on which
        // setValues is never called.
        a->setValues(u"RB4011iGS+"_s, u"37"_s, u"1w2d3h4m5s"_s);
        auto* b = new RouterHeaderCard;
        b->setValues({}, {}, u"3h"_s);
        auto* d = new RouterHeaderCard;
        layout->addWidget(a);
        layout->addWidget(b);
        layout->addWidget(d);
        QList<ExpiringSubscriber> items;
        for (int i = 0; i < 7; ++i) {
            ExpiringSubscriber s;
            s.username = u"user"_s + QString::number(i);
            // Indexes 0, 3 and 6 get an empty display name, leaving only the user name to show for
            // them. The others get a numbered name, so the rows can be told apart.
            s.displayName = i % 3 == 0 ? QString() : tr2("علي حسن", "Ali Hassan") + u' ' + QString::number(i);
            items.append(s);
        }
        layout->addWidget(
            new CounterRow(Icon::people, translate("ppp_management"), {}, 148, appColors().accent, false));
        // QColor ignores the alpha byte of a single number and makes the colour opaque, so the
        // leading FF has no effect.
        layout->addWidget(new CounterRow(
            Icon::checkCircle, translate("all_users"), translate("with_free"), 121, QColor(0xFF22C55E), true));
        // This list has seven items and an empty message. The next one is the reverse, with no
        // items and a message to show instead. Both get a callback that does nothing, because
        // there is nowhere to go from this page.
        layout->addWidget(
            subscriberListCard(translate("expiring_soon"), Icon::hourglassEmpty, QColor(0xFFF59E0B), items, {}, [] {}));
        layout->addWidget(subscriberListCard(translate("recently_expired"), Icon::eventBusy, QColor(0xFFEF4444), {},
            translate("no_recently_expired_found"), [] {}));
        return page;
    },
    {420, 0}}};

} // namespace

} // namespace orvex::gallery
