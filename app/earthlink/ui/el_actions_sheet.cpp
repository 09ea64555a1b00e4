/*
 * Offers the actions for one subscriber in a bottom sheet and carries out the chosen one. The
 * sheet closes with the position of the tapped entry, and openElSubscriberActions maps it back to
 * the action and awaits that action's flow. A flow gathers what it needs (a plan, a text, a
 * confirmation) and then hands a request to runElAction, which reports the result; the balance
 * refill goes through the deposit charge sheet instead, the card refill through a registered
 * service. Requests capture the client and the subscriber's values by copy, so they don't depend
 * on the widgets that started them. Widgets that are needed after an await are held in a QPointer
 * and checked again.
 */
#include "app/earthlink/ui/el_actions_sheet.h"

#include "app/base/bidi_text.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/service_registry.h"
#include "app/base/texts.h"
#include "app/debts/ui/payment_pieces.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_plans.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/deposit_charge_sheet.h"
#include "app/earthlink/ui/el_action_runner.h"
#include "app/earthlink/ui/el_after_sale_dialog.h"
#include "app/earthlink/ui/el_confirm_sheet.h"
#include "app/earthlink/ui/el_passwords_card.h"
#include "app/earthlink/ui/el_sales_scope.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/elided_label.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/layout_reset.h"
#include "app/kit/modal_route.h"
#include "app/kit/panel_rows.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString pick(const QString& arabic, const QString& english)
{
    return pickByLanguage(arabic, english);
}

// The username as it reads inside a text of either direction, and the same in
// quotation marks.
QString wrappedUser(const ElSubscriber& s)
{
    return leftToRightIsolated(s.userId);
}

// The direction isolation sits inside the quotation marks, so in an Arabic sentence the marks
// follow the sentence and only the username is forced left to right.
QString quotedUser(const ElSubscriber& s)
{
    return u"\""_s + wrappedUser(s) + u"\""_s;
}

QString shownName(const ElSubscriber& s)
{
    return s.displayName.isEmpty() ? wrappedUser(s) : s.displayName;
}

// Null when no session hook is installed or when the hook has no session; the flows that need a
// session end with false in that case.
EarthlinkSession* sessionOf(const ElSalesHooks& hooks)
{
    return hooks.session ? hooks.session() : nullptr;
}

// Returned as a shared pointer so that the request lambdas can keep the client alive while a
// dialog is open or a request is running.
std::shared_ptr<EarthlinkClient> clientOf(const ElSalesHooks& hooks)
{
    EarthlinkSession* session = sessionOf(hooks);
    return session ? session->client() : nullptr;
}

struct EntryLook
{
    Icon icon;
    QColor color;
    QString label;
};

// The colour serves both the icon and the faint tile behind it. `lock` is read for the unlock
// entry alone, whose label shows the locked device in brackets.
EntryLook entryLook(ElAction action, const QString& lock)
{
    const AppColors& c = appColors();
    switch (action) {
    case ElAction::refill:
        return {Icon::refresh, c.success, pick(u"تجديد"_s, u"Refill"_s)};
    case ElAction::refillWithCard:
        return {Icon::creditCard, c.accent, pick(u"تجديد بكارت"_s, u"Refill with a prepaid card"_s)};
    case ElAction::extend:
        return {Icon::timer, c.amber, pick(u"تمديد 24 ساعة"_s, u"Extend 24 h"_s)};
    case ElAction::passwords:
        return {Icon::key, c.text, pick(u"كلمات المرور"_s, u"Passwords"_s)};
    case ElAction::changePlan:
        return {Icon::swapHoriz, c.text, pick(u"تغيير الباقة"_s, u"Change plan"_s)};
    case ElAction::routerPassword:
        return {Icon::router, c.text, pick(u"تغيير كلمة مرور الراوتر"_s, u"Change router password"_s)};
    case ElAction::accountPassword:
        return {Icon::vpnKey, c.text, pick(u"تغيير كلمة مرور الحساب"_s, u"Change account password"_s)};
    case ElAction::rename:
        return {Icon::edit, c.text, pick(u"تعديل الاسم"_s, u"Edit display name"_s)};
    case ElAction::unlock:
        return {Icon::lockOpen, c.text,
            pick(u"إزالة قفل الجهاز ("_s, u"Remove device lock ("_s) + leftToRightIsolated(lock) + u")"_s};
    case ElAction::lock:
        return {Icon::lock, c.text, pick(u"قفل على الجهاز الحالي"_s, u"Lock to the current device"_s)};
    case ElAction::reactivate:
        return {Icon::playArrow, c.success, pick(u"إعادة التفعيل"_s, u"Reactivate"_s)};
    case ElAction::suspend:
        return {Icon::pause, c.error, pick(u"إيقاف يدوي"_s, u"Suspend manually"_s)};
    case ElAction::openPage:
        return {Icon::person, alertColor(), pick(u"صفحة المشترك"_s, u"Subscriber page"_s)};
    }
    // Reached only by a value that none of the cases handles; the row then has an icon but no
    // text.
    return {Icon::info, c.text, QString()};
}

