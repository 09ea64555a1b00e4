/*
 * Shows a banner with a countdown ring, title, body and undo button, and turns what happens to it
 * into one of two callbacks. InAppBannerPresenter::show() hands InAppBanner a builder that makes a
 * view and an entry wrapping it and inserts the view into the overlay. The first show starts the
 * entrance and the countdown; a finished countdown, a swipe, the button or a close goes through
 * leave(), which plays the exit, and finish(), which runs one callback. Geometry is computed for
 * left-to-right and mirrored afterwards, and painting and hit tests share one transform.
 */
#include "app/kit/in_app_banner_view.h"

#include "app/base/clock.h"
#include "app/base/in_app_banner.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/direction.h"
#include "app/kit/easing.h"
#include "app/kit/elided_label.h"
#include "app/kit/haptics.h"
#include "app/kit/ui_style.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace orvex {

namespace {

constexpr qreal kBannerSlideDistance = 46;
constexpr qreal kBannerScaleStart = 0.96;
constexpr qreal kPadLeft = 12;
constexpr qreal kPadTop = 11;
constexpr qreal kPadRight = 10;
constexpr qreal kPadBottom = 11;
constexpr qreal kRadius = 18;
constexpr qreal kGapAfterRing = 12;
constexpr qreal kGapBeforeButton = 8;
constexpr qreal kGapBeforeBody = 2;
constexpr qreal kTitleSize = 13.5;
constexpr qreal kTitleLineHeight = 1.25;
constexpr qreal kBodySize = 11.5;
constexpr qreal kBodyLineHeight = 1.3;
constexpr int kBodyMaxLines = 2;
constexpr qreal kRingStroke = 2.6;
constexpr qreal kButtonRadius = 12;
constexpr qreal kButtonPadH = 12;
constexpr qreal kButtonPadV = 9;
constexpr qreal kButtonIcon = 15;
constexpr qreal kButtonGap = 5;
constexpr qreal kButtonTextSize = 12.5;
constexpr qreal kBannerTapSlop = 8;

QFont titleFont()
{
    return appFont(kTitleSize, 800);
}

QFont bodyFont()
{
    return appFont(kBodySize, 600);
}

QFont buttonFont()
{
    return appFont(kButtonTextSize, 800);
}

// Title and body heights come from font size times a factor, not from font metrics, so layout and
// painting agree: 13.5 * 1.25 = 16.875 here, 11.5 * 1.3 = 14.95 for a body line.
qreal titleLine()
{
    return kTitleSize * kTitleLineHeight;
}

qreal bodyLine()
{
    return kBodySize * kBodyLineHeight;
}

QList<BoxShadow> boxShadows(const QColor& color)
{
    return {BoxShadow{style::withAlpha(color, 0.26), QPointF(0, -4), 26, -4},
        BoxShadow{style::withAlpha(Qt::black, 0.26), QPointF(0, 8), 18, -6}};
}

void drawLine(QPainter& painter, const QRectF& rect, const QString& text, Qt::LayoutDirection direction)
{
    QTextOption option(Qt::AlignVCenter | startAlignment(direction));
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(rect, text, option);
}

} // namespace

// ---- BannerCountdownRing ----

int BannerCountdownRing::remaining() const
{
    // Rounds up, so the ring shows 5 at the start and 0 at the end; at progress 0.5, 2.5 becomes
    // 3. The tiny subtraction keeps a product that floating-point rounding left just above a whole
    // number, such as 4 at progress 0.2, from going up to 5.
    return qBound(0, int(std::ceil(5 * (1 - progress) - 1e-9)), 5);
}

qreal BannerCountdownRing::numberOpacity() const
{
    // Full until 0.9, then a straight fall to 0 at 1: progress 0.95 gives 0.5.
    const qreal f = progress < 0.9 ? 1 : 1 - (progress - 0.9) / 0.1;
    return qBound<qreal>(0, f, 1);
}

