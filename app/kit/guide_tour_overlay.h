#pragma once

#include "app/kit/guide_tour.h"
#include "app/kit/overlay_host.h"
#include "app/kit/route_result.h"
#include "app/kit/value_animation.h"

#include <QAbstractButton>
#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QScrollArea;

namespace orvex {

class ElidedLabel;
class SawtoothLoop;

// Where a step card goes beside its spotlight: 14 below it when the room below takes the card (at
// least 236, and the card's own height with 14 on either side), else 14 above it when the room above
// does, else pinned 18 above the bottom inset without a caret. It never leaves the window: a card
// taller than the window starts 14 under its top. The card is centred, 14 from the sides and at
// most 420 wide; the caret's tip is under the anchor's centre, kept 30 from the card's ends.
struct GuideCardPlacement
{
    QRectF card; // the card's box, caret not included
    bool below = false; // under the anchor (the caret points up)
    bool attached = false; // beside the anchor, with a caret
    qreal caretX = 0; // the caret's tip
    bool operator==(const GuideCardPlacement&) const = default;
};

GuideCardPlacement placeGuideCard(
    const std::optional<QRectF>& target, const QSizeF& screen, qreal cardHeight, const QMarginsF& insets = {});

// The spotlight around an anchor's box: grown by the padding, or for a circular step the square
// about its centre whose side is the shorter side plus twice the padding.
QRectF guideSpotlightRect(const QRectF& anchorBox, bool circular, qreal padding = 8);

// The card of one step: icon tile, title, counter, text, progress and the Back and Next (or Done)
// buttons. It paints its own glow and caret, so its widget reaches `kGuideCardMargin` beyond the
// card's box on every side.
class GuideStepCard final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMargin = 14;

    GuideStepCard(const GuideStep& step, int index, int count, int previousIndex, QWidget* parent = nullptr);

    const GuideStep& step() const { return m_step; }
    int index() const { return m_index; }
    QString counterText() const;
    QAbstractButton* nextButton() const { return m_next; }
    QAbstractButton* backButton() const { return m_back; } // nullptr on the first step
    bool isLast() const { return m_index + 1 >= m_count; }

    // Height of the card's box at a box width.
    int cardHeightForWidth(int width) const;
    // Places the widget around `placement.card` (in its parent's coordinates).
    void place(const GuideCardPlacement& placement, qreal slide);
    const GuideCardPlacement& placement() const { return m_placement; }

signals:
    void nextRequested();
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    GuideStep m_step;
    int m_index;
    int m_count;
    QLabel* m_title = nullptr;
    ElidedLabel* m_body = nullptr;
    QAbstractButton* m_next = nullptr;
    QAbstractButton* m_back = nullptr;
    GuideCardPlacement m_placement;
};

// The page of a running tour: dims the screen around the current step's anchor, pulses a ring
// around it and shows the step's card. The steps whose anchors are usable when it is built are
// the tour; the others are left out.
class GuideTourOverlay final : public QWidget
{
    Q_OBJECT
public:
    GuideTourOverlay(const QList<GuideStep>& steps, QWidget* screenRoute, QWidget* parent = nullptr);

    const QList<GuideStep>& visibleSteps() const { return m_visible; }
    int index() const { return m_index; }
    bool isBusy() const { return m_busy; }
    std::optional<QRectF> targetRect() const { return m_target; }
    // The rectangle painted now (moving from the previous step's).
    std::optional<QRectF> currentRect() const;
    GuideStepCard* card() const { return m_card; }
    qreal pulse() const;

    // Next moves on, or finishes the tour on the last step; Back moves back except on the first.
    void next();
    void back();
    void goToStep(int index);

signals:
    // The tour is over: Done on the last step, or nothing to show.
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<QRectF> spotlightFor(int index) const;
    void settleOn(int index);
    void showCard(int previousIndex);
    void layoutCards();

    QList<GuideStep> m_visible;
    QPointer<QWidget> m_screenRoute;
    int m_index = -1;
    bool m_busy = false;
    std::optional<QRectF> m_from;
    std::optional<QRectF> m_target;
    ValueAnimation m_move;
    ValueAnimation m_scroll;
    QPointer<QScrollArea> m_scrolling;
    SawtoothLoop* m_pulse;
    QPointer<GuideStepCard> m_card;
    QPointer<GuideStepCard> m_leavingCard;
    ValueAnimation m_cardFade;
};

// The route of a running tour: not opaque (the screen stays shown and animated beneath), taps on
// the dimmed area are swallowed and the back action steps back. It completes with true when the
// tour is finished and with false when the toured page goes away first.
class GuideTourRoute final : public OverlayEntry
{
    Q_OBJECT
public:
    GuideTourRoute(const QList<GuideStep>& steps, QWidget* screenRoute);
    ~GuideTourRoute() override;

    GuideTourOverlay* overlay() const { return m_overlay; }
    RouteResult* result() const { return m_result; }
    bool isClosing() const { return m_closing; }
    // Fades out, then completes with `finished`. QWidget::close() ends the tour unfinished.
    void endTour(bool finished);
    // The tour also ends unfinished when `screen` goes away or leaves the screen (another page
    // covers it, or its home shows another screen).
    void followScreen(QWidget* screen);
    // Steps back; never leaves the tour.
    bool handleBack() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void followFade(qreal value);

    GuideTourOverlay* m_overlay;
    RouteResult* m_result;
    QGraphicsOpacityEffect* m_effect;
    ValueAnimation m_fade;
    QPointer<QWidget> m_screenRoute;
    QPointer<QObject> m_screenWatch;
    bool m_closing = false;
    bool m_entered = false;
    bool m_finished = false;
};

// Pushes the tour over the window of `context`, for the page `screenRoute`, and resolves with
// whether it was finished.
QCoro::Task<bool> pushGuideTourRoute(QWidget* context, QList<GuideStep> steps, QWidget* screenRoute);

} // namespace orvex
