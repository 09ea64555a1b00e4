/*
 * Shows sheets and dialogs as overlay entries and hands their result to an awaiting coroutine.
 * showModal configures a route, inserts it into the overlay host and waits; the first show event
 * runs the entrance level to 1, and closeWith keeps the result and runs it back to 0. Only when
 * that exit has ended does finish complete the result, return the focus and remove the route. The
 * same level places the content, sets the scrim's strength and drives the optional fade and scale.
 * A look has to be set before the route is shown.
 */
#include "app/kit/modal_route.h"

#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/ui_style.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace orvex {

using namespace std::chrono_literals;

namespace {

// Draws the dialog faded and scaled about its centre while it comes and goes.
class ScaleFadeEffect final : public QGraphicsEffect
{
public:
    using QGraphicsEffect::QGraphicsEffect;

    // Unchanged values cause no repaint. The bounds depend on the scale, so they are renewed along
    // with it.
    void set(qreal opacity, qreal scale)
    {
        if (opacity == m_opacity && scale == m_scale)
            return;
        m_opacity = opacity;
        m_scale = scale;
        updateBoundingRect();
        update();
    }
    QRectF boundingRectFor(const QRectF& rect) const override
    {
        // Room for an overshoot past full size.
        const qreal grow = std::max<qreal>(0, m_scale - 1) * std::max(rect.width(), rect.height());
        // At scale 1.05 a source of 400 by 300 gets 20 on each side, more than the 10 that scaling
        // about the centre needs. Below full size nothing is added.
        return rect.adjusted(-grow, -grow, grow, grow);
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return;
        const QRectF box = sourceBoundingRect(Qt::LogicalCoordinates);
        painter->save();
        painter->setOpacity(painter->opacity() * m_opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(box.center());
        painter->scale(m_scale, m_scale);
        painter->translate(-box.center());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    qreal m_opacity = 1;
    qreal m_scale = 1;
};

} // namespace

ModalRoute::ModalRoute(QWidget* content, Kind kind, bool barrierDismissible)
    : m_kind(kind), m_dismissible(barrierDismissible), m_content(content), m_result(new RouteResult), m_enter(this, 0)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    if (content)
        content->setParent(this);
    if (content && kind == Kind::dialog) {
        m_shadow = new ShadowCaster(content);
        connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { refreshShadow(); });
        refreshShadow();
    }
    connect(&m_enter, &ValueAnimation::valueChanged, this, [this] { layoutContent(); });
    // The entrance ends with this signal too, so the route goes only if it is closing and the
    // level is back at 0.
    connect(&m_enter, &ValueAnimation::finished, this, [this] {
        if (m_closing && m_enter.value() <= 0)
            finish();
    });
}

// After a normal close finish has already completed the result, so this is a second call and the
// first value has to be the one that counts.
ModalRoute::~ModalRoute()
{
    // Torn down without closing (the window went away): the awaiting caller gets none.
    m_result->complete(std::nullopt);
}

QList<BoxShadow> ModalRoute::dialogShadows()
{
    // A wide soft shade and a tight one at the edge. Over the darker scrim of the dark theme the
    // same shade would read as a black halo, so it is lighter there.
    if (appColors().light)
        return {BoxShadow{QColor(0, 0, 0, 46), QPointF(0, 14), 36, -4},
            BoxShadow{QColor(0, 0, 0, 20), QPointF(0, 2), 8, 0}};
    return {
        BoxShadow{QColor(0, 0, 0, 30), QPointF(0, 14), 36, -4}, BoxShadow{QColor(0, 0, 0, 14), QPointF(0, 2), 8, 0}};
}

void ModalRoute::setCardRadius(qreal radius)
{
    m_cardRadius = radius;
    refreshShadow();
}

void ModalRoute::refreshShadow()
{
    if (m_shadow)
        m_shadow->setShadows(dialogShadows(), m_cardRadius);
}

// The search starts at the widget itself, so a route finds itself, and the innermost route wins.
// Null gives nullptr.
ModalRoute* ModalRoute::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* route = qobject_cast<ModalRoute*>(const_cast<QWidget*>(w)))
            return route;
    }
    return nullptr;
}