void BannerCountdownRing::paint(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    // Inset by half the stroke, since the pen is centred on the path and would otherwise reach
    // outside rect.
    const QRectF circle = rect.adjusted(kRingStroke / 2, kRingStroke / 2, -kRingStroke / 2, -kRingStroke / 2);
    QPen track(style::withAlpha(color, 0.16), kRingStroke);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    // The share left, as the arc's length: at progress 0.25 it is 0.75, or 4320 sixteenths of a
    // degree, passed as a negative span because Qt counts positive angles anticlockwise.
    const qreal value = qBound<qreal>(0, 1 - progress, 1);
    if (value > 0) {
        QPen arc(color, kRingStroke, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(arc);
        // From twelve o'clock, clockwise.
        painter.drawArc(circle, 90 * 16, -int(std::round(value * 360 * 16)));
    }
    if (const qreal o = numberOpacity(); o > 0) {
        // Multiplied into the opacity the banner already paints with and divided out again below,
        // so the icon starts from the banner's own value; the test for o > 0 keeps that division
        // defined.
        painter.setOpacity(painter.opacity() * o);
        painter.setFont(appFont(14, 900));
        painter.setPen(color);
        painter.drawText(rect, Qt::AlignCenter, QString::number(remaining()));
        painter.setOpacity(painter.opacity() / o);
    }
    if (const qreal o = iconOpacity(); o > 0) {
        painter.setOpacity(painter.opacity() * o);
        paintIcon(painter, rect, icon, color, 18);
    }
    painter.restore();
}

// ---- BannerUndoButton ----

QSizeF BannerUndoButton::size() const
{
    const QFontMetricsF fm(buttonFont());
    const qreal w = kButtonPadH + kButtonIcon + kButtonGap + fm.horizontalAdvance(label) + kButtonPadH;
    const qreal h = kButtonPadV + qMax(kButtonIcon, fm.height()) + kButtonPadV;
    return QSizeF(std::ceil(w), std::ceil(h));
}

void BannerUndoButton::paint(QPainter& painter, const QRectF& rect, bool pressed, Qt::LayoutDirection direction) const
{
    const QColor amber = appColors().amber;
    painter.save();
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kButtonRadius, kButtonRadius);
    // The pressed ink follows the same corners.
    painter.fillPath(shape, style::withAlpha(amber, pressed ? 0.26 : 0.14));
    painter.setPen(QPen(style::withAlpha(amber, 0.4), 1));
    painter.drawPath(shape);

    const QFontMetricsF fm(buttonFont());
    const qreal labelWidth = fm.horizontalAdvance(label);
    const qreal rowWidth = kButtonIcon + kButtonGap + labelWidth;
    const qreal left = rect.center().x() - rowWidth / 2;
    QRectF iconRect(left, rect.center().y() - kButtonIcon / 2, kButtonIcon, kButtonIcon);
    QRectF labelRect(iconRect.right() + kButtonGap, rect.top(), labelWidth + 1, rect.height());
    const QRectF row(left, rect.top(), rowWidth, rect.height());
    // Both rectangles were laid out with the icon on the left; visualRect places them within the
    // row for the reading direction.
    iconRect = visualRect(direction, row, iconRect);
    labelRect = visualRect(direction, row, labelRect);
    if (direction == Qt::RightToLeft) {
        // The undo arrow points the other way in right-to-left layouts.
        painter.save();
        // Flips about the icon's centre: move it to the origin, negate x, move back. The icon
        // keeps its place and only its shape turns.
        painter.translate(iconRect.center());
        painter.scale(-1, 1);
        painter.translate(-iconRect.center());
        paintIcon(painter, iconRect, Icon::undo, amber, kButtonIcon);
        painter.restore();
    } else {
        paintIcon(painter, iconRect, Icon::undo, amber, kButtonIcon);
    }
    painter.setFont(buttonFont());
    painter.setPen(amber);
    drawLine(painter, labelRect, label, direction);
    painter.restore();
}

// ---- InAppBannerView ----

