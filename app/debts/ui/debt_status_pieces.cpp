/*
 * Small widgets that show pending work and saved locations and keep themselves up to date. Each
 * refresh() reads the shared state through the controller, sets the text or the pin and hides the
 * widget when there is nothing to show, which is also the case without a controller. Handlers that
 * get the state before and after compare the two and refresh only if a part they depend on has
 * changed. The constructors end with a refresh of their own, since signals tell only of later
 * changes.
 */
#include "app/debts/ui/debt_status_pieces.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/payment_pieces.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/cached_paint.h"
#include "app/kit/covered_paint.h"
#include "app/kit/formatting.h"
#include "app/kit/page_table.h"
#include "app/kit/ui_style.h"
#include "app/maps/located_subscribers.h"
#include "app/net/router_ref.h"
#include "app/session/app_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
QColor teal()
{
    return QColor(0x00, 0xBC, 0xD4);
}

// A flat button that is only its label.
class LinkText final : public QAbstractButton
{
public:
    // The layout takes the label over, so a label made as a child of the chip becomes a child of
    // this button.
    explicit LinkText(QLabel* label, QWidget* parent) : QAbstractButton(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(label);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // QAbstractButton leaves painting pure virtual; nothing is drawn here because the child label
    // paints itself.
    void paintEvent(QPaintEvent*) override { }
};
} // namespace

// ---- pending sync

PendingSyncChip::PendingSyncChip(AppController* controller, QWidget* parent)
    : TintedPanel([] { return appColors().amber; }, 14, 0.12, 0.4, parent), m_controller(controller)
{
    setObjectName(u"pendingSyncChip"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(iconLabel(
        Icon::cloudOff, 20, [] { return appColors().amber; }, this));
    m_text = plainLabel(
        {}, 12.5, 700, [] { return appColors().text; }, this);
    m_open = new LinkText(m_text, this);
    row->addWidget(m_open, 1);
    m_sync = new PillChip(
        translate("sync_now"), [] { return appColors().amber; }, Icon::sync, this);
    m_sync->setObjectName(u"syncNow"_s);
    row->addWidget(m_sync);
    connect(m_open, &QAbstractButton::clicked, this, [] { pushRegisteredPage(QString(routes::pendingOperations)); });
    connect(m_sync, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            detach(m_controller->replayOutbox(true));
    });
    // Only the count is shown, so an operation swapped for another needs no refresh.
    if (m_controller)
        connect(m_controller, &AppController::changed, this, [this](const AppState& before, const AppState& now) {
            if (before.outbox.size() != now.outbox.size())
                refresh();
        });
    refresh();
}

// One has a sentence of its own; any other count is put before the shared wording. Zero would be
// too, but refresh() hides the chip then.
QString PendingSyncChip::textFor(int count)
{
    return count == 1 ? translate("pending_sync_one") : QString::number(count) + u' ' + translate("pending_sync_many");
}

// Asks whether the chip itself is hidden, not whether it is on screen: under a parent not shown
// yet it still gives the label's text. A chip without a parent gives its text in either case.
QString PendingSyncChip::text() const
{
    return isVisibleTo(parentWidget()) || !parentWidget() ? m_text->text() : QString();
}

void PendingSyncChip::refresh()
{
    const int n = m_controller ? int(m_controller->state().outbox.size()) : 0;
    m_text->setText(textFor(n));
    setVisible(n > 0);
}

// ---- collectors banner

CollectorsPendingBanner::CollectorsPendingBanner(AppController* controller, QWidget* parent)
    : TintedPanel(teal, 14, 0.12, 0.4, parent), m_controller(controller)
{
    setObjectName(u"collectorsPendingBanner"_s);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(iconLabel(Icon::group, 20, teal, this));
    m_text = plainLabel(
        {}, 12.5, 700, [] { return appColors().text; }, this);
    row->addWidget(m_text, 1);
    row->addWidget(iconLabel(Icon::chevronRight, 20, teal, this));
    if (m_controller) {
        connect(m_controller, &AppController::changed, this, [this](const AppState& before, const AppState& now) {
            if (before.user != now.user)
                refresh();
        });
        connect(&debtsOf(m_controller->registry()), &DebtsNotifier::changed, this,
            [this](const DebtsState& before, const DebtsState& now) {
                if (before.pendingCollections != now.pendingCollections)
                    refresh();
            });
    }
    refresh();
}

