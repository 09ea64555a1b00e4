// What the debt card's controls do: confirmations, sheets, the debt operations and their undo
// banners.

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/phone_links.h"
#include "app/base/texts.h"
#include "app/debts/debt_item_title.h"
#include "app/debts/debt_operations.h"
#include "app/debts/debts_api.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/debt_card.h"
#include "app/debts/ui/debt_dialogs.h"
#include "app/debts/ui/debts_style.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/formatting.h"
#include "app/kit/gradient_button.h"
#include "app/kit/in_app_banner_view.h"
#include "app/kit/modal_route.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"
#include "app/maps/located_subscribers.h"
#include "app/maps/subscriber_location.h"
#include "app/maps/ui/subscriber_location_sheet.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/url_launcher.h"
#include "app/routers/ui/collector_guard.h"
#include "app/session/app_controller.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

using style::withAlpha;
namespace ds = debts_style;

// Only a signed-in collector is looked up in the permission map. With no controller, or with no
// user in the state, the answer is true, so a true result does not tell the caller that a session
// exists.
bool isActionPermitted(const AppController* controller, const QString& permission)
{
    if (!controller)
        return true;
    const auto& user = controller->state().user;
    if (!user || !user->isCollector())
        return true;
    return hasPermission(*user, permission);
}

// Inherits the defaults of isActionPermitted: the "show_phone" key matters for a collector alone,
// and a null controller counts as permitted. openOptions uses the answer twice, to build the menu
// and again to act on the choice.
bool mayShowPhone(const AppController* controller)
{
    return isActionPermitted(controller, u"show_phone"_s);
}

namespace {

// A late operation is sent when its banner closes; if the same operation of this debtor still
// runs then, it waits for it instead of being dropped by the busy key.
void commitWhenFree(QPointer<AppController> controller, const QString& busyKey, std::function<void()> commit)
{
    // The commit runs from a banner that can outlive the controller. The pointer is guarded, so in
    // that case nothing is sent.
    if (!controller)
        return;
    // With the key free the commit runs at once, inside this call. Otherwise it is put off until
    // the notifier reports a change that leaves the key free.
    if (!debtsOf(controller->registry()).isBusy(busyKey)) {
        commit();
        return;
    }
    // The handler must disconnect itself, but its handle exists only once connect() has returned.
    // The shared pointer is captured first and filled afterwards, so both sides see the same
    // handle. Using the controller as context object lets Qt drop the connection when the
    // controller is destroyed.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&debtsOf(controller->registry()), &DebtsNotifier::changed, controller,
        [controller, busyKey, commit, connection] {
            // The signal is not tied to one key, so a change that leaves this key busy is passed
            // over and the handler stays connected for the next one.
            if (!controller || debtsOf(controller->registry()).isBusy(busyKey))
                return;
            // Disconnect before committing: if the commit itself makes the notifier emit changed,
            // a handler still connected could run the same commit a second time.
            QObject::disconnect(*connection);
            commit();
        });
}

QString fmt(qint64 amount)
{
    return formatThousands(amount);
}

// A two-answer dialog with its own labels: false for the first (and for a dismissal), true for
// the second.
QCoro::Task<bool> askDebtQuestion(
    QWidget* context, QColor color, Icon icon, QString title, QString text, QString backLabel, QString confirmLabel)
{
    // Mind the argument order: the dialog takes the text before the title and the confirm label
    // before the back label, the reverse of this function's own parameters. All four are strings,
    // so the compiler will not notice a swap.
    auto* dialog = new ConfirmDialog(color, icon, text, title, confirmLabel, backLabel);
    // The dialog is created without a parent and so would start with the application's direction;
    // the direction of the widget that asks is copied over instead.
    if (context)
        dialog->setLayoutDirection(context->layoutDirection());
    // The dialog is also the context object, so the connection ends with it. Closing the route
    // with the answer is what lets the co_await below finish.
    QObject::connect(dialog, &ConfirmDialog::answered, dialog,
        [dialog](bool confirmed) { closeRoute(dialog, QVariant(confirmed)); });
    auto answer = showAppDialog(context, dialog, true, style::kConfirmDialogRadius);
    const auto result = co_await answer;
    co_return result.has_value() && result->toBool();
}

// One row of a DebtMenuSheet. Callers fill it by position and may leave off the trailing fields,
// so a new field belongs at the end, with a default.
struct SheetEntry
{
    // Returned by showDebtMenu when the row is chosen. It must not be empty, because an empty
    // string is how a dismissed menu is reported.
    QString id;
    QString label;
    QColor color;
    Icon icon;
    QString subtitle; // shown under the label, left to right
    // A disabled row stays visible in the secondary text colour, for both icon and label, and its
    // button emits no click, so its id can never come back as the choice.
    bool enabled = true;
};