InAppBannerView::InAppBannerView(
    InAppBannerContent content, std::function<void()> onUndo, std::function<void()> onDismiss, QWidget* parent)
    : OverlayEntry(parent),
      m_content(std::move(content)),
      m_onUndo(std::move(onUndo)),
      m_onDismiss(std::move(onDismiss)),
      m_entry(this, 0),
      m_countdown(this, 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    repaintOnThemeChange(this);
    connect(&m_countdown, &ValueAnimation::finished, this, [this] {
        // The check keeps a finish short of 1 from counting as the time running out.
        if (m_countdown.value() >= 1)
            leave(Outcome::dismiss);
    });
}

QColor InAppBannerView::color() const
{
    return m_content.color.isValid() ? m_content.color : appColors().success;
}

// Makes the view silent for good: m_closing turns later leave() calls into no-ops, and a finish()
// already scheduled by an exit finds no callback to run.
void InAppBannerView::dropCallbacks()
{
    m_onUndo = nullptr;
    m_onDismiss = nullptr;
    m_closing = true;
}

void InAppBannerView::showEvent(QShowEvent*)
{
    // A second show, after a hide for example, must not replay the entrance or give the countdown
    // a fresh start.
    if (m_started)
        return;
    m_started = true;
    m_entry.setValue(0);
    m_entry.animateTo(1, kEnterDuration);
    m_countdown.setValue(0);
    m_countdown.animateTo(1, kCountdown);
}

qreal InAppBannerView::eased() const
{
    return easingCurve(Curve::easeOutCubic).valueForProgress(qBound<qreal>(0, m_entry.value(), 1));
}

QTransform InAppBannerView::boxTransform() const
{
    const qreal a = eased();
    const QRectF box = boxRect();
    const QPointF anchor(box.center().x(), box.top());
    QTransform t;
    // Transforms apply to a point last call first: it is scaled about the middle of the top edge,
    // then slid. With a = 0.5 the box is 23 pixels up at scale 0.98; with a = 1 nothing changes.
    t.translate(0, (a - 1) * kBannerSlideDistance);
    t.translate(anchor.x(), anchor.y());
    t.scale(kBannerScaleStart + (1 - kBannerScaleStart) * a, kBannerScaleStart + (1 - kBannerScaleStart) * a);
    t.translate(-anchor.x(), -anchor.y());
    return t;
}

qreal InAppBannerView::textWidthFor(qreal boxWidth) const
{
    // What remains across once the ring, button, paddings and gaps are taken off. textRect()
    // subtracts the same parts from the real box, so a part added to one must be added to the
    // other.
    return boxWidth - kPadLeft - kPadRight - BannerCountdownRing::kSize - kGapAfterRing - kGapBeforeButton
        - BannerUndoButton{m_content.actionLabel}.size().width();
}

QStringList InAppBannerView::bodyLinesFor(qreal boxWidth) const
{
    // Every frame of the countdown repaints; the body only needs wrapping again for a new width.
    const QString body = m_content.body.trimmed();
    if (body.isEmpty())
        return {};
    // The cache answers for one width and one direction. placementIn() and painting ask with the
    // same width when the widget is as wide as the root, so wrapping then runs once.
    if (boxWidth != m_wrappedWidth || layoutDirection() != m_wrappedDirection) {
        m_wrapped
            = wrapElided(body, bodyFont(), qMax<qreal>(40, textWidthFor(boxWidth)), kBodyMaxLines, layoutDirection());
        m_wrappedWidth = boxWidth;
        m_wrappedDirection = layoutDirection();
    }
    return m_wrapped;
}

qreal InAppBannerView::boxHeightFor(qreal boxWidth) const
{
    const QStringList body = bodyLinesFor(boxWidth);
    // Without a body the gap goes too. Two body lines make 16.875 + 2 + 29.9 = 48.775; the tallest
    // of this, the ring and the button sets the box height.
    const qreal column = titleLine() + (body.isEmpty() ? 0 : kGapBeforeBody + body.size() * bodyLine());
    const qreal content
        = std::max({BannerCountdownRing::kSize, column, BannerUndoButton{m_content.actionLabel}.size().height()});
    return kPadTop + content + kPadBottom;
}