void ModalRoute::showEvent(QShowEvent*)
{
    // Only the first show counts. A later one would replay the entrance and overwrite
    // m_previousFocus, which has to be read before the content takes the focus.
    if (m_entered)
        return;
    m_entered = true;
    m_previousFocus = QApplication::focusWidget();
    layoutContent();
    if (m_content)
        m_content->setFocus();
    else
        setFocus();
    // With a scaling look the level runs linearly, because layoutContent applies scaleCurve to it;
    // an easing here would bend the motion twice.
    if (m_look.duration.count() > 0) {
        m_enter.animateTo(
            1, m_look.duration, m_look.scale ? QEasingCurve(QEasingCurve::Linear) : easingCurve(Curve::easeOutCubic));
        return;
    }
    m_enter.animateTo(1,
        m_kind == Kind::sheet ? std::chrono::milliseconds(style::kSheetEnterMs)
                              : std::chrono::milliseconds(style::kDialogEnterMs),
        easingCurve(Curve::easeOutCubic));
}

// The first call wins: later ones return early and their result is dropped. The guard is not asked
// here, only in maybeClose, so a caller of closeWith closes regardless of it.
void ModalRoute::closeWith(std::optional<QVariant> result)
{
    if (m_closing)
        return;
    m_closing = true;
    m_pending = std::move(result);
    setAttribute(Qt::WA_TransparentForMouseEvents); // the window below is usable while this leaves
    if (m_look.duration.count() > 0) {
        m_enter.animateTo(
            0, m_look.duration, m_look.scale ? QEasingCurve(QEasingCurve::Linear) : easingCurve(Curve::easeInCubic));
        return;
    }
    m_enter.animateTo(0,
        m_kind == Kind::sheet ? std::chrono::milliseconds(style::kSheetExitMs)
                              : std::chrono::milliseconds(style::kDialogExitMs),
        easingCurve(Curve::easeInCubic));
}

void ModalRoute::closeEvent(QCloseEvent* event)
{
    // Closed as a plain widget: the route leaves as a pop does, through its exit and without a
    // result, and takes itself off afterwards; hidden at once, it would never complete.
    event->ignore();
    closeWith();
}

bool ModalRoute::maybeClose(std::optional<QVariant> result)
{
    if (m_closing || (m_guard && !m_guard()))
        return false;
    closeWith(std::move(result));
    return true;
}

// Runs inside the finished signal of m_enter, a member of this route, so outside a host the route
// is deleted later and not on the spot. The previous focus is a QPointer and reads null if that
// widget has gone meanwhile.
void ModalRoute::finish()
{
    m_result->complete(m_pending);
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason); // back to where the user was
    if (auto* host = OverlayHost::of(this); host && host->contains(this))
        host->remove(this);
    else
        deleteLater();
}

// Places the content for the current level; it runs on each animation step, on a resize and on
// request. The repaint comes first because the scrim changes even when there is no content.
void ModalRoute::layoutContent()
{
    update();
    if (!m_content)
        return;
    const qreal v = m_enter.value();
    if (m_kind == Kind::sheet) {
        const int w = qMin(width(), 720);
        int h = 0;
        if (auto* frame = qobject_cast<BottomSheetFrame*>(m_content.data()); frame && frame->extent()) {
            h = frame->extentHeight(height(), w);
        } else {
            // In a window 800 high the limit is 736: a hint of 60 becomes 120 and one of 900
            // becomes 736. In a window 100 high the limit is 92, and the inner qMin lowers the
            // minimum to 92 too, as qBound needs a minimum no greater than the maximum.
            const int maxH = int(height() * 0.92);
            h = m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : m_content->sizeHint().height();
            h = qBound(qMin(120, maxH), h, maxH);
        }
        const int x = (width() - w) / 2;
        // At level 0 the sheet lies wholly below the window; a height of 400 at level 0.5 shows
        // its upper 200.
        const int y = height() - int(std::round(h * v));
        m_content->setGeometry(x, y, w, h);
    } else {
        // In a window 1000 wide with the default look, the candidates are 952, 420 and the
        // content's own maximum; a maximum of 360 wins and puts x at 320.
        const int margin = m_look.margin;
        // A dialog of a fixed width is centred at that width, not at the width it was offered.
        const int w = std::min({width() - 2 * margin, m_look.maxWidth, m_content->maximumWidth()});
        int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : m_content->sizeHint().height();
        h = qMin(h, height() - 2 * margin);
        const int x = (width() - w) / 2;
        // The rise starts 24 below the final place and is 12 at level 0.5.
        const int rise = m_look.scale ? 0 : int(std::round((1 - v) * 24));
        m_content->setGeometry(x, (height() - h) / 2 + rise, w, h);
        if (m_look.scale) {
            // Crisp once fully in: the effect only runs while the dialog comes and goes.
            auto* effect = dynamic_cast<ScaleFadeEffect*>(m_content->graphicsEffect());
            if (v < 1 && !effect) {
                effect = new ScaleFadeEffect(m_content);
                m_content->setGraphicsEffect(effect);
            } else if (v >= 1 && effect) {
                // The widget owns its effect and deletes it here, so the local pointer is cleared
                // before the test below.
                m_content->setGraphicsEffect(nullptr);
                effect = nullptr;
            }
            // The opacity follows the level itself and the scale follows the curve. With the
            // defaults, level 0.5 gives opacity 0.5, a curve value of 0.875 and a scale of 0.9 +
            // 0.1 * 0.875 = 0.9875.
            if (effect)
                effect->set(qBound<qreal>(0, v, 1),
                    m_look.scaleFrom
                        + (1 - m_look.scaleFrom) * m_look.scaleCurve.valueForProgress(qBound<qreal>(0, v, 1)));
        }
    }
}

