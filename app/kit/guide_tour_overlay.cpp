/*
 * Runs a guided tour above a screen: a route that fades in and takes the input holds an overlay,
 * which dims the page, lights the current step's anchor and places a card beside it. A step change
 * goes through goToStep, which may first scroll the anchor into view, then settleOn, which moves
 * the light and has showCard cross-fade the cards. Next on the last card makes the overlay emit
 * finished. The route then fades out, completes its result and leaves its host, and
 * pushGuideTourRoute resumes with the answer.
 */
#include "app/kit/guide_tour_overlay.h"

#include "app/base/texts.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/easing.h"
#include "app/kit/elided_label.h"
#include "app/kit/guide_painters.h"
#include "app/kit/haptics.h"
#include "app/kit/ui_style.h"

#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr qreal kRoom = 236; // free height a card needs beside its anchor
constexpr qreal kGap = 14; // between the spotlight and the card, and from the screen sides
constexpr qreal kPinnedGap = 18; // above the bottom inset when pinned
constexpr qreal kMaxCardWidth = 420;
constexpr qreal kCaretEndGap = 30;
constexpr qreal kTourCardRadius = 22;
constexpr qreal kEdgeTop = 70; // closer than this to the top (or 120 to the bottom): scroll first
constexpr qreal kEdgeBottom = 120;
constexpr std::chrono::milliseconds kMoveTime{380};
constexpr std::chrono::milliseconds kScrollTime{360};
constexpr std::chrono::milliseconds kCardFadeTime{260};
constexpr std::chrono::milliseconds kRouteFadeTime{260};

QColor stepCardFill()
{
    return appColors().light ? QColor(Qt::white) : QColor(0x1B1E27);
}

// Position and size are interpolated separately, and `t` is not clamped. A width going from 100 to
// 200 is 125 at t = 0.25.
QRectF lerpRect(const QRectF& a, const QRectF& b, qreal t)
{
    return QRectF(a.left() + (b.left() - a.left()) * t, a.top() + (b.top() - a.top()) * t,
        a.width() + (b.width() - a.width()) * t, a.height() + (b.height() - a.height()) * t);
}

// The step's icon in white on a tile of its colour.
class IconTile final : public QWidget
{
public:
    IconTile(QColor color, Icon icon, QWidget* parent) : QWidget(parent), m_color(color), m_icon(icon)
    {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, m_color);
        g.setColorAt(1, style::mixWithWhite(m_color, 0.25));
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 13, 13);
        p.fillPath(tile, g);
        paintIcon(p, rect(), m_icon, Qt::white, 22);
    }

private:
    QColor m_color;
    Icon m_icon;
};

// "2 / 4" on a pill of the step's colour, always left to right.
class CounterPill final : public QWidget
{
public:
    CounterPill(QColor color, QString text, QWidget* parent) : QWidget(parent), m_color(color), m_text(std::move(text))
    {
        setLayoutDirection(Qt::LeftToRight);
        setFont(appFont(12, 800));
        const QFontMetrics fm(font());
        // The text never changes after construction, so the size is measured once: 10 px of room
        // on either side of the text.
        setFixedSize(fm.horizontalAdvance(m_text) + 20, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(m_color, appColors().light ? 0.12 : 0.2));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(m_color);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextForceLeftToRight, m_text);
    }

private:
    QColor m_color;
    QString m_text;
};