// A bottom-sheet menu laid out right to left: a handle and one row per entry; closes with the
// entry's id.
class DebtMenuSheet final : public QWidget
{
public:
    explicit DebtMenuSheet(const QList<SheetEntry>& entries, QWidget* parent = nullptr) : QWidget(parent)
    {
        // Fixed here rather than taken from the context, so the menu keeps this layout in every
        // language.
        setLayoutDirection(Qt::RightToLeft);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 10, 16, 18);
        column->setSpacing(6);
        auto* handle = new QWidget;
        // The handle has no paint code of its own: auto-fill paints its 40 by 4 area with the
        // palette's Window colour, which is set to the border colour below.
        handle->setFixedSize(40, 4);
        handle->setAutoFillBackground(true);
        QPalette pal = handle->palette();
        pal.setColor(QPalette::Window, appColors().border);
        handle->setPalette(pal);
        column->addWidget(handle, 0, Qt::AlignHCenter);
        column->addSpacing(8);
        for (const SheetEntry& e : entries) {
            auto* row = new QPushButton;
            // The name carries the id, for example "entry:edit", so that a row can be found with
            // findChild without relying on its translated label.
            row->setObjectName(u"entry:"_s + e.id);
            row->setEnabled(e.enabled);
            row->setCursor(Qt::PointingHandCursor);
            row->setFlat(true);
            // A QPushButton works out its size hint from its own text and icon, not from a layout
            // placed on it. The height is therefore set by hand: 48 for a label alone, 60 when a
            // subtitle adds a second line.
            row->setMinimumHeight(e.subtitle.isEmpty() ? 48 : 60);
            auto* inner = new QHBoxLayout(row);
            inner->setContentsMargins(12, 6, 12, 6);
            auto* icon = new IconLabel(e.icon, 22);
            icon->setColor(e.enabled ? e.color : appColors().secondaryText);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto* label = new QLabel(e.label);
            label->setTextFormat(Qt::PlainText);
            label->setFont(appFont(14, 700));
            QPalette lp = label->palette();
            lp.setColor(QPalette::WindowText, e.enabled ? e.color : appColors().secondaryText);
            label->setPalette(lp);
            texts->addWidget(label);
            if (!e.subtitle.isEmpty()) {
                auto* sub = new QLabel(e.subtitle);
                // A QLabel guesses by default whether its text is rich text. Plain text is forced
                // on these labels so that data holding "<" or "&" is shown exactly as it is.
                sub->setTextFormat(Qt::PlainText);
                sub->setLayoutDirection(Qt::LeftToRight);
                sub->setFont(appFont(12));
                QPalette sp = sub->palette();
                sp.setColor(QPalette::WindowText, appColors().secondaryText);
                sub->setPalette(sp);
                texts->addWidget(sub);
            }
            inner->addWidget(icon);
            inner->addLayout(texts, 1);
            // The click comes long after this loop, and the list of entries need not live that
            // long. The lambda therefore keeps its own copy of the id instead of a reference to
            // the entry.
            const QString id = e.id;
            connect(row, &QPushButton::clicked, this, [this, id] { closeRoute(this, QVariant(id)); });
            column->addWidget(row);
        }
    }
};

// Turns the route's result into a plain string: the id of the chosen row, or an empty string when
// the sheet closed without a choice. Callers test for the empty string before they compare ids.
QCoro::Task<QString> showDebtMenu(QWidget* context, QList<SheetEntry> entries)
{
    auto* sheet = new DebtMenuSheet(entries);
    auto* frame = new BottomSheetFrame(QColor(), 22);
    frame->setContent(sheet);
    auto shown = showModalBottomSheet(context, frame);
    const auto result = co_await shown;
    co_return result ? result->toString() : QString();
}

// A best-effort opener: an invalid URL, a platform without a launcher or a link it cannot open all
// end quietly, and the caller is not told whether anything opened.
QCoro::Task<> openLink(QUrl url)
{
    UrlLauncher* launcher = pluginRegistry().find<UrlLauncher>();
    if (!url.isValid() || !launcher || !launcher->canOpen(url))
        co_return;
    // Both the call and the await stand inside the try block, so a failure thrown when the launch
    // starts and one delivered later are swallowed alike.
    try {
        auto open = launcher->open(url, LaunchMode::ExternalApplication);
        co_await open;
    } catch (...) { }
}