void ModalRoute::resizeEvent(QResizeEvent*)
{
    layoutContent();
}

void ModalRoute::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A look's opacity of 0.5 gives 128, and half way through the entrance 64 is painted. A
    // negative opacity falls back to the theme's scrim.
    const int alpha = m_look.scrimOpacity >= 0 ? qRound(255 * m_look.scrimOpacity)
        : appColors().light                    ? style::kScrimAlphaLight
                                               : style::kScrimAlphaDark;
    painter.fillRect(rect(), QColor(0, 0, 0, int(alpha * qBound<qreal>(0, m_enter.value(), 1))));
}

void ModalRoute::mousePressEvent(QMouseEvent* event)
{
    // A press that the content did not take propagates here; only the scrim outside it closes.
    const bool onContent = m_content && m_content->geometry().contains(event->position().toPoint());
    if (m_dismissible && !onContent)
        maybeClose();
    // Accepted even when nothing closes; an ignored press would go on to the parent widget.
    event->accept();
}

bool ModalRoute::handleBack()
{
    if (m_closing)
        return false;
    // The back action closes a sheet or dialog even when a tap outside would not.
    maybeClose();
    // A refusal by the guard counts as handled too, so the back action does not go on to what lies
    // below.
    return true;
}

void ModalRoute::keyPressEvent(QKeyEvent* event)
{
    if (isBackAction(event) && handleBack()) {
        event->accept();
        return;
    }
    OverlayEntry::keyPressEvent(event);
}

namespace {

// Takes over `content`: the route becomes its parent, or it is deleted at once when there is no
// overlay. Radius, look and direction are set before the insertion, since the first show event
// already reads the look.
QCoro::Task<std::optional<QVariant>> showModal(QWidget* context, QWidget* content, ModalRoute::Kind kind,
    bool dismissible, qreal cardRadius = style::kDialogRadius, std::optional<ModalLook> look = std::nullopt)
{
    OverlayHost* host = OverlayHost::of(context);
    if (!host) {
        delete content;
        co_return std::nullopt;
    }
    auto* route = new ModalRoute(content, kind, dismissible);
    route->setCardRadius(cardRadius);
    if (look)
        route->setLook(*look);
    // The route is not created as a child of `context`, so the direction is carried over by hand.
    route->setLayoutDirection(context ? context->layoutDirection() : host->root()->layoutDirection());
    RouteResult* result = route->result();
    host->insert(route, OverlayLayer::modal);
    co_return co_await awaitRoute(result);
}

} // namespace

QCoro::Task<std::optional<QVariant>> showModalBottomSheet(QWidget* context, QWidget* content, bool dismissible)
{
    return showModal(context, content, ModalRoute::Kind::sheet, dismissible);
}

QCoro::Task<std::optional<QVariant>> showAppDialog(
    QWidget* context, QWidget* content, bool barrierDismissible, qreal cardRadius)
{
    return showModal(context, content, ModalRoute::Kind::dialog, barrierDismissible, cardRadius);
}

QCoro::Task<std::optional<QVariant>> showAppDialog(
    QWidget* context, QWidget* content, bool barrierDismissible, ModalLook look)
{
    return showModal(
        context, content, ModalRoute::Kind::dialog, barrierDismissible, style::kDialogRadius, std::move(look));
}

// A modal around `inside` is tried before a navigator page. It closes without asking its guard,
// and the answer is true even if it was already closing; for a page the answer is popPage's. False
// means that neither was found.
bool closeRoute(const QWidget* inside, std::optional<QVariant> result)
{
    if (auto* route = ModalRoute::of(inside)) {
        route->closeWith(std::move(result));
        return true;
    }
    if (auto* nav = AppNavigator::of(inside)) {
        if (QWidget* page = nav->pageOf(inside))
            return nav->popPage(page, std::move(result));
    }
    return false;
}

} // namespace orvex
