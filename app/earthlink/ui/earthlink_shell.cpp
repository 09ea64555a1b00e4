/*
 * Builds the signed-in EarthLink shell: a tab frame with a session notice banner, plus the balance
 * chip and the sheets and pages opened from it. The chosen tab lives in elTabProvider; the
 * constructor wires that provider, the controller and the unread news to follow(), which works out
 * the tab to show and then updates the frame. Session changes take another path, sessionChanged(),
 * which installs the debts sync for a new account or syncs again after a refresh. Work that waits,
 * such as a sync or an open sheet, holds QPointers, because the widgets may be gone when it
 * resumes.
 */
#include "app/earthlink/ui/earthlink_shell.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/panel_navigation.h"
#include "app/earthlink/el_classify.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_debts_sync.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_gate.h"
#include "app/earthlink/el_navigation.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/earthlink_routes.h"
#include "app/earthlink/ui/el_account_menu.h"
#include "app/earthlink/ui/el_news_provider.h"
#include "app/earthlink/ui/el_session_notice_banner.h"
#include "app/earthlink/ui/panel_dashboard.h"
#include "app/earthlink/ui/panel_shell_host.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/formatting.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/panel_cards.h"
#include "app/kit/system_shell_frame.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Read in both directions, by elTabRoute() and elTabOfRoute(), so each tab and each route may
// appear only once.
constexpr std::pair<ElTab, QLatin1StringView> kElTabRoutes[] = {
    {ElTab::devices, routes::devicesTab},
    {ElTab::dashboard, routes::earthlinkDashboard},
    {ElTab::debts, routes::debtsTab},
    {ElTab::admin, routes::adminTab},
};

// False while no user is loaded, so the admin tab stays hidden until the role is known.
bool isSuperAdmin(const AppController& controller)
{
    const AppState& s = controller.state();
    return s.user && s.user->role == u"super_admin";
}

// One entry of the add menu: an icon, a title and the line under it.
class ElAddChoice final : public QAbstractButton
{
public:
    ElAddChoice(Icon icon, QColor color, const QString& title, const QString& line)
        : m_icon(icon), m_color(std::move(color)), m_line(line)
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(64);
        repaintOnThemeChange(this);
    }

protected:
    // Positions are written for left-to-right and mirrored by visualRect. In a 300-wide row the
    // icon box starts at x 12, or at 300 - 12 - 40 = 248 in a right-to-left layout.
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Qt::LayoutDirection dir = layoutDirection();
        const QRectF frame(rect());
        if (underMouse() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(style::withAlpha(c.text, 0.05));
            p.drawRoundedRect(frame.adjusted(2, 2, -2, -2), 14, 14);
        }
        const QRectF box = QStyle::visualRect(dir, rect(), QRect(12, (height() - 40) / 2, 40, 40));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, 0.16));
        p.drawRoundedRect(box, 12, 12);
        paintIcon(p, box, m_icon, m_color, 22);
        const int textStart = 12 + 40 + 14;
        const QRect titleRect
            = QStyle::visualRect(dir, rect(), QRect(textStart, 10, width() - textStart - 12, (height() - 20) / 2));
        const QRect lineRect = QStyle::visualRect(
            dir, rect(), QRect(textStart, height() / 2, width() - textStart - 12, (height() - 20) / 2));
        // The side is already chosen for the layout direction here. AlignAbsolute, added at each
        // drawText, keeps Qt from mirroring it a second time in a right-to-left layout.
        const Qt::Alignment align = (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        p.setPen(c.text);
        p.setFont(appFont(14.5, 800));
        p.drawText(titleRect, int(align | Qt::AlignAbsolute), text());
        p.setPen(c.secondaryText);
        p.setFont(appFont(12, 500));
        p.drawText(lineRect, int(align | Qt::AlignAbsolute), m_line);
    }

private:
    Icon m_icon;
    QColor m_color;
    QString m_line;
};