// One segment per visible step; the segments up to the current one take the step's colour, and a
// segment that changes does so over 250 ms.
class ProgressRow final : public QWidget
{
public:
    // A negative previousIndex means that no card came before. The change then starts at 1 and the
    // row is drawn in its final colours without an animation.
    ProgressRow(QColor color, int count, int index, int previousIndex, QWidget* parent)
        : QWidget(parent),
          m_color(color),
          m_count(count),
          m_index(index),
          m_previous(previousIndex),
          m_change(this, previousIndex < 0 ? 1 : 0)
    {
        setFixedHeight(4);
        repaintOnThemeChange(this);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // The change starts when the row is first shown, so none of it is lost while the card is
        // being built. Showing the row again neither restarts a running change nor repeats a
        // completed one.
        if (m_change.value() < 1 && !m_change.isRunning())
            m_change.animateTo(1, std::chrono::milliseconds(250), easingCurve(Curve::easeOutCubic));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const qreal gap = 4;
        // The gaps are taken off before dividing: 300 px with 4 segments gives (300 - 12) / 4 = 72
        // px each. The lower bound of 1 keeps a count of zero from dividing by zero.
        const qreal w = (width() - gap * (m_count - 1)) / std::max(1, m_count);
        const QColor grey = style::withAlpha(appColors().secondaryText, appColors().light ? 0.22 : 0.28);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int j = 0; j < m_count; ++j) {
            // Only segments whose two colours differ appear to change. Going from index 1 to 2,
            // segment 2 turns from grey to the step's colour while 0 and 1 are coloured in both
            // states; going back from 2 to 1, it fades to grey.
            const QColor now = j <= m_index ? m_color : grey;
            const QColor before = j <= m_previous ? m_color : grey;
            const qreal x = j * (w + gap);
            const QRectF seg(rtl ? width() - x - w : x, 0, w, height());
            p.setBrush(style::mixColors(before, now, m_change.value()));
            p.drawRoundedRect(seg, 2, 2);
        }
    }

private:
    QColor m_color;
    int m_count;
    int m_index;
    int m_previous;
    ValueAnimation m_change;
};

// Back (plain) and Next or Done (filled in the step's colour), each a glyph and a label.
class StepButton final : public QAbstractButton
{
public:
    StepButton(const QString& label, Icon icon, QColor color, bool filled, bool iconLeading, QWidget* parent)
        : QAbstractButton(parent), m_icon(icon), m_color(color), m_filled(filled), m_leading(iconLeading)
    {
        setText(label);
        setFont(appFont(14, 700));
        setCursor(Qt::PointingHandCursor);
        // The route holds the keyboard focus and handles the back key, so a click on a button must
        // not take the focus away.
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(42);
        const QFontMetrics fm(font());
        // Room for the label, the 18 px icon, their gap and the sides. A filled button with a 40
        // px label is at least 106 px wide; its content takes 64, which leaves 21 px on either
        // side.
        setMinimumWidth(fm.horizontalAdvance(label) + 18 + 8 + (filled ? 40 : 24));
        repaintOnThemeChange(this);
    }
    QSize sizeHint() const override { return {minimumWidth(), 42}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor ink;
        if (m_filled) {
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setColorAt(0, m_color);
            g.setColorAt(1, m_color.darker(112));
            QPainterPath shape;
            shape.addRoundedRect(box, 14, 14);
            p.fillPath(shape, g);
            if (isDown())
                p.fillPath(shape, QColor(0, 0, 0, 30));
            ink = Qt::white;
        } else {
            if (isDown() || underMouse()) {
                QPainterPath shape;
                shape.addRoundedRect(box, 14, 14);
                p.fillPath(shape, style::withAlpha(appColors().secondaryText, isDown() ? 0.16 : 0.08));
            }
            ink = appColors().secondaryText;
        }
        const QFontMetricsF fm(font());
        const qreal iconSize = 18;
        const qreal gap = 6;
        const qreal content = iconSize + gap + fm.horizontalAdvance(text());
        const qreal start = box.center().x() - content / 2;
        // Leading and trailing follow the reading direction.
        const bool iconLeft = (layoutDirection() == Qt::RightToLeft) != m_leading;
        // A leading icon lies left in a left-to-right layout and right in a right-to-left one, a
        // trailing icon the other way round. In both cases icon and label form one block centred
        // in the button.
        const QRectF iconRect(
            iconLeft ? start : start + content - iconSize, box.center().y() - iconSize / 2, iconSize, iconSize);
        const QRectF textRect(
            iconLeft ? start + iconSize + gap : start, box.top(), content - iconSize - gap, box.height());
        paintIcon(p, iconRect, m_icon, ink, iconSize);
        p.setPen(ink);
        p.setFont(font());
        p.drawText(textRect, Qt::AlignCenter, text());
    }

private:
    Icon m_icon;
    QColor m_color;
    bool m_filled;
    bool m_leading;
};

} // namespace