QString CollectorsPendingBanner::text() const
{
    return m_text->text();
}

// A collector gets 0 whatever the debts hold: with 5 pending a collector sees no banner, while any
// other user, or a state without a user, gets 5. This is why a change of user refreshes the banner
// too.
qint64 CollectorsPendingBanner::countFor(const AppState& state, const DebtsState& debts)
{
    return state.user && state.user->isCollector() ? 0 : debts.pendingCollections;
}

void CollectorsPendingBanner::refresh()
{
    const qint64 n = m_controller ? countFor(m_controller->state(), debtsOf(m_controller->registry()).state()) : 0;
    m_text->setText(translate("col_mgr_banner").replace(u"%s"_s, QString::number(n)));
    setVisible(n > 0);
}

// A release outside the banner, after the press was dragged off it, opens nothing.
void CollectorsPendingBanner::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        pushRegisteredPage(QString(routes::collectorsManager));
}

// ---- debtor chip

DebtorPendingChip::DebtorPendingChip(AppController* controller, const QString& username, QWidget* parent)
    : TintedPanel(teal, 12, 0.14, 0.45, parent), m_controller(controller), m_username(username)
{
    setObjectName(u"debtorPendingChip"_s);
    // Maximum makes sizeHint() the widest the chip gets, while a narrow place may still squeeze
    // it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(5);
    row->addWidget(iconLabel(Icon::hourglassEmpty, 14, teal, this), 0, Qt::AlignTop);
    m_text = plainLabel({}, 12, 700, teal, this);
    m_text->setMaximumHeight(m_text->fontMetrics().lineSpacing() * 2 + 2);
    row->addWidget(m_text, 1);
    if (m_controller) {
        // The user's role picks the wording in textFor, so a change of user counts besides the
        // amounts.
        connect(m_controller, &AppController::changed, this, [this](const AppState& before, const AppState& now) {
            if (before.user != now.user)
                refresh();
        });
        connect(&debtsOf(m_controller->registry()), &DebtsNotifier::changed, this,
            [this](const DebtsState& before, const DebtsState& now) {
                if (before.pendingByUser != now.pendingByUser)
                    refresh();
            });
    }
    refresh();
}

// An empty result means nothing to show: a debtor without an entry counts as 0, and amounts below
// 1 are left out. Otherwise the formatted amount, a space and the currency symbol take the place
// of %s in the wording for the role.
QString DebtorPendingChip::textFor(const AppState& state, const DebtsState& debts, const QString& username)
{
    const qint64 amount = debts.pendingByUser.value(username, 0);
    if (amount < 1)
        return {};
    const bool collector = state.user && state.user->isCollector();
    return appText(state.language, collector ? "col_pending_chip_collector" : "col_pending_chip_manager")
        .replace(u"%s"_s, formatThousands(amount) + u' ' + appText(state.language, "currency_symbol"));
}

QString DebtorPendingChip::text() const
{
    return m_text->text();
}

// The width is that of the text on one line: a text 100 wide gives margin 8 + icon 14 + spacing 5
// + 102 + margin 10 = 139. The 14 repeats the icon size from the constructor, so the two must
// change together.
QSize DebtorPendingChip::sizeHint() const
{
    const QMargins m = layout()->contentsMargins();
    const int line = m_text->fontMetrics().horizontalAdvance(m_text->text()) + 2;
    return {m.left() + 14 + layout()->spacing() + line + m.right(), QWidget::sizeHint().height()};
}

void DebtorPendingChip::setUsername(const QString& username)
{
    if (username == m_username)
        return;
    m_username = username;
    refresh();
}

void DebtorPendingChip::refresh()
{
    const QString text = m_controller
        ? textFor(m_controller->state(), debtsOf(m_controller->registry()).state(), m_username)
        : QString();
    // A card bound to another debtor with nothing pending, as most are: its label and layout stay.
    if (text == m_text->text() && isHidden() == text.isEmpty())
        return;
    // Reached also when the text is the same but the visibility does not match it, as with an
    // empty text on a chip not hidden yet.
    m_text->setText(text);
    setVisible(!text.isEmpty());
    // sizeHint() follows the text, so the parent's layout has to ask for it again.
    updateGeometry();
}

// ---- located badge

