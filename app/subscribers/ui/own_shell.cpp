/*
 * Holds the main shell, with its tab pages, a top bar and a tab bar, and the flows that choose a
 * list view or add a subscriber. The controller's state leads: a tap on a tab only sets the tab
 * there, and the controller's change signal runs follow(), which builds the page if needed, shows
 * it and brings both bars up to date. Pages are built when first shown and then kept, while the
 * top bar is replaced when a value in its key changes. The flows are coroutines that wait for a
 * sheet or form, and after a wait they check again the objects they are about to use.
 */
#include "app/subscribers/ui/own_shell.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/elided_label.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/placeholder_page.h"
#include "app/kit/shell_page_stack.h"
#include "app/kit/shell_pieces.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/routers/ui/router_header_card.h"
#include "app/session/app_controller.h"
#include "app/session/tab_rules.h"
#include "app/subscribers/subscriber_actions.h"
#include "app/subscribers/ui/payment_hand_over.h"
#include "app/subscribers/ui/shell_menu_sheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

bool isSuperAdminUser(const AppState& state)
{
    // False as well while no user is known.
    return state.user && state.user->role == u"super_admin";
}

bool addAllowed(const AppState& state)
{
    // Only a collector needs the permission; other users may add, and so may a state without a
    // user.
    return !state.user || !state.user->isCollector() || hasPermission(*state.user, u"add_subscriber"_s);
}

// Where a tab's page sits on the sliding strip: devices, dashboard, debts, admin from the start.
qreal stripPosition(AppTab tab)
{
    switch (tab) {
    case AppTab::devices:
        return 0;
    case AppTab::reseller:
        return 1;
    case AppTab::debts:
        return 2;
    case AppTab::admin:
        return 3;
    }
    // A tab without a case of its own takes the dashboard's place, in step with the fallback of
    // routeOf.
    return 1;
}

// The route serves both to look the page up in the page table and to label the built page in its
// "orvexRoute" property.
QLatin1StringView routeOf(AppTab tab)
{
    switch (tab) {
    case AppTab::debts:
        return routes::debtsTab;
    case AppTab::reseller:
        return routes::resellerTab;
    case AppTab::devices:
        return routes::devicesTab;
    case AppTab::admin:
        return routes::adminTab;
    }
    return routes::resellerTab;
}

QWidget* sheetTitle(const QString& text)
{
    auto* title = new QLabel(text);
    // Plain text keeps markup characters in a title from being read as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(appFont(17, 800));
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, appColors().text);
    title->setPalette(pal);
    return title;
}

// One choice of the user type sheet: a tinted icon box, the label and its line under it.
class UserTypeTile final : public QWidget
{
public:
    UserTypeTile(Icon icon, QColor color, QString title, QString line, std::function<void()> onTap)
        : m_icon(icon),
          m_color(std::move(color)),
          m_title(std::move(title)),
          m_line(std::move(line)),
          m_onTap(std::move(onTap))
    {
        setFixedHeight(68);
        setCursor(Qt::PointingHandCursor);
        repaintOnThemeChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(style::withAlpha(m_color, 0.35), 1));
        p.setBrush(style::withAlpha(m_color, c.light ? 0.07 : 0.12));
        p.drawRoundedRect(box, 14, 14);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QRectF iconBox(0, 0, 42, 42);
        // The icon's centre lies 33 from the box edge at the start: a gap of 12 and half of 42.
        iconBox.moveCenter(QPointF(rtl ? box.right() - 12 - 21 : box.left() + 12 + 21, box.center().y()));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, 0.16));
        p.drawRoundedRect(iconBox, 12, 12);
        paintIcon(p, iconBox, m_icon, m_color, 22);
        // The text fills what the icon leaves, with 12 beside the icon and 14 at the far end. In a
        // tile 300 wide the box runs from 1 to 299; left to right the text spans 67 to 285, right
        // to left 15 to 233, so 218 wide either way.
        const QRectF text = rtl
            ? QRectF(box.left() + 14, box.top(), iconBox.left() - 12 - box.left() - 14, box.height())
            : QRectF(iconBox.right() + 12, box.top(), box.right() - 14 - iconBox.right() - 12, box.height());
        const Qt::Alignment align = rtl ? Qt::AlignRight : Qt::AlignLeft;
        p.setPen(c.text);
        p.setFont(appFont(14.5, 800));
        // The title takes the upper half and the line the lower one. At the fixed height of 68 the
        // title is centred between 13 and 34 and the line between 34 and 57, which brings the two
        // close together.
        p.drawText(text.adjusted(0, 12, 0, -text.height() / 2), align | Qt::AlignVCenter, m_title);
        p.setPen(c.secondaryText);
        p.setFont(appFont(12, 600));
        p.drawText(text.adjusted(0, text.height() / 2, 0, -10), align | Qt::AlignVCenter, m_line);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A release outside the tile is ignored, so a press can be taken back by dragging away.
        if (rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    Icon m_icon;
    QColor m_color;
    QString m_title;
    QString m_line;
    std::function<void()> m_onTap;
};

