/*
 * Turns the company VPN's status into the look of two widgets, a button and a banner. Both hand
 * their base class a function that reads the notifier's current status and passes it through
 * companyVpnLook(), and both refresh when the notifier reports a change. They differ in how the
 * status is fetched: the button has a poller, while the banner asks once, when first shown with no
 * status held. Each shares ownership of the notifier and accepts a null one.
 */
#include "app/sas4/ui/sas4_vpn_indicators.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/base/vpn_link.h"
#include "app/kit/app_theme.h"
#include "app/sas4/ui/sas4_vpn_sheet.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Chooses by the theme in force at the call, so the colour has to be asked for again after a theme
// change.
QColor toneOf(const char* light, const char* dark)
{
    return QColor(QString::fromLatin1(appColors().light ? light : dark));
}

} // namespace

// Neutral leaves the switch and gets the grey below, as would a tone not listed here.
QColor companyVpnToneColor(CompanyVpnSummary::Tone tone)
{
    using Tone = CompanyVpnSummary::Tone;
    switch (tone) {
    case Tone::green:
        return appColors().success;
    case Tone::red:
        return appColors().error;
    case Tone::amber:
        return toneOf("#D97706", "#FBBF24");
    case Tone::accent:
        return appColors().accent;
    case Tone::neutral:
        break;
    }
    return toneOf("#52525B", "#A1A1AA");
}

// No row and a connection still being made share the lock icon.
Icon companyVpnIcon(CompanyVpnSummary::Row row)
{
    using Row = CompanyVpnSummary::Row;
    switch (row) {
    case Row::connected:
        return Icon::verified;
    case Row::needsLogin:
        return Icon::key;
    case Row::hardError:
        return Icon::reportProblem;
    case Row::dropped:
        return Icon::sync;
    case Row::unlinked:
        return Icon::linkOff;
    case Row::none:
    case Row::connecting:
        break;
    }
    return Icon::vpnLock;
}

// Without a status the summary still gives colour, icon and texts, but known is false and the
// fields set after the early return keep their defaults.
VpnLinkLook companyVpnLook(const std::optional<CompanyVpnStatus>& status, const QString& lang)
{
    const CompanyVpnSummary summary = companyVpnSummary(status, lang);
    VpnLinkLook look;
    look.known = status.has_value();
    look.color = companyVpnToneColor(summary.tone);
    look.icon = companyVpnIcon(summary.row);
    look.spinning = summary.spinning;
    look.title = summary.title;
    look.detail = summary.detail;
    if (!status)
        return look;
    look.connected = status->connected();
    // An unlinked company sets both attention and greyed and offers "Import". A linked one that
    // needs a login sets attention alone and offers "Fix". A connected one hides the banner.
    look.attention = !status->linked || status->needsLogin() || status->isHardError();
    look.greyed = !status->linked;
    look.bannerHidden = status->connected();
    const bool ar = lang == u"ar"_s;
    look.actionText = status->linked ? (ar ? u"إصلاح"_s : u"Fix"_s) : (ar ? u"استيراد"_s : u"Import"_s);
    return look;
}

// The poller does not own the notifier, so its functions hold a QPointer and cope with a notifier
// that is null or already gone: the refresh is then skipped and the period is the one for no
// status. The poller belongs to parent, and the connection ends with it.
VpnLinkPoller* companyVpnPoller(CompanyVpnNotifier* notifier, QObject* parent)
{
    QPointer<CompanyVpnNotifier> guard(notifier);
    auto* poller = new VpnLinkPoller(
        [guard] {
            if (guard)
                detach(guard->refresh());
        },
        [guard] { return companyVpnPollPeriod(guard ? guard->status() : std::nullopt); }, parent);
    if (notifier)
        QObject::connect(notifier, &CompanyVpnNotifier::changed, poller, [guard, poller] {
            // Only a change of the state or of the link chooses the period again.
            VpnLinkPoller::Key key;
            // With no status held, the key stays as built by default. Otherwise it is the pair of
            // state and link, so a change in anything else gives an equal key.
            if (guard && guard->status())
                key = std::make_pair(guard->status()->state, guard->status()->linked);
            poller->watch(key);
        });
    return poller;
}

// The base class is built before m_notifier, so the raw pointer is taken while the parameter still
// holds the notifier; m_notifier then keeps it alive. The language is read at each call, so a
// refresh uses the current one.
CompanyVpnStatusButton::CompanyVpnStatusButton(std::shared_ptr<CompanyVpnNotifier> notifier, QWidget* parent)
    : VpnLinkButton(
        [raw = notifier.get()] {
            return companyVpnLook(raw ? raw->status() : std::nullopt, LanguageScope::current().code());
        },
        parent),
      m_notifier(std::move(notifier))
{
    setObjectName(u"s4VpnButton"_s);
    attachPoller(companyVpnPoller(m_notifier.get(), this));
    if (m_notifier)
        connect(m_notifier.get(), &CompanyVpnNotifier::changed, this, &VpnLinkButton::refreshLook);
    connect(this, &VpnLinkButton::openRequested, this, [this] { detach(showCompanyVpnPage(this, m_notifier)); });
    // Shows a status the notifier already holds, without waiting for its next change.
    refreshLook();
}

CompanyVpnBanner::CompanyVpnBanner(std::shared_ptr<CompanyVpnNotifier> notifier, QWidget* parent)
    : VpnLinkBanner(
        [raw = notifier.get()] {
            return companyVpnLook(raw ? raw->status() : std::nullopt, LanguageScope::current().code());
        },
        parent),
      m_notifier(std::move(notifier))
{
    setObjectName(u"s4VpnBanner"_s);
    if (m_notifier)
        connect(m_notifier.get(), &CompanyVpnNotifier::changed, this, &VpnLinkBanner::refreshLook);
    // It never polls: one load when nothing is held yet.
    connect(this, &VpnLinkBanner::firstShown, this, [this] {
        // A status already held, perhaps fetched for the button through the same notifier, makes
        // this load unnecessary.
        if (m_notifier && !m_notifier->status())
            detach(m_notifier->refresh());
    });
    // Unlike the button, the banner opens the page only once a status is held.
    connect(this, &VpnLinkBanner::openRequested, this, [this] {
        if (m_notifier && m_notifier->status())
            detach(showCompanyVpnPage(this, m_notifier));
    });
    refreshLook();
}

} // namespace orvex
