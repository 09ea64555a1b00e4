#pragma once

// The company VPN on the device monitor while SAS4 is the current system: the round status button
// in the monitor's header, which drives the status poll, and the banner over its lists while the
// tunnel is not up. Both open the company VPN sheet.

#include "app/kit/painters/vpn_link_widgets.h"
#include "app/sas4/s4_vpn.h"

#include <memory>
#include <optional>

namespace orvex {

// The tone's colour in the current theme.
QColor companyVpnToneColor(CompanyVpnSummary::Tone tone);
Icon companyVpnIcon(CompanyVpnSummary::Row row);
VpnLinkLook companyVpnLook(const std::optional<CompanyVpnStatus>& status, const QString& lang);
// The poll of the status button over the notifier.
VpnLinkPoller* companyVpnPoller(CompanyVpnNotifier* notifier, QObject* parent);

class CompanyVpnStatusButton final : public VpnLinkButton
{
    Q_OBJECT
public:
    explicit CompanyVpnStatusButton(std::shared_ptr<CompanyVpnNotifier> notifier, QWidget* parent = nullptr);

    CompanyVpnNotifier* notifier() const { return m_notifier.get(); }

private:
    std::shared_ptr<CompanyVpnNotifier> m_notifier;
};

class CompanyVpnBanner final : public VpnLinkBanner
{
    Q_OBJECT
public:
    explicit CompanyVpnBanner(std::shared_ptr<CompanyVpnNotifier> notifier, QWidget* parent = nullptr);

private:
    std::shared_ptr<CompanyVpnNotifier> m_notifier;
};

} // namespace orvex
