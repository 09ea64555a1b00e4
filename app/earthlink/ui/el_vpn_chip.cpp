#include "app/earthlink/ui/el_vpn_chip.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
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

namespace {

QColor themed(const char* light, const char* dark)
{
    return QColor(QString::fromLatin1(appColors().light ? light : dark));
}

} // namespace

bool vpnNeedsAttention(const std::optional<EarthlinkVpnStatus>& status)
{
    return status && (!status->linked || vpnNeedsCredentials(*status));
}

VpnStatusLook vpnStatusLook(const std::optional<EarthlinkVpnStatus>& status, const QString& lang)
{
    const auto pick = [&lang](const QString& ar, const QString& en) { return lang == u"ar"_s ? ar : en; };
    VpnStatusLook look;
    if (!status) {
        look.row = VpnStatusLook::Row::unknown;
        look.color = themed("#52525B", "#A1A1AA");
        look.icon = Icon::vpnLock;
        look.busy = true;
        look.title = pick(u"شبكة إيرثلنك"_s, u"Earthlink network"_s);
        return look;
    }
    const EarthlinkVpnStatus& s = *status;
    if (s.linked && isVpnConnected(s)) {
        look.row = VpnStatusLook::Row::connected;
        look.color = themed("#22C55E", "#34D399");
        look.icon = Icon::verified;
        look.title = pick(u"متصل بالـVPN"_s, u"Connected to the VPN"_s);
        look.detail = s.tunnelIp.isEmpty() ? s.vpnUser : s.vpnUser + u"  ·  "_s + s.tunnelIp;
    } else if (s.linked && vpnNeedsCredentials(s)) {
        look.row = VpnStatusLook::Row::refused;
        look.color = themed("#EF4444", "#F87171");
        look.icon = Icon::key;
        look.title = s.state == u"auth_failed"_s
            ? pick(u"يوزر أو باسورد الـVPN غير صحيح"_s, u"The VPN username or password is wrong"_s)
            : pick(u"أعد إدخال باسورد الـVPN"_s, u"Enter the VPN password again"_s);
        look.detail = pick(u"المراقبة متوقفة — اضغط لتصحيحهما"_s, u"Monitoring is paused — tap to correct them"_s);
    } else if (s.linked && s.everConnected) {
        look.row = VpnStatusLook::Row::dropped;
        look.color = themed("#F59E0B", "#FBBF24");
        look.icon = Icon::sync;
        look.busy = true;
        look.title = pick(u"انقطع اتصال الـVPN"_s, u"The VPN connection dropped"_s);
        look.detail = pick(
            u"تتم إعادة الاتصال تلقائياً · حالة الأجهزة محفوظة"_s, u"Reconnecting by itself · device states are held"_s);
    } else if (s.linked) {
        look.row = VpnStatusLook::Row::connecting;
        look.color = appColors().accent;
        look.icon = Icon::vpnLock;
        look.busy = true;
        look.title = pick(u"جارٍ الاتصال بالـVPN…"_s, u"Connecting to the VPN…"_s);
        look.detail = s.vpnUser;
    } else {
        look.row = VpnStatusLook::Row::unlinked;
        look.color = themed("#F59E0B", "#FBBF24");
        look.icon = Icon::linkOff;
        look.title = pick(u"مراقب الأجهزة غير متصل بالـVPN"_s, u"The monitor is not connected to the VPN"_s);
        look.detail = pick(u"أضف يوزر وباسورد اشتراك الأدمن (الفري) ليرى الخادم أجهزتك"_s,
            u"Add the username and password of your free admin subscription so the server can see your devices"_s);
    }
    return look;
}

EarthlinkVpnChip::EarthlinkVpnChip(EarthlinkVpnNotifier* notifier, QWidget* parent)
    : QAbstractButton(parent),
      m_notifier(notifier),
      m_icon(new VpnStatusIcon(this)),
      m_poller(earthlinkVpnPoller(notifier, this)),
      m_activity(new AnimationActivity(this, AnimationActivity::Follows::page))
{
    setObjectName(u"elVpnChip"_s);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    m_icon->move(2, 2);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Not polling until the first frame; a chip out of view stops, and reads at once when back.
    m_poller->setActive(false);
    connect(m_activity, &AnimationActivity::activeChanged, this, [this](bool active) {
        if (m_started)
            m_poller->setActive(active);
    });
    if (m_notifier)
        connect(m_notifier, &EarthlinkVpnNotifier::changed, this, &EarthlinkVpnChip::refreshLook);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &EarthlinkVpnChip::refreshLook);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_notifier && m_notifier->status())
            detach(openEarthlinkVpnPage(this, m_notifier));
    });
    refreshLook();
}

