/*
 * Builds the SAS4 tab window and keeps the shown tab in step with the chosen tab and the user's
 * role. A tab pressed in the frame is written to `s4TabProvider`; its change signal stores the
 * choice and calls `follow()`, which works out the tab to show and has the frame read it back
 * through the host's callbacks. A timer that runs in the foreground asks the session for
 * refreshes, and the session's change signal passes new results to `onRefreshed`. The menu and
 * unlink flows are free coroutines that work on the session part, not on the shell.
 */
#include "app/sas4/ui/sas4_shell.h"

#include "app/base/app_foreground.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/panel_navigation.h"
#include "app/earthlink/ui/el_account_menu.h"
#include "app/earthlink/ui/panel_shell_host.h"
#include "app/kit/app_theme.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/page_table.h"
#include "app/kit/system_shell_frame.h"
#include "app/kit/toast_center.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_list_prefs.h"
#include "app/sas4/s4_navigation.h"
#include "app/sas4/s4_records.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/ui/sas4_debts_sync_host.h"
#include "app/sas4/ui/sas4_gate.h"
#include "app/sas4/ui/sas4_routes.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Read in both directions, tab to route and route to tab, so a new tab needs one row here and its
// route must not repeat.
constexpr std::pair<S4Tab, QLatin1StringView> kSas4TabRoutes[] = {
    {S4Tab::devices, routes::devicesTab},
    {S4Tab::dashboard, routes::sas4Dashboard},
    {S4Tab::debts, routes::sas4DebtsTab},
    {S4Tab::admin, routes::adminTab},
};

// False while no user is loaded, so the admin tab stays hidden until the role is known.
bool isSuperAdminUser(const AppController& controller)
{
    const AppState& s = controller.state();
    return s.user && s.user->role == u"super_admin";
}

} // namespace

QString sas4TabRoute(S4Tab tab)
{
    return panelTabRoute(kSas4TabRoutes, tab, routes::sas4Dashboard);
}

std::optional<S4Tab> sas4TabOfRoute(const QString& route)
{
    return panelTabOfRoute(kSas4TabRoutes, route);
}

// With `admin` chosen and `superAdmin` false this gives `dashboard`; other tabs pass unchanged.
// The stored choice is not touched, so the admin tab appears by itself if the role arrives later.
S4Tab shownSas4Tab(S4Tab current, bool superAdmin)
{
    return current == S4Tab::admin && !superAdmin ? S4Tab::dashboard : current;
}

