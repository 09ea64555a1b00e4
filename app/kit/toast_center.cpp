/*
 * Shows short messages as cards that slide in over the screen, one current toast at a time.
 * ToastCenter::show() drops the previous toast, puts a new ToastView on the overlay and starts two
 * timers, one to dismiss it and a later one to take it off if it is still there. The view runs one
 * driver value from 0 to 1 on entry and back to 0 on exit; slide, opacity and scale are all read
 * from it. A tap, a flick or the timer leads to dismiss(), then remove(), whose signal lets the
 * centre take the view off the overlay. Presses outside the card are passed to the widget below.
 */
#include "app/kit/toast_center.h"

#include "app/base/bidi_text.h"
#include "app/base/clock.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/direction.h"
#include "app/kit/easing.h"
#include "app/kit/elided_label.h"
#include "app/kit/haptics.h"
#include "app/kit/icons.h"
#include "app/kit/ui_style.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace orvex {

namespace {

constexpr qreal kSlideDistance = 60;
// In units of kSlideDistance: -1.4 * 60 starts the card 84 pixels above its resting place.
constexpr qreal kSlideStart = -1.4;
constexpr qreal kScaleStart = 0.94;
constexpr qreal kIconTile = 36;
constexpr qreal kIconTileRadius = 10;
constexpr qreal kIconSizePx = 20;
constexpr qreal kGapAfterIcon = 12;
constexpr qreal kPadStart = 10;
constexpr qreal kPadEnd = 14;
constexpr qreal kPadVertical = 10;
constexpr qreal kTextSize = 13.5;
constexpr qreal kLineHeight = 1.35;
constexpr int kMaxLines = 6;
constexpr int kShadowRoom = 34; // room under the card for its shadows
// A pointer that strays farther than this from where it went down is dragging, and its release no
// longer counts as a tap.
constexpr qreal kTapSlop = 8;
// The card's picture reaches this far past the view's sides and top: a scaled-down frame shows the
// shadows' edges there.
constexpr int kPictureMargin = 24;

QColor typeColor(ToastType type)
{
    const AppColors& c = appColors();
    switch (type) {
    case ToastType::success:
        return c.success;
    case ToastType::info:
        return c.accent;
    case ToastType::warning:
        return c.amber;
    case ToastType::error:
        return c.error;
    }
    // Reached only by a value outside the four named ones.
    return c.accent;
}

Icon typeIcon(ToastType type)
{
    switch (type) {
    case ToastType::success:
        return Icon::checkCircle;
    case ToastType::info:
        return Icon::info;
    case ToastType::warning:
        return Icon::warning;
    case ToastType::error:
        return Icon::error;
    }
    return Icon::info;
}

// Measuring and painting both take the font from here, so the lines that were measured are the
// ones that fit when drawn.
QFont messageFont()
{
    return appFont(kTextSize, 700);
}

// Lays the message out in at most kMaxLines lines of `width`, the last one elided.
struct MessageLines
{
    QStringList lines;
    qreal lineHeight = 0;
};

MessageLines layoutMessage(const QString& text, qreal width, Qt::LayoutDirection direction)
{
    MessageLines out;
    const QFont font = messageFont();
    const QFontMetricsF fm(font);
    // The line height is 1.35 times the pixel size unless the font itself is taller, so tall
    // scripts are not squeezed.
    out.lineHeight = qMax(fm.height(), font.pixelSize() * kLineHeight);
    out.lines = wrapElided(text, font, width, kMaxLines, direction);
    // Callers can count on at least one line.
    if (out.lines.isEmpty())
        out.lines.append(QString());
    return out;
}

} // namespace

// ---- ToastView ----

ToastView::ToastView(QString text, ToastType type) : m_text(std::move(text)), m_type(type), m_driver(this, 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    repaintOnThemeChange(this);
    connect(&m_driver, &ValueAnimation::valueChanged, this, [this] {
        // A toast that is almost invisible lets presses through to the screen below.
        setAttribute(Qt::WA_TransparentForMouseEvents, opacity() < 0.05);
    });
}

ToastView::~ToastView()
{
    // Torn down with its window: the overlay and the centre hold only guarded pointers to it, so
    // nothing is left to clean up, and calling out from a half-destroyed widget is not safe.
    m_removed = true;
}

