#pragma once

#include "app/kit/box_shadow.h"
#include "app/kit/overlay_host.h"
#include "app/kit/route_result.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QEasingCurve>
#include <QPointer>

#include <chrono>
#include <functional>

namespace orvex {

// A dialog's own look where it differs from the kit's: a darker scrim, its own timing, a fade and
// scale about the centre in place of the rise, and its own width.
struct ModalLook
{
    qreal scrimOpacity = -1; // black at this opacity; < 0: the theme's scrim
    std::chrono::milliseconds duration{0}; // entrance and exit; 0: the kind's defaults
    bool scale = false; // fades with the route while scaling from `scaleFrom`
    qreal scaleFrom = 0.9;
    QEasingCurve scaleCurve = QEasingCurve(QEasingCurve::OutCubic);
    int maxWidth = 420;
    int margin = 24; // from the window's edges
};

// A modal sheet or dialog over the whole window: a scrim that fades in, the content sliding up from
// the bottom (sheet) or rising into the centre (dialog) with its card's shadow under it. A tap on
// the scrim or the back action (Escape) closes it without a result when it is dismissible.
class ModalRoute final : public OverlayEntry
{
    Q_OBJECT
public:
    enum class Kind { sheet, dialog };

    ModalRoute(QWidget* content, Kind kind, bool barrierDismissible = true);
    ~ModalRoute() override;

    Kind kind() const { return m_kind; }
    QWidget* content() const { return m_content; }
    RouteResult* result() const { return m_result; }
    bool isClosing() const { return m_closing; }

    // Closes with `result`: the exit animation runs, then the route completes and goes.
    // QWidget::close() does the same without a result.
    void closeWith(std::optional<QVariant> result = std::nullopt);
    // Closes unless the guard refuses; answers whether it closes.
    bool maybeClose(std::optional<QVariant> result = std::nullopt);
    void setCloseGuard(std::function<bool()> guard) { m_guard = std::move(guard); }
    // Places the content again, after the height it asks for has changed.
    void relayoutContent() { layoutContent(); }
    // The corner radius of a dialog's card, which its shadow follows.
    void setCardRadius(qreal radius);
    // The shadows under a dialog's card in the current theme.
    static QList<BoxShadow> dialogShadows();
    // Set before the route is shown.
    void setLook(const ModalLook& look) { m_look = look; }
    const ModalLook& look() const { return m_look; }
    // 0..1 of the entrance (1 once in, back to 0 while leaving).
    qreal entrance() const { return m_enter.value(); }

    // The route that holds `widget`, or nullptr.
    static ModalRoute* of(const QWidget* widget);

    // Closes unless the guard refuses; a route on its way out lets the action pass.
    bool handleBack() override;
    bool coversContent() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layoutContent();
    void finish();
    void refreshShadow();

    Kind m_kind;
    bool m_dismissible;
    QPointer<QWidget> m_content;
    RouteResult* m_result;
    ValueAnimation m_enter;
    bool m_closing = false;
    bool m_entered = false;
    std::optional<QVariant> m_pending;
    std::function<bool()> m_guard;
    QPointer<QWidget> m_previousFocus;
    QPointer<ShadowCaster> m_shadow;
    qreal m_cardRadius = style::kDialogRadius;
    ModalLook m_look;
};

// Shows `content` as a modal bottom sheet over the window of `context` and resolves with the result
// it closes with (none for a tap outside or the back action). Without an overlay it resolves to
// none at once.
QCoro::Task<std::optional<QVariant>> showModalBottomSheet(QWidget* context, QWidget* content, bool dismissible = true);

// Shows `content` as a modal dialog, centred, over a shadow that follows a card with corners of
// `cardRadius` (the content paints its card).
QCoro::Task<std::optional<QVariant>> showAppDialog(
    QWidget* context, QWidget* content, bool barrierDismissible = true, qreal cardRadius = style::kDialogRadius);
// The same with a look of its own.
QCoro::Task<std::optional<QVariant>> showAppDialog(
    QWidget* context, QWidget* content, bool barrierDismissible, ModalLook look);

// Closes the nearest sheet, dialog or navigator page that holds `inside`, with `result`.
bool closeRoute(const QWidget* inside, std::optional<QVariant> result = std::nullopt);

} // namespace orvex