std::optional<bool> locatedStatus(
    const std::optional<LocatedSet>& located, const QString& routerId, const QString& username)
{
    // Unknown is not the same as not located: without a set, or with one of another router, the
    // badge stays hidden instead of showing a wrong pin.
    if (!located || located->routerId != routerId)
        return std::nullopt;
    const QString name = username.trimmed();
    if (located->usernames.contains(name))
        return true;
    // Here a name may end in a tilde and digits; if the full name is not in the set, it is tried
    // without them. With "user7~12" absent, "user7" decides. Only the last ending goes: "a~1~2"
    // becomes "a~1".
    if (RouterRef::fromId(routerId).system == RouterSystem::earthlink) {
        static const QRegularExpression suffix(u"~\\d+$"_s);
        QString plain = name;
        plain.remove(suffix);
        return located->usernames.contains(plain);
    }
    return false;
}

LocatedBadge::LocatedBadge(AppController* controller, const QString& username, QWidget* avatar)
    : QWidget(avatar), m_controller(controller), m_username(username)
{
    setObjectName(u"locatedBadge"_s);
    setFixedSize(16, 16);
    // Clicks on the corner go through to what lies below the badge.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnThemeChange(this);
    if (avatar)
        avatar->installEventFilter(this);
    if (m_controller) {
        // After a change of router the set held may belong to the former one, so the status is
        // worked out again.
        connect(m_controller, &AppController::changed, this, [this](const AppState& before, const AppState& now) {
            if (before.debtsRouterId() != now.debtsRouterId())
                refresh();
        });
        connect(&locatedOf(m_controller->registry()), &LocatedSubscribers::changed, this, [this] { refresh(); });
    }
    refresh();
    place();
}

void LocatedBadge::setUsername(const QString& username)
{
    if (username == m_username)
        return;
    m_username = username;
    refresh();
}

void LocatedBadge::refresh()
{
    m_status = m_controller ? locatedStatus(
                   locatedOf(m_controller->registry()).located(), m_controller->state().debtsRouterId(), m_username)
                            : std::nullopt;
    // Shown for true and false alike, which differ in the pin; only an unknown status hides it.
    // The update() serves a badge that stays visible while its pin changes.
    setVisible(m_status.has_value());
    update();
}

void LocatedBadge::place()
{
    if (QWidget* avatar = parentWidget()) {
        // The corner at the end of the line, below.
        const bool rtl = avatar->layoutDirection() == Qt::RightToLeft;
        // On an avatar of 46 by 46 the 16 pixel badge goes to (30, 30), or to (0, 30) from right
        // to left.
        move(rtl ? 0 : avatar->width() - width(), avatar->height() - height());
        raise();
    }
}

// Only listens: the base class's answer is returned, so the avatar still gets its events.
bool LocatedBadge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        place();
    return QWidget::eventFilter(watched, event);
}

// The key of the cached picture, with the theme and the status as digits: located in a light theme
// gives "locatedBadge|11". Anything else that comes to change the drawing, apart from size and
// pixel ratio, has to go in here too, or an old picture would be shown.
QString LocatedBadge::look() const
{
    if (!m_status)
        return {};
    return u"locatedBadge|"_s + QString::number(int(appColors().light)) + QString::number(int(*m_status));
}

void LocatedBadge::paintEvent(QPaintEvent*)
{
    // Its card at rest put it down already.
    if (!m_status || takePaintCover(this, redirected(nullptr)))
        return;
    QPainter p(this);
    const bool light = appColors().light;
    const bool located = *m_status;
    // The same few looks on every card of a long list: each painted once.
    paintCached(p, QPointF(0, 0), size(), devicePixelRatioF(), look(), [this, light, located](QPainter& into) {
        into.setRenderHint(QPainter::Antialiasing);
        into.setPen(Qt::NoPen);
        into.setBrush(light ? QColor(Qt::white) : QColor(0x1B, 0x1E, 0x27));
        into.drawEllipse(QRectF(rect()));
        const QColor green = light ? QColor(0x22, 0xC5, 0x5E) : QColor(0x34, 0xD3, 0x99);
        paintIcon(into, QRectF(rect()), located ? Icon::locationOn : Icon::locationOff,
            located ? green : QColor(0x71, 0x71, 0x7A), 12);
    });
}

} // namespace orvex