QRect InAppBannerView::placementIn(const QRect& rootRect) const
{
    const qreal boxWidth = rootRect.width() - 2 * kSideMargin;
    // Room under the box for its shadow, which would be cut off at the widget's edge.
    const int below = qCeil(shadowExtent(boxShadows(color())).bottom());
    return QRect(rootRect.left(), rootRect.top(), rootRect.width(), kTopMargin + qCeil(boxHeightFor(boxWidth)) + below);
}

QRectF InAppBannerView::boxRect() const
{
    const qreal w = width() - 2 * kSideMargin;
    return QRectF(kSideMargin, kTopMargin, w, boxHeightFor(w));
}

QRectF InAppBannerView::ringRect() const
{
    const QRectF box = boxRect();
    const QRectF inner = box.adjusted(kPadLeft, kPadTop, -kPadRight, -kPadBottom);
    const QRectF ring(inner.left(), inner.center().y() - BannerCountdownRing::kSize / 2, BannerCountdownRing::kSize,
        BannerCountdownRing::kSize);
    return visualRect(layoutDirection(), inner, ring);
}

QRectF InAppBannerView::undoButtonRect() const
{
    const QRectF inner = boxRect().adjusted(kPadLeft, kPadTop, -kPadRight, -kPadBottom);
    const QSizeF s = BannerUndoButton{m_content.actionLabel}.size();
    const QRectF button(inner.right() - s.width(), inner.center().y() - s.height() / 2, s.width(), s.height());
    return visualRect(layoutDirection(), inner, button);
}

QRectF InAppBannerView::textRect() const
{
    const QRectF inner = boxRect().adjusted(kPadLeft, kPadTop, -kPadRight, -kPadBottom);
    const qreal left = inner.left() + BannerCountdownRing::kSize + kGapAfterRing;
    const qreal right = inner.right() - BannerUndoButton{m_content.actionLabel}.size().width() - kGapBeforeButton;
    const QStringList body = bodyLines();
    const qreal h = titleLine() + (body.isEmpty() ? 0 : kGapBeforeBody + body.size() * bodyLine());
    const QRectF text(left, inner.center().y() - h / 2, qMax<qreal>(0, right - left), h);
    return visualRect(layoutDirection(), inner, text);
}

QStringList InAppBannerView::bodyLines() const
{
    return bodyLinesFor(width() - 2 * kSideMargin);
}

