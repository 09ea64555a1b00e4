#pragma once

// The EarthLink VPN link on the device monitor: the round chip in its header (which owns the status
// poller) and the notice card over its lists while the link is not up.

#include "app/earthlink/el_vpn.h"
#include "app/kit/icons.h"
#include "app/kit/painters/vpn_link_widgets.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace orvex {

// How a status shows: colour, icon, busy, title and detail line.
struct VpnStatusLook
{
    enum class Row { unknown, connected, refused, dropped, connecting, unlinked };
    Row row = Row::unknown;
    QColor color;
    Icon icon = Icon::vpnLock;
    bool busy = false;
    QString title;
    QString detail;
};

VpnStatusLook vpnStatusLook(const std::optional<EarthlinkVpnStatus>& status, const QString& lang);
// Known, and either not linked or refused.
bool vpnNeedsAttention(const std::optional<EarthlinkVpnStatus>& status);

// The look of the shared indicators for a status.
VpnLinkLook earthlinkVpnLinkLook(const std::optional<EarthlinkVpnStatus>& status, const QString& lang);

// Opens the VPN page in a bottom sheet; completes when it closes.
QCoro::Task<> openEarthlinkVpnPage(QWidget* context, EarthlinkVpnNotifier* notifier);

class EarthlinkVpnChip final : public VpnLinkButton
{
    Q_OBJECT
public:
    explicit EarthlinkVpnChip(EarthlinkVpnNotifier* notifier, QWidget* parent = nullptr);

private:
    QPointer<EarthlinkVpnNotifier> m_notifier;
};

class EarthlinkVpnNotice final : public VpnLinkBanner
{
    Q_OBJECT
public:
    explicit EarthlinkVpnNotice(EarthlinkVpnNotifier* notifier, QWidget* parent = nullptr);

private:
    QPointer<EarthlinkVpnNotifier> m_notifier;
};

} // namespace orvex