void ToastView::showEvent(QShowEvent*)
{
    // The entrance plays once; a view that is hidden and shown again keeps its state.
    if (m_started)
        return;
    m_started = true;
    m_driver.setValue(0);
    m_driver.animateTo(1, kEnterDuration);
}

// Gives -1.4 at driver value 0 and 0 at rest. The exit runs the driver backwards, so it uses an
// ease-in curve to mirror the entrance.
qreal ToastView::slide() const
{
    const QEasingCurve curve = easingCurve(m_reversing ? Curve::easeInCubic : Curve::easeOutCubic);
    return kSlideStart + (0 - kSlideStart) * curve.valueForProgress(m_driver.value());
}

qreal ToastView::opacity() const
{
    const qreal t = m_driver.value();
    // The fade covers 0 to 0.6 on the way in. On the way out the driver falls from 1, so the
    // interval 0.4 to 1 is again the first six tenths of the run, and the card has faded before
    // its slide ends.
    const qreal v = m_reversing ? intervalValue(t, 0.4, 1.0, easingCurve(Curve::easeIn))
                                : intervalValue(t, 0.0, 0.6, easingCurve(Curve::easeOut));
    return qBound<qreal>(0, v, 1);
}

// Grows from 0.94 to full size, along the same curve in both directions.
qreal ToastView::scale() const
{
    return kScaleStart + (1 - kScaleStart) * easingCurve(Curve::easeOutCubic).valueForProgress(m_driver.value());
}

qreal ToastView::cardHeightFor(qreal cardWidth) const
{
    // Every frame of the entrance asks for it; the text only needs laying out again for a new width.
    if (cardWidth != m_measuredWidth) {
        // What the tile and paddings leave for text: a card 320 wide gives 320 - 10 - 36 - 12 - 14
        // = 248.
        const qreal textWidth = qMax<qreal>(40, cardWidth - kPadStart - kIconTile - kGapAfterIcon - kPadEnd);
        const MessageLines lines = layoutMessage(m_text, textWidth, layoutDirection());
        m_measuredWidth = cardWidth;
        // The taller of tile and text sets the height, so a short message gives 36 + 2 * 10 = 56.
        m_measuredHeight = qMax(kIconTile, lines.lines.size() * lines.lineHeight) + 2 * kPadVertical;
    }
    return m_measuredHeight;
}

// The view spans the full width of the root, and its height is rounded up so a fractional card is
// not cut off. cardRect() takes the same side margins off the width, so both arrive at the same
// card and share one measurement.
QRect ToastView::placementIn(const QRect& rootRect) const
{
    const qreal cardWidth = rootRect.width() - 2 * kSideMargin;
    const int h = kTopMargin + qCeil(cardHeightFor(cardWidth)) + kShadowRoom;
    return QRect(rootRect.left(), rootRect.top(), rootRect.width(), h);
}

QRectF ToastView::cardRect() const
{
    const qreal cardWidth = width() - 2 * kSideMargin;
    return QRectF(kSideMargin, kTopMargin, cardWidth, cardHeightFor(cardWidth));
}

void ToastView::paintEvent(QPaintEvent*)
{
    // The card is drawn once into a picture and each frame of the entrance or exit puts that down
    // moved, scaled and faded: its shadows and text cost a frame of a busy screen several times more.
    const qreal dpr = devicePixelRatioF();
    const AppColors& c = appColors();
    // Everything the picture depends on that can change while the toast is up: size, pixel ratio,
    // theme colours and direction. A new input to paintCard() has to be added here too, or an old
    // picture would stay on screen.
    const PictureLook look{size(), dpr, c.surface.rgba(), c.text.rgba(), typeColor(m_type).rgba(), layoutDirection()};
    if (m_picture.isNull() || look != m_pictureLook) {
        // The bottom is not widened, since the view already has kShadowRoom under the card. The
        // translation below and the offset in drawPixmap() must both match kPictureMargin, or the
        // card shifts away from cardRect(), which also decides what counts as a press on it.
        const QRect room = rect().adjusted(-kPictureMargin, -kPictureMargin, kPictureMargin, 0);
        m_picture = QPixmap(room.size() * dpr);
        m_picture.setDevicePixelRatio(dpr);
        m_picture.fill(Qt::transparent);
        QPainter into(&m_picture);
        into.setRenderHint(QPainter::Antialiasing);
        into.setRenderHint(QPainter::TextAntialiasing);
        into.translate(-room.topLeft());
        paintCard(into, cardRect());
        m_pictureLook = look;
    }
    QPainter painter(this);
    painter.setOpacity(opacity());
    const QRectF card = cardRect();
    // Scaled about the card's top centre and moved down by the slide.
    const QPointF anchor(card.center().x(), card.top());
    // The slide comes before the scaling so that its distance stays in unscaled pixels.
    painter.translate(0, slide() * kSlideDistance);
    // At rest the scaling is skipped, and the picture is put down without smoothing that would
    // soften the text.
    if (const qreal s = scale(); s != 1) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(anchor);
        painter.scale(s, s);
        painter.translate(-anchor);
    }
    painter.drawPixmap(QPointF(-kPictureMargin, -kPictureMargin), m_picture);
}