// One entry: its icon in its colour and its label in bold.
class ActionRow final : public QAbstractButton
{
public:
    ActionRow(const EntryLook& look, QWidget* parent) : QAbstractButton(parent), m_look(look)
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(look.label);
        setText(look.label);
        setMinimumHeight(50);
    }
    QSize sizeHint() const override { return {300, 50}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The highlight is the entry's own colour, stronger while pressed (0.14) than while
        // hovered (0.07), so a red entry also lights up red.
        if (isDown() || underMouse()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 12, 12);
            p.fillPath(shape, style::withAlpha(m_look.color, isDown() ? 0.14 : 0.07));
        }
        // Positions are written for left to right and mirrored by visualRect. In a row of 300 by
        // 50 the tile is at x 16, y 8; right to left it moves to x 250 (300 - 16 - 34).
        const QRect iconBox = QStyle::visualRect(layoutDirection(), rect(), QRect(16, (height() - 34) / 2, 34, 34));
        QPainterPath tile;
        tile.addRoundedRect(QRectF(iconBox), 10, 10);
        p.fillPath(tile, style::withAlpha(m_look.color, 0.13));
        // An inset of 7 on each side of the 34-pixel tile leaves 20, the icon size passed along
        // with it.
        paintIcon(p, QRectF(iconBox).adjusted(7, 7, -7, -7), m_look.icon, m_look.color, 20);
        p.setPen(c.text);
        p.setFont(appFont(14.5, 800));
        // The text starts 12 after the tile (16 + 34 + 12 = 62) and stops 16 before the far edge:
        // 78 is 62 + 16. A row 300 wide leaves 222 for the label before it is elided.
        const QRect textBox = QStyle::visualRect(layoutDirection(), rect(), QRect(62, 0, width() - 78, height()));
        p.drawText(textBox, int(Qt::AlignVCenter | Qt::AlignLeading) | Qt::TextSingleLine,
            p.fontMetrics().elidedText(m_look.label, Qt::ElideRight, textBox.width()));
    }

private:
    EntryLook m_look;
};

// Puts `content` into a scroll area inside a sheet frame. QScrollArea takes ownership of its
// widget, so callers hand over a newly created one and don't delete it. `maxShare` is the upper
// limit given to the frame's extent and differs by sheet, from 0.7 to 0.85.
BottomSheetFrame* inSheet(QWidget* content, qreal maxShare)
{
    auto* frame = new BottomSheetFrame(QColor(), 22);
    auto* scroll = makePlainScroll();
    scroll->setWidget(content);
    // The scroll area paints its widget's background, which would square the sheet's corners.
    content->setAutoFillBackground(false);
    frame->setContent(scroll, scroll);
    frame->setExtent(SheetExtent{0, 0.4, maxShare});
    return frame;
}

// The common end of the flows that ask first. False covers a declined question, a context that
// disappeared meanwhile and a change that failed; true means the change succeeded. `action` is
// only called after the user has agreed, so building it must not send anything.
QCoro::Task<bool> confirmThen(QWidget* context, ElSalesHooks hooks, QColor color, Icon icon, QString title,
    QString message, QString confirmLabel, std::function<QCoro::Task<>()> action, QString successText)
{
    QPointer<QWidget> alive(context);
    auto asking = showElConfirmSheet(context, confirmLabel, message, icon, title, color);
    // The QPointer is checked after the await because the page may have closed while the question
    // was open; without it runElAction would be given a dangling widget.
    if (!co_await asking || !alive)
        co_return false;
    auto running = runElAction(alive, std::move(hooks), std::move(action), std::move(successText));
    co_return co_await running;
}

// The language is a parameter because callers build the Arabic and the English sentence side by
// side and pick one afterwards; each sentence needs the name in its own language.
QString passwordName(ElPasswordKind kind, bool arabic)
{
    if (arabic)
        return kind == ElPasswordKind::account ? u"كلمة مرور الحساب"_s : u"كلمة مرور الراوتر"_s;
    return kind == ElPasswordKind::account ? u"account password"_s : u"router password"_s;
}

} // namespace

// Shows the entries in the order given and doesn't know what they do. Its only result is a
// position, so the caller has to keep the same list unchanged until the sheet has closed.
ElSubscriberActionsSheet::ElSubscriberActionsSheet(
    const ElSubscriber& subscriber, const QList<ElAction>& entries, const QString& deviceLock, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"elSubscriberActions"_s);
    setLayoutDirection(textDirectionOf(languageCodeOf()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 18, 8, 14);
    column->setSpacing(2);
    QLabel* heading = wrappedTextLabel(shownName(subscriber), 16.5, 900, appColors().text, this);
    heading->setContentsMargins(16, 0, 16, 8);
    alignToLanguageStart(heading);
    column->addWidget(heading);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto* row = new ActionRow(entryLook(entries[i], deviceLock), this);
        row->setObjectName(u"entry"_s);
        // Closes with the position, not the action: tapping the third row returns 2. `i` is
        // captured by value because the loop variable is gone when the click comes.
        connect(row, &QAbstractButton::clicked, this, [this, i] { closeRoute(this, QVariant(int(i))); });
        m_buttons.append(row);
        column->addWidget(row);
    }
    column->addStretch(1);
}