// Closes its route with a bool: true for the test user, false for the one paid from the balance.
// openAddSubscriberMenu() reads that result.
class ElAddMenu final : public QWidget
{
public:
    explicit ElAddMenu(const QString& language)
    {
        setObjectName(u"elAddMenu"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 10, 14, 18);
        column->setSpacing(4);
        column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
        const auto add
            = [&](const char* name, Icon icon, QColor color, const QString& title, const QString& line, bool test) {
                  auto* choice = new ElAddChoice(icon, std::move(color), title, line);
                  choice->setObjectName(QString::fromLatin1(name));
                  // `test` is captured by value because the click comes long after this call to
                  // `add` has returned.
                  connect(choice, &QAbstractButton::clicked, this, [this, test] { closeRoute(this, QVariant(test)); });
                  column->addWidget(choice);
              };
        add("elAdd_deposit", Icon::personAdd, appColors().success,
            pickByLanguage(language, u"مشترك جديد (من الرصيد)"_s, u"New subscriber (deposit)"_s),
            pickByLanguage(language, u"يُخصم سعر الباقة من رصيدك"_s, u"The plan's price comes off your balance"_s),
            false);
        add("elAdd_test", Icon::timer, appColors().amber,
            pickByLanguage(language, u"مستخدم تجريبي (24 ساعة)"_s, u"Test user (24 h)"_s),
            pickByLanguage(language, u"مجاناً، من رصيدك التجريبي"_s, u"Free, from your test credit"_s), true);
    }
};

BottomSheetFrame* sheetFrameOf(QWidget* content)
{
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 18);
    frame->setContent(content);
    return frame;
}

QString languageNow()
{
    return languageCodeOf();
}

} // namespace

QString elTabRoute(ElTab tab)
{
    return panelTabRoute(kElTabRoutes, tab, routes::earthlinkDashboard);
}

std::optional<ElTab> elTabOfRoute(const QString& route)
{
    return panelTabOfRoute(kElTabRoutes, route);
}

// Changes only what is shown, not the stored choice: a user without the role who has admin
// selected sees the dashboard, and the admin tab appears on the next follow() once the role is
// there.
ElTab shownElTab(ElTab current, bool superAdmin)
{
    return current == ElTab::admin && !superAdmin ? ElTab::dashboard : current;
}