Sas4Shell::Sas4Shell(ProviderScope& scope, Sas4SessionPart& part, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_controller(&scope.read(appStateProvider)), m_part(&part)
{
    setObjectName(u"s4Shell"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The frame keeps these callbacks and is deleted by the QWidget destructor, after the shell's
    // own members are gone; the guarded pointer reads null by then.
    QPointer<Sas4Shell> self(this);
    SystemShellFrame::Host host;
    host.system = QString(kSas4System);
    host.shownRoute = [self] { return sas4TabRoute(self ? self->m_shownTab : S4Tab::dashboard); };
    // Sets the choice and nothing else: the switch itself comes from the provider's change signal.
    // A route outside the table is ignored.
    host.selectRoute = [self](const QString& route) {
        if (const std::optional<S4Tab> tab = sas4TabOfRoute(route); tab && self)
            self->m_scope.read(s4TabProvider).set(*tab);
    };
    fillPanelShellLooks(host, m_controller);
    host.openMenu = [self] {
        if (self)
            detach(openSas4Menu(self, self->m_scope));
    };
    m_frame = new SystemShellFrame(scope, std::move(host));
    // The page's debts sync stands around the body, with its notice and banner over it.
    m_syncHost = new Sas4DebtsSyncHost(scope, m_frame, this);
    column->addWidget(m_syncHost);
    connect(m_syncHost, &Sas4DebtsSyncHost::overlayRoomChanged, m_frame, &SystemShellFrame::setPagesBottomRoom);
    m_frame->setBanner(new Sas4SessionBanner(part, this));

    NavigationChoice<S4Tab>& tabs = scope.read(s4TabProvider);
    // Saves the tab that was chosen, not the one shown, so a choice of `admin` is kept even where
    // the dashboard stands in for it.
    connect(&tabs, &NavigationChoiceBase::changed, this, [this] {
        if (m_controller)
            m_controller->store().setText(s4keys::lastTab, enumName(m_scope.read(s4TabProvider).state()));
        follow();
    });
    // The user's role is part of the controller's state, so a change there can show or hide the
    // admin tab.
    connect(m_controller, &AppController::changed, this, [this] { follow(); });
    // The state also changes for other reasons, such as `busy`; comparing the refresh times keeps
    // those from running the hook again.
    connect(
        &part, &Sas4SessionPart::changed, this, [this](const Sas4SessionState& previous, const Sas4SessionState& next) {
            if (next.lastRefresh && next.lastRefresh != previous.lastRefresh && onRefreshed)
                onRefreshed(next);
        });

    setTimerInterval(m_refreshTimer, kRefreshPeriod);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { tick(); });
    connect(&AppForeground::instance(), &AppForeground::valueChanged, this, [this] { followForeground(); });
    followForeground();
    follow();
    // Waits for the event loop, so the last tab is restored on a fully built shell; with `this` as
    // context it is dropped if the shell goes first.
    QTimer::singleShot(0, this, [this] { firstFrame(); });
}

Sas4Shell::~Sas4Shell()
{
    m_frame->stop();
}

void Sas4Shell::follow()
{
    if (!m_controller)
        return;
    // Set before the frame follows, since the frame asks for the shown route through `m_shownTab`.
    m_shownTab = shownSas4Tab(m_scope.read(s4TabProvider).state(), isSuperAdminUser(*m_controller));
    m_frame->follow();
}

void Sas4Shell::firstFrame()
{
    // The order matters: the restore is taken before the setting is read, so it is used up even
    // when the setting is off, but not when the controller is gone.
    if (!m_controller || !takeSas4TabRestore() || !m_controller->state().appSettings.openOnLastTab)
        return;
    if (const std::optional<S4Tab> tab = sas4TabToRestore(m_controller->store().text(s4keys::lastTab)))
        m_scope.read(s4TabProvider).set(*tab);
}

void Sas4Shell::followForeground()
{
    // The period counts from the return to the foreground, not across the time away.
    if (AppForeground::instance().value())
        m_refreshTimer.start();
    else
        m_refreshTimer.stop();
}

void Sas4Shell::tick()
{
    if (!m_part || !AppForeground::instance().value())
        return;
    const Sas4SessionState& s = m_part->state();
    // A load under way answers for this tick.
    if (!s.signedIn() || s.busy)
        return;
    // A skipped tick is not made up for; the next try comes a full period later.
    ++m_timedRefreshes;
    detach(m_part->session().refresh());
}

QCoro::Task<> unlinkSas4AccountFlow(QWidget* context, Sas4SessionPart* part)
{
    if (!context || !part)
        co_return;
    // The dialog can stay open for long, and the widget or the session part may be deleted
    // meanwhile; both are checked again after the wait.
    QPointer<QWidget> guard(context);
    QPointer<Sas4SessionPart> partGuard(part);
    const QString key = sas4AccountKey(part->state().username, part->state().panel);
    auto asking = showConfirmDialog(context, appColors().error, Icon::linkOff,
        pickByLanguage(u"سيُفصل هذا الحساب عن حسابك في Orvex PRO:\n%1\n\nديون هذه الصفحة ودفعاتها تبقى مع حساب SAS4."_s,
            u"This account will be unlinked from your Orvex PRO account:\n%1\n\nThis page's debts and payments "
            u"stay with the SAS4 account."_s)
            .arg(QChar(0x2066) + key + QChar(0x2069)),
        pickByLanguage(u"فك ارتباط حساب SAS4"_s, u"Unlink the SAS4 account"_s),
        pickByLanguage(u"فك الارتباط"_s, u"Unlink"_s));
    const bool confirmed = co_await asking;
    if (!confirmed || !guard || !partGuard)
        co_return;
    auto unlinking = partGuard->unlink();
    const CommandResult result = co_await unlinking;
    if (!result.isSuccess())
        showToast(result.error().message, ToastType::error);
}

QCoro::Task<> openSas4Menu(QWidget* context, ProviderScope& scope)
{
    Sas4SessionPart* part = scope.read(appStateProvider).registry().part<Sas4SessionPart>();
    if (!context || !part)
        co_return;
    // `s` refers to live state, so the key and the balance are copied out before the wait. Without
    // a loaded account the balance stays unset, which differs from zero.
    const Sas4SessionState& s = part->state();
    const QString key = sas4AccountKey(s.username, s.panel);
    std::optional<double> balance;
    if (s.account)
        balance = s.account->balance;
    auto opening = openPanelAccountMenu(context, scope, QString(kSas4System), key, balance);
    co_await opening;
}

} // namespace orvex