// Decides the entries, shows them and runs at most one flow once the sheet has closed. The
// parameters are copies, since they are used again after the await, when the caller's own objects
// may no longer exist.
QCoro::Task<> openElSubscriberActions(
    QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber, ElActionsOptions options)
{
    QPointer<QWidget> alive(context);
    ElActionsInput input;
    input.user = hooks.user ? hooks.user() : nullptr;
    input.detail = options.detail;
    input.currentMac = options.currentMac;
    input.canOpenPage = bool(options.openPage);
    // The list is final before the sheet is built: any entry removed later would shift the
    // positions that the sheet returns.
    QList<ElAction> entries = elActionEntries(input);
    // Without the card refill's screens the card entry has nothing to open.
    if (!findService<ElCardRefill>())
        entries.removeAll(ElAction::refillWithCard);
    // Without the loaded detail the lock is unknown and stays empty.
    const QString lock = options.detail ? deviceLockOf(*options.detail) : QString();
    auto* content = new ElSubscriberActionsSheet(subscriber, entries, lock);
    auto showing = showModalBottomSheet(context, inSheet(content, 0.8));
    const std::optional<QVariant> chosen = co_await showing;
    // A sheet dismissed without a choice gives no value and ends here, as does a context destroyed
    // in the meantime.
    if (!alive || !chosen || !chosen->canConvert<int>())
        co_return;
    const int at = chosen->toInt();
    // Guards the lookup below: with 5 entries only 0 to 4 are accepted.
    if (at < 0 || at >= entries.size())
        co_return;
    QPointer<AppController> controller(options.controller);
    switch (entries[at]) {
    case ElAction::refill: {
        auto flow = refillSubscriber(alive, hooks, subscriber, options.detail, controller);
        co_await flow;
        break;
    }
    case ElAction::refillWithCard: {
        auto flow = refillWithCard(alive, hooks, subscriber, controller);
        co_await flow;
        break;
    }
    case ElAction::extend: {
        auto flow = confirmExtend24h(alive, hooks, subscriber);
        co_await flow;
        break;
    }
    case ElAction::passwords: {
        auto flow = showPasswordsSheet(alive, hooks, subscriber);
        co_await flow;
        break;
    }
    case ElAction::changePlan: {
        auto flow = changePlanFlow(alive, hooks, subscriber);
        co_await flow;
        break;
    }
    // Both password entries share one flow; the kind chosen here decides its texts and is passed
    // on to the client.
    case ElAction::routerPassword:
    case ElAction::accountPassword: {
        const ElPasswordKind kind
            = entries[at] == ElAction::accountPassword ? ElPasswordKind::account : ElPasswordKind::router;
        auto flow = changePasswordFlow(alive, hooks, subscriber, kind);
        co_await flow;
        break;
    }
    case ElAction::rename: {
        auto flow = renameFlow(alive, hooks, subscriber);
        co_await flow;
        break;
    }
    // The flow tells locking from unlocking by the address alone: an empty one removes the lock,
    // so the unlock entry passes an empty string even when the current device is known.
    case ElAction::unlock:
    case ElAction::lock: {
        auto flow
            = deviceLockFlow(alive, hooks, subscriber, entries[at] == ElAction::lock ? options.currentMac : QString());
        co_await flow;
        break;
    }
    // One flow for both directions; true reactivates, false suspends.
    case ElAction::reactivate:
    case ElAction::suspend: {
        auto flow = suspendFlow(alive, hooks, subscriber, entries[at] == ElAction::reactivate);
        co_await flow;
        break;
    }
    case ElAction::openPage:
        options.openPage();
        break;
    }
}

// Takes the hooks and, when the caller named none, the controller from the scope; a controller
// already set in the options is kept.
QCoro::Task<> openElSubscriberActions(
    QWidget* context, ProviderScope& scope, ElSubscriber subscriber, ElActionsOptions options)
{
    if (!options.controller)
        options.controller = elControllerOf(scope);
    auto opening = openElSubscriberActions(context, elSalesHooksOf(scope), std::move(subscriber), std::move(options));
    co_await opening;
}

