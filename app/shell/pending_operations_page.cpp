/*
 * Shows the operations waiting in the app state's outbox as a list of cards and passes the user's
 * send, delete and "Sync all" requests to the controller. Changes of the app state and of the
 * debts state both end in follow(), which reduces what is shown to one text key and rebuilds
 * title, actions and body when that key differs from the last one. A card is built once from its
 * operation and is replaced rather than updated, so its busy flag is fixed at construction.
 * Deleting goes through a confirmation coroutine that may outlive the card that started it.
 */
#include "app/shell/pending_operations_page.h"

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/debts/debts_notifier.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/elided_label.h"
#include "app/kit/formatting.h"
#include "app/kit/icon_button.h"
#include "app/kit/modal_route.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// One debts key in progress is enough to count as busy, whichever operation it belongs to, so
// follow() can hand the same flag to every card.
bool isBusy(const AppState& state, const DebtsState& debts)
{
    return state.busy || !debts.busyKeys.isEmpty();
}

// The round tinted badge of the operation's kind.
class KindBadge final : public QWidget
{
public:
    KindBadge(Icon icon, QColor color) : m_icon(icon), m_color(std::move(color)) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The disc is the icon's own colour at 14 % opacity, so a single tone decides the look of
        // both.
        p.setBrush(style::withAlpha(m_color, 0.14));
        p.drawEllipse(QRectF(rect()));
        paintIcon(p, QRectF(rect()), m_icon, m_color, 20);
    }

private:
    Icon m_icon;
    QColor m_color;
};

QWidget* smallBadge(const QString& text, const QColor& color)
{
    auto* badge = plainTextLabel(text, 10.5, 800, color);
    badge->setObjectName(u"syncBadge"_s);
    badge->setContentsMargins(8, 1, 8, 1);
    // A plain widget's style sheet background needs this attribute to be painted reliably; the
    // tint below depends on it.
    badge->setAttribute(Qt::WA_StyledBackground);
    // HexArgb keeps the alpha in the colour text. The default name() gives only red, green and
    // blue, and the badge would be filled with the full text colour.
    badge->setStyleSheet(
        u"QLabel{background:%1;border-radius:8px;}"_s.arg(style::withAlpha(color, 0.15).name(QColor::HexArgb)));
    return badge;
}

QWidget* emptyView(const QString& language)
{
    const AppColors& c = appColors();
    auto* box = new QWidget;
    box->setObjectName(u"pendingEmpty"_s);
    auto* column = new QVBoxLayout(box);
    // With one part of stretch above and two below, the group sits higher than the middle: of 300
    // spare pixels, 100 go above it and 200 below.
    column->addStretch(1);
    auto* icon = new IconLabel(Icon::cloudDone, 56);
    icon->setColor(c.success);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    auto* title = plainTextLabel(appText(language, "no_pending_ops"), 16, 800, c.text);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* line = plainTextLabel(appText(language, "no_pending_ops_sub"), 12.5, 500, c.secondaryText);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    column->addStretch(2);
    return box;
}

} // namespace

// Looks the kind up in the registry and turns its tone into a theme colour at the moment of the
// call, so a result kept across a theme change holds the old colour. The label key is passed on as
// a pointer, not copied.
PendingOperationKindStyle pendingOperationKindStyle(const SessionRegistry& registry, const QString& kind)
{
    const AppColors& c = appColors();
    const OutboxKind* known = registry.outboxKind(kind);
    // A kind that is not registered and one registered without an icon share the sync icon and the
    // secondary colour, but the latter keeps its own label. Past this point known is not null.
    if (!known || !known->icon)
        return {Icon::sync, c.secondaryText, known ? known->labelKey : "pending_sync_label"};
    QColor color = c.secondaryText;
    switch (known->tone) {
    case OutboxKind::Tone::success:
        color = c.success;
        break;
    case OutboxKind::Tone::accent:
        color = c.accent;
        break;
    case OutboxKind::Tone::amber:
        color = c.amber;
        break;
    // Neutral keeps the secondary text colour set before the switch.
    case OutboxKind::Tone::neutral:
        break;
    }
    return {Icon(known->icon), color, known->labelKey};
}