// Tries the side below the anchor, then the side above, and otherwise pins the card to the bottom,
// where it may cover the anchor. On a screen 800 high without insets, a card of 180 needs max(236,
// 208) = 236. An anchor ending at 500 leaves 300, so the card starts at 514; one spanning 400 to
// 600 leaves only 200 below but 400 above, so the card starts at 400 - 14 - 180 = 206.
GuideCardPlacement placeGuideCard(
    const std::optional<QRectF>& target, const QSizeF& screen, qreal cardHeight, const QMarginsF& insets)
{
    GuideCardPlacement out;
    const qreal width = std::min(screen.width() - 2 * kGap, kMaxCardWidth);
    const qreal left = (screen.width() - width) / 2;
    const qreal bottomLimit = screen.height() - insets.bottom();
    // The card's real height decides: a long text in a narrow window needs more than the usual room.
    const qreal room = std::max(kRoom, kGap + cardHeight + kGap);
    if (target && bottomLimit - target->bottom() >= room) {
        out.card = QRectF(left, target->bottom() + kGap, width, cardHeight);
        out.below = true;
        out.attached = true;
    } else if (target && target->top() - insets.top() >= room) {
        out.card = QRectF(left, target->top() - kGap - cardHeight, width, cardHeight);
        out.attached = true;
    } else {
        // The card also lands here when there is no target at all. If it is too tall, the top edge
        // wins and the overflow goes to the bottom, so the title stays in view: 700 px on a 720 px
        // screen without insets gives 2, which is raised to 14.
        const qreal top = bottomLimit - kPinnedGap - cardHeight;
        out.card = QRectF(left, std::max(top, insets.top() + kGap), width, cardHeight);
    }
    if (out.attached) {
        // The caret follows the anchor's centre but keeps clear of the rounded corners. On a card
        // from 14 to 374 it stays within 44 to 344, so an anchor centred at 20 gets it at 44. A
        // card narrower than 60 px would make lo greater than hi, which std::clamp does not allow,
        // so the middle is used.
        const qreal lo = out.card.left() + kCaretEndGap;
        const qreal hi = out.card.right() - kCaretEndGap;
        out.caretX = lo <= hi ? std::clamp(target->center().x(), lo, hi) : out.card.center().x();
    }
    return out;
}

QRectF guideSpotlightRect(const QRectF& anchorBox, bool circular, qreal padding)
{
    if (!circular)
        return anchorBox.adjusted(-padding, -padding, padding, padding);
    // The circle is sized by the shorter side, so a wide anchor is lit only around its centre: 100
    // x 40 with a padding of 8 gives a diameter of 56.
    const qreal side = std::min(anchorBox.width(), anchorBox.height()) + 2 * padding;
    const QPointF c = anchorBox.center();
    return QRectF(c.x() - side / 2, c.y() - side / 2, side, side);
}

// ---- step card -------------------------------------------------------------------------------

GuideStepCard::GuideStepCard(const GuideStep& step, int index, int count, int previousIndex, QWidget* parent)
    : QWidget(parent), m_step(step), m_index(index), m_count(count)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* col = new QVBoxLayout(this);
    // kMargin is room around the painted box, needed because the shadow and the caret are drawn
    // outside it but inside this widget. The remaining numbers are the card's own padding.
    col->setContentsMargins(kMargin + 16, kMargin + 16, kMargin + 16, kMargin + 14);
    col->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new IconTile(step.color, step.icon, this), 0, Qt::AlignVCenter);
    m_title = new QLabel(step.title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(appFont(16, 800));
    m_title->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    header->addWidget(m_title, 1);
    header->addWidget(new CounterPill(step.color, counterText(), this), 0, Qt::AlignTop);
    col->addLayout(header);
    col->addSpacing(12);

    m_body = new ElidedLabel(step.body, 24, this);
    m_body->setFont(appFont(13.5, 400));
    m_body->setLineHeight(1.65);
    col->addWidget(m_body);
    col->addSpacing(14);

    col->addWidget(new ProgressRow(step.color, count, index, previousIndex, this));
    col->addSpacing(14);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    if (index > 0) {
        // Back points against the reading direction, so the two arrow glyphs trade places in a
        // right-to-left layout. The glyph is picked once, from the direction the card inherits
        // from its parent.
        const Icon backGlyph = layoutDirection() == Qt::RightToLeft ? Icon::arrowForward : Icon::arrowBack;
        m_back = new StepButton(pickByLanguage(u"السابق"_s, u"Back"_s), backGlyph, step.color, false, true, this);
        m_back->setObjectName(u"guideBack"_s);
        buttons->addWidget(m_back);
        connect(m_back, &QAbstractButton::clicked, this, &GuideStepCard::backRequested);
    }
    buttons->addStretch(1);
    // Done and Next share the same signal. The overlay decides from its own index whether to
    // advance or to end the tour.
    if (isLast()) {
        m_next = new StepButton(translate("done"), Icon::check, step.color, true, true, this);
    } else {
        const Icon nextGlyph = layoutDirection() == Qt::RightToLeft ? Icon::arrowBack : Icon::arrowForward;
        m_next = new StepButton(pickByLanguage(u"التالي"_s, u"Next"_s), nextGlyph, step.color, true, false, this);
    }
    m_next->setObjectName(u"guideNext"_s);
    buttons->addWidget(m_next);
    connect(m_next, &QAbstractButton::clicked, this, &GuideStepCard::nextRequested);
    col->addLayout(buttons);

    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { restyle(); });
    restyle();
}