// The payment confirmation sheet's content.
class DebtConfirmSheet final : public QWidget
{
public:
    // Builds one column: handle, title, debtor, amount, message and buttons. The debtor and amount
    // boxes are bare widgets here; their backgrounds are drawn by paintEvent, which finds them by
    // object name.
    DebtConfirmSheet(qint64 amount, const Debtor& debtor, const QString& message, const QString& title,
        const QString& totalLabel, Icon icon)
    {
        const AppColors& c = appColors();
        const QColor green = ds::payGreen();
        setLayoutDirection(Qt::RightToLeft);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(18, 10, 18, 18);
        column->setSpacing(12);
        auto* handle = new QWidget;
        handle->setFixedSize(40, 4);
        handle->setAutoFillBackground(true);
        QPalette hp = handle->palette();
        hp.setColor(QPalette::Window, c.border);
        handle->setPalette(hp);
        column->addWidget(handle, 0, Qt::AlignHCenter);

        auto* head = new QHBoxLayout;
        auto* iconLabel = new IconLabel(icon, 22);
        iconLabel->setColor(green);
        iconLabel->setFixedSize(40, 40);
        auto* titleLabel = new QLabel(title);
        titleLabel->setTextFormat(Qt::PlainText);
        titleLabel->setFont(appFont(16, 800));
        head->addWidget(iconLabel);
        head->addWidget(titleLabel, 1);
        column->addLayout(head);

        auto* who = new QWidget;
        // paintEvent looks this box up by the same name. Change it in one place only and the box
        // loses its frame without any error.
        who->setObjectName(u"confirmDebtor"_s);
        auto* whoRow = new QHBoxLayout(who);
        whoRow->setContentsMargins(12, 10, 12, 10);
        auto* avatar = new DebtAvatar;
        avatar->setName(debtorAvatarName(debtor));
        auto* names = new QVBoxLayout;
        auto* name = new QLabel(isolatedName(debtorName(debtor)));
        name->setTextFormat(Qt::PlainText);
        name->setWordWrap(true);
        name->setFont(appFont(14, 800));
        names->addWidget(name);
        // The user name gets its own line only when there is a display name that differs from it.
        // With an empty display name, or one equal to the user name, the box keeps a single line.
        if (!debtor.displayName.isEmpty() && debtor.displayName != debtor.username) {
            auto* user = new QLabel(debtor.username);
            user->setTextFormat(Qt::PlainText);
            user->setLayoutDirection(Qt::LeftToRight);
            user->setFont(appFont(12));
            names->addWidget(user);
        }
        whoRow->addWidget(avatar);
        whoRow->addLayout(names, 1);
        column->addWidget(who);

        auto* amountBox = new QWidget;
        amountBox->setObjectName(u"confirmAmount"_s);
        auto* amountColumn = new QVBoxLayout(amountBox);
        amountColumn->setContentsMargins(14, 12, 14, 12);
        // An empty label leaves the line out altogether, so no blank row stands above the amount.
        // payItem passes the item's title here and payAll a label for the whole total.
        if (!totalLabel.isEmpty()) {
            auto* total = new QLabel(totalLabel);
            total->setTextFormat(Qt::PlainText);
            total->setAlignment(Qt::AlignCenter);
            total->setWordWrap(true);
            total->setFont(appFont(12, 600));
            amountColumn->addWidget(total);
        }
        auto* amountLabel = new QLabel(fmt(amount) + u"  "_s + translate("currency_symbol"));
        amountLabel->setObjectName(u"amountText"_s);
        amountLabel->setLayoutDirection(Qt::LeftToRight);
        amountLabel->setAlignment(Qt::AlignCenter);
        amountLabel->setFont(appFont(30, 900));
        QPalette ap = amountLabel->palette();
        ap.setColor(QPalette::WindowText, green);
        amountLabel->setPalette(ap);
        amountColumn->addWidget(amountLabel);
        column->addWidget(amountBox);

        auto* messageLabel = new QLabel(message);
        messageLabel->setTextFormat(Qt::PlainText);
        messageLabel->setWordWrap(true);
        messageLabel->setAlignment(Qt::AlignCenter);
        // The sheet around it is always laid out right to left, so the message gets a direction of
        // its own that follows the app's language: right to left for "ar", left to right for the
        // rest.
        messageLabel->setLayoutDirection(languageCodeOf() == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        messageLabel->setFont(appFont(13));
        column->addWidget(messageLabel);

        auto* buttons = new QHBoxLayout;
        auto* cancel = new QPushButton(translate("cancel"));
        cancel->setObjectName(u"cancel"_s);
        cancel->setMinimumHeight(48);
        cancel->setCursor(Qt::PointingHandCursor);
        auto* confirm = new GradientButton(translate("confirm"));
        confirm->setObjectName(u"confirm"_s);
        confirm->setColors(QList<QColor>{green, style::mixColors(green, Qt::black, 0.18)});
        confirm->setIconGlyph(Icon::check);
        confirm->setButtonHeight(48);
        // Both buttons close the route with an explicit bool. A sheet dismissed in another way may
        // carry no value, and showDebtConfirmSheet reads that as false too, so only the confirm
        // button yields true.
        connect(cancel, &QPushButton::clicked, this, [this] { closeRoute(this, QVariant(false)); });
        connect(confirm, &QAbstractButton::clicked, this, [this] { closeRoute(this, QVariant(true)); });
        // The stretch factors 1 and 2 share out the row: of 300 free pixels cancel is offered 100
        // and confirm 200.
        buttons->addWidget(cancel, 1);
        buttons->addWidget(confirm, 2);
        column->addLayout(buttons);
    }

protected:
    // Draws the frames of the two boxes from their parent. Qt paints a widget before its children,
    // so the labels land on top, and since the boxes are direct children their geometry() is
    // already in this painter's coordinates.
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (auto* who = findChild<QWidget*>(u"confirmDebtor"_s)) {
            p.setPen(QPen(c.border, 1));
            p.setBrush(withAlpha(c.text, c.light ? 0.03 : 0.06));
            p.drawRoundedRect(QRectF(who->geometry()), 14, 14);
        }
        if (auto* box = findChild<QWidget*>(u"confirmAmount"_s)) {
            const QColor green = ds::payGreen();
            // The gradient runs corner to corner across the amount box, from 16% green at the top
            // left to 6% at the bottom right, so it has to be rebuilt from the box's current
            // geometry on each paint.
            QLinearGradient g(QRectF(box->geometry()).topLeft(), QRectF(box->geometry()).bottomRight());
            g.setColorAt(0, withAlpha(green, 0.16));
            g.setColorAt(1, withAlpha(green, 0.06));
            p.setPen(QPen(withAlpha(green, 0.3), 1));
            p.setBrush(g);
            p.drawRoundedRect(QRectF(box->geometry()), 16, 16);
        }
    }
};