// Puts `sheet` in a frame and waits until it is closed. The sheets here close their route with a
// text as the value; a dismissal, or a value that is not text, gives none.
QCoro::Task<std::optional<QString>> showShellSheet(QWidget* context, QWidget* sheet)
{
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 18);
    frame->setContent(sheet);
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> result = co_await shown;
    if (!result || !result->canConvert<QString>())
        co_return std::nullopt;
    co_return result->toString();
}

} // namespace

// The list's order is the order of the tiles, and each viewKey is what the controller receives
// when its tile is tapped. The colours come from the theme in force at the call, so the list is
// made afresh for each sheet.
QList<ShellViewOption> shellViewOptions(const QString& language)
{
    const AppColors& c = appColors();
    // Labels follow the language passed in. The reference capture is fine because the lambda is
    // used only within this call.
    const auto t = [&language](const char* key) { return appText(language, key); };
    return {
        {u"users"_s, t("ppp_management"), Icon::people, QColor(0x3B, 0x82, 0xF6)},
        {u"all_except_expired"_s, t("all_users"), Icon::checkCircle, c.accent},
        {u"online"_s, t("online_users"), Icon::wifi, c.success},
        {u"offline"_s, t("offline_users"), Icon::wifiOff, c.secondaryText},
        {u"expiring_soon"_s, t("expiring_soon"), Icon::schedule, c.amber},
        {u"recently_expired"_s, t("recently_expired"), Icon::history, c.error},
        {u"expired"_s, t("expired_users"), Icon::eventBusy, c.error},
        {u"disabled_active_subscription"_s, t("disabled_active"), Icon::cancel, QColor(0xEA, 0xB3, 0x08)},
    };
}

ViewOptionsSheet::ViewOptionsSheet(const QString& language, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"viewOptionsSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 20);
    column->setSpacing(14);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    column->addWidget(sheetTitle(appText(language, "view_options")));
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    const QList<ShellViewOption> options = shellViewOptions(language);
    for (qsizetype i = 0; i < options.size(); ++i) {
        const ShellViewOption& option = options[i];
        // The key is copied into the lambda because `option` refers to a local list that is gone
        // by the time a tile is tapped.
        auto* tile = new ShellViewTile(
            option.label, option.icon, option.color, [this, key = option.viewKey] { closeRoute(this, QVariant(key)); });
        tile->setObjectName(u"view_"_s + option.viewKey);
        // Two tiles to a row: option 5 lands in row 2, column 1, counted from zero.
        grid->addWidget(tile, int(i / 2), int(i % 2));
    }
    column->addLayout(grid);
}