// Refills from the balance through the deposit charge sheet. The sheet receives the cost lookup
// and the refill as functions and calls them itself, so nothing is charged by preparing it here.
// After a sale the debt step follows, but only while the context exists; the result reports the
// sale either way.
QCoro::Task<bool> refillSubscriber(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber,
    std::optional<JsonObject> detail, AppController* controller)
{
    QPointer<QWidget> alive(context);
    QPointer<AppController> controllerAlive(controller);
    // Taken before the first await, so the time handed to addDebtAfterSale is never later than the
    // sale itself, however long the sheet stays open.
    const QDateTime saleTime = appClock().now();
    EarthlinkSession* session = sessionOf(hooks);
    std::shared_ptr<EarthlinkClient> client = clientOf(hooks);
    if (!session || !client)
        co_return false;
    // Finds the plan's index from the subscriber, the detail and the session's plans; it may find
    // none. The session is only used up to here, before the first await, so its raw pointer isn't
    // kept across one.
    const std::optional<qint64> index = accountIndexFor(subscriber, detail, session->state().accountTypes);
    ElChargeSetup setup;
    setup.title = pick(u"تجديد الاشتراك"_s, u"Refill subscription"_s);
    setup.rows = {{pick(u"المشترك"_s, u"Subscriber"_s),
                      subscriber.displayName.isEmpty() ? subscriber.userId : subscriber.displayName},
        {pick(u"اسم المستخدم"_s, u"Username"_s), subscriber.userId},
        {pick(u"الباقة"_s, u"Plan"_s), subscriber.accountName.isEmpty() ? u"—"_s : subscriber.accountName},
        {pick(u"ينتهي الآن"_s, u"Expires now"_s), formatElDate(subscriber.expiresAt, true)}};
    // Without an index there is no plan to ask the price of, so the sheet is set up without a cost
    // function; the refill itself doesn't depend on it.
    if (index)
        setup.cost = [client, account = *index]() { return fetchAccountCost(client, account); };
    setup.confirmLabel = pick(u"تجديد"_s, u"Refill"_s);
    const QString username = subscriber.userId;
    // The password arrives as an argument when the sheet runs the action; this flow neither asks
    // for it nor stores it.
    setup.action = [client, username](QString password) { return refillFromBalance(client, username, password); };
    auto charging = showDepositChargeSheet(context, hooks, std::move(setup));
    const bool sold = co_await charging;
    if (sold && alive) {
        auto recording = addDebtAfterSale(alive, hooks, saleTime, username, controllerAlive);
        co_await recording;
    }
    co_return sold;
}

// The registered service carries out the whole refill and answers whether it happened; this flow
// adds only the debt step after it.
QCoro::Task<bool> refillWithCard(
    QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber, AppController* controller)
{
    QPointer<QWidget> alive(context);
    QPointer<AppController> controllerAlive(controller);
    const QDateTime saleTime = appClock().now();
    // Looked up again although the menu already hides the entry without the service, because this
    // flow can also be called on its own. The shared pointer keeps the service alive during the
    // refill.
    const std::shared_ptr<ElCardRefill> card = findService<ElCardRefill>();
    if (!card)
        co_return false;
    auto refilling = card->refill(context, hooks, subscriber);
    const bool refilled = co_await refilling;
    if (!refilled || !alive)
        co_return false;
    auto recording = addDebtAfterSale(alive, hooks, saleTime, subscriber.userId, controllerAlive);
    co_await recording;
    co_return true;
}

// Needs no QPointer of its own: the first await on a widget is inside confirmThen, which guards
// the context itself.
QCoro::Task<bool> confirmExtend24h(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber)
{
    std::shared_ptr<EarthlinkClient> client = clientOf(hooks);
    if (!client)
        co_return false;
    const qint64 index = subscriber.userIndex;
    auto flow = confirmThen(
        context, hooks, appColors().amber, Icon::timer, pick(u"تمديد 24 ساعة؟"_s, u"Extend 24 hours?"_s),
        pick(u"سيُمدَّد "_s + shownName(subscriber) + u" يوماً واحداً في إيرثلنك."_s,
            quotedUser(subscriber) + u" will be extended by one day at Earthlink."_s),
        pick(u"تمديد"_s, u"Extend"_s), [client, index]() { return extendSubscriber24h(client, index); },
        pick(u"تم التمديد 24 ساعة"_s, u"Extended by 24 hours"_s));
    co_return co_await flow;
}