QString GuideStepCard::counterText() const
{
    return QString::number(m_index + 1) + u" / "_s + QString::number(m_count);
}

void GuideStepCard::restyle()
{
    // The title is a plain QLabel and takes its colour from the palette, so it has to be set again
    // at each theme change; the body has a setter of its own.
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, appColors().text);
    m_title->setPalette(pal);
    m_body->setColor(appColors().secondaryText);
    update();
}

// Takes and returns sizes of the painted box, as placeGuideCard uses them. The layout's margins
// include kMargin on each side, so it is added to the width before measuring and taken off the
// height afterwards.
int GuideStepCard::cardHeightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width + 2 * kMargin) - 2 * kMargin;
}

// The widget is made larger than the box by kMargin on each side and rounded outwards to whole
// pixels. The unshifted placement is kept for paintEvent, which needs only the caret's horizontal
// place relative to the card, and the slide is purely vertical.
void GuideStepCard::place(const GuideCardPlacement& placement, qreal slide)
{
    m_placement = placement;
    const QRectF box = placement.card.translated(0, slide);
    setGeometry(box.adjusted(-kMargin, -kMargin, kMargin, kMargin).toAlignedRect());
    update();
}

void GuideStepCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_step.color;
    const QRectF box = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    paintBoxShadows(p, box, kTourCardRadius,
        {BoxShadow{style::withAlpha(color, appColors().light ? 0.28 : 0.35), QPointF(0, 3), 18, -3},
            BoxShadow{QColor(0, 0, 0, appColors().light ? 22 : 80), QPointF(0, 6), 16, -6}});
    QPainterPath shape;
    shape.addRoundedRect(box, kTourCardRadius, kTourCardRadius);
    p.fillPath(shape, stepCardFill());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(style::withAlpha(color, 0.55), 1.2));
    p.drawPath(shape);

    // A pinned card has no side that faces the anchor, so it gets no caret.
    if (m_placement.attached) {
        const QSizeF size = GuideCaretPainter::kSize;
        // Converts caretX from the overlay's coordinates to this widget's: with the card at 14 and
        // the caret at 200, its centre lies 186 px into the box, plus kMargin.
        const qreal x = m_placement.caretX - m_placement.card.left() + kMargin - size.width() / 2;
        // The caret's base overlaps the border a little so that the two read as one shape.
        const qreal y = m_placement.below ? box.top() - size.height() + 0.6 : box.bottom() - 0.6;
        p.save();
        p.translate(x, y);
        GuideCaretPainter{color, m_placement.below}.paint(p, size);
        p.restore();
    }
}

// ---- overlay ---------------------------------------------------------------------------------