void ToastView::paintCard(QPainter& painter, const QRectF& card) const
{
    const AppColors& c = appColors();
    const QColor tone = typeColor(m_type);
    // The shadows go first, as the card's fill has to cover the part that falls beneath it.
    paintBoxShadows(painter, card, style::kToastRadius,
        {BoxShadow{style::withAlpha(tone, 0.32), QPointF(0, 8), 22, -2},
            BoxShadow{QColor(0, 0, 0, 46), QPointF(0, 4), 14, -4}});
    QPainterPath shape;
    shape.addRoundedRect(card, style::kToastRadius, style::kToastRadius);
    painter.fillPath(shape, c.surface);
    painter.setPen(QPen(style::withAlpha(tone, 0.55), 1));
    painter.drawPath(shape);

    const Qt::LayoutDirection direction = layoutDirection();
    // Laid out as for left to right and mirrored: icon tile at the start, then the message.
    const QRectF tile
        = visualRect(direction, card, QRectF(card.left() + kPadStart, card.top() + kPadVertical, kIconTile, kIconTile));
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, kIconTileRadius, kIconTileRadius);
    painter.fillPath(tilePath, style::withAlpha(tone, 0.16));
    painter.setPen(QPen(style::withAlpha(tone, 0.32), 0.6));
    painter.drawPath(tilePath);
    paintIcon(painter, tile, typeIcon(m_type), tone, kIconSizePx);

    const qreal textWidth = card.width() - kPadStart - kIconTile - kGapAfterIcon - kPadEnd;
    const qreal textX = card.left() + kPadStart + kIconTile + kGapAfterIcon;
    const MessageLines lines = layoutMessage(m_text, textWidth, direction);
    const qreal textHeight = lines.lines.size() * lines.lineHeight;
    qreal y = card.top() + kPadVertical + qMax<qreal>(0, (kIconTile - textHeight) / 2);
    painter.setFont(messageFont());
    painter.setPen(c.text);
    painter.setLayoutDirection(direction);
    const Qt::Alignment align = Qt::AlignVCenter | startAlignment(direction);
    for (const QString& line : lines.lines) {
        // The message may be the backend's: each line reads in its own script's direction.
        painter.drawText(visualRect(direction, card, QRectF(textX, y, textWidth, lines.lineHeight)), int(align),
            inOwnDirection(line));
        y += lines.lineHeight;
    }
}

// Can be called repeatedly; only the first call acts. A toast that is not visible has no exit to
// show and is removed at once. m_reversing is set before the driver turns round, so the exit
// frames use the exit curves.
void ToastView::dismiss()
{
    if (m_dismissing)
        return;
    m_dismissing = true;
    if (!isVisible()) {
        remove();
        return;
    }
    m_reversing = true;
    connect(&m_driver, &ValueAnimation::finished, this, [this] {
        // Only a run that ended at 0 is the end of the exit.
        if (m_driver.value() <= 0)
            remove();
    });
    // Whichever comes first removes the toast: the end of the exit or this fallback.
    runAfter(this, kExitFallback, [this] { remove(); });
    m_driver.animateTo(0, kExitDuration);
}

