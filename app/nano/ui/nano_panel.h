#pragma once

#include "app/nano/nano_panel_model.h"
#include "app/nano/ui/nano_context.h"

#include "app/kit/value_animation.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QLabel;
class QScrollArea;
class QLineEdit;
class QVBoxLayout;

namespace orvex {

class GradientButton;
class LinearProgressBar;
class IconButton;
class NanoLoginFields;
class NanoSignalCard;
class ProviderScope;

// One subscriber's Nano, live: its latest reading, checked again and again while the panel is on
// screen, with the common login and the subscriber's Nano IP at hand.
class NanoPanel final : public QWidget
{
    Q_OBJECT
public:
    NanoPanel(NanoScreenContext context, NanoPanelParams params, QWidget* parent = nullptr);

    NanoPanelModel& model() { return m_model; }
    NanoLoginFields* loginFields() const { return m_login; }
    QLineEdit* ipEdit() const { return m_ipEdit; }
    GradientButton* ipSaveButton() const { return m_ipSave; }
    IconButton* setupButton() const { return m_setupButton; }
    IconButton* loginButton() const { return m_loginButton; }
    // The panel's menu ("⋮"): the discovery of the router's Nano IPs; none for a collector or
    // without a router.
    IconButton* menuButton() const { return m_menuButton; }
    // The message badge's text as shown; empty when none shows.
    QString messageText() const;

    NanoSignalCard* signalCard() const { return m_card; }

    QCoro::Task<> openSetup();
    // The discovery of the current router's subscribers' Nano IPs, over the panel.
    QCoro::Task<> openDiscovery();

    static constexpr std::chrono::milliseconds kResize{220};
    // As high as its body needs, up to 88 % of the window; the body scrolls beyond. A change of the
    // body's height is followed over 220 ms.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {420, heightForWidth(420)}; }
    bool isResizing() const { return m_resize.isRunning(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    int bodyHeightFor(int width) const;
    void followBodyHeight();

    NanoScreenContext m_context;
    NanoPanelModel m_model;
    QLabel* m_subtitle;
    IconButton* m_setupButton;
    IconButton* m_loginButton = nullptr;
    IconButton* m_menuButton = nullptr;
    LinearProgressBar* m_busyBar;
    QWidget* m_body;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_header;
    QScrollArea* m_scroll;
    QVBoxLayout* m_transientLayout;
    NanoSignalCard* m_card = nullptr;
    ValueAnimation m_resize;
    int m_resizeFrom = -1;
    int m_resizeTo = -1;
    bool m_refitQueued = false;
    NanoLoginFields* m_login;
    QWidget* m_ipRow;
    QLineEdit* m_ipEdit;
    GradientButton* m_ipSave;
    int m_shownFieldsRevision = -1;
    bool m_opening = false;
};

// Shows the panel as a bottom sheet that may take most of the window; completes when it closes.
QCoro::Task<> showNanoSignalSheet(QWidget* context, ProviderScope& scope, NanoPanelParams params);

} // namespace orvex