// Falls back from the label to the user name, then appends the amount if the arguments hold a
// usable one. A missing, non-numeric, zero or negative amount leaves the name alone on the line.
QString pendingOperationDetail(const PendingOperation& operation)
{
    QString line = isolatedName(operation.label.isEmpty() ? operation.username : operation.label);
    const JsonValue* amount = member(operation.args, "amount_full");
    if (amount && amount->is_number()) {
        // A JSON number is held as a double, a signed or an unsigned integer, so the held form is
        // asked for first and read with its own accessor.
        const double value = amount->is_double() ? amount->as_double()
            : amount->is_int64()                 ? double(amount->as_int64())
                                                 : double(amount->as_uint64());
        // Casting infinity or NaN to an integer is undefined in C++, so those become 0 and are not
        // shown. The cast drops the fraction: 1500.7 counts as 1500, and 0.9 becomes 0 and is left
        // out.
        const qint64 whole = std::isfinite(value) ? qint64(value) : 0;
        if (whole > 0)
            line += u"  •  "_s + formatThousands(whole);
    }
    return line;
}

QString pendingOperationTimeLine(const PendingOperation& operation, const QString& language)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(operation.createdAt).toLocalTime();
    // The English locale keeps Latin digits and AM/PM in every interface language. Five past two
    // in the afternoon of 3 April gives "03/04 • 02:05 PM", in the device's time zone.
    const QString when = QLocale(QLocale::English).toString(at, u"dd/MM • hh:mm AP"_s);
    return when + u"  •  "_s + appText(language, "attempts_label") + u": "_s + QString::number(operation.attempts);
}

