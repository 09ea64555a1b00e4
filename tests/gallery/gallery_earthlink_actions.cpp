// The EarthLink subscriber actions: the sheet as a manager sees it from the page (with a device
// lock) and as a collector with the money rights, the plan list with its folded families, the
// deposit charge sheet with the kept password, and the "No answer" notice.

#include "app/earthlink/el_session.h"
#include "app/earthlink/ui/deposit_charge_sheet.h"
#include "app/earthlink/ui/el_action_runner.h"
#include "app/earthlink/ui/el_actions_sheet.h"
#include "app/kit/app_theme.h"
#include "app/kit/panel_rows.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/gallery/gallery.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex::gallery {

namespace {

// The same made-up subscriber for both action sheets. Its plan and user id are repeated as plain
// text in the plan list and the charge sheet below, so a change here has to be made there too.
ElSubscriber sampleSubscriber()
{
    ElSubscriber s;
    s.userIndex = 1003;
    s.userId = u"el1003"_s;
    s.displayName = tr2("زينب الساعدي", "Zainab Al-Saadi");
    s.accountName = u"Fiber 100"_s;
    return s;
}

QWidget* onCard(QWidget* content)
{
    // canvas() sets `column` through the reference, so it must run before the pointer is used. The
    // closing stretch takes up the spare height, which keeps the content at the top at its own
    // size.
    QVBoxLayout* column = nullptr;
    QWidget* page = canvas(column, 12);
    column->addWidget(content);
    column->addStretch();
    return page;
}

QWidget* actionsOfTheManager()
{
    // The list decides which actions the sheet offers, eleven here. The last argument is the
    // device lock, and the collector's sheet below passes an empty one.
    return onCard(new ElSubscriberActionsSheet(sampleSubscriber(),
        {ElAction::refill, ElAction::refillWithCard, ElAction::extend, ElAction::passwords, ElAction::changePlan,
            ElAction::routerPassword, ElAction::accountPassword, ElAction::rename, ElAction::unlock, ElAction::suspend,
            ElAction::openPage},
        u"11:22:33:44:55:66"_s));
}

QWidget* actionsOfTheCollector()
{
    return onCard(new ElSubscriberActionsSheet(sampleSubscriber(),
        {ElAction::refill, ElAction::extend, ElAction::changePlan, ElAction::reactivate}, QString()));
}

QWidget* planList()
{
    // The closing 6 is the id of the entry named Plus in this list. The current plan, Fiber 100,
    // is not in the list and appears only in the text.
    const QList<ElAccountType> plans{{1, u"Fiber 25"_s, 25000, true}, {2, u"Fiber 50"_s, 35000, true},
        {5, u"Economy"_s, 20000, true}, {6, u"Plus"_s, 30000, true}, {8, u"Turbo"_s, 55000, false},
        {10, u"Manasa 15"_s, 15000, false}, {12, u"Plus 3 months"_s, 85000, false}};
    auto* sheet = new ElPlanChoiceSheet(plans, tr2("باقة جديدة لـ el1003", "New plan for el1003"),
        tr2("الباقة الحالية: Fiber 100", "Current plan: Fiber 100"), 6);
    // The header is there only when the sheet has folded some plans away. Clicking it before the
    // page is shown puts the unfolded list in the picture.
    if (sheet->otherPlansHeader())
        sheet->otherPlansHeader()->click();
    return onCard(sheet);
}

QWidget* chargeWithKeptPassword()
{
    // The root is made first because it owns the session, and the sheet is placed under it too, so
    // the raw pointer in the hook stays valid while the sheet is shown.
    auto* root = new QWidget;
    auto* session = new EarthlinkSession(
        std::make_shared<test::MemoryElHost>(), EarthlinkClient::create({}, {u"http://127.0.0.1:9/"_s, nullptr}), root);
    // Kept before the sheet is created, so the sheet finds the password from the start and shows
    // its kept form.
    session->keepDepositPassword(u"4321"_s);
    ElSalesHooks hooks;
    hooks.session = [session] { return session; };
    ElChargeSetup setup;
    setup.title = tr2("تجديد الاشتراك", "Refill subscription");
    setup.rows = {{tr2("المشترك", "Subscriber"), tr2("زينب الساعدي", "Zainab Al-Saadi")},
        {tr2("اسم المستخدم", "Username"), u"el1003"_s}, {tr2("الباقة", "Plan"), u"Fiber 100"_s}};
    // The cost comes back at once as 50000 without asking a panel, so the amount does not depend
    // on the session's client, whose address is only a local placeholder.
    setup.cost = []() -> QCoro::Task<std::optional<double>> { co_return 50000.0; };
    setup.confirmLabel = tr2("تجديد", "Refill");
    setup.action = [](QString) -> QCoro::Task<> { co_return; };
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    // `setup` is moved into the sheet and must not be read after this line.
    layout->addWidget(onCard(new DepositChargeSheet(hooks, std::move(setup))));
    return root;
}

QWidget* noAnswer()
{
    return onCard(new ElNoAnswerNotice(true, tr2("ar", "en")));
}

// The window heights follow the content: 680 for eleven actions, 340 for the collector's four.
GalleryRegistrar elActionsManager{
    {u"earthlink_actions_manager"_s, [] { return actionsOfTheManager(); }, QSize(420, 680)}};
GalleryRegistrar elActionsCollector{
    {u"earthlink_actions_collector"_s, [] { return actionsOfTheCollector(); }, QSize(420, 340)}};
GalleryRegistrar elPlanList{{u"earthlink_plan_list"_s, [] { return planList(); }, QSize(420, 720)}};
GalleryRegistrar elChargeKept{{u"earthlink_charge_kept"_s, [] { return chargeWithKeptPassword(); }, QSize(420, 460)}};
GalleryRegistrar elNoAnswer{{u"earthlink_no_answer"_s, [] { return noAnswer(); }, QSize(420, 300)}};

} // namespace

} // namespace orvex::gallery