UserTypeSheet::UserTypeSheet(const QString& language, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"userTypeSheet"_s);
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 20);
    column->setSpacing(12);
    column->addWidget(new SheetDragHandle, 0, Qt::AlignHCenter);
    column->addWidget(sheetTitle(appText(language, "choose_user_type")));
    // The values "test" and "monthly" are a contract with openAddSubscriber, which compares the
    // answer with "test" and takes anything else as monthly. A third type needs a change there
    // too.
    auto* test = new UserTypeTile(Icon::timer, c.amber, appText(language, "add_test_user"),
        appText(language, "one_day_validity"), [this] { closeRoute(this, QVariant(u"test"_s)); });
    test->setObjectName(u"userType_test"_s);
    auto* monthly = new UserTypeTile(Icon::calendarToday, c.success, appText(language, "add_monthly_user"),
        appText(language, "monthly_validity"), [this] { closeRoute(this, QVariant(u"monthly"_s)); });
    monthly->setObjectName(u"userType_monthly"_s);
    column->addWidget(test);
    column->addWidget(monthly);
}

QCoro::Task<> openViewOptionsSheet(QWidget* context, AppController& controller)
{
    // The shell or the controller may be destroyed while the sheet is open, so after the wait only
    // these guards are used, not the parameters.
    QPointer<QWidget> contextGuard(context);
    QPointer<AppController> controllerGuard(&controller);
    auto chosenCall = showShellSheet(context, new ViewOptionsSheet(controller.state().displayLanguage()));
    const std::optional<QString> chosen = co_await chosenCall;
    if (!chosen || !contextGuard || !controllerGuard)
        co_return;
    // The view is selected before the page is pushed, so it is already in place when the list page
    // opens.
    controllerGuard->selectSubscriberListView(*chosen);
    pushPageOrPlaceholder(routes::subscribersList, u"قائمة المشتركين"_s, u"Subscribers list"_s);
}

QCoro::Task<> openAddSubscriber(QWidget* context, AppController& controller)
{
    // The form adds to the router the user works on now, which a dashboard of the router chosen
    // before may not name yet.
    const QString routerId = controller.state().routerId;
    // Taken once, so the toast and the sheet share one language even if the setting changes
    // meanwhile.
    const QString language = controller.state().displayLanguage();
    // Without a router there is nothing to add to, so the user gets a warning and no sheet opens.
    if (routerId.isEmpty()) {
        showToast(appText(language, "no_router_available"), ToastType::warning);
        co_return;
    }
    QPointer<QWidget> contextGuard(context);
    QPointer<AppController> controllerGuard(&controller);
    auto chosenCall = showShellSheet(context, new UserTypeSheet(language));
    const std::optional<QString> chosen = co_await chosenCall;
    // Gives up quietly if the user switched routers while choosing, since the form would then add
    // to a router other than the one he started from.
    if (!chosen || !contextGuard || !controllerGuard || controllerGuard->state().routerId != routerId)
        co_return;
    const QString route = *chosen == u"test" ? QString(routes::addTestPppoeUser) : QString(routes::addMonthlyPppoeUser);
    AppNavigator* navigator = rootNavigator();
    // The form needs both a navigator to stand on and a current scope to be built from; without
    // either the flow ends with nothing shown.
    if (!navigator || !ProviderScope::hasCurrent())
        co_return;
    QWidget* form = ProviderScope::current().read(pageTableProvider).build(route, ProviderScope::current());
    // The page table may have no page for this route; unlike the tabs, the form gets no
    // placeholder.
    if (!form)
        co_return;
    form->setProperty("orvexRoute", route);
    auto pushed = navigator->push(form, route);
    const std::optional<QVariant> added = co_await pushed;
    // The form closes with what it did; only an added subscriber changes the counters.
    if (!controllerGuard || !added || !added->canConvert<SubscriberActionResult>())
        co_return;
    const SubscriberActionResult result = added->value<SubscriberActionResult>();
    if (!result.done)
        co_return;
    // The dashboard is refreshed only while the same router is selected. If the user starts on
    // router A and is on B when the form closes, the subscriber stays added, but neither the
    // refresh nor the payment question follows. The refresh is detached, so the question does not
    // wait for it.
    if (controllerGuard->state().routerId == routerId)
        detach(controllerGuard->refreshResellerDashboard());
    // The new subscriber's first month: has he paid it?
    if (!result.payment || !contextGuard || controllerGuard->state().routerId != routerId)
        co_return;
    // Opens a further wait, after which the context is checked once more before the answer's toast
    // is shown.
    auto asking = confirmProposedPayment(contextGuard, controllerGuard, *result.payment);
    const std::optional<PaymentAnswerToast> answered = co_await asking;
    if (answered && contextGuard)
        showToast(answered->first, answered->second);
}

