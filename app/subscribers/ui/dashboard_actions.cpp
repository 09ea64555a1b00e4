/*
 * Runs the two flows a dashboard starts through bottom sheets: choosing a subscriber view and
 * adding a subscriber. Each sheet closes its route with a string, which showShellSheet() hands
 * back to the waiting coroutine. The flow then opens the matching page, and the add flow goes on
 * to refresh the dashboard and ask about the first payment. Since the user may switch router or
 * leave while a sheet or page is open, guards and the router id are tested again after the waits.
 */
#include "app/subscribers/ui/dashboard_actions.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/modal_route.h"
#include "app/kit/page_table.h"
#include "app/kit/shell_pieces.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"
#include "app/subscribers/subscriber_actions.h"
#include "app/subscribers/subscribers_notifier.h"
#include "app/subscribers/ui/payment_hand_over.h"
#include "app/subscribers/ui/subscribers_routes.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QWidget* sheetTitle(const QString& text)
{
    auto* title = new QLabel(text);
    // Plain text keeps the label from reading markup into a title.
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
    // The strings and the callback are taken by value and moved in, so the tile owns them and does
    // not depend on the sheet's locals.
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
        // Drawn one pixel inside the widget so that the border, which straddles the edge of its
        // rectangle, is not clipped.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(style::withAlpha(m_color, 0.35), 1));
        p.setBrush(style::withAlpha(m_color, c.light ? 0.07 : 0.12));
        p.drawRoundedRect(box, 14, 14);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QRectF iconBox(0, 0, 42, 42);
        // The icon sits 12 from the leading edge; 21 is half of its 42. In a tile 400 wide its
        // centre is at 34 left to right and at 366 right to left.
        iconBox.moveCenter(QPointF(rtl ? box.right() - 12 - 21 : box.left() + 12 + 21, box.center().y()));
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, 0.16));
        p.drawRoundedRect(iconBox, 12, 12);
        paintIcon(p, iconBox, m_icon, m_color, 22);
        // The text takes what the icon leaves, with a gap of 12 beside the icon and 14 at the far
        // edge. At a width of 400 it runs from 67 to 385 left to right, or from 15 to 333 right to
        // left: 318 either way.
        const QRectF text = rtl
            ? QRectF(box.left() + 14, box.top(), iconBox.left() - 12 - box.left() - 14, box.height())
            : QRectF(iconBox.right() + 12, box.top(), box.right() - 14 - iconBox.right() - 12, box.height());
        const Qt::Alignment align = rtl ? Qt::AlignRight : Qt::AlignLeft;
        p.setPen(c.text);
        p.setFont(appFont(14.5, 800));
        // The title has the upper half less 12 and the line the lower half less 10, which draws
        // the two together. With the fixed height of 68 they take y 13 to 34 and 34 to 57.
        p.drawText(text.adjusted(0, 12, 0, -text.height() / 2), align | Qt::AlignVCenter, m_title);
        p.setPen(c.secondaryText);
        p.setFont(appFont(12, 600));
        p.drawText(text.adjusted(0, text.height() / 2, 0, -10), align | Qt::AlignVCenter, m_line);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The release must still be inside the tile: pressing and sliding off it cancels the tap.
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

QCoro::Task<std::optional<QString>> showShellSheet(QWidget* context, QWidget* sheet)
{
    auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 18);
    frame->setContent(sheet);
    auto shown = showModalBottomSheet(context, frame);
    const std::optional<QVariant> result = co_await shown;
    // A sheet dismissed without a choice, or closed with something that cannot become a string,
    // counts as no answer; callers stop on nullopt.
    if (!result || !result->canConvert<QString>())
        co_return std::nullopt;
    co_return result->toString();
}

} // namespace

