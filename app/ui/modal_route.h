#pragma once

#include "app/ui/box_shadow.h"
#include "app/ui/overlay_host.h"
#include "app/ui/route_result.h"
#include "app/ui/ui_style.h"
#include "app/ui/value_animation.h"

#include <QPointer>

#include <functional>

namespace orvex {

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
    void close(std::optional<QVariant> result = std::nullopt);
    // Closes unless the guard refuses; answers whether it closes.
    bool maybeClose(std::optional<QVariant> result = std::nullopt);
    void setCloseGuard(std::function<bool()> guard) { m_guard = std::move(guard); }
    // Places the content again, after the height it asks for has changed.
    void relayoutContent() { layoutContent(); }
    // The corner radius of a dialog's card, which its shadow follows.
    void setCardRadius(qreal radius);
    // The shadows under a dialog's card in the current theme.
    static QList<BoxShadow> dialogShadows();

    // The route that holds `widget`, or nullptr.
    static ModalRoute* of(const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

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
};

// Shows `content` as a modal bottom sheet over the window of `context` and resolves with the result
// it closes with (none for a tap outside or the back action). Without an overlay it resolves to
// none at once.
QCoro::Task<std::optional<QVariant>> showModalBottomSheet(QWidget* context, QWidget* content,
                                                          bool dismissible = true);

// Shows `content` as a modal dialog, centred, over a shadow that follows a card with corners of
// `cardRadius` (the content paints its card).
QCoro::Task<std::optional<QVariant>> showAppDialog(QWidget* context, QWidget* content,
                                                   bool barrierDismissible = true,
                                                   qreal cardRadius = style::kDialogRadius);

// Closes the nearest sheet, dialog or navigator page that holds `inside`, with `result`.
bool closeRoute(const QWidget* inside, std::optional<QVariant> result = std::nullopt);

} // namespace orvex
