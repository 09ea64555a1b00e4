/*
 * Both widgets here hold no status of their own: each pulls a complete look from the callback
 * given at construction and spreads it over its child widgets in refreshLook. Construction does
 * not call refreshLook, so the owner calls it after each status change; a theme change triggers it
 * too. The button also starts and stops the attached poller, beginning one event-loop turn after
 * it is first shown. The banner instead signals its first frame once, even while hidden, so that a
 * first status can be loaded.
 */
#include "app/kit/painters/vpn_link_widgets.h"

#include "app/base/vpn_link.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/elided_label.h"
#include "app/kit/gradient_button.h"
#include "app/kit/painters/small_icons.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

VpnLinkButton::VpnLinkButton(std::function<VpnLinkLook()> look, QWidget* parent)
    : QAbstractButton(parent),
      m_look(std::move(look)),
      m_icon(new VpnStatusIcon(this)),
      m_activity(new AnimationActivity(this, AnimationActivity::Follows::page))
{
    setFixedSize(sizeHint());
    m_icon->move(2, 2);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A button out of view stops its poll, and reads at once when seen again.
    connect(m_activity, &AnimationActivity::activeChanged, this, [this](bool active) {
        // Changes before the first show are ignored; the timer set in showEvent makes the first
        // start.
        if (m_started && m_poller)
            m_poller->setActive(active);
    });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &VpnLinkButton::refreshLook);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Uses the value of the last refreshLook, not a new call of the callback. A click with no
        // status held does nothing.
        if (m_known)
            emit openRequested();
    });
}

// To be called before the first-show timer runs: that timer starts the poller, and one attached
// later stays idle until the activity next changes.
void VpnLinkButton::attachPoller(VpnLinkPoller* poller)
{
    m_poller = poller;
    // Not polling until the first frame.
    m_poller->setActive(false);
}

QSize VpnLinkButton::sizeHint() const
{
    return {VpnStatusIcon::kSide + 6, VpnStatusIcon::kSide + 6};
}

void VpnLinkButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    if (m_started)
        return;
    // Set before the timer is queued, so a second show cannot queue another start; later shows are
    // left to activeChanged.
    m_started = true;
    // After the first frame: one read, then the period.
    QTimer::singleShot(0, this, [this] {
        m_activity->reevaluate();
        // If the activity was active already there is no change to signal, so the poller is
        // started here directly.
        if (m_poller && m_activity->isActive())
            m_poller->setActive(true);
    });
}