QList<ShellViewOption> shellViewOptions(const QString& language)
{
    const AppColors& c = appColors();
    // Labels come from the language passed in, so the caller decides it. The view keys are
    // independent of the language and are what the sheet returns.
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
        // The key is copied into the callback because option refers to a list that ends with this
        // constructor, while the tap comes later.
        auto* tile = new ShellViewTile(
            option.label, option.icon, option.color, [this, key = option.viewKey] { closeRoute(this, QVariant(key)); });
        tile->setObjectName(u"view_"_s + option.viewKey);
        // Filled row by row, two to a row: option 5 lands in row 2, column 1.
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
    // The strings "test" and "monthly" are the sheet's result; openAddSubscriber() picks the
    // form's route by them.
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
    // Both may be destroyed while the sheet is open; the guards turn null then, and the flow ends
    // instead of using a dangling pointer.
    QPointer<QWidget> contextGuard(context);
    QPointer<AppController> controllerGuard(&controller);
    auto chosenCall = showShellSheet(context, new ViewOptionsSheet(controller.state().displayLanguage()));
    const std::optional<QString> chosen = co_await chosenCall;
    if (!chosen || !contextGuard || !controllerGuard)
        co_return;
    // The view is selected before the page is pushed, so the list is already on it when it opens.
    // Without a notifier the page still opens.
    if (SubscribersNotifier* subscribers = controllerGuard->registry().part<SubscribersNotifier>())
        subscribers->selectSubscriberListView(*chosen);
    pushPageOrPlaceholder(routes::subscribersList, u"قائمة المشتركين"_s, u"Subscribers list"_s);
}

QCoro::Task<> openAddSubscriber(QWidget* context, AppController& controller)
{
    // The form adds to the router the user works on now, which a dashboard of the router chosen
    // before may not name yet.
    const QString routerId = controller.state().routerId;
    const QString language = controller.state().displayLanguage();
    // Checked before the sheet is shown, so the user is not asked for a type that could not lead
    // to a form.
    if (routerId.isEmpty()) {
        showToast(appText(language, "no_router_available"), ToastType::warning);
        co_return;
    }
    QPointer<QWidget> contextGuard(context);
    QPointer<AppController> controllerGuard(&controller);
    auto chosenCall = showShellSheet(context, new UserTypeSheet(language));
    const std::optional<QString> chosen = co_await chosenCall;
    // The form is built for the router in use at that moment. If the user has switched since the
    // tap, the flow stops rather than add to a router he did not start from.
    if (!chosen || !contextGuard || !controllerGuard || controllerGuard->state().routerId != routerId)
        co_return;
    // Anything but "test" leads to the monthly form; the sheet sends only these two strings.
    const QString route = *chosen == u"test" ? QString(subscribers_routes::addTestPppoeUser)
                                             : QString(subscribers_routes::addMonthlyPppoeUser);
    AppNavigator* navigator = rootNavigator();
    if (!navigator || !ProviderScope::hasCurrent())
        co_return;
    // The page comes from the page table by its route, so this flow does not depend on the form's
    // class. A null page ends the flow.
    QWidget* form = ProviderScope::current().read(pageTableProvider).build(route, ProviderScope::current());
    if (!form)
        co_return;
    form->setProperty("orvexRoute", route);
    auto pushed = navigator->push(form, route);
    // Suspends until the form's route is closed, which can take as long as the user stays on it;
    // hence the fresh checks of controller, router and context below.
    const std::optional<QVariant> added = co_await pushed;
    // The form closes with what it did; only an added subscriber changes the counters.
    if (!controllerGuard || !added || !added->canConvert<SubscriberActionResult>())
        co_return;
    const SubscriberActionResult result = added->value<SubscriberActionResult>();
    if (!result.done)
        co_return;
    // The counters are reloaded only if the user is still on the router that got the subscriber.
    // The reload is detached, so the payment question does not wait for it.
    if (controllerGuard->state().routerId == routerId)
        if (SubscribersNotifier* subscribers = controllerGuard->registry().part<SubscribersNotifier>())
            detach(subscribers->refreshResellerDashboard());
    // The new subscriber's first month: has he paid it?
    if (!result.payment || !contextGuard || controllerGuard->state().routerId != routerId)
        co_return;
    // Reached only when the add brought a proposed payment and the router is unchanged. The answer
    // holds a toast's text and type; no answer shows nothing.
    auto asking = confirmProposedPayment(contextGuard, controllerGuard, *result.payment);
    const std::optional<PaymentAnswerToast> answered = co_await asking;
    if (answered && contextGuard)
        showToast(answered->first, answered->second);
}

} // namespace orvex