// The end of the animation and the fallback both arrive here, and the flag lets the signal out
// once. Emitting comes last because the handler takes this view off the overlay.
void ToastView::remove()
{
    if (m_removed)
        return;
    m_removed = true;
    emit removed();
}

void ToastView::mousePressEvent(QMouseEvent* event)
{
    // While a press is being passed on, further buttons go to the same widget, so it sees one
    // whole sequence.
    if (m_forwardTo) {
        forwardMouse(m_forwardTo, event);
        return;
    }
    // Only the card is the toast: the margins and the shadow under it belong to the screen below.
    if (!cardRect().contains(event->position())) {
        m_forwardTo = widgetBelow(event->position());
        forwardMouse(m_forwardTo, event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragged = false;
    m_pressPos = event->position();
    m_tracker.reset();
    m_tracker.addPosition(qint64(event->timestamp()), event->position());
    event->accept();
}

void ToastView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_forwardTo) {
        forwardMouse(m_forwardTo, event);
        return;
    }
    if (!m_pressed)
        return;
    m_tracker.addPosition(qint64(event->timestamp()), event->position());
    // Stays set once the pointer has gone too far, so coming back to the start does not turn a
    // drag into a tap.
    if (QLineF(m_pressPos, event->position()).length() > kTapSlop)
        m_dragged = true;
}

void ToastView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_forwardTo) {
        QPointer<QWidget> target = m_forwardTo;
        // The target is kept until the last button is up. It is forgotten before the release is
        // sent, because that call can run the target's click handler, which should find no
        // forwarding in progress.
        if (event->buttons() == Qt::NoButton)
            m_forwardTo = nullptr;
        forwardMouse(target, event);
        return;
    }
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    m_tracker.addPosition(qint64(event->timestamp()), event->position());
    if (!m_dragged) {
        if (cardRect().contains(event->position()))
            dismiss();
        return;
    }
    // Screen y grows downwards, so a smaller value is a faster upward movement. A drag that does
    // not reach this speed leaves the toast where it is.
    if (m_tracker.velocity().y() < kFlickVelocity)
        dismiss();
}

void ToastView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a double click in place of the second press. Handling it as a press keeps quick
    // taps working, and a forwarded one still carries its double-click type.
    mousePressEvent(event);
}

// The toast has no use for the wheel, even over the card, so the widget below scrolls as if
// nothing covered it.
void ToastView::wheelEvent(QWheelEvent* event)
{
    QWidget* target = widgetBelow(event->position());
    if (!target)
        return;
    QWheelEvent forwarded(target->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(),
        event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source(),
        event->pointingDevice());
    QApplication::sendEvent(target, &forwarded);
}

QWidget* ToastView::widgetBelow(QPointF pos)
{
    QWidget* root = parentWidget();
    if (!root)
        return nullptr;
    const bool transparent = testAttribute(Qt::WA_TransparentForMouseEvents);
    // childAt() passes over widgets that are transparent for mouse events, which keeps the toast
    // from finding itself. The earlier value is put back, since the driver's handler also controls
    // this attribute.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget* below = root->childAt(mapToParent(pos).toPoint());
    setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
    return below ? below : root;
}