// A card command that went through reloads the debts; one that did not shows why.
void settleCardCommand(AppController& controller, const CommandResult& result)
{
    // The reload is started and not awaited, so the calling coroutine ends without learning how it
    // went. On failure nothing is reloaded and the debts stay as they were shown.
    if (result.isSuccess())
        detach(debtsOf(controller.registry()).refreshDebts(false));
    else
        showToast(result.error().message, ToastType::error);
}

} // namespace

// The amount is passed apart from the debtor because it need not be the debtor's total: payItem
// gives the amount of one item, payAll the whole debt. A dismissed sheet has no result and counts
// as not confirmed.
QCoro::Task<bool> showDebtConfirmSheet(
    QWidget* context, qint64 amount, Debtor debtor, QString message, QString title, QString totalLabel, Icon icon)
{
    auto* content = new DebtConfirmSheet(amount, debtor, message, title, totalLabel, icon);
    auto* frame = new BottomSheetFrame(debts_style::sheetColor(), 24);
    frame->setContent(content);
    auto shown = showModalBottomSheet(context, frame);
    const auto result = co_await shown;
    co_return result.has_value() && result->toBool();
}

// Pays one item. The payment is started as soon as it is confirmed, and the banner offers to undo
// it; this is the opposite of the edit, add, partial and full-payment banners, whose operation
// starts only when the banner closes.
QCoro::Task<> DebtListEntry::payItem(DebtItem item)
{
    // The card can be deleted while a sheet is open, and the coroutine would then resume with a
    // dangling `this`. The guarded pointers are tested after the await, and what is needed later
    // is copied into locals beforehand.
    QPointer<DebtListEntry> self(this);
    QPointer<AppController> controller = m_controller;
    // A true result from the guard means the collector may not do this, so the coroutine stops
    // before any sheet appears.
    if (!controller || controller->guardCollectorPermission(u"pay_items"_s))
        co_return;
    const bool collector = isCollector();
    // A copy, because setDebtor or rebind can replace m_debtor while the sheet is open. The
    // payment must go to the debtor the user saw and confirmed.
    const Debtor debtor = m_debtor;
    const QString u = debtor.username;
    const QString name = debtorName(debtor);
    const QString lang = language();
    const QString label = debtItemTitle(lang, item, controller->state().isPanelDebts());
    const bool monthly = item.type == u"monthly";
    QString message = appText(lang, "confirm_single_debt_payment_message");
    message.replace(u"%item"_s, label);
    message.replace(u"%name"_s, isolatedName(name));
    auto asking = showDebtConfirmSheet(this, item.amountFull, debtor, message,
        appText(lang, "confirm_single_debt_payment_title"), label, monthly ? Icon::calendarToday : Icon::receipt);
    const bool confirmed = co_await asking;
    // The card itself is not required here: once confirmed, the payment goes ahead even if the
    // list has dropped this card, as long as the controller lives and there is a root navigator.
    if (!confirmed || !controller || (!self && !rootNavigator()))
        co_return;
    // Read once and captured by the undo callback, so that an undo goes to the same router as the
    // payment even if another router is chosen while the banner is up.
    const QString routerId = controller->state().debtsRouterId();
    const QString paid = appText(lang, "paid") + u" · "_s + isolatedName(name);
    if (monthly) {
        const QString monthKey = item.monthKey.value_or(QString());
        const QString row = item.rowUsername.value_or(QString());
        // The optional fields of the item become empty strings here, so a month without its own
        // row or id is still sent, identified by what remains.
        detach(debtsOf(controller->registry())
                   .markMonthPaid(routerId, u, monthKey, name, row, item.id.value_or(QString())));
        // Collectors get no banner and so no undo from here. For others the key uses the item's
        // id, or the month key when there is none, which keeps the banners of two months of one
        // debtor apart. The empty argument is the commit slot: the payment has already been
        // started.
        if (!collector)
            showUndoBanner(paid, u"month:"_s + u + u':' + item.id.value_or(monthKey), label, {},
                [controller, routerId, u, monthKey, row] {
                    if (controller)
                        detach(debtsOf(controller->registry()).undoMonthPaid(routerId, u, monthKey, row));
                });
        co_return;
    }
    // Every type other than "monthly" is paid as a special debt, which is addressed by its id
    // alone, so an item without one stops here.
    if (!item.id)
        co_return;
    const QString id = *item.id;
    detach(debtsOf(controller->registry()).markSpecialPaid(routerId, u, id, name));
    if (!collector)
        showUndoBanner(
            paid, u"special:"_s + u + u':' + id, label, {},
            [controller, routerId, u, id] {
                if (controller)
                    detach(debtsOf(controller->registry()).undoSpecialPaid(routerId, u, id));
            },
            Icon::receipt, appColors().accent);
}

