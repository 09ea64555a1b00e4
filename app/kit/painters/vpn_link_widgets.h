#pragma once

// The device monitor's indicators of a backend VPN link, whichever network it joins: the round
// button in the monitor's header, which owns the link's status poll, and the banner over its lists
// while the link is not up. Each area gives the look of its status and what a tap opens.

#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace orvex {

class AnimationActivity;
class CircularSpinner;
class ElidedLabel;
class VpnLinkPoller;
class VpnStatusIcon;

// How a link's status shows.
struct VpnLinkLook
{
    // A status is held: without one the button is neutral and not tappable, the banner absent.
    bool known = false;
    QColor color;
    Icon icon = Icon::vpnLock;
    bool spinning = false;
    bool connected = false;
    // The user has to act (the alert dot, the banner's action button and stronger tint).
    bool attention = false;
    bool greyed = false;
    // The banner takes no room.
    bool bannerHidden = true;
    QString title;
    QString detail;
    // The banner's action button while attention is needed.
    QString actionText;
};

class VpnLinkButton : public QAbstractButton
{
    Q_OBJECT
public:
    VpnLinkButton(std::function<VpnLinkLook()> look, QWidget* parent = nullptr);

    // The poll this button drives (a child of the button); active from its first frame while seen.
    void attachPoller(VpnLinkPoller* poller);
    VpnLinkPoller& poller() const { return *m_poller; }
    VpnStatusIcon* icon() const { return m_icon; }
    QSize sizeHint() const override;
    void refreshLook();

signals:
    // A tap while a status is held.
    void openRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<VpnLinkLook()> m_look;
    VpnStatusIcon* m_icon;
    VpnLinkPoller* m_poller = nullptr;
    AnimationActivity* m_activity;
    bool m_started = false;
    bool m_known = false;
};

class VpnLinkBanner : public QAbstractButton
{
    Q_OBJECT
public:
    VpnLinkBanner(std::function<VpnLinkLook()> look, QWidget* parent = nullptr);

    QString title() const;
    QAbstractButton* actionButton() const { return m_action; }
    void refreshLook();

signals:
    void openRequested();
    // The banner's first frame (an area loads the status once when none is held).
    void firstShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void announceFirstFrame();

    std::function<VpnLinkLook()> m_look;
    QWidget* m_disc;
    IconLabel* m_discIcon;
    CircularSpinner* m_spinner;
    QLabel* m_title;
    ElidedLabel* m_detail;
    QAbstractButton* m_action;
    IconLabel* m_chevron;
    bool m_shown = false;
};

} // namespace orvex