// Two steps before anything is sent: the choice of plan, then a confirmation that names the old
// and the new one. Leaving either ends with false and no request.
QCoro::Task<bool> changePlanFlow(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber)
{
    QPointer<QWidget> alive(context);
    EarthlinkSession* session = sessionOf(hooks);
    std::shared_ptr<EarthlinkClient> client = clientOf(hooks);
    if (!session || !client)
        co_return false;
    QList<ElAccountType> offered;
    // The current plan is left out by name, ignoring case: for a subscriber on "Gold", a plan
    // listed as "GOLD" isn't offered. If that leaves nothing, the picker opens with its text for
    // an empty list.
    const QString current = subscriber.accountName.toLower();
    for (const ElAccountType& plan : session->state().accountTypes)
        if (plan.accountName.toLower() != current)
            offered.append(plan);
    // No selected index is passed, since the current plan isn't among the rows; the subtitle names
    // it instead, when its name is known.
    auto picking = showPlanPicker(context, offered,
        pick(u"باقة جديدة لـ "_s, u"New plan for "_s) + wrappedUser(subscriber), std::nullopt,
        subscriber.accountName.isEmpty() ? QString()
                                         : pick(u"الباقة الحالية: "_s, u"Current plan: "_s) + subscriber.accountName);
    const std::optional<ElAccountType> chosen = co_await picking;
    if (!chosen || !alive)
        co_return false;
    const qint64 index = subscriber.userIndex;
    const QString username = subscriber.userId;
    // The request is built from copies of the plan's and the subscriber's values, so a refresh
    // that replaces the session's plans while the question is open can't change what is sent.
    const qint64 account = chosen->accountIndex;
    auto flow = confirmThen(
        alive, hooks, appColors().amber, Icon::swapHoriz, pick(u"تغيير الباقة؟"_s, u"Change plan?"_s),
        pick(quotedUser(subscriber) + u" سينتقل من "_s + subscriber.accountName + u" إلى "_s + chosen->accountName
                + u". تسمح إيرثلنك بذلك في أوقات معيّنة وقد تحتسب الفرق."_s,
            quotedUser(subscriber) + u" moves from "_s + subscriber.accountName + u" to "_s + chosen->accountName
                + u". Earthlink allows it at certain times and may charge the difference."_s),
        pick(u"تغيير"_s, u"Change"_s),
        [client, index, username, account]() { return changeSubscriberPlan(client, index, username, account); },
        pick(u"تم تغيير الباقة إلى "_s, u"Plan changed to "_s) + chosen->accountName);
    co_return co_await flow;
}

// Asks for the new password, then for a confirmation, then sends it. The confirmation names the
// kind of password and the subscriber but doesn't repeat the new password.
QCoro::Task<bool> changePasswordFlow(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber, ElPasswordKind kind)
{
    QPointer<QWidget> alive(context);
    std::shared_ptr<EarthlinkClient> client = clientOf(hooks);
    if (!client)
        co_return false;
    const bool account = kind == ElPasswordKind::account;
    // The last argument makes the field left to right, as passwords are typed even in the Arabic
    // interface. askText gives back trimmed text, or nothing when it is empty, so an empty
    // password isn't sent.
    auto asking = askText(context,
        account ? pick(u"تغيير كلمة مرور الحساب"_s, u"Change account password"_s)
                : pick(u"تغيير كلمة مرور الراوتر"_s, u"Change router password"_s),
        pick(u"كلمة المرور الجديدة"_s, u"New password"_s), QString(), true);
    const std::optional<QString> next = co_await asking;
    if (!next || !alive)
        co_return false;
    const qint64 index = subscriber.userIndex;
    const QString username = subscriber.userId;
    const QString password = *next;
    auto flow = confirmThen(
        alive, hooks, appColors().amber, Icon::key,
        pick(u"تغيير "_s + passwordName(kind, true) + u"؟"_s, u"Change "_s + passwordName(kind, false) + u"?"_s),
        pick(u"ستتغيّر "_s + passwordName(kind, true) + u" للمشترك "_s + wrappedUser(subscriber) + u"."_s,
            wrappedUser(subscriber) + u"'s "_s + passwordName(kind, false) + u" will change."_s),
        pick(u"تغيير"_s, u"Change"_s),
        [client, index, username, password, kind]() {
            return changeSubscriberPassword(client, index, username, password, kind);
        },
        pick(u"تم تغيير "_s + passwordName(kind, true), u"Password changed"_s));
    co_return co_await flow;
}

// The one change in this menu's flows that goes to runElAction straight from the text dialog,
// without a confirmation.
QCoro::Task<bool> renameFlow(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber)
{
    QPointer<QWidget> alive(context);
    std::shared_ptr<EarthlinkClient> client = clientOf(hooks);
    if (!client)
        co_return false;
    auto asking = askText(
        context, pick(u"اسم العرض"_s, u"Display name"_s), pick(u"الاسم"_s, u"Name"_s), subscriber.displayName);
    const std::optional<QString> name = co_await asking;
    // An unchanged name ends the flow without a request. The text was already trimmed, so for the
    // name "Ali" an entry of " Ali " counts as unchanged.
    if (!name || !alive || *name == subscriber.displayName)
        co_return false;
    const qint64 index = subscriber.userIndex;
    const QString next = *name;
    auto running = runElAction(
        alive, hooks, [client, index, next]() { return updateSubscriber(client, index, displayNameChange(next)); },
        pick(u"تم تغيير الاسم"_s, u"Name changed"_s));
    co_return co_await running;
}