void VpnLinkButton::refreshLook()
{
    // Calling an empty std::function throws, so without a callback the default look, with known
    // false, is used.
    const VpnLinkLook look = m_look ? m_look() : VpnLinkLook{};
    m_known = look.known;
    if (look.known)
        m_icon->setState(look.color, look.connected, look.spinning, look.attention, look.greyed);
    else
        m_icon->setState(look.color, false, false, false, false);
    setToolTip(look.title);
    setAccessibleName(look.title);
    setCursor(look.known ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The icon child is the whole picture. The override has to exist because paintEvent is pure
// virtual in QAbstractButton.
void VpnLinkButton::paintEvent(QPaintEvent*) { }

VpnLinkBanner::VpnLinkBanner(std::function<VpnLinkLook()> look, QWidget* parent)
    : QAbstractButton(parent), m_look(std::move(look))
{
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // The disc only reserves a place: paintEvent draws the circle at its geometry. Its icon and
    // spinner share the centre, as refreshLook shows one at a time and a layout gives hidden
    // widgets no room.
    m_disc = new QWidget(this);
    m_disc->setFixedSize(36, 36);
    auto* discLayout = new QHBoxLayout(m_disc);
    discLayout->setContentsMargins(0, 0, 0, 0);
    m_discIcon = new IconLabel(Icon::vpnLock, 20, m_disc);
    m_spinner = new CircularSpinner(20, 2.2, m_disc);
    discLayout->addWidget(m_discIcon, 0, Qt::AlignCenter);
    discLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    row->addWidget(m_disc, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title = wrappedTextLabel(QString(), 13.5, 800, appColors().text, this);
    m_title->setObjectName(u"vpnNoticeTitle"_s);
    m_title->setForegroundRole(QPalette::WindowText);
    alignToLanguageStart(m_title);
    texts->addWidget(m_title);
    m_detail = new ElidedLabel(QString(), 4, this);
    m_detail->setFont(appFont(12, 500));
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    auto* action = new GradientButton(QString(), this);
    action->setObjectName(u"vpnNoticeAction"_s);
    action->setButtonHeight(34);
    m_action = action;
    row->addWidget(action, 0, Qt::AlignVCenter);
    m_chevron = new IconLabel(Icon::chevronLeft, 20, this);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    connect(this, &QAbstractButton::clicked, this, &VpnLinkBanner::openRequested);
    // The action button takes its own clicks, so the banner's clicked does not fire for them and a
    // second connection is needed.
    connect(action, &QAbstractButton::clicked, this, &VpnLinkBanner::openRequested);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &VpnLinkBanner::refreshLook);
    // A banner without a status takes no room and is never shown by its layout: its first frame is
    // the monitor's.
    QTimer::singleShot(0, this, &VpnLinkBanner::announceFirstFrame);
}

QString VpnLinkBanner::title() const
{
    return m_title->text();
}

void VpnLinkBanner::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    announceFirstFrame();
}

// Reached from both showEvent and the constructor's timer; m_shown lets only the first through.
// The signal goes out one event-loop turn later, after the show has been handled.
void VpnLinkBanner::announceFirstFrame()
{
    if (m_shown)
        return;
    m_shown = true;
    QTimer::singleShot(0, this, &VpnLinkBanner::firstShown);
}

void VpnLinkBanner::refreshLook()
{
    const VpnLinkLook look = m_look ? m_look() : VpnLinkLook{};
    const bool shown = look.known && !look.bannerHidden;
    setVisible(shown);
    // A hidden banner keeps its old words, so title() still returns those last shown.
    if (!shown)
        return;
    const AppColors& c = appColors();
    m_discIcon->setIcon(look.icon);
    m_discIcon->setColor(look.color);
    m_discIcon->setVisible(!look.spinning);
    m_spinner->setColor(look.color);
    m_spinner->setVisible(look.spinning);
    m_title->setText(look.title);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, look.attention ? look.color : c.text);
    m_title->setPalette(palette);
    m_detail->setText(look.detail);
    m_detail->setColor(c.secondaryText);
    m_detail->setVisible(!look.detail.isEmpty());
    // The cast relies on the constructor storing a GradientButton in m_action.
    auto* action = static_cast<GradientButton*>(m_action);
    action->setText(look.actionText);
    action->setColors(QList<QColor>{look.color, look.color});
    action->setVisible(look.attention);
    m_chevron->setColor(c.secondaryText);
    m_chevron->setIcon(layoutDirection() == Qt::RightToLeft ? Icon::chevronLeft : Icon::chevronRight);
    // Takes turns with the action button: attention shows the button, otherwise the chevron.
    m_chevron->setVisible(!look.attention);
    setAccessibleName(look.title);
    // The tint and border belong to no child, so the banner itself must be repainted.
    update();
}

void VpnLinkBanner::paintEvent(QPaintEvent*)
{
    // The callback runs on every repaint, so it should be cheap and leave the widgets alone.
    const VpnLinkLook look = m_look ? m_look() : VpnLinkLook{};
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The widest pen is 1.1, half of it 0.55, so an inset of 0.6 keeps the outline inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    QLinearGradient fill(box.topLeft(), box.topRight());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The stronger tint sits where reading starts: with attention in a right-to-left layout, 0.20
    // at the right edge fading to 0.06 at the left.
    fill.setColorAt(rtl ? 1 : 0, style::withAlpha(look.color, look.attention ? 0.20 : 0.10));
    fill.setColorAt(rtl ? 0 : 1, style::withAlpha(look.color, look.attention ? 0.06 : 0.04));
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    p.fillPath(shape, fill);
    p.setPen(QPen(style::withAlpha(look.color, look.attention ? 0.55 : 0.30), look.attention ? 1.1 : 0.8));
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(look.color, 0.18));
    p.drawEllipse(QRectF(m_disc->geometry()));
}

} // namespace orvex