GuideTourOverlay::GuideTourOverlay(const QList<GuideStep>& steps, QWidget* screenRoute, QWidget* parent)
    : QWidget(parent),
      m_screenRoute(screenRoute),
      m_move(this, 1),
      m_scroll(this, 0),
      m_pulse(new SawtoothLoop(this, std::chrono::milliseconds(1600))),
      m_cardFade(this, 1)
{
    setAttribute(Qt::WA_TranslucentBackground);
    repaintOnThemeChange(this);
    // The tour is the steps whose anchors are usable now; it does not change afterwards.
    for (const GuideStep& step : steps) {
        if (findGuideAnchor(step.key, screenRoute))
            m_visible.append(step);
    }
    connect(&m_move, &ValueAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Moves the bar of the scroll area that goToStep chose last; until a step has needed scrolling
    // there is nothing to move.
    connect(&m_scroll, &ValueAnimation::valueChanged, this, [this](qreal v) {
        if (m_scrolling)
            m_scrolling->verticalScrollBar()->setValue(qRound(v));
    });
    connect(&m_cardFade, &ValueAnimation::valueChanged, this, [this] { layoutCards(); });
    connect(&m_cardFade, &ValueAnimation::finished, this, [this] {
        if (m_leavingCard)
            m_leavingCard->deleteLater();
        // A last pass at the final value removes the new card's opacity effect and leaves it
        // exactly in its place.
        layoutCards();
    });
    // The start waits for the event loop because the route connects to finished only after this
    // constructor returns; an emit from here would reach nobody. With no usable step the tour ends
    // at once and counts as finished.
    QPointer<GuideTourOverlay> guard(this);
    QTimer::singleShot(0, this, [guard] {
        if (!guard)
            return;
        if (guard->m_visible.isEmpty())
            emit guard->finished();
        else
            guard->goToStep(0);
    });
}

qreal GuideTourOverlay::pulse() const
{
    return m_pulse->value();
}

// The anchor is looked up and measured anew at each call, so scrolling and layout changes are
// taken in. The result is empty when the index is out of range or the anchor is no longer usable.
std::optional<QRectF> GuideTourOverlay::spotlightFor(int index) const
{
    if (index < 0 || index >= m_visible.size())
        return std::nullopt;
    const GuideStep& step = m_visible[index];
    QWidget* anchor = findGuideAnchor(step.key, m_screenRoute);
    if (!anchor)
        return std::nullopt;
    // The way goes through global coordinates because mapTo works only towards an ancestor, and
    // the anchor does not lie inside this overlay.
    const QPointF topLeft = mapFromGlobal(anchor->mapToGlobal(QPointF(0, 0)));
    return guideSpotlightRect(QRectF(topLeft, QSizeF(anchor->size())), step.circular, step.padding);
}

// Where the light is at this moment, part of the way while it moves. Without a starting box it
// stands on the target at once, as after a resize.
std::optional<QRectF> GuideTourOverlay::currentRect() const
{
    if (!m_target)
        return std::nullopt;
    if (!m_from)
        return m_target;
    return lerpRect(*m_from, *m_target, m_move.value());
}

// m_busy is held from here until settleOn, so a second tap on Next during the scroll is dropped
// and does not skip a step or start a competing scroll.
void GuideTourOverlay::goToStep(int index)
{
    if (m_busy || index < 0 || index >= m_visible.size())
        return;
    m_busy = true;
    const GuideStep& step = m_visible[index];
    QWidget* anchor = findGuideAnchor(step.key, m_screenRoute);
    const std::optional<QRectF> rect = spotlightFor(index);
    QScrollArea* scroll = nullptr;
    // On an overlay 800 px high, a spotlight that starts above 70 or ends below 680 asks for
    // scrolling. The nearest scroll area around the anchor is used; without one the step settles
    // where it is.
    if (anchor && rect && (rect->top() < kEdgeTop || rect->bottom() > height() - kEdgeBottom)) {
        for (QWidget* w = anchor->parentWidget(); w && !scroll; w = w->parentWidget())
            scroll = qobject_cast<QScrollArea*>(w);
    }
    // The anchor must lie inside the scrolled content, since mapTo below requires an ancestor and
    // moving the bar would otherwise not move the anchor.
    if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(anchor)) {
        // Bring the anchor to 30 % down its viewport before the spotlight moves there.
        QScrollBar* bar = scroll->verticalScrollBar();
        const qreal top = anchor->mapTo(scroll->widget(), QPoint(0, 0)).y();
        const qreal wanted = top - 0.3 * (scroll->viewport()->height() - anchor->height());
        // An anchor 100 px high at 1000 in the content, in a viewport of 600, asks for 1000 - 0.3
        // * 500 = 850. If the bar ends at 700, it stops there and the anchor simply sits lower.
        const int goal = std::clamp(qRound(wanted), bar->minimum(), bar->maximum());
        // A bar already at its goal, for instance at the end of the page, needs no animation, and
        // the step settles directly.
        if (goal != bar->value()) {
            m_scrolling = scroll;
            // Starts from where the bar is now; the animation still holds the value of an earlier
            // step's scroll, and the page would jump.
            m_scroll.setValue(bar->value());
            QPointer<GuideTourOverlay> guard(this);
            // Shared so that the handler can disconnect itself. If it stayed connected, the scroll
            // of a later step would settle on this index as well.
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = connect(&m_scroll, &ValueAnimation::finished, this, [guard, index, connection] {
                QObject::disconnect(*connection);
                // After the frame that shows the scrolled page.
                QTimer::singleShot(0, guard, [guard, index] {
                    if (guard)
                        guard->settleOn(index);
                });
            });
            m_scroll.animateTo(goal, kScrollTime, easingCurve(Curve::easeOutCubic));
            return;
        }
    }
    settleOn(index);
}

