/*
 * A card row whose switch mirrors a value read through a hook, and the coroutine that runs when it
 * is tapped. A click on the switch and a release elsewhere on the row both start toggle(), which
 * goes through the hooks in a fixed order: confirm, a password when enabling, send, then the
 * reload of the systems. It stops early when the confirmation is declined or no password is given.
 * m_busy is true from the send until its answer, and it puts the spinner in the switch's place.
 */
#include "app/earthlink/ui/panel_collector_access.h"

#include "app/base/detach.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/grouped_rows.h"
#include "app/kit/painters/paint_support.h"
#include "app/kit/text_labels.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

PanelCollectorAccessRow::PanelCollectorAccessRow(Look look, Hooks hooks, QWidget* parent)
    : QWidget(parent), m_look(std::move(look)), m_hooks(std::move(hooks))
{
    setObjectName(m_look.objectName);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
    const AppColors& c = appColors();
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(12);
    auto* icon = new IconLabel(m_look.icon, 20);
    icon->setColor(m_look.tint ? m_look.tint() : c.accent);
    icon->setFixedSize(32, 32);
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = plainTextLabel(m_look.title, 14, 800, c.text);
    title->setWordWrap(true);
    alignToLanguageStart(title);
    texts->addWidget(title);
    auto* subtitle = plainTextLabel(m_look.subtitle, 11.5, 500, c.secondaryText);
    subtitle->setWordWrap(true);
    alignToLanguageStart(subtitle);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    auto* trailing = new QWidget;
    trailing->setFixedSize(52, 32);
    m_trailing = new QStackedLayout(trailing);
    m_switch = new AppSwitch;
    m_switch->setObjectName(m_look.switchName);
    // The switch shows the backend's value only: a tap asks, it never flips by itself.
    connect(m_switch, &QAbstractButton::clicked, this, [this] {
        // A checkable button has already flipped itself when clicked arrives, so it is put back
        // before the flow starts. With a shown value of off, the switch returns to off and
        // toggle(true) begins to ask.
        m_switch->setChecked(shownValue());
        detach(toggle(!shownValue()));
    });
    m_trailing->addWidget(m_switch);
    auto* ring = new QWidget;
    auto* ringLayout = new QHBoxLayout(ring);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(new CircularSpinner(20, 2.4), 0, Qt::AlignCenter);
    m_trailing->addWidget(ring);
    line->addWidget(trailing);
    follow();
}

bool PanelCollectorAccessRow::shownValue() const
{
    // Without a value hook the row reads as off.
    return m_hooks.value && m_hooks.value();
}

void PanelCollectorAccessRow::follow()
{
    m_switch->setChecked(shownValue());
    m_switch->update();
}

void PanelCollectorAccessRow::setBusy(bool busy)
{
    m_busy = busy;
    // The pages go by the order in which the constructor added them: 0 is the switch, 1 the
    // spinner.
    m_trailing->setCurrentIndex(busy ? 1 : 0);
}

void PanelCollectorAccessRow::paintEvent(QPaintEvent*)
{
    // The look of the sheet's other rows: a bordered card, its icon on a tinted box.
    const AppColors& c = appColors();
    QPainter p(this);
    paint::strokedBox(p, rect(), c.card, c.border);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(m_look.tint ? m_look.tint() : c.accent, 0.14));
    // The numbers repeat the layout's left margin of 12 and the icon's size of 32, so the box lies
    // under the icon; change them together. visualRect mirrors it for right-to-left: in a row 300
    // wide, x = 12 becomes 300 - 12 - 32 = 256.
    p.drawRoundedRect(
        QRectF(QStyle::visualRect(layoutDirection(), rect(), QRect(12, (height() - 32) / 2, 32, 32))), 9, 9);
}

void PanelCollectorAccessRow::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A press dragged off the row and released outside it does nothing, as with a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_busy)
        detach(toggle(!shownValue()));
}

QCoro::Task<> PanelCollectorAccessRow::toggle(bool enable)
{
    if (m_busy || !m_hooks.confirm || !m_hooks.send)
        co_return;
    // The row can be destroyed while the coroutine is suspended, so self is checked after each
    // wait before a member is touched.
    QPointer<PanelCollectorAccessRow> self(this);
    // Read once, so the questions and the request name the same account even if the hook would
    // answer differently later.
    const QString account = m_hooks.account ? m_hooks.account() : QString();
    auto asking = m_hooks.confirm(this, enable, account);
    const bool confirmed = co_await asking;
    if (!self)
        co_return;
    if (!confirmed) {
        emit self->settled();
        co_return;
    }
    // Only enabling needs a password; disabling sends an empty one.
    QString password;
    if (enable) {
        if (self->m_hooks.rememberedPassword)
            password = self->m_hooks.rememberedPassword().value_or(QString());
        if (password.isEmpty() && self->m_hooks.askPassword) {
            auto typing = self->m_hooks.askPassword(self, account);
            const std::optional<QString> typed = co_await typing;
            if (!self)
                co_return;
            password = typed.value_or(QString());
        }
        // A cancelled question and an empty answer end here alike, with nothing sent.
        if (password.isEmpty()) {
            emit self->settled();
            co_return;
        }
    }
    self->setBusy(true);
    auto sending = self->m_hooks.send(enable, password, account);
    const std::optional<QString> refused = co_await sending;
    if (!self)
        co_return;
    self->setBusy(false);
    // No value means accepted. A refusal with an empty text skips both the reload and the toast.
    if (!refused) {
        if (self->m_hooks.refreshSystems) {
            auto refreshing = self->m_hooks.refreshSystems();
            co_await refreshing;
        }
    } else if (!refused->isEmpty()) {
        showToast(*refused, ToastType::error);
    }
    // The reload was one more wait, so the row may be gone by now. follow() comes after it to pick
    // up the reloaded value.
    if (self) {
        self->follow();
        emit self->settled();
    }
}

} // namespace orvex