// Offers edit and delete for one special debt. Both are held back by a banner and sent when it
// closes, and both are limited by the part of the debt that a partial payment already covers.
QCoro::Task<> DebtListEntry::openSpecialDebtMenu(DebtItem item)
{
    QPointer<DebtListEntry> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller || !item.id)
        co_return;
    const QString lang = language();
    auto menu = showDebtMenu(this,
        {{u"edit"_s, appText(lang, "edit_special_debt"), appColors().accent, Icon::edit, {}},
            {u"delete"_s, appText(lang, "delete_special_debt"), ds::dangerRed(), Icon::trash, {}}});
    const QString choice = co_await menu;
    // Unlike payItem, this needs the card to be alive after the menu: m_debtor is read next and
    // `this` becomes the context of the following sheet.
    if (choice.isEmpty() || !self || !controller)
        co_return;
    const Debtor debtor = m_debtor;
    const QString u = debtor.username;
    const QString id = *item.id;
    const QString name = debtorName(debtor);
    // Serves both branches below: it is the lowest amount an edit may set, and from 1 upwards it
    // rules out deletion.
    const qint64 covered = partialCoveredPart(debtor, item);

    if (choice == u"edit") {
        PaymentRequest request;
        request.confirmLabel = appText(lang, "save");
        request.title = appText(lang, "edit_special_debt") + u" · "_s + isolatedName(name);
        request.withNote = true;
        request.initialAmount = item.amountFull;
        const QString note = item.note.value_or(QString());
        // The default note is a stock text, so the field starts empty instead of offering it as
        // something the user typed. The comparison uses the text of the current language.
        request.initialNote = note == appText(lang, "default_special_debt_note") ? QString() : note;
        // The debt may not be edited below what is already paid on it. With 25,000 covered the
        // minimum is 25,000; with 400 covered, or nothing, it is the general minimum of 1,000. The
        // explanation below is attached only in the first case, where the partial payment sets the
        // limit.
        request.minAmount = covered > 1000 ? covered : 1000;
        if (covered > 1000)
            request.minNote = pickByLanguage(lang, u"على المشترك دفعة جزئية لا تكون أكبر من دينه"_s,
                u"the card carries a partial payment, never more than its debt"_s);
        request.maxAmount = 100'000'000;
        request.step = 1000;
        auto asking = askPaymentAmount(this, request);
        const auto result = co_await asking;
        if (!result || !self || !controller)
            co_return;
        const QString routerId = controller->state().debtsRouterId();
        const qint64 amount = result->amount;
        const QString newNote = result->note;
        const QString busyKey = debtkeys::editSpecial(u, id);
        // Nothing is sent yet: the edit is the commit callback and the undo slot is empty, since
        // undoing only means not sending. The key includes the new amount and note, so a second
        // edit to other values is not taken for the first.
        showUndoBanner(
            appText(lang, "edit_special_debt"), busyKey + u':' + QString::number(amount) + u':' + newNote,
            fmt(amount) + u' ' + appText(lang, "currency_symbol"),
            [controller, routerId, amount, id, newNote, u, busyKey] {
                // The inner lambda copies everything because it may wait for the busy key after
                // the outer one is gone. It can use the controller without a test, since
                // commitWhenFree checks it right before each commit.
                commitWhenFree(controller, busyKey,
                    [=] { detach(debtsOf(controller->registry()).editSpecialDebt(routerId, amount, id, newNote, u)); });
            },
            {}, Icon::edit, appColors().accent);
        co_return;
    }
    // An edit can respect the covered part as a minimum, but a deletion would leave the partial
    // payment larger than the debt, so it is refused. The message shows the debtor's whole partial
    // payment, converted from thousands, not just the part on this item.
    if (covered >= 1) {
        const QString partial = fmt(wholeFromThousands(debtor.partialPaidK));
        showToast(pickByLanguage(lang,
                      u"لا يُحذف هذا الدين: على المشترك دفعة جزئية ("_s + partial
                          + u") والدفعة لا تكون أكبر من الدين. ألغِ الدفعة الجزئية أو قلّلها أولاً."_s,
                      u"Not removed: the card carries a partial payment ("_s + partial
                          + u"), never more than its debt. Cancel or reduce the partial first."_s),
            ToastType::warning);
        co_return;
    }
    auto asking = showConfirmDialog(this, ds::dangerRed(), Icon::trash, appText(lang, "confirm_delete_special_debt"),
        appText(lang, "delete_special_debt"), appText(lang, "delete"));
    const bool confirmed = co_await asking;
    if (!confirmed || !self || !controller)
        co_return;
    const QString routerId = controller->state().debtsRouterId();
    const QString note = item.note.value_or(QString());
    const QString title = note.isEmpty() ? appText(lang, "default_special_debt_note") : note;
    const QString busyKey = debtkeys::deleteSpecial(u, id);
    // The busy key alone is enough for this banner: it already names the debtor and the debt, and
    // two deletions of the same debt do not differ in anything else.
    showUndoBanner(
        appText(lang, "delete_special_debt"), busyKey, title,
        [controller, routerId, id, u, busyKey] {
            commitWhenFree(controller, busyKey,
                [=] { detach(debtsOf(controller->registry()).deleteSpecialDebt(routerId, id, u)); });
        },
        {}, Icon::trash, ds::dangerRed());
}