void ToastView::forwardMouse(QWidget* target, QMouseEvent* event)
{
    if (!target)
        return;
    // The local position is worked out again for the target, while global position, buttons and
    // type are kept. The timestamp is not a constructor argument and has to be copied separately.
    QMouseEvent forwarded(event->type(), target->mapFromGlobal(event->globalPosition()), event->scenePosition(),
        event->globalPosition(), event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    forwarded.setTimestamp(event->timestamp());
    QApplication::sendEvent(target, &forwarded);
}

// ---- ToastCenter ----

ToastCenter& ToastCenter::instance()
{
    static ToastCenter* center = new ToastCenter; // lives for the whole run
    return *center;
}

// Counted from the moment the toast is put on the overlay, so the entrance is included.
std::chrono::milliseconds ToastCenter::visibleTime(ToastType type)
{
    switch (type) {
    case ToastType::success:
        return std::chrono::milliseconds(2500);
    case ToastType::info:
        return std::chrono::milliseconds(2800);
    case ToastType::warning:
        return std::chrono::milliseconds(3500);
    case ToastType::error:
        return std::chrono::milliseconds(4500);
    }
    return std::chrono::milliseconds(2500);
}

void ToastCenter::cancelTimers()
{
    m_visibilityTimer.reset();
    m_removalTimer.reset();
}

// Takes the current toast off at once, without its exit. m_current is cleared first, so anything
// run by the removal already finds no current toast.
void ToastCenter::hide()
{
    cancelTimers();
    QPointer<ToastView> view = m_current;
    m_current = nullptr;
    if (view && m_host && m_host->contains(view))
        m_host->remove(view);
}

// Blank text or a missing overlay returns before hide(), so a toast already on screen stays up.
void ToastCenter::show(const QString& rawText, ToastType type)
{
    const QString text = rawText.trimmed();
    if (text.isEmpty())
        return;
    OverlayHost* host = OverlayHost::current();
    if (!host)
        return;
    hide();
    m_host = host;
    // Depends on the numbering of ToastType: values above 1 get the stronger impact.
    playHaptic(int(type) > 1 ? HapticKind::mediumImpact : HapticKind::lightImpact);
    const auto visible = visibleTime(type);

    auto* view = new ToastView(text, type);
    // The view or its overlay may be gone when a timer fires, so the handlers hold guarded
    // pointers. They also keep the overlay this toast was put on, as m_host may by then be
    // another.
    QPointer<ToastView> guard(view);
    QPointer<OverlayHost> hostGuard(host);
    // The view's own removal: off the overlay, and the centre forgets it only if it is still current.
    connect(view, &ToastView::removed, this, [this, guard, hostGuard] {
        if (guard && hostGuard && hostGuard->contains(guard))
            hostGuard->remove(guard);
        // An older toast must not cancel the timers, which belong to the one that replaced it.
        if (guard && m_current == guard) {
            m_current = nullptr;
            cancelTimers();
        }
    });
    m_current = view;
    // Has to precede the insertion, because the height measured for placement depends on the
    // direction.
    view->setLayoutDirection(host->root()->layoutDirection());
    host->insert(view, OverlayLayer::toast);

    m_visibilityTimer = std::make_unique<QTimer>();
    m_visibilityTimer->setSingleShot(true);
    m_visibilityTimer->setTimerType(Qt::PreciseTimer);
    setTimerInterval(*m_visibilityTimer, visible);
    connect(m_visibilityTimer.get(), &QTimer::timeout, this, [guard] {
        if (guard)
            guard->dismiss();
    });
    m_visibilityTimer->start();

    m_removalTimer = std::make_unique<QTimer>();
    m_removalTimer->setSingleShot(true);
    m_removalTimer->setTimerType(Qt::PreciseTimer);
    // A backstop that runs later than the dismissal. Normally the removed signal has cancelled it
    // by then.
    setTimerInterval(*m_removalTimer, visible + kRemovalDelay);
    connect(m_removalTimer.get(), &QTimer::timeout, this, [this, guard, hostGuard] {
        if (guard && m_current == guard)
            hide();
        else if (guard && hostGuard && hostGuard->contains(guard))
            hostGuard->remove(guard);
    });
    m_removalTimer->start();
    emit toastShown(view);
}

void showToast(const QString& text, ToastType type)
{
    ToastCenter::instance().show(text, type);
}

void showNoticeToast(const QString& text, bool quiet)
{
    // A quiet caller gets neither toast nor haptic.
    if (!quiet && !text.trimmed().isEmpty())
        showToast(text, ToastType::success);
}

} // namespace orvex

namespace orvex {

void presentNotice(const Notice& notice)
{
    // The haptic does not depend on there being a toast; when one follows, show() plays its own as
    // well.
    if (notice.haptic)
        playHaptic(HapticKind::lightImpact);
    // The cases below dereference notice.text, so shown() must be true only when there is one.
    if (!notice.shown())
        return;
    switch (notice.kind) {
    case NoticeKind::success:
        showToast(*notice.text, ToastType::success);
        break;
    case NoticeKind::warning:
        showToast(*notice.text, ToastType::warning);
        break;
    case NoticeKind::info:
        showToast(*notice.text, ToastType::info);
        break;
    case NoticeKind::error:
        showToast(*notice.text, ToastType::error);
        break;
    }
}

} // namespace orvex
