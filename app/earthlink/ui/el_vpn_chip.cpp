/*
 * Turns an optional VPN status into colour, icon, title and detail, then into the look shared by
 * the header chip and the notice banner. Both widgets hand their base class a callback that reads
 * the notifier's current status and the current language, and they redraw when the notifier
 * signals a change. The chip attaches a poller, while the notice asks for a single refresh when
 * first shown without a status.
 */
#include "app/earthlink/ui/el_vpn_chip.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The theme is read at the moment of the call, so a look computed earlier keeps its old colours
// until it is computed again.
QColor themed(const char* light, const char* dark)
{
    return QColor(QString::fromLatin1(appColors().light ? light : dark));
}

} // namespace

// An unknown status gives false, so nothing asks for attention before the first answer arrives.
bool vpnNeedsAttention(const std::optional<EarthlinkVpnStatus>& status)
{
    return status && (!status->linked || vpnNeedsCredentials(*status));
}

VpnStatusLook vpnStatusLook(const std::optional<EarthlinkVpnStatus>& status, const QString& lang)
{
    const auto pick = [&lang](const QString& ar, const QString& en) { return lang == u"ar"_s ? ar : en; };
    VpnStatusLook look;
    // This return comes first because every branch below reads the status through a reference.
    if (!status) {
        look.row = VpnStatusLook::Row::unknown;
        look.color = themed("#52525B", "#A1A1AA");
        look.icon = Icon::vpnLock;
        look.busy = true;
        look.title = pick(u"شبكة إيرثلنك"_s, u"Earthlink network"_s);
        return look;
    }
    const EarthlinkVpnStatus& s = *status;
    // The order decides the row: connected wins over refused, refused over dropped, and dropped
    // over connecting. For example, a linked status that is neither connected nor in need of
    // credentials becomes "dropped" when everConnected is true, and "connecting" when it is false.
    if (s.linked && isVpnConnected(s)) {
        look.row = VpnStatusLook::Row::connected;
        look.color = themed("#22C55E", "#34D399");
        look.icon = Icon::verified;
        look.title = pick(u"متصل بالـVPN"_s, u"Connected to the VPN"_s);
        // Without a tunnel address the user name stands alone, with no trailing separator.
        look.detail = s.tunnelIp.isEmpty() ? s.vpnUser : s.vpnUser + u"  ·  "_s + s.tunnelIp;
    } else if (s.linked && vpnNeedsCredentials(s)) {
        look.row = VpnStatusLook::Row::refused;
        look.color = themed("#EF4444", "#F87171");
        look.icon = Icon::key;
        // Only the state "auth_failed" blames what was typed; any other status that needs
        // credentials just asks for the password again.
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

VpnLinkLook earthlinkVpnLinkLook(const std::optional<EarthlinkVpnStatus>& status, const QString& lang)
{
    const VpnStatusLook look = vpnStatusLook(status, lang);
    VpnLinkLook out;
    out.known = status.has_value();
    out.color = look.color;
    out.icon = look.icon;
    out.spinning = look.busy;
    out.title = look.title;
    out.detail = look.detail;
    // Without a status the remaining fields keep their defaults, and the lines below may
    // dereference it freely.
    if (!status)
        return out;
    out.connected = isVpnConnected(*status);
    out.attention = vpnNeedsAttention(status);
    out.greyed = !status->linked;
    out.bannerHidden = isVpnConnected(*status);
    out.actionText
        = status->linked ? (lang == u"ar"_s ? u"تصحيح"_s : u"Fix"_s) : (lang == u"ar"_s ? u"إضافة"_s : u"Add"_s);
    return out;
}

// The look callback captures its own QPointer because the base class is constructed before
// m_notifier is. With the notifier gone, the callback falls back to the unknown look.
EarthlinkVpnChip::EarthlinkVpnChip(EarthlinkVpnNotifier* notifier, QWidget* parent)
    : VpnLinkButton(
        [notifier = QPointer<EarthlinkVpnNotifier>(notifier)] {
            return earthlinkVpnLinkLook(notifier ? notifier->status() : std::nullopt, LanguageScope::current().code());
        },
        parent),
      m_notifier(notifier)
{
    setObjectName(u"elVpnChip"_s);
    attachPoller(earthlinkVpnPoller(notifier, this));
    if (m_notifier)
        connect(m_notifier, &EarthlinkVpnNotifier::changed, this, &VpnLinkButton::refreshLook);
    // A tap does nothing until a status is known, so the page opens with a user name and link
    // state to start from.
    connect(this, &VpnLinkButton::openRequested, this, [this] {
        if (m_notifier && m_notifier->status())
            detach(openEarthlinkVpnPage(this, m_notifier));
    });
    refreshLook();
}

EarthlinkVpnNotice::EarthlinkVpnNotice(EarthlinkVpnNotifier* notifier, QWidget* parent)
    : VpnLinkBanner(
        [notifier = QPointer<EarthlinkVpnNotifier>(notifier)] {
            return earthlinkVpnLinkLook(notifier ? notifier->status() : std::nullopt, LanguageScope::current().code());
        },
        parent),
      m_notifier(notifier)
{
    setObjectName(u"elVpnNotice"_s);
    if (m_notifier)
        connect(m_notifier, &EarthlinkVpnNotifier::changed, this, &VpnLinkBanner::refreshLook);
    // Fetches a status only if nobody has done so yet; the answer comes back through the changed
    // signal connected above.
    connect(this, &VpnLinkBanner::firstShown, this, [this] {
        if (m_notifier && !m_notifier->status())
            detach(m_notifier->refresh());
    });
    connect(this, &VpnLinkBanner::openRequested, this, [this] {
        if (m_notifier && m_notifier->status())
            detach(openEarthlinkVpnPage(this, m_notifier));
    });
    refreshLook();
}

} // namespace orvex