// Answers the move-or-renewal question of an item. Calling it a move means the activation no
// longer counts as a debt, so that answer is confirmed first; the other is sent straight away.
QCoro::Task<> DebtListEntry::answerTransfer(DebtItem item, bool move)
{
    QPointer<DebtListEntry> self(this);
    QPointer<AppController> controller = m_controller;
    // The serial is what identifies the activation to the server, so an item without one has no
    // question to answer.
    if (!controller || !item.transferSerial)
        co_return;
    const QString lang = language();
    if (move) {
        auto asking = askDebtQuestion(this, ds::restoredAmber(), Icon::swapHoriz,
            pickByLanguage(lang, u"نقل بلا دين"_s, u"A move, no debt"_s),
            pickByLanguage(lang, u"هذا التفعيل كان لنقل المشترك فقط، وشهره المستردّ ما زال جارياً، فلن يُحسب ديناً عليه."_s,
                u"This activation only moved the subscriber while the month carried in still ran: it will not count as a debt."_s),
            appText(lang, "back"), pickByLanguage(lang, u"نقل بلا دين"_s, u"No debt"_s));
        const bool confirmed = co_await asking;
        if (!confirmed || !self || !controller)
            co_return;
    }
    // A local of the coroutine, so it lives in the coroutine's frame and is still there when the
    // reply arrives.
    const DebtsApi api(controller->client());
    auto answering = api.answerTransfer(controller->state().activeRouterId, *item.transferSerial, move);
    const CommandResult result = co_await answering;
    // The command has been answered by this point. Only the follow-up, the reload or the error
    // toast, depends on the card and the controller still being there.
    if (!self || !controller)
        co_return;
    settleCardCommand(*controller, result);
}

// Sends the "keep" answer without a question or a banner, in contrast to dropDeletedDebt, which
// confirms first because it cannot be undone.
QCoro::Task<> DebtListEntry::keepDeletedDebt()
{
    QPointer<DebtListEntry> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    const DebtsApi api(controller->client());
    auto keeping = api.hideRefillKeep(controller->state().activeRouterId, m_debtor.username);
    const CommandResult result = co_await keeping;
    if (!self || !controller)
        co_return;
    settleCardCommand(*controller, result);
}

QCoro::Task<> DebtListEntry::dropDeletedDebt()
{
    QPointer<DebtListEntry> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    const QString lang = language();
    const QString name = debtorName(m_debtor);
    // Taken before the question is shown: the card may be given another debtor while the dialog is
    // open, and the drop must hit the one named in its text.
    const QString username = m_debtor.username;
    auto asking = askDebtQuestion(this, ds::dangerRed(), Icon::warning,
        pickByLanguage(lang, u"مشترك محذوف من الساس"_s, u"Deleted at the panel"_s),
        pickByLanguage(lang,
            u"حُذف «"_s + name
                + u"» من لوحة الساس بعد تفعيله. الدين باقٍ كما هو ما لم تحذفه.\n\nحذف الدين من القائمة؟ لا يمكن التراجع."_s,
            u"“"_s + name
                + u"” was deleted at the panel after the activation. The debt stays unless you drop it.\n\nDrop the debt? This cannot be undone."_s),
        pickByLanguage(lang, u"إبقاؤه ديناً"_s, u"Keep the debt"_s), pickByLanguage(lang, u"حذف الدين"_s, u"Drop it"_s));
    const bool confirmed = co_await asking;
    if (!confirmed || !self || !controller)
        co_return;
    const DebtsApi api(controller->client());
    auto dropping = api.hideRefill(controller->state().activeRouterId, username);
    const CommandResult result = co_await dropping;
    if (!self || !controller)
        co_return;
    settleCardCommand(*controller, result);
}

// Asks for an amount and a note, then hands the new debt to a banner that sends it on closing.
// Everything the commit needs is copied out of the debtor, so it does not depend on the card.
QCoro::Task<> DebtListEntry::addSpecialDebt()
{
    QPointer<DebtListEntry> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    const Debtor debtor = m_debtor;
    const QString lang = language();
    const QString name = debtorName(debtor);
    PaymentRequest request;
    request.confirmLabel = appText(lang, "add_debt");
    request.title = appText(lang, "add_special_debt") + u" · "_s + isolatedName(name);
    request.withNote = true;
    request.minAmount = 1000;
    request.step = 1000;
    request.maxAmount = 100'000'000;
    auto asking = askPaymentAmount(this, request);
    const auto result = co_await asking;
    // As in payItem, the card may be gone by now; a live controller and a root navigator are
    // enough to go on.
    if (!result || !controller || (!self && !rootNavigator()))
        co_return;
    const QString routerId = controller->state().debtsRouterId();
    const qint64 amount = result->amount;
    const QString note = result->note;
    // For display only. The note goes to the server as typed, even when empty, and the default
    // text just fills the banner.
    const QString shownNote = note.isEmpty() ? appText(lang, "default_special_debt_note") : note;
    const QString u = debtor.username;
    const QString busyKey = debtkeys::addSpecial(u);
    const QString displayName = debtor.displayName;
    const QString phone = debtor.phoneNumber;
    // Keyed by what is added: a second, different debt during the banner's life is its own.
    showUndoBanner(
        appText(lang, "add_special_debt") + u" · "_s + isolatedName(name),
        busyKey + u':' + QString::number(amount) + u':' + note,
        shownNote + u" — "_s + fmt(amount) + u' ' + appText(lang, "currency_symbol"),
        [controller, routerId, amount, displayName, note, phone, u, busyKey] {
            commitWhenFree(controller, busyKey, [=] {
                detach(debtsOf(controller->registry()).addSpecialDebt(routerId, amount, displayName, note, phone, u));
            });
        },
        {}, Icon::add, appColors().accent);
}