// Reads the operation only while constructing and keeps just its id, so the caller's reference
// need not outlive the call.
PendingOperationCard::PendingOperationCard(
    const PendingOperation& operation, bool busy, const QString& language, AppController& controller, QWidget* parent)
    : QWidget(parent), m_operationId(operation.opId)
{
    setObjectName(u"pendingCard_"_s + operation.opId);
    const AppColors& c = appColors();
    const PendingOperationKindStyle kind = pendingOperationKindStyle(controller.registry(), operation.kind);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard;
    card->setPadding(QMargins(12, 10, 8, 10));
    outer->addWidget(card);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    card->contentLayout()->addLayout(row);
    row->addWidget(new KindBadge(kind.icon, kind.color), 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    auto* title = new ElidedLabel(appText(language, kind.labelKey), 1);
    title->setFont(appFont(14, 800));
    // The badge follows the title; a long title gives way to it.
    title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    first->addWidget(title);
    first->addWidget(operation.replaySafe ? smallBadge(appText(language, "auto_sync_badge"), c.success)
                                          : smallBadge(appText(language, "manual_sync_badge"), c.amber),
        0, Qt::AlignVCenter);
    first->addStretch(1);
    texts->addLayout(first);
    auto* detail = new ElidedLabel(pendingOperationDetail(operation), 1);
    detail->setObjectName(u"pendingDetail"_s);
    detail->setFont(appFont(12.5, 600));
    texts->addWidget(detail);
    auto* time = plainTextLabel(pendingOperationTimeLine(operation, language), 11.5, 500, c.secondaryText);
    time->setObjectName(u"pendingTime"_s);
    time->setLayoutDirection(Qt::LeftToRight);
    // The forced left-to-right direction no longer tells which side the line belongs on, so the
    // side is taken from the card's own direction.
    time->setAlignment(layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    texts->addWidget(time);
    row->addLayout(texts, 1);

    auto* send = new IconButton(Icon::send, 20);
    send->setObjectName(u"sendNowButton"_s);
    send->setToolTip(appText(language, "retry_now"));
    send->setColor(c.accent);
    send->setEnabled(!busy);
    send->setMirroredInRtl(true);
    auto* remove = new IconButton(Icon::trash, 20);
    remove->setObjectName(u"deleteButton"_s);
    remove->setToolTip(appText(language, "delete"));
    remove->setColor(c.error);
    remove->setEnabled(!busy);
    row->addWidget(send, 0, Qt::AlignVCenter);
    row->addWidget(remove, 0, Qt::AlignVCenter);
    m_send = send;
    m_delete = remove;

    // The click handlers hold a guarded pointer and a copy of the id, because a click comes long
    // after the constructor's references have ended.
    QPointer<AppController> guard(&controller);
    const QString id = operation.opId;
    connect(send, &QAbstractButton::clicked, this, [guard, id] {
        if (guard)
            detach(guard->sendPendingOperationNow(id));
    });
    // The question is attached to the window and not to the card, since follow() may replace the
    // card while the dialog is open.
    connect(remove, &QAbstractButton::clicked, this, [this, guard, id] {
        if (guard)
            detach(deletePendingOperation(window(), *guard, id));
    });
}

// The id is taken by value because the coroutine still needs it after the wait, when a caller's
// string may be gone.
QCoro::Task<> deletePendingOperation(QWidget* context, AppController& controller, QString operationId)
{
    QPointer<AppController> guard(&controller);
    const QString language = controller.state().displayLanguage();
    auto confirmCall
        = showConfirmDialog(context, appColors().error, Icon::trash, appText(language, "delete_pending_op_body"),
            appText(language, "delete_pending_op_title"), appText(language, "delete"));
    const bool confirmed = co_await confirmCall;
    // The controller can be destroyed while the dialog is open, so the guard is tested after the
    // wait, not before.
    if (!confirmed || !guard)
        co_return;
    guard->deletePendingOperation(operationId);
}

PendingOperationsScreen::PendingOperationsScreen(AppController& controller, QWidget* parent)
    : PageFrame(QString(), parent), m_controller(&controller)
{
    setObjectName(u"PendingOperationsScreen"_s);
    // closeRoute() returning false means that no route was closed; the screen then hides itself so
    // that going back still has an effect.
    connect(this, &PageFrame::backRequested, this, [this] {
        if (!closeRoute(this))
            hide();
    });
    connect(&controller, &AppController::changed, this, [this](const AppState& previous, const AppState& next) {
        if (previous.outbox != next.outbox || previous.busy != next.busy || previous.language != next.language)
            follow();
    });
    connect(&debtsOf(controller.registry()), &DebtsNotifier::changed, this,
        [this](const DebtsState& previous, const DebtsState& next) {
            if (previous.busyKeys != next.busyKeys)
                follow();
        });
    // The first build is never skipped: m_key starts empty, while a new key contains at least a
    // separator and the busy digit.
    follow();
}

QList<PendingOperationCard*> PendingOperationsScreen::cards() const
{
    return findChildren<PendingOperationCard*>();
}

void PendingOperationsScreen::follow()
{
    if (!m_controller)
        return;
    const AppState& s = m_controller->state();
    const QString language = s.displayLanguage();
    const bool busy = isBusy(s, debtsOf(m_controller->registry()).state());
    // Two operations in English while idle give a key such as "en|0|a1:2|b7:0": language, busy
    // flag, then id and attempts in queue order. A newly displayed value that can change on its
    // own has to be added here, or its change alone will not redraw the list.
    QString key = language + u'|' + QString::number(busy);
    for (const PendingOperation& op : s.outbox)
        key += u'|' + op.opId + u':' + QString::number(op.attempts);
    // Leaving early keeps the present widgets, and with them the scroll position and any button
    // being pressed.
    if (key == m_key)
        return;
    m_key = key;

    setTitle(appText(language, "pending_ops_title"));
    QList<QWidget*> actions;
    if (!s.outbox.isEmpty()) {
        const AppColors& c = appColors();
        auto* sync = new QPushButton(appText(language, "sync_all"));
        sync->setObjectName(u"syncAllButton"_s);
        sync->setCursor(Qt::PointingHandCursor);
        sync->setFont(appFont(13, 800));
        sync->setEnabled(!s.busy);
        sync->setStyleSheet(u"QPushButton{background:transparent;border:none;color:%1;padding:0 8px;}"
                            "QPushButton:disabled{color:%2;}"_s.arg(c.accent.name(), c.secondaryText.name()));
        QPointer<AppController> guard = m_controller;
        // The button is its own connection context, so the handler ends with it when the actions
        // are replaced.
        connect(sync, &QPushButton::clicked, sync, [guard] {
            if (guard)
                detach(guard->replayOutbox(true));
        });
        m_syncAll = sync;
        actions << sync;
    }
    appBar()->setActions(actions);

    if (s.outbox.isEmpty()) {
        setBody(emptyView(language));
        return;
    }
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(12, 8, 12, 24);
    column->setSpacing(8);
    for (const PendingOperation& op : s.outbox)
        column->addWidget(new PendingOperationCard(op, busy, language, *m_controller));
    // Takes up the spare height, so that a short list stays at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(list);
    setBody(scroll);
}

} // namespace orvex