QSize EarthlinkVpnChip::sizeHint() const
{
    return {VpnStatusIcon::kSide + 6, VpnStatusIcon::kSide + 6};
}

void EarthlinkVpnChip::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // After the first frame: one read, then the period.
    QTimer::singleShot(0, this, [this] {
        m_activity->reevaluate();
        if (!m_activity->isActive())
            return;
        m_poller->setActive(true);
    });
}

void EarthlinkVpnChip::refreshLook()
{
    const std::optional<EarthlinkVpnStatus> status = m_notifier ? m_notifier->status() : std::nullopt;
    const VpnStatusLook look = vpnStatusLook(status, LanguageScope::current().code());
    m_icon->setState(look.color, status && isVpnConnected(*status), status && look.busy, vpnNeedsAttention(status),
        status && !status->linked);
    setToolTip(look.title);
    setAccessibleName(look.title);
    setCursor(status ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void EarthlinkVpnChip::paintEvent(QPaintEvent*) { }

EarthlinkVpnNotice::EarthlinkVpnNotice(EarthlinkVpnNotifier* notifier, QWidget* parent)
    : QAbstractButton(parent), m_notifier(notifier)
{
    setObjectName(u"elVpnNotice"_s);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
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
    const auto open = [this] {
        if (m_notifier && m_notifier->status())
            detach(openEarthlinkVpnPage(this, m_notifier));
    };
    connect(this, &QAbstractButton::clicked, this, open);
    connect(action, &QAbstractButton::clicked, this, open);
    if (m_notifier)
        connect(m_notifier, &EarthlinkVpnNotifier::changed, this, &EarthlinkVpnNotice::refreshLook);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &EarthlinkVpnNotice::refreshLook);
    refreshLook();
}

QString EarthlinkVpnNotice::title() const
{
    return m_title->text();
}

void EarthlinkVpnNotice::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    if (m_asked)
        return;
    m_asked = true;
    QPointer<EarthlinkVpnNotice> guard(this);
    QTimer::singleShot(0, this, [this] {
        if (m_notifier && !m_notifier->status())
            detach(m_notifier->refresh());
    });
}

void EarthlinkVpnNotice::refreshLook()
{
    const std::optional<EarthlinkVpnStatus> status = m_notifier ? m_notifier->status() : std::nullopt;
    // No status, or the link is up: no space taken.
    const bool shown = status && !isVpnConnected(*status);
    setVisible(shown);
    if (!shown)
        return;
    const QString lang = LanguageScope::current().code();
    const VpnStatusLook look = vpnStatusLook(status, lang);
    const bool attention = vpnNeedsAttention(status);
    const AppColors& c = appColors();
    m_discIcon->setIcon(look.icon);
    m_discIcon->setColor(look.color);
    m_discIcon->setVisible(!look.busy);
    m_spinner->setColor(look.color);
    m_spinner->setVisible(look.busy);
    m_title->setText(look.title);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, attention ? look.color : c.text);
    m_title->setPalette(palette);
    m_detail->setText(look.detail);
    m_detail->setColor(c.secondaryText);
    m_detail->setVisible(!look.detail.isEmpty());
    auto* action = static_cast<GradientButton*>(m_action);
    action->setText(
        status->linked ? (lang == u"ar"_s ? u"تصحيح"_s : u"Fix"_s) : (lang == u"ar"_s ? u"إضافة"_s : u"Add"_s));
    action->setColors(QList<QColor>{look.color, look.color});
    action->setVisible(attention);
    m_chevron->setColor(c.secondaryText);
    m_chevron->setIcon(layoutDirection() == Qt::RightToLeft ? Icon::chevronLeft : Icon::chevronRight);
    m_chevron->setVisible(!attention);
    setAccessibleName(look.title);
    update();
}

void EarthlinkVpnNotice::paintEvent(QPaintEvent*)
{
    const std::optional<EarthlinkVpnStatus> status = m_notifier ? m_notifier->status() : std::nullopt;
    const VpnStatusLook look = vpnStatusLook(status, LanguageScope::current().code());
    const bool attention = vpnNeedsAttention(status);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    QLinearGradient fill(box.topLeft(), box.topRight());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    fill.setColorAt(rtl ? 1 : 0, style::withAlpha(look.color, attention ? 0.20 : 0.10));
    fill.setColorAt(rtl ? 0 : 1, style::withAlpha(look.color, attention ? 0.06 : 0.04));
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    p.fillPath(shape, fill);
    p.setPen(QPen(style::withAlpha(look.color, attention ? 0.55 : 0.30), attention ? 1.1 : 0.8));
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(look.color, 0.18));
    p.drawEllipse(QRectF(m_disc->geometry()));
}

} // namespace orvex