QCoro::Task<> DebtListEntry::payPartial()
{
    QPointer<DebtListEntry> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    const Debtor debtor = m_debtor;
    const QString lang = language();
    const QString name = debtorName(debtor);
    const qint64 owed = debtor.totalDebtFull;
    const qint64 pending = debtsOf(controller->registry()).state().pendingByUser.value(debtor.username, 0);
    // Money already collected but still pending is taken off the limit, so it cannot be paid
    // twice. With 50,000 owed and 20,000 pending, at most 30,000 can be entered, and the limit's
    // label changes to say why. A debtor with nothing pending reads as 0.
    const qint64 left = owed - pending;
    PaymentRequest request;
    request.confirmLabel = appText(lang, "confirm");
    request.title = appText(lang, "partial_payment") + u" · "_s + isolatedName(name);
    request.minAmount = 1000;
    request.step = 1000;
    request.maxAmount = left;
    request.maxLabel = pending <= 0
        ? pickByLanguage(lang, u"الدين المتبقي"_s, u"the debt still owed"_s)
        : pickByLanguage(lang, u"المتبقي بعد التحصيل المنتظر"_s, u"what is left after the pending collection"_s);
    request.owedAmount = owed;
    // The shortcut has to satisfy the same minimum and step as a typed amount: 30,000 left gets
    // the button, 30,500 does not, because it is no multiple of 1,000.
    if (left >= 1000 && left % 1000 == 0)
        request.quickAmounts.append({pickByLanguage(lang, u"كل الدين"_s, u"The whole debt"_s), left});
    auto asking = askPaymentAmount(this, request);
    const auto result = co_await asking;
    QWidget* context = self ? static_cast<QWidget*>(self.data()) : rootNavigator();
    if (!result || !controller || !context)
        co_return;
    const QString routerId = controller->state().debtsRouterId();
    const qint64 amount = result->amount;
    // When the amount equals the oldest debts exactly, the user is offered to settle those
    // instead, and a true result ends the work here. False means there was no match, or the
    // question was declined or dismissed, and the partial payment goes on. A debtor with
    // partialLocked set skips the offer.
    if (!debtor.partialLocked) {
        auto settling = settleOldestInstead(context, debtor, amount, routerId);
        const bool settled = co_await settling;
        if (settled || !controller)
            co_return;
    }
    const QString u = debtor.username;
    const QString busyKey = debtkeys::partial(u);
    showUndoBanner(
        appText(lang, "partial_payment") + u" · "_s + isolatedName(name), busyKey + u':' + QString::number(amount),
        fmt(amount) + u' ' + appText(lang, "currency_symbol"),
        [controller, routerId, u, amount, busyKey] {
            commitWhenFree(controller, busyKey,
                [=] { detach(debtsOf(controller->registry()).applyPartialPayment(routerId, u, amount)); });
        },
        {}, Icon::savings, appColors().accent);
}

// For example, 50,000 against oldest debts of 20,000 and 30,000 lists both and asks whether to
// mark them paid. No match returns false without showing anything, so the caller simply carries
// on.
QCoro::Task<bool> DebtListEntry::settleOldestInstead(QWidget* context, Debtor debtor, qint64 amount, QString routerId)
{
    const QList<DebtItem> taken = oldestItemsMatching(debtor, amount);
    if (taken.isEmpty())
        co_return false;
    QPointer<AppController> controller = m_controller;
    const QString lang = language();
    const bool panel = controller && controller->state().isPanelDebts();
    QStringList lines;
    for (const DebtItem& item : taken)
        lines.append(u"• "_s + debtItemTitle(lang, item, panel) + u" — "_s + fmt(item.amountFull));
    const qsizetype n = taken.size();
    const QString text = pickByLanguage(lang,
        u"المبلغ "_s + fmt(amount) + u" يساوي تماماً "_s
            + (n == 1 ? u"الدين الأقدم"_s : u"أقدم "_s + QString::number(n) + u" ديون"_s) + u":\n"_s + lines.join(u'\n')
            + u"\n\nتسديدها كديون مدفوعة بدل دفعة جزئية؟"_s,
        fmt(amount) + u" is exactly the oldest "_s + (n == 1 ? u"debt"_s : QString::number(n) + u" debts"_s) + u":\n"_s
            + lines.join(u'\n') + u"\n\nSettle them as paid instead of a partial payment?"_s);
    QPointer<QWidget> where(context);
    // The back label here is "partial payment", so the first answer is a real choice: it returns
    // false and the caller continues with the part-payment the user entered.
    auto asking = askDebtQuestion(context, ds::payGreen(), Icon::doneAll,
        pickByLanguage(lang, u"تسديد ديون كاملة؟"_s, u"Settle whole debts?"_s), text, appText(lang, "partial_payment"),
        pickByLanguage(lang, u"تسديد الديون"_s, u"Settle them"_s));
    const bool confirmed = co_await asking;
    if (!confirmed || !controller || (!where && !rootNavigator()))
        co_return false;
    const QString name = debtorName(debtor);
    // Each item is started as its own month payment, so the matched list must hold monthly items.
    // There is no banner for these; the toast below is the only notice.
    for (const DebtItem& item : taken)
        detach(debtsOf(controller->registry())
                   .markMonthPaid(routerId, debtor.username, item.monthKey.value_or(QString()), name,
                       item.rowUsername.value_or(QString()), item.id.value_or(QString())));
    showToast(
        pickByLanguage(lang,
            u"تم تسديد "_s + (n == 1 ? u"دين"_s : QString::number(n) + u" ديون"_s) + u" · "_s + isolatedName(name),
            (n == 1 ? u"One debt"_s : QString::number(n) + u" debts"_s) + u" settled · "_s + isolatedName(name)),
        ToastType::success);
    co_return true;
}