// Makes `index` the current step. The anchor is measured here, after any scrolling, so the target
// is where it finally lies. If it has vanished in the meantime the target is empty and the card
// gets pinned.
void GuideTourOverlay::settleOn(int index)
{
    const std::optional<QRectF> rect = spotlightFor(index);
    // Read before m_target and m_move are overwritten, because currentRect depends on both. A
    // change in the middle of a move thus continues from where the light is, and the first step,
    // with no current box, starts on its target without travelling.
    const std::optional<QRectF> current = currentRect();
    m_from = current ? current : rect;
    m_target = rect;
    const int previous = m_index;
    m_index = index;
    m_move.setValue(0);
    m_move.animateTo(1, kMoveTime, easingCurve(Curve::easeInOutCubic));
    m_busy = false;
    showCard(previous);
    update();
}

// At most two cards take part in a fade. When steps follow each other faster than the fade, the
// card that was still leaving is dropped and the current one takes its role.
void GuideTourOverlay::showCard(int previousIndex)
{
    if (m_leavingCard)
        m_leavingCard->deleteLater();
    m_leavingCard = m_card;
    m_card = new GuideStepCard(m_visible[m_index], m_index, int(m_visible.size()), previousIndex, this);
    m_card->setLayoutDirection(layoutDirection());
    connect(m_card, &GuideStepCard::nextRequested, this, &GuideTourOverlay::next);
    connect(m_card, &GuideStepCard::backRequested, this, &GuideTourOverlay::back);
    m_card->show();
    // The leaving card stays visible during the fade; a click on its buttons would otherwise
    // trigger another step.
    if (m_leavingCard)
        m_leavingCard->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cardFade.setValue(0);
    // Gives the new card its place and zero opacity before it is first painted, so it does not
    // flash at full strength.
    layoutCards();
    m_cardFade.animateTo(1, kCardFadeTime, easingCurve(Curve::easeOutCubic));
}

// Applies the fade's current value to both cards. It runs at each step of the fade and on a
// resize, and measures the placement anew each time.
void GuideTourOverlay::layoutCards()
{
    const qreal t = m_cardFade.value();
    const auto fade = [](QWidget* w, qreal opacity) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        if (opacity >= 1) {
            if (effect)
                w->setGraphicsEffect(nullptr); // crisp once fully in
            return;
        }
        if (!effect) {
            effect = new QGraphicsOpacityEffect(w);
            w->setGraphicsEffect(effect);
        }
        effect->setOpacity(opacity);
    };
    if (m_card) {
        // Measured on the target, so the card goes straight to its place while the spotlight moves.
        const qreal width = std::min<qreal>(this->width() - 2 * kGap, kMaxCardWidth);
        // The width follows the same formula as in placeGuideCard; measured at another width, the
        // text could wrap differently and the height would not fit the box.
        const int h = m_card->cardHeightForWidth(int(width));
        const GuideCardPlacement placement = placeGuideCard(m_target, size(), h);
        // The new card slides in from 6 % of its height away from the anchor.
        const qreal slide = (1 - t) * 0.06 * h * (placement.below ? 1 : -1);
        m_card->place(placement, slide);
        fade(m_card, t);
        m_card->raise();
    }
    if (m_leavingCard) {
        if (t >= 1)
            m_leavingCard->hide();
        else
            fade(m_leavingCard, 1 - t);
    }
}

