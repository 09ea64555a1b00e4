/*
 * Draws scroll bars as a lone rounded thumb without arrows or track, and strips the box from line
 * and text editors. AppStyle is a proxy that answers for these cases and passes the rest to the
 * base style. The thumb's geometry comes from subControlRect, which both the drawing and
 * ThumbScrollBar's repaint check use, so they agree. Editors lose their box either through a
 * widget property that drawPrimitive looks up or through a style sheet.
 */
#include "app/kit/app_style.h"

#include "app/kit/app_theme.h"
#include "app/kit/ui_style.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTextEdit>

namespace orvex {

AppStyle::AppStyle(QStyle* base) : QProxyStyle(base) { }

void AppStyle::install()
{
    // A second call ends here. Otherwise the base is a fresh instance made by name, because the
    // proxy takes ownership of it while setStyle disposes of the style in use.
    if (qobject_cast<AppStyle*>(QApplication::style()))
        return;
    // The platform's own style underneath, as the application had before.
    QApplication::setStyle(new AppStyle(QStyleFactory::create(QApplication::style()->name())));
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return kScrollBarThickness;
    case PM_ScrollBarSliderMin:
        return kScrollBarThumbMinimum;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect AppStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex* option, SubControl sub, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);

    // No arrow buttons: the groove is the whole bar and the thumb travels along all of it.
    const QRect r = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? r.width() : r.height();
    // Widened to 64 bits because the difference of two ints, and the product below, can overflow
    // an int.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int thumb = length;
    if (range > 0) {
        const qint64 page = qMax(0, bar->pageStep);
        // The thumb takes the share of the bar that one page takes of the content. A 200 px bar
        // with range 300 and page 100 gives 200 * 100 / 400 = 50; at position 150 it starts at 75
        // of the 150 px travel. With no range it fills the bar.
        thumb = int(qint64(length) * page / (range + page));
        // A bar shorter than the minimum lowers that minimum to its own length, so the lower bound
        // never exceeds the upper one.
        thumb = qBound(qMin(kScrollBarThumbMinimum, length), thumb, length);
    }
    const int travel = length - thumb;
    const int start = range > 0
        ? sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, travel, bar->upsideDown)
        : 0;
    const auto span = [&](int from, int size) {
        return horizontal ? QRect(r.x() + from, r.y(), size, r.height()) : QRect(r.x(), r.y() + from, r.width(), size);
    };
    QRect result;
    switch (sub) {
    case SC_ScrollBarGroove:
        result = r;
        break;
    case SC_ScrollBarSlider:
        result = span(start, thumb);
        break;
    case SC_ScrollBarSubPage:
        result = span(0, start);
        break;
    case SC_ScrollBarAddPage:
        result = span(start + thumb, length - start - thumb);
        break;
    default: // arrows, first and last
        return {};
    }
    // Mirrors the result for a horizontal bar in a right-to-left layout; a vertical bar's parts
    // span its full width and stay put.
    return visualRect(bar->direction, r, result);
}

void AppStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The track stays transparent; only the thumb is drawn.
    const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
    if (thumb.isEmpty())
        return;
    // Hover and press count only on the thumb itself, so pointing at the empty track does not
    // light it.
    const bool onThumb = option->activeSubControls & SC_ScrollBarSlider;
    const bool pressed = onThumb && (option->state & State_Sunken);
    const bool hovered = onThumb && (option->state & State_MouseOver);
    // Half the shorter side gives round ends, capped at 5: a thumb 8 px wide gets a radius of 4.
    const qreal radius = qMin(5.0, qMin(thumb.width(), thumb.height()) / 2.0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(scrollBarThumbColor(hovered, pressed));
    painter->drawRoundedRect(QRectF(thumb), radius, radius);
    painter->restore();
}

ThumbScrollBar::ThumbScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) { }

ThumbScrollBar::Look ThumbScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    // A style with arrows draws them dimmed at either end.
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
        value() == minimum(), value() == maximum()};
}

// Skips the base class's repaint when a range or value change leaves the bar looking the same. In
// a long list many small steps move the thumb by less than a pixel. Before the first paint there
// is nothing to compare with, so the change goes through.
void ThumbScrollBar::sliderChange(SliderChange change)
{
    if ((change == SliderRangeChange || change == SliderValueChange) && m_painted && *m_painted == look())
        return;
    QScrollBar::sliderChange(change);
}

void ThumbScrollBar::paintEvent(QPaintEvent* event)
{
    // Recorded at paint time, not on each change, so that the comparison is with what was last
    // painted even when several changes share one repaint.
    m_painted = look();
    QScrollBar::paintEvent(event);
}

namespace {
// The mark of an editor whose panel the style leaves undrawn.
constexpr char kSheetlessBoxless[] = "orvexSheetlessBoxless";
} // namespace

void AppStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // A widget without the property yields an invalid variant, which reads as false, so other line
    // edits keep their panel.
    if (element == PE_PanelLineEdit && widget && widget->property(kSheetlessBoxless).toBool())
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// Clears the box through the palette and the property alone, without a style sheet. The colours
// are copied in, so a different text colour needs another call.
void makeSheetlessBoxlessEditor(QLineEdit* edit, const QColor& text)
{
    edit->setFrame(false);
    edit->setProperty(kSheetlessBoxless, true);
    QColor placeholder = text;
    // Half the text's alpha, rounded up: 255 gives 128.
    placeholder.setAlpha((text.alpha() + 1) / 2);
    QPalette palette = edit->palette();
    // Setting all three groups keeps the same colours when the window loses focus or the editor is
    // disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(group, role, text);
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
        palette.setColor(group, QPalette::Base, Qt::transparent);
        palette.setColor(group, QPalette::Window, Qt::transparent);
    }
    edit->setPalette(palette);
}

namespace {
// A style sheet of its own, not the palette: inside a subtree that has a style sheet (a scroll
// area's, say) the style sheet engine repaints the editor's base over a palette's clear one.
const QString kBoxlessEditorSheet
    = QStringLiteral("QLineEdit, QTextEdit { background: transparent; border: none; padding: 0px; "
                     "lineedit-password-character: 8226; }");
} // namespace

void makeBoxlessEditor(QLineEdit* edit)
{
    edit->setFrame(false);
    // This replaces any style sheet the editor already had.
    edit->setStyleSheet(kBoxlessEditorSheet);
}

void makeBoxlessEditor(QTextEdit* edit)
{
    edit->setFrameShape(QFrame::NoFrame);
    edit->setStyleSheet(kBoxlessEditorSheet);
}

QColor scrollBarThumbColor(bool hovered, bool pressed)
{
    const AppColors& c = appColors();
    // Pressed is tested first because a pressed thumb is usually hovered as well.
    if (pressed)
        return c.accent;
    if (hovered)
        return style::withAlpha(c.accent, 0.85);
    return style::withAlpha(c.secondaryText, 0.55);
}

} // namespace orvex