// Pays everything the debtor owes after one confirmation. The operation is held by the banner and
// sent when it closes, once no other full payment of this debtor is running.
QCoro::Task<> DebtListEntry::payAll()
{
    QPointer<DebtListEntry> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    const Debtor debtor = m_debtor;
    const QString lang = language();
    const QString name = debtorName(debtor);
    QString message = appText(lang, "confirm_payment_message");
    message.replace(u"%s"_s, name);
    auto asking = showDebtConfirmSheet(
        this, debtor.totalDebtFull, debtor, message, appText(lang, "full_payment"), payAllTotalLabel(debtor, lang));
    const bool confirmed = co_await asking;
    if (!confirmed || !controller || (!self && !rootNavigator()))
        co_return;
    const QString routerId = controller->state().debtsRouterId();
    const QString u = debtor.username;
    // The confirmed total is captured and sent along, so the amount is the one the user agreed to,
    // not whatever the debt has become by the time the banner closes.
    const qint64 total = debtor.totalDebtFull;
    const QString busyKey = debtkeys::payAll(u);
    showUndoBanner(appText(lang, "full_payment") + u" · "_s + isolatedName(name), busyKey,
        fmt(total) + u' ' + appText(lang, "currency_symbol"),
        [controller, routerId, u, total, busyKey] {
            commitWhenFree(
                controller, busyKey, [=] { detach(debtsOf(controller->registry()).payRemaining(routerId, u, total)); });
        },
        {});
}

QCoro::Task<> DebtListEntry::openOptions()
{
    QPointer<DebtListEntry> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    // The menu can stay open while the card receives new data; the copy ties the choice to the
    // debtor for whom the menu was opened.
    const Debtor debtor = m_debtor;
    const QString lang = language();
    const QString phone = debtor.phoneNumber.trimmed();
    const bool showPhone = mayShowPhone(controller);
    QList<SheetEntry> entries;
    entries.append({u"location"_s, appText(lang, "loc_subscriber_option"), appColors().accent, Icon::locationOn, {}});
    // Without a number the call row is kept but disabled, with a text in place of the number, so
    // the user sees why no call is possible. Without the right to see phones the row is left out
    // entirely.
    if (showPhone)
        entries.append({u"call"_s, appText(lang, "direct_call"), appColors().accent, Icon::phone,
            phone.isEmpty() ? appText(lang, "direct_call_no_phone") : phone, !phone.isEmpty()});
    // Two conditions must hold: the debtor can be toggled at all, and the user has the permission.
    // The row then offers the opposite of the current state, enable for a disabled user and
    // disable for an enabled one.
    if (debtor.toggleAvailable && userHasPermission(controller->state().user, u"toggle_subscriber"_s)) {
        if (debtor.isUserDisabled)
            entries.append({u"toggle"_s, appText(lang, "enable_user"), ds::payGreen(), Icon::lockOpen, {}});
        else
            entries.append({u"toggle"_s, appText(lang, "disable_user"), ds::dangerRed(), Icon::lock, {}});
    }
    if (showPhone && !debtor.phoneNumber.isEmpty())
        entries.append({u"wa"_s, appText(lang, "open_whatsapp"), QColor(0x25, 0xD3, 0x66), Icon::chat, {}});
    auto menu = showDebtMenu(this, entries);
    const QString choice = co_await menu;
    // The card is not tested here because the toggle and the links work without it. Only the
    // location branch uses it as a context, and makes its own check.
    if (choice.isEmpty() || !controller)
        co_return;
    if (choice == u"location") {
        const QString routerId = controller->state().debtsRouterId();
        if (!self || routerId.isEmpty())
            co_return;
        auto showing = showSubscriberLocationSheet(this, *controller, debtor.displayName, debtor.phoneNumber, routerId,
            locationUsernameOf(locatedOf(controller->registry()).located(), routerId, debtor.username),
            debtor.totalDebtFull);
        co_await showing;
    } else if (choice == u"call" && showPhone) {
        // The desktop has no direct-call service: the dialler link, when something can open it.
        auto opening = openLink(phoneCallLink(debtor.phoneNumber));
        co_await opening;
    } else if (choice == u"toggle") {
        // The same call serves both "enable" and "disable": the row's label depends on the state,
        // but its id is "toggle" either way. It starts at once, without a question or a banner.
        detach(debtsOf(controller->registry()).toggleDebtorUser(debtor.username));
    } else if (choice == u"wa" && showPhone) {
        auto opening = openLink(whatsAppChatLink(debtor.phoneNumber));
        co_await opening;
    }
}

} // namespace orvex