// Does nothing before the first step is settled. After the last step it only emits finished;
// closing is left to the route.
void GuideTourOverlay::next()
{
    if (m_index < 0)
        return;
    playHaptic(HapticKind::selectionClick);
    if (m_index + 1 < m_visible.size())
        goToStep(m_index + 1);
    else
        emit finished();
}

// On the first step this does nothing, so going back never ends the tour.
void GuideTourOverlay::back()
{
    if (m_index <= 0)
        return;
    playHaptic(HapticKind::selectionClick);
    goToStep(m_index - 1);
}

void GuideTourOverlay::resizeEvent(QResizeEvent*)
{
    // The old boxes are in the coordinates of the old size, so the light jumps to the newly
    // measured anchor instead of moving there. While a step is being prepared this is skipped, as
    // settleOn will measure it.
    if (m_index >= 0 && !m_busy) {
        m_target = spotlightFor(m_index);
        m_from.reset();
    }
    layoutCards();
}

void GuideTourOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Until the first step is settled there is neither a step nor a target box, and the theme's
    // accent colour stands in for the step's.
    const GuideStep* step = m_index >= 0 ? &m_visible[m_index] : nullptr;
    SpotlightPainter spotlight;
    spotlight.targetRect = currentRect();
    spotlight.roundHole = step && step->circular;
    spotlight.pulse = m_pulse->value();
    spotlight.dimColour = guideDimColour(appColors().light);
    spotlight.accentColour = step ? step->color : appColors().accent;
    spotlight.paint(p, size());
}

// ---- route -----------------------------------------------------------------------------------

GuideTourRoute::GuideTourRoute(const QList<GuideStep>& steps, QWidget* screenRoute)
    : m_overlay(nullptr), m_result(new RouteResult), m_effect(nullptr), m_fade(this, 0), m_screenRoute(screenRoute)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    if (screenRoute)
        setLayoutDirection(screenRoute->layoutDirection());
    m_overlay = new GuideTourOverlay(steps, screenRoute, this);
    m_effect = new QGraphicsOpacityEffect(m_overlay);
    // Matches m_fade, which starts at 0, so the overlay is not seen before showEvent starts the
    // fade.
    m_effect->setOpacity(0);
    m_overlay->setGraphicsEffect(m_effect);
    connect(m_overlay, &GuideTourOverlay::finished, this, [this] { endTour(true); });
    connect(&m_fade, &ValueAnimation::valueChanged, this, [this](qreal v) { followFade(v); });
    // This also fires when the fade-in ends, so both the closing flag and the value are checked
    // before anything is taken down.
    connect(&m_fade, &ValueAnimation::finished, this, [this] {
        followFade(m_fade.value());
        if (m_closing && m_fade.value() <= 0) {
            // The answer is given before the route is removed, since the destructor completes the
            // same result without a value.
            m_result->complete(QVariant(m_finished));
            // A route that no host holds has nobody to remove it and deletes itself.
            if (auto* host = OverlayHost::of(this); host && host->contains(this))
                host->remove(this);
            else
                deleteLater();
        }
    });
    // The toured page went away (its routes were replaced): the tour ends unfinished.
    if (screenRoute) {
        connect(screenRoute, &QObject::destroyed, this, [this] { endTour(false); });
        if (auto* nav = AppNavigator::of(screenRoute->parentWidget())) {
            connect(nav, &AppNavigator::stackChanged, this, [this, nav] {
                if (!m_screenRoute || !nav->isShown(m_screenRoute))
                    endTour(false);
            });
        }
    }
}