// `mac` carries the direction: an address locks the subscriber to that device, an empty string
// removes the lock. The question, the button, the success text and the request all follow from it,
// so they can't disagree.
QCoro::Task<bool> deviceLockFlow(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber, QString mac)
{
    std::shared_ptr<EarthlinkClient> client = clientOf(hooks);
    if (!client)
        co_return false;
    const qint64 index = subscriber.userIndex;
    const bool locking = !mac.isEmpty();
    auto flow = confirmThen(
        context, hooks, appColors().amber, locking ? Icon::lock : Icon::lockOpen,
        locking ? pick(u"قفل على الجهاز الحالي؟"_s, u"Lock to the current device?"_s)
                : pick(u"إزالة قفل الجهاز؟"_s, u"Remove the device lock?"_s),
        locking ? pick(quotedUser(subscriber) + u" سيعمل فقط على الجهاز "_s + leftToRightIsolated(mac) + u"."_s,
            quotedUser(subscriber) + u" will only work on the device "_s + leftToRightIsolated(mac) + u"."_s)
                : pick(quotedUser(subscriber) + u" سيعمل على أي جهاز."_s,
                    quotedUser(subscriber) + u" will work on any device."_s),
        locking ? pick(u"قفل"_s, u"Lock"_s) : pick(u"إلغاء القفل"_s, u"Unlock"_s),
        [client, index, mac]() { return updateSubscriber(client, index, deviceLockChange(mac)); },
        locking ? pick(u"تم القفل على الجهاز"_s, u"Locked to the device"_s)
                : pick(u"تمت إزالة القفل"_s, u"Lock removed"_s));
    co_return co_await flow;
}

// `reactivate` picks the colour, icon, texts and change together. A new text here needs both
// variants, or the question would describe the opposite of what is sent.
QCoro::Task<bool> suspendFlow(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber, bool reactivate)
{
    std::shared_ptr<EarthlinkClient> client = clientOf(hooks);
    if (!client)
        co_return false;
    const qint64 index = subscriber.userIndex;
    auto flow = confirmThen(
        context, hooks, reactivate ? appColors().success : appColors().error,
        reactivate ? Icon::playArrow : Icon::pause,
        reactivate ? pick(u"إعادة التفعيل؟"_s, u"Reactivate?"_s) : pick(u"إيقاف يدوي؟"_s, u"Suspend manually?"_s),
        reactivate
            ? pick(quotedUser(subscriber) + u" سيعمل من جديد."_s, quotedUser(subscriber) + u" will work again."_s)
            : pick(quotedUser(subscriber) + u" سيتوقف عن العمل حتى تعيد تفعيله؛ لا يتغيّر تاريخ الانتهاء."_s,
                quotedUser(subscriber) + u" stops working until you reactivate them; the expiry does not change."_s),
        reactivate ? pick(u"تفعيل"_s, u"Activate"_s) : pick(u"إيقاف"_s, u"Suspend"_s),
        [client, index, reactivate]() { return updateSubscriber(client, index, suspendChange(reactivate)); },
        reactivate ? pick(u"تم التفعيل"_s, u"Activated"_s) : pick(u"تم الإيقاف"_s, u"Suspended"_s));
    co_return co_await flow;
}

// Closes with the trimmed text on Save and with no value on Cancel, which is how askText tells the
// two apart. An empty text may be saved; the dialog doesn't block it, and askText treats it as no
// answer.
ElAskTextDialog::ElAskTextDialog(
    const QString& title, const QString& label, const QString& initial, bool leftToRight, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"elAskText"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(textDirectionOf(languageCodeOf()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 14);
    column->setSpacing(16);
    QLabel* heading = wrappedTextLabel(title, 17, 900, appColors().text, this);
    alignToLanguageStart(heading);
    column->addWidget(heading);
    m_field = new DecoratedTextField(fieldDecoration(label, std::nullopt), this);
    m_field->setObjectName(u"field"_s);
    m_field->setText(initial);
    if (leftToRight)
        m_field->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(m_field);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    actions->addStretch(1);
    auto* cancel = new DialogTextButton(pick(u"إلغاء"_s, u"Cancel"_s), this);
    cancel->setObjectName(u"cancel"_s);
    connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    actions->addWidget(cancel);
    auto* save = new GradientButton(pick(u"حفظ"_s, u"Save"_s), this);
    save->setObjectName(u"save"_s);
    save->setButtonHeight(44);
    connect(save, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(m_field->text().trimmed())); });
    // Enter clicks the button rather than closing the route itself, so both ways share the
    // trimming and the result.
    connect(m_field->lineEdit(), &QLineEdit::returnPressed, save, &QAbstractButton::click);
    m_save = save;
    actions->addWidget(save);
    column->addLayout(actions);
    // The focus is set from the event loop, after the constructor has returned, because the dialog
    // isn't on screen yet at this point. The line edit is also the timer's context object, so the
    // call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, m_field->lineEdit(), [edit = m_field->lineEdit()] { edit->setFocus(); });
}

void ElAskTextDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), style::kDialogRadius, style::kDialogRadius);
    p.fillPath(shape, appColors().surface);
}

// Nothing is returned for Cancel, for a dismissed dialog and for text that is empty after
// trimming, so callers have a single case to handle and can rely on a value being non-empty.
QCoro::Task<std::optional<QString>> askText(
    QWidget* context, QString title, QString label, QString initial, bool leftToRight)
{
    auto shown = showAppDialog(context, new ElAskTextDialog(title, label, initial, leftToRight));
    const std::optional<QVariant> answer = co_await shown;
    std::optional<QString> out;
    if (answer && !answer->toString().isEmpty())
        out = answer->toString();
    co_return out;
}

namespace {

// One plan of the list: its tier dot, its name and, when it is the current
// choice, a check.
class PlanChoiceRow final : public QAbstractButton
{
public:
    // Keeps its own copy of the plan, because the row goes on painting long after the
    // constructor's list is gone.
    PlanChoiceRow(const ElAccountType& plan, bool selected, QWidget* parent)
        : QAbstractButton(parent), m_plan(plan), m_selected(selected)
    {
        setObjectName(u"planRow"_s);
        setAccessibleName(plan.accountName);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(48);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The shape stops 2 pixels above the bottom edge; together with the layout's spacing this
        // separates the highlights of neighbouring rows.
        shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 12, 12);
        if (m_selected || isDown())
            p.fillPath(shape, style::withAlpha(c.accent, isDown() ? 0.18 : 0.12));
        // Centred on the 46-pixel shape rather than on the 48-pixel row: the dot starts at (48 -
        // 12) / 2 = 18 and is 10 high, so its middle is at 23.
        const QRect dot = QStyle::visualRect(layoutDirection(), rect(), QRect(12, (height() - 12) / 2, 10, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(planTierColor(m_plan.accountName, !c.light, c.accent));
        p.drawEllipse(dot);
        // Keeps a long name clear of the check. In a selected row 300 wide the text runs from 34
        // to 266 and the check starts at 268; without the check the text may reach 288.
        const int trailing = m_selected ? 34 : 12;
        const QRect text
            = QStyle::visualRect(layoutDirection(), rect(), QRect(34, 0, width() - 34 - trailing, height() - 2));
        p.setPen(c.text);
        p.setFont(appFont(15, 700));
        p.drawText(text, int(Qt::AlignVCenter | Qt::AlignLeading),
            p.fontMetrics().elidedText(m_plan.accountName, Qt::ElideRight, text.width()));
        if (m_selected)
            paintIcon(p,
                QRectF(QStyle::visualRect(layoutDirection(), rect(), QRect(width() - 32, (height() - 20) / 2, 20, 20))),
                Icon::check, c.accent, 20);
    }

private:
    ElAccountType m_plan;
    bool m_selected;
};

} // namespace

// Shows the main plans first and folds the rest under a picker button. Grouping changes the order
// on screen, yet the sheet closes with a position in `plans` as it was passed in, because that is
// the list the caller looks the answer up in.
ElPlanChoiceSheet::ElPlanChoiceSheet(const QList<ElAccountType>& plans, const QString& title, const QString& subtitle,
    std::optional<qint64> selectedIndex, QWidget* parent)
    : QWidget(parent)
{
    const QString lang = languageCodeOf();
    const AppColors& c = appColors();
    setObjectName(u"elPlanChoice"_s);
    setLayoutDirection(textDirectionOf(lang));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 18, 14, 14);
    column->setSpacing(2);
    QLabel* heading = wrappedTextLabel(title, 16.5, 900, c.text, this);
    alignToLanguageStart(heading);
    column->addWidget(heading);
    if (!subtitle.isEmpty()) {
        QLabel* sub = wrappedTextLabel(subtitle, 12.5, 600, c.secondaryText, this);
        alignToLanguageStart(sub);
        column->addWidget(sub);
    }
    column->addSpacing(8);
    // Finds a plan's place in the original list by index and name together. Of two identical
    // entries the first is returned, which stands for the same plan; -1 means not found and is
    // rejected by showPlanPicker.
    const auto position = [&plans](const ElAccountType& plan) {
        for (qsizetype i = 0; i < plans.size(); ++i)
            if (plans[i].accountIndex == plan.accountIndex && plans[i].accountName == plan.accountName)
                return int(i);
        return -1;
    };
    // Captures by reference and so may only be called within this constructor. The click handler
    // it connects outlives that and therefore captures the computed position by value.
    const auto addRow = [&](const ElAccountType& plan, QWidget* into, QVBoxLayout* layout) {
        auto* row = new PlanChoiceRow(plan, selectedIndex && *selectedIndex == plan.accountIndex, into);
        const int at = position(plan);
        // The position belongs to the ungrouped list: a plan passed in as the fourth closes with
        // 3, even if it stands at the top of a group.
        connect(row, &QAbstractButton::clicked, this, [this, at] { closeRoute(this, QVariant(at)); });
        layout->addWidget(row);
    };
    if (plans.isEmpty()) {
        QLabel* none = plainTextLabel(pick(u"لا توجد باقات."_s, u"No plans."_s), 13.5, 600, c.secondaryText, this);
        none->setAlignment(Qt::AlignCenter);
        column->addSpacing(20);
        column->addWidget(none);
        column->addSpacing(20);
        return;
    }
    const ElGroupedPlans grouped = groupEarthlinkPlans(lang, plans);
    for (const ElAccountType& plan : grouped.main)
        addRow(plan, this, column);
    // The number on the picker counts plans, not groups: two groups with 3 and 2 plans show 5.
    int others = 0;
    for (const ElPlanGroup& g : grouped.groups)
        others += int(g.plans.size());
    // Groups without plans count as none, so a list made up of main plans gets no fold at all.
    if (others == 0) {
        column->addStretch(1);
        return;
    }
    column->addSpacing(6);
    m_picker = new PlanPicker(this);
    m_picker->setCount(others);
    column->addWidget(m_picker);
    m_others = new QWidget(this);
    auto* otherColumn = new QVBoxLayout(m_others);
    otherColumn->setContentsMargins(0, 4, 0, 0);
    otherColumn->setSpacing(2);
    for (const ElPlanGroup& g : grouped.groups) {
        QLabel* groupTitle = plainTextLabel(g.title, 12, 800, c.secondaryText, m_others);
        groupTitle->setContentsMargins(12, 8, 12, 2);
        alignToLanguageStart(groupTitle);
        otherColumn->addWidget(groupTitle);
        for (const ElAccountType& plan : g.plans)
            addRow(plan, m_others, otherColumn);
    }
    // Open at once when the current choice is folded away.
    bool selectedFolded = false;
    // Looks through the folded groups only; a choice among the main plans is visible anyway and
    // leaves the fold closed.
    for (const ElPlanGroup& g : grouped.groups)
        for (const ElAccountType& plan : g.plans)
            selectedFolded |= selectedIndex && *selectedIndex == plan.accountIndex;
    m_others->setVisible(selectedFolded);
    m_picker->setExpanded(selectedFolded);
    // The visibility of the container is the only state of the fold, and the button's arrow is set
    // from the same value. The route has to lay its content out again because the sheet's height
    // changes with the fold.
    connect(m_picker, &QAbstractButton::clicked, this, [this] {
        const bool open = !m_others->isVisible();
        m_others->setVisible(open);
        m_picker->setExpanded(open);
        if (auto* route = ModalRoute::of(this))
            route->relayoutContent();
    });
    column->addWidget(m_others);
    column->addStretch(1);
}