// The frame gets callbacks instead of a pointer to the shell. Each callback that needs the shell
// checks a QPointer first, so a late call after its destruction does nothing.
EarthlinkShell::EarthlinkShell(ProviderScope& scope, EarthlinkSessionPart& part, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_controller(&scope.read(appStateProvider)), m_part(&part)
{
    setObjectName(u"EarthlinkShell"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<EarthlinkShell> self(this);
    SystemShellFrame::Host host;
    host.system = QString(kEarthlinkSystem);
    host.shownRoute = [self] { return elTabRoute(self ? self->m_shownTab : ElTab::dashboard); };
    host.selectRoute = [self](const QString& route) {
        // Only the provider is written; its changed signal then stores the tab and calls follow().
        // A route that belongs to no tab is ignored.
        if (const std::optional<ElTab> tab = elTabOfRoute(route); tab && self)
            self->m_scope.read(elTabProvider).set(*tab);
    };
    fillPanelShellLooks(host, m_controller);
    host.openMenu = [self] {
        if (self)
            detach(openEarthlinkAccountMenu(self, self->m_scope));
    };
    // Unread EarthLink news: a dot on the menu.
    ElNewsUnseen* news = &scope.read(elNewsUnseenProvider);
    host.menuDot = [news = QPointer<ElNewsUnseen>(news)] { return news && news->count() > 0; };
    m_frame = new SystemShellFrame(scope, std::move(host), this);
    connect(news, &ElNewsUnseen::changed, this, [this] { follow(); });
    column->addWidget(m_frame);
    m_banner = new ElSessionNoticeBanner(part, this);
    m_frame->setBanner(m_banner);

    NavigationChoice<ElTab>& tabs = scope.read(elTabProvider);
    connect(&tabs, &NavigationChoiceBase::changed, this, [this] {
        // Saves the tab as chosen, not m_shownTab, so a fallback to the dashboard doesn't
        // overwrite a stored admin choice.
        if (m_controller)
            m_controller->store().setText(
                QString::fromLatin1(kElLastTabKey), enumName(m_scope.read(elTabProvider).state()));
        follow();
    });
    connect(m_controller, &AppController::changed, this, [this] { follow(); });
    connect(&part, &EarthlinkSessionPart::changed, this,
        [this](const EarthlinkSessionState& previous, const EarthlinkSessionState& next) {
            sessionChanged(previous, next);
        });
    // The connections above react only to later changes, so the first tab has to be worked out by
    // hand.
    follow();
    // The debts go over to the EarthLink account once the shell is on screen.
    QTimer::singleShot(0, this, [this] { firstFrame(); });
}

// Runs while m_frame still exists: as a child widget it is deleted only afterwards, by the QWidget
// destructor.
EarthlinkShell::~EarthlinkShell()
{
    m_frame->stop();
}

void EarthlinkShell::follow()
{
    if (!m_controller)
        return;
    // Set before the frame follows, since the frame's shownRoute callback answers from m_shownTab.
    m_shownTab = shownElTab(m_scope.read(elTabProvider).state(), isSuperAdmin(*m_controller));
    m_frame->follow();
}

// Runs once from the constructor's timer and again whenever sessionChanged() sees a new username.
// With no username yet it installs nothing, and the later username change makes up for it.
void EarthlinkShell::firstFrame()
{
    if (!m_part || !m_controller || m_part->state().username.isEmpty())
        return;
    // The registry's debts part keeps this callback, which may outlive the shell; the QPointer
    // turns a later call into an empty task.
    QPointer<EarthlinkShell> self(this);
    debtsOf(m_controller->registry()).setPanelDebtsSync([self](bool force) -> QCoro::Task<> {
        if (!self)
            co_return;
        auto syncing = self->syncDebtsOnShellOpen(force);
        co_await syncing;
    });
    // From here on sessionChanged() may sync after a refresh; before this it ignores new refresh
    // times.
    m_installed = true;
    detach(m_controller->setActiveRouterId(m_part->routerId()));
}

void EarthlinkShell::sessionChanged(const EarthlinkSessionState& previous, const EarthlinkSessionState& next)
{
    if (!m_controller || !m_part)
        return;
    // Another EarthLink account: its debts, under its own router id.
    if (next.username != previous.username && !next.username.isEmpty()) {
        firstFrame();
        return;
    }
    // Syncs once per new refresh time. Going from 10:00 to 10:05 starts a sync; a change that
    // leaves the time at 10:05, such as a new balance, does not, nor does clearing the time.
    if (m_installed && next.lastRefresh && next.lastRefresh != previous.lastRefresh) {
        detach(syncThenReload());
    }
}

// Syncs first and reloads second, so the reload can pick up what the sync changed. The controller
// is copied into a local because the shell may be destroyed during the first wait; no member is
// touched after it.
QCoro::Task<> EarthlinkShell::syncThenReload()
{
    QPointer<AppController> controller = m_controller;
    auto syncing = syncDebtsOnShellOpen(false);
    co_await syncing;
    if (!controller)
        co_return;
    auto reloading = debtsOf(controller->registry()).refreshDebts(false);
    co_await reloading;
}

// Swallows only the two EarthLink error types; any other exception still reaches the caller.
// syncThenReload() therefore goes on to reload after a refused sync too.
QCoro::Task<> EarthlinkShell::syncDebtsOnShellOpen(bool force)
{
    QPointer<EarthlinkSessionPart> part = m_part;
    if (!part)
        co_return;
    // The shell's triggers stay quiet: what EarthLink or the backend refused shows on the debts.
    try {
        auto syncing = part->syncDebts(force);
        co_await syncing;
    } catch (const EarthlinkError&) {
    } catch (const ElDebtsSyncError&) { }
}

ElBalanceChip::ElBalanceChip(EarthlinkSessionPart& part, QWidget* parent) : QWidget(parent), m_part(&part)
{
    setObjectName(u"elBalanceChip"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&part, &EarthlinkSessionPart::changed, this,
        [this](const EarthlinkSessionState& previous, const EarthlinkSessionState& next) {
            if (previous.balance != next.balance)
                refresh();
        });
    repaintOnThemeChange(this);
    refresh();
}

// An unknown balance shows a dash, while a balance of zero is a real amount and is formatted as a
// number.
QString ElBalanceChip::balanceText(const std::optional<double>& balance)
{
    return balance ? formatThousands(*balance) : u"—"_s;
}

// The size policy is fixed, so the width comes from sizeHint(). Without updateGeometry() the
// layout would keep the old width when the amount gains or loses digits.
void ElBalanceChip::refresh()
{
    m_text = m_part ? balanceText(m_part->state().balance) : u"—"_s;
    updateGeometry();
    update();
}

// Must measure with the same fonts as paintEvent(). A number 60 wide and a unit 25 wide give 60 +
// 25 + 42 = 127; painting uses 93 of that with its gap of 8, leaving 17 on either side.
QSize ElBalanceChip::sizeHint() const
{
    const int number = QFontMetrics(appFont(18, 800)).horizontalAdvance(m_text);
    const int unit = QFontMetrics(appFont(12, 700)).horizontalAdvance(pickByLanguage(u"د.ع"_s, u"IQD"_s));
    return {number + unit + 14 + 28, 36};
}

void ElBalanceChip::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(style::withAlpha(c.success, 0.45), 1));
    p.setBrush(style::withAlpha(c.success, 0.12));
    p.drawRoundedRect(chip, 16, 16);
    const QString unit = pickByLanguage(u"د.ع"_s, u"IQD"_s);
    const QFont numberFont = appFont(18, 800);
    const QFont unitFont = appFont(12, 700);
    const int numberWidth = QFontMetrics(numberFont).horizontalAdvance(m_text);
    const int unitWidth = QFontMetrics(unitFont).horizontalAdvance(unit);
    const int total = numberWidth + 8 + unitWidth;
    // The amount reads left to right in both languages, the unit after it.
    int x = int(chip.center().x()) - total / 2;
    p.setPen(c.success);
    p.setFont(numberFont);
    p.drawText(QRect(x, 0, numberWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    p.setFont(unitFont);
    p.drawText(QRect(x + numberWidth + 8, 0, unitWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, unit);
}

// Releasing the mouse after dragging off the chip opens nothing.
void ElBalanceChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        pushPageOrPlaceholder(routes::earthlinkBalanceStatement, u"كشف الرصيد"_s, u"Balance statement"_s);
}

QCoro::Task<> openSubscriberListsSheet(QWidget* context, ProviderScope& scope)
{
    EarthlinkSessionPart* part = scope.read(appStateProvider).registry().part<EarthlinkSessionPart>();
    if (!context || !part)
        co_return;
    // The numbers as they are when the sheet opens.
    const EarthlinkSessionState& s = part->state();
    const std::array<qint64, 8> counts
        = countSubscribersByFilter(s.subscribers, s.activeSessions, QDateTime::currentDateTime());
    // The sheet may stay open for long. If the context widget is destroyed meanwhile, the choice
    // is dropped and `scope` is not used again.
    QPointer<QWidget> guard(context);
    auto shown = showModalBottomSheet(context, sheetFrameOf(new PanelListsSheet(counts, languageNow(), u"el"_s)));
    const std::optional<QVariant> chosen = co_await shown;
    if (!chosen || !guard)
        co_return;
    // The sheet's result is taken as the integer value of an ElUsersFilter, so its entries must
    // keep to that enum's numbering.
    openElList(scope, ElUsersFilter(chosen->toInt()));
}

QCoro::Task<> openAddSubscriberMenu(QWidget* context)
{
    if (!context)
        co_return;
    QPointer<QWidget> guard(context);
    auto shown = showModalBottomSheet(context, sheetFrameOf(new ElAddMenu(languageNow())));
    const std::optional<QVariant> chosen = co_await shown;
    if (!chosen || !guard)
        co_return;
    // False is a valid choice here, the paid subscriber. Dismissal is the empty optional handled
    // above, so the two must not be merged into one test.
    const bool test = chosen->toBool();
    pushPageOrPlaceholder(routes::earthlinkNewSubscriber, u"مشترك جديد"_s, u"New subscriber"_s, std::any(test));
}

// The filter reaches the page through the provider, not as a page argument, so it is set before
// the page is pushed.
void openElList(ProviderScope& scope, ElUsersFilter filter)
{
    scope.read(elUsersFilterProvider).set(filter);
    pushPageOrPlaceholder(routes::earthlinkSubscribers, u"مشتركو إيرثلنك"_s, u"EarthLink subscribers"_s);
}

// std::any takes its own copy of the subscriber, so the caller's record may change or go away
// while the page is open.
void openElSubscriberPage(const ElSubscriber& subscriber)
{
    pushPageOrPlaceholder(
        routes::earthlinkSubscriberPage, u"صفحة المشترك"_s, u"Subscriber page"_s, std::any(subscriber));
}

} // namespace orvex