void InAppBannerView::paintEvent(QPaintEvent*)
{
    const qreal a = eased();
    if (a <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(qBound<qreal>(0, a, 1));
    // Mouse handlers map through the inverse of this transform, so a press during the slide hits
    // what is drawn.
    painter.setTransform(boxTransform());

    const AppColors& c = appColors();
    const QColor tone = color();
    const QRectF box = boxRect();
    paintBoxShadows(painter, box, kRadius, boxShadows(tone));
    QPainterPath shape;
    shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(shape, c.surface);
    painter.setPen(QPen(style::withAlpha(tone, 0.5), 1));
    painter.drawPath(shape);

    BannerCountdownRing{m_countdown.value(), m_content.icon, tone}.paint(painter, ringRect());

    const Qt::LayoutDirection direction = layoutDirection();
    const QRectF text = textRect();
    painter.setFont(titleFont());
    painter.setPen(c.text);
    // simplified() turns line breaks and runs of spaces into single spaces, so the title stays one
    // line before it is shortened to the width.
    const QString title
        = QFontMetricsF(titleFont()).elidedText(m_content.title.simplified(), Qt::ElideRight, text.width());
    drawLine(painter, QRectF(text.left(), text.top(), text.width(), titleLine()), title, direction);
    qreal y = text.top() + titleLine() + kGapBeforeBody;
    painter.setFont(bodyFont());
    painter.setPen(c.secondaryText);
    for (const QString& line : bodyLines()) {
        drawLine(painter, QRectF(text.left(), y, text.width(), bodyLine()), line, direction);
        y += bodyLine();
    }

    BannerUndoButton{m_content.actionLabel}.paint(painter, undoButtonRect(), m_buttonDown, direction);
}

void InAppBannerView::leave(Outcome outcome)
{
    if (m_closing)
        return;
    // The first reason to leave wins: a tap on undo as the countdown ends can't run both
    // callbacks.
    m_closing = true;
    m_buttonDown = false;
    // A hidden view has no exit to show, so the callback runs without waiting.
    if (!isVisible()) {
        finish(outcome);
        return;
    }
    // The end of the exit or the fallback, whichever comes first, runs the callback.
    auto fired = std::make_shared<bool>(false);
    // Both callers share the flag through the pointer, and exchange returns its old value: the
    // first call passes, the second returns.
    const auto trigger = [this, fired, outcome] {
        if (std::exchange(*fired, true))
            return;
        finish(outcome);
    };
    // The entrance may still be running when this connects; the value test lets just an animation
    // that reached 0 count as the exit.
    connect(&m_entry, &ValueAnimation::finished, this, [this, trigger] {
        if (m_entry.value() <= 0)
            trigger();
    });
    runAfter(this, kExitFallback, trigger);
    m_entry.animateTo(0, kExitDuration);
}

void InAppBannerView::closeEvent(QCloseEvent* event)
{
    // Closed as a plain widget: the banner leaves as a swipe would, and what it held goes ahead.
    event->ignore();
    leave(Outcome::dismiss);
}

void InAppBannerView::finish(Outcome outcome)
{
    // Taken out first: the callback usually removes this banner.
    auto callback = outcome == Outcome::undo ? std::exchange(m_onUndo, nullptr) : std::exchange(m_onDismiss, nullptr);
    // Both are cleared, the one not chosen too, before the call: one outcome runs, once, and since
    // the callback may delete this view no member is touched after it.
    m_onUndo = nullptr;
    m_onDismiss = nullptr;
    if (callback)
        callback();
}

void InAppBannerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = boxTransform().inverted().map(event->position());
    if (!boxRect().contains(at)) {
        // An ignored press goes on to the parent widget, so the margins and shadow around the box
        // don't swallow clicks.
        event->ignore();
        return;
    }
    m_pressed = true;
    m_dragged = false;
    m_pressPos = event->position();
    m_buttonDown = !m_closing && undoButtonRect().contains(at);
    m_tracker.reset();
    m_tracker.addPosition(qint64(event->timestamp()), event->position());
    event->accept();
    update();
}

void InAppBannerView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        const QPointF at = boxTransform().inverted().map(event->position());
        setCursor(undoButtonRect().contains(at) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    m_tracker.addPosition(qint64(event->timestamp()), event->position());
    // Past 8 pixels from the press the gesture is a drag for good; coming back doesn't restore the
    // button.
    if (!m_dragged && QLineF(m_pressPos, event->position()).length() > kBannerTapSlop) {
        m_dragged = true;
        m_buttonDown = false;
        update();
    }
}

void InAppBannerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    m_tracker.addPosition(qint64(event->timestamp()), event->position());
    const bool onButton = m_buttonDown;
    m_buttonDown = false;
    update();
    if (!m_dragged) {
        // An undo needs press and release on the button, with no drag between.
        if (onButton && undoButtonRect().contains(boxTransform().inverted().map(event->position()))) {
            playHaptic(HapticKind::lightImpact);
            leave(Outcome::undo);
        }
        return;
    }
    // Just the vertical speed decides. A drag that fails the test leaves the banner where it was,
    // and the countdown has run on meanwhile.
    if (m_tracker.velocity().y() < kSwipeVelocity)
        leave(Outcome::dismiss);
}

// ---- InAppBannerPresenter ----

namespace {

QPointer<InAppBannerPresenter>& installedPresenter()
{
    // Owned by the overlay it was built for; the QPointer turns null when that overlay deletes it.
    static QPointer<InAppBannerPresenter> presenter;
    return presenter;
}

// A banner view as the logic host sees it: in the overlay or not, and how to take it off.
class OverlayBannerEntry final : public InAppBannerEntry
{
public:
    explicit OverlayBannerEntry(OverlayHost* overlay) : m_overlay(overlay) { }

