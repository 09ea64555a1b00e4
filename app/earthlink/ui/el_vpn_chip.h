#pragma once

// The EarthLink VPN link on the device monitor: the round chip in its header (which owns the status
// poller) and the notice card over its lists while the link is not up.

#include "app/earthlink/el_vpn.h"
#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;

namespace orvex {

class AnimationActivity;
class CircularSpinner;
class ElidedLabel;
class VpnStatusIcon;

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

// Opens the VPN page in a bottom sheet; completes when it closes.
QCoro::Task<> openEarthlinkVpnPage(QWidget* context, EarthlinkVpnNotifier* notifier);

class EarthlinkVpnChip final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit EarthlinkVpnChip(EarthlinkVpnNotifier* notifier, QWidget* parent = nullptr);

    VpnLinkPoller& poller() const { return *m_poller; }
    VpnStatusIcon* icon() const { return m_icon; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshLook();

    QPointer<EarthlinkVpnNotifier> m_notifier;
    VpnStatusIcon* m_icon;
    VpnLinkPoller* m_poller;
    AnimationActivity* m_activity;
    bool m_started = false;
};

class EarthlinkVpnNotice final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit EarthlinkVpnNotice(EarthlinkVpnNotifier* notifier, QWidget* parent = nullptr);

    QString title() const;
    QAbstractButton* actionButton() const { return m_action; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshLook();

    QPointer<EarthlinkVpnNotifier> m_notifier;
    QWidget* m_disc;
    IconLabel* m_discIcon;
    CircularSpinner* m_spinner;
    QLabel* m_title;
    ElidedLabel* m_detail;
    QAbstractButton* m_action;
    IconLabel* m_chevron;
    bool m_asked = false;
};

} // namespace orvex