// Found by object name through the whole widget tree, so the rows folded away are included.
// Renaming the object in PlanChoiceRow would leave this list empty.
QList<QAbstractButton*> ElPlanChoiceSheet::planRows() const
{
    QList<QAbstractButton*> out;
    for (QAbstractButton* b : findChildren<QAbstractButton*>(u"planRow"_s))
        out.append(b);
    return out;
}

// Turns the sheet's position back into a plan. `plans` is this coroutine's own copy and isn't
// changed while the sheet is open, so the position still fits when the answer comes.
QCoro::Task<std::optional<ElAccountType>> showPlanPicker(
    QWidget* context, QList<ElAccountType> plans, QString title, std::optional<qint64> selectedIndex, QString subtitle)
{
    auto* content = new ElPlanChoiceSheet(plans, title, subtitle, selectedIndex);
    auto showing = showModalBottomSheet(context, inSheet(content, 0.85));
    const std::optional<QVariant> chosen = co_await showing;
    std::optional<ElAccountType> out;
    if (chosen && chosen->canConvert<int>()) {
        const int at = chosen->toInt();
        // Filters out the -1 of a plan that wasn't found as well as any position past the end;
        // both count as no choice.
        if (at >= 0 && at < plans.size())
            out = plans[at];
    }
    co_return out;
}

// Only shows the card; no password is requested here. The card gets one request function for each
// kind of password and decides itself when to call it.
QCoro::Task<> showPasswordsSheet(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber)
{
    const std::shared_ptr<EarthlinkClient> client = clientOf(hooks);
    // Builds the function for one kind. Without a client it returns an empty one, so the card can
    // open but has nothing to call. Client and subscriber are captured by value because the card
    // keeps the function beyond this call.
    const auto request = [client, subscriber](ElPasswordKind kind) -> ElPasswordsCard::Request {
        if (!client)
            return {};
        return [client, subscriber, kind] {
            return showSubscriberPassword(client, subscriber.userIndex, subscriber.userId, kind);
        };
    };
    auto* card = new ElPasswordsCard(subscriber, request(ElPasswordKind::router), request(ElPasswordKind::account));
    auto showing = showModalBottomSheet(context, inSheet(card, 0.7));
    co_await showing;
}

} // namespace orvex