// Covers a route destroyed before its closing fade is over: whoever awaits the result still gets
// an answer, an empty one, which pushGuideTourRoute returns as false.
GuideTourRoute::~GuideTourRoute()
{
    delete m_screenWatch;
    m_result->complete(std::nullopt);
}

// Watches the screen the tour was started from, in addition to the page given to the constructor.
// A further call replaces the earlier watch, and a null screen leaves it as it is.
void GuideTourRoute::followScreen(QWidget* screen)
{
    if (!screen)
        return;
    delete m_screenWatch;
    // The tour ends when its screen leaves view, not when a sheet or dialog comes over it.
    auto* activity = new AnimationActivity(screen, AnimationActivity::Follows::page);
    m_screenWatch = activity;
    connect(activity, &AnimationActivity::activeChanged, this, [this](bool active) {
        if (!active)
            endTour(false);
    });
    connect(screen, &QObject::destroyed, this, [this] { endTour(false); });
}

// The effect exists only while the overlay is partly transparent. setGraphicsEffect(nullptr)
// deletes it, so m_effect has to be cleared too, and the fade-out creates a new one.
void GuideTourRoute::followFade(qreal value)
{
    if (!m_overlay)
        return;
    if (value >= 1) {
        if (m_overlay->graphicsEffect())
            m_overlay->setGraphicsEffect(nullptr);
        m_effect = nullptr;
        return;
    }
    if (!m_effect) {
        m_effect = new QGraphicsOpacityEffect(m_overlay);
        m_overlay->setGraphicsEffect(m_effect);
    }
    m_effect->setOpacity(value);
}

// The first call decides the answer. If the tour was finished and its page goes away during the
// 260 ms fade, the later call with false is ignored. From here on clicks pass through to what lies
// beneath, while the result is completed only when the fade reaches 0.
void GuideTourRoute::endTour(bool finished)
{
    if (m_closing)
        return;
    m_closing = true;
    m_finished = finished;
    delete m_screenWatch;
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade.animateTo(0, kRouteFadeTime, easingCurve(Curve::easeOutCubic));
}

void GuideTourRoute::closeEvent(QCloseEvent* event)
{
    // Closed as a plain widget: the tour ends unfinished through its fade, so its route completes.
    event->ignore();
    endTour(false);
}

void GuideTourRoute::showEvent(QShowEvent*)
{
    // Hiding and showing the route again must not repeat the entrance or reverse a closing fade.
    if (m_entered)
        return;
    m_entered = true;
    m_overlay->setGeometry(rect());
    // Without the focus, keyPressEvent would not receive the back key.
    setFocus();
    m_fade.animateTo(1, kRouteFadeTime, easingCurve(Curve::easeOutCubic));
}

void GuideTourRoute::resizeEvent(QResizeEvent*)
{
    m_overlay->setGeometry(rect());
}

void GuideTourRoute::mousePressEvent(QMouseEvent* event)
{
    event->accept(); // the screen beneath cannot be used during a tour
}

void GuideTourRoute::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

// Reports whether the request was used up. On the first step it still is, although nothing moves;
// only a tour that is already closing lets it go on to others.
bool GuideTourRoute::handleBack()
{
    if (m_closing)
        return false;
    m_overlay->back();
    return true;
}

void GuideTourRoute::keyPressEvent(QKeyEvent* event)
{
    if (isBackAction(event))
        handleBack();
    event->accept(); // the screen beneath takes no keys during a tour
}

// Opens the tour above `context` and resumes when it has closed. The answer is true only if the
// overlay reported finished; a missing host, a tour ended early and a route destroyed without an
// answer all give false.
QCoro::Task<bool> pushGuideTourRoute(QWidget* context, QList<GuideStep> steps, QWidget* screenRoute)
{
    OverlayHost* host = OverlayHost::of(context);
    if (!host)
        co_return false;
    auto* route = new GuideTourRoute(steps, screenRoute);
    route->followScreen(context);
    // Fetched while the route surely exists. Neither the route nor the widgets passed in are
    // touched after the await, as they may be gone by then.
    RouteResult* result = route->result();
    host->insert(route, OverlayLayer::modal);
    auto done = awaitRoute(result);
    const std::optional<QVariant> answer = co_await std::move(done);
    co_return answer && answer->toBool();
}

} // namespace orvex