OwnShell::OwnShell(AppController& controller, ProviderScope& scope, QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_scope(scope)
{
    setObjectName(u"OwnShell"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pages = new ShellPageStack(this);
    column->addWidget(m_pages, 1);
    // Not added to the column: the tab bar lies over the lower edge of the pages, which keep the
    // full height, and placeNav positions it by hand.
    m_nav = new ShellBottomNav(
        [this](AppTab tab) {
            if (m_controller)
                m_controller->setTab(tab);
        },
        this);
    m_nav->raise();
    // The backup e-mail reminder, when an area provides it, rides along with the shell.
    if (QWidget* prompt = scope.read(pageTableProvider).build(QString(routes::backupEmailPrompt), scope)) {
        // The shell becomes the owner, so the prompt is deleted with it. Changing the parent hides
        // a widget, hence the explicit show.
        prompt->setParent(this);
        prompt->show();
    }
    connect(&controller, &AppController::changed, this, [this] { follow(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        // The key holds the name of the theme mode and not the colours, so it is emptied to force
        // a new bar even when the mode's name is unchanged.
        m_appBarKey.clear();
        follow();
    });
    // The first pass, from the state as it stands; later ones come from the two signals.
    follow();
}

QWidget* OwnShell::tabPage(AppTab tab) const
{
    // Null until the tab has been shown once, as this only looks a page up and does not build it.
    return m_built.value(int(tab));
}

QWidget* OwnShell::buildTabPage(AppTab tab)
{
    // A page built earlier is handed back as it is, so it keeps its state when the user returns to
    // its tab.
    if (QWidget* page = m_built.value(int(tab)))
        return page;
    QWidget* page = m_scope.read(pageTableProvider).build(routeOf(tab), m_scope);
    // With no page registered for the tab, a placeholder named in both languages stands in and is
    // kept like a real page.
    if (!page) {
        switch (tab) {
        case AppTab::debts:
            page = new PlaceholderPage(u"الديون"_s, u"Debts"_s);
            break;
        case AppTab::reseller:
            page = new PlaceholderPage(u"لوحة التحكم"_s, u"Dashboard"_s);
            break;
        case AppTab::devices:
            page = new PlaceholderPage(u"مراقب الأجهزة"_s, u"Device monitor"_s);
            break;
        case AppTab::admin:
            page = new PlaceholderPage(u"المدير العام"_s, u"Super admin"_s);
            break;
        }
    }
    page->setProperty("orvexRoute", QString(routeOf(tab)));
    m_built.insert(int(tab), page);
    // The stack gets two numbers: the tab's own value as the key for setCurrent, and the strip
    // position, which decides where the page lies when sliding.
    m_pages->addPage(int(tab), stripPosition(tab), page);
    return page;
}

void OwnShell::follow()
{
    if (!m_controller)
        return;
    const AppState& s = m_controller->state();
    const QString language = s.displayLanguage();
    const bool superAdmin = isSuperAdminUser(s);
    // Settled first because everything below depends on it: the page, the bar and the highlighted
    // tab use this result and not s.currentTab.
    m_shownTab = visibleShellTab(s.user, s.currentTab);

    // The page must be in the stack before it can be made current.
    buildTabPage(m_shownTab);
    m_pages->setCurrent(int(m_shownTab));

    // The change signal also comes for state the top bar does not use, and the key spares a
    // rebuild each time. Any further state value the bar is built from must be added here, or the
    // bar would keep showing the old one.
    const QString key = u"%1|%2|%3|%4"_s.arg(int(m_shownTab)).arg(s.themeMode, language).arg(addAllowed(s));
    if (key != m_appBarKey) {
        m_appBarKey = key;
        rebuildAppBar();
    }

    // The fourth label is given only to a super admin; for others it is empty.
    m_nav->setLabels({appText(language, "debts"), appText(language, "reseller"), appText(language, "devices_monitor"),
        superAdmin ? std::optional<QString>(appText(language, "super_admin_tab")) : std::nullopt});
    // Clamped before the narrowing to int: -3 becomes 0 and 250000 becomes 100000.
    m_nav->setDebtsBadge(int(std::clamp<qint64>(s.debtsSummary.debtorsCount, 0, 100000)));
    m_nav->setTab(m_shownTab);
    // Placed again because the new labels may change the height the bar asks for.
    placeNav();
}

void OwnShell::rebuildAppBar()
{
    // The rebuild may have been set off by one of the bar's own buttons, such as the theme switch,
    // so the old bar is hidden now and deleted once its event is done.
    if (m_appBar) {
        m_appBar->hide();
        m_appBar->deleteLater();
        m_appBar = nullptr;
    }
    // Some tabs have no top bar; m_appBar then stays null and the pages take its room.
    if (!m_controller || !ShellAppBar::shownOn(m_shownTab))
        return;
    const AppState& s = m_controller->state();
    // The actions run at a later tap, so each checks that the shell and its controller still exist
    // before using them.
    QPointer<OwnShell> self(this);
    ShellAppBar::Actions actions;
    actions.openMenu = [self] {
        if (self && self->m_controller)
            detach(openShellMenu(self, *self->m_controller));
    };
    // Light turns to dark, and any other mode turns to light.
    actions.toggleTheme = [self] {
        if (self && self->m_controller)
            detach(self->m_controller->setThemeMode(
                self->m_controller->state().themeMode == u"light" ? u"dark"_s : u"light"_s));
    };
    actions.addUser = [self] {
        if (self && self->m_controller)
            detach(openAddSubscriber(self, *self->m_controller));
    };
    actions.viewOptions = [self] {
        if (self && self->m_controller)
            detach(openViewOptionsSheet(self, *self->m_controller));
    };
    QWidget* title = nullptr;
    // The dashboard shows the router's title widget, and other tabs with a bar show a plain label.
    // The label's text is fixed when built, which holds because the language is part of the key.
    if (m_shownTab == AppTab::reseller) {
        title = new RouterHeaderTitle(*m_controller);
    } else {
        auto* label = new QLabel(appText(s.displayLanguage(), "devices_monitor"));
        label->setTextFormat(Qt::PlainText);
        label->setFont(appFont(16, 800));
        title = label;
    }
    m_appBar = new ShellAppBar(m_shownTab, s.themeMode == u"light", addAllowed(s), actions, title, this);
    m_appBar->setObjectName(u"shellAppBar"_s);
    // Index 0 puts the bar above the pages. The cast holds because the constructor installs a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_appBar);
}

void OwnShell::placeNav()
{
    // In a shell 800 high, a bar asking for 64 is put at 736 across the full width. It is raised
    // each time because a child created later, such as a new top bar, is stacked above it.
    const int h = m_nav->sizeHint().height();
    m_nav->setGeometry(0, height() - h, width(), h);
    m_nav->raise();
}

void OwnShell::resizeEvent(QResizeEvent*)
{
    // No layout manages the tab bar, so a resize has to move it here.
    placeNav();
}

void OwnShell::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), appColors().light ? QColor(0xF6, 0xF7, 0xFB) : QColor(0x0B, 0x0D, 0x12));
}

} // namespace orvex