    void attach(InAppBannerView* view)
    {
        m_view = view;
        // As the view's child, the entry lives as long as the view, and the pointers to it in the
        // view's callbacks remain valid.
        setParent(view);
    }
    InAppBannerView* view() const { return m_view; }

    bool isInserted() const override { return m_overlay && m_view && m_overlay->contains(m_view); }
    void remove() override
    {
        if (!m_view)
            return;
        // Taken off by the host: the view must not report a close of its own afterwards.
        m_view->dropCallbacks();
        if (m_overlay)
            m_overlay->remove(m_view);
    }

private:
    QPointer<OverlayHost> m_overlay;
    QPointer<InAppBannerView> m_view;
};

} // namespace

InAppBannerPresenter::InAppBannerPresenter(OverlayHost* overlay, InAppBanner& banner)
    : QObject(overlay), m_overlay(overlay), m_banner(banner)
{
    connect(&banner, &InAppBanner::shown, this, [] { playHaptic(HapticKind::lightImpact); });
}

InAppBannerPresenter* InAppBannerPresenter::current()
{
    return installedPresenter();
}

InAppBannerView* InAppBannerPresenter::currentView() const
{
    auto* entry = dynamic_cast<OverlayBannerEntry*>(m_banner.entry());
    return entry ? entry->view() : nullptr;
}

void InAppBannerPresenter::show(
    const QString& key, InAppBannerContent content, std::function<void()> onUndo, std::function<void()> onDismiss)
{
    // Guarded, for a builder kept until the overlay is gone: it then returns null.
    QPointer<OverlayHost> overlay = m_overlay;
    auto build = [overlay, content = std::move(content)]() -> InAppBannerEntry* {
        if (!overlay)
            return nullptr;
        auto* entry = new OverlayBannerEntry(overlay);
        // The view's undo and dismissal become the entry's tapped and closed signals; the caller's
        // own callbacks go to InAppBanner at the end of this method, not to the view.
        auto* view = new InAppBannerView(
            content, [entry] { emit entry->tapped(); }, [entry] { emit entry->closed(); });
        entry->attach(view);
        // Set before the insertion, since wrapping, mirroring and so the height read the
        // direction.
        view->setLayoutDirection(overlay->root()->layoutDirection());
        overlay->insert(view, OverlayLayer::banner);
        return entry;
    };
    m_banner.show(key, build, std::move(onUndo), std::move(onDismiss));
}

InAppBannerPresenter* installInAppBannerHost(OverlayHost* overlay, InAppBanner& banner)
{
    if (!overlay)
        return nullptr;
    QPointer<InAppBannerPresenter>& installed = installedPresenter();
    // Asking again for the same overlay and banner returns the presenter in place, so its haptic
    // connection isn't doubled.
    if (installed && installed->m_overlay == overlay && &installed->m_banner == &banner)
        return installed;
    // One binding at a time, so a banner plays one haptic.
    delete installed.data();
    installed = new InAppBannerPresenter(overlay, banner);
    return installed;
}

void showInAppBanner(
    const QString& key, InAppBannerContent content, std::function<void()> onUndo, std::function<void()> onDismiss)
{
    if (auto* presenter = InAppBannerPresenter::current()) {
        presenter->show(key, std::move(content), std::move(onUndo), std::move(onDismiss));
        return;
    }
    // No window to show it in: the same as a banner without an overlay.
    auto& banner = InAppBanner::instance();
    banner.show(
        key, [] { return nullptr; }, std::move(onUndo), std::move(onDismiss));
}

void showUndoBanner(const QString& body, const QString& key, const QString& title, std::function<void()> onDismiss,
    std::function<void()> onUndo, Icon icon, QColor color)
{
    // The parameters here come as onDismiss, then onUndo, while showInAppBanner() takes onUndo
    // first; both have the same type, so a mix-up would compile.
    showInAppBanner(key, InAppBannerContent{title, body, translate("undo_short"), icon, color}, std::move(onUndo),
        std::move(onDismiss));
}

} // namespace orvex
