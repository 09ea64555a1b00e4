/*
 * Paints the small pieces of a subscriber card: the status light, the tinted text badge and the
 * countdown text. The light and the badge draw through a PaintCache whose key names the state,
 * text and colour the picture depends on. The countdown is a rich-text QLabel instead, with its
 * colours written into the markup, so it is rebuilt from the stored countdown when the theme or
 * the layout direction changes.
 */
#include "app/subscribers/ui/subscriber_card_parts.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/ui_style.h"
#include "app/subscribers/ui/subscribers_style.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace orvex {

namespace ss = subscribers_style;

SubscriberStatusDot::SubscriberStatusDot(CardDot dot, QWidget* parent) : QWidget(parent), m_dot(dot)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void SubscriberStatusDot::setDot(CardDot dot)
{
    m_dot = dot;
    update();
}

QColor SubscriberStatusDot::color() const
{
    const AppColors& c = appColors();
    switch (m_dot) {
    case CardDot::green:
        return c.success;
    case CardDot::grey:
        return c.secondaryText;
    case CardDot::red:
        return c.error;
    case CardDot::slateRinged:
        return ss::darkSlate();
    }
    return c.secondaryText;
}

// The 4 px are the 2 px on each side that paintEvent() leaves to the halo, so the dot itself comes
// out at kStatusDotSize.
QSize SubscriberStatusDot::sizeHint() const
{
    return {ss::kStatusDotSize + 4, ss::kStatusDotSize + 4};
}

void SubscriberStatusDot::paintEvent(QPaintEvent*)
{
    const QColor c = color();
    QPainter painter(this);
    // The state is in the key besides the colour, because the light ring is drawn for slateRinged
    // alone, whatever the colour is.
    m_cache.paint(painter, *this, paintKey(int(m_dot), c.rgba()), [this, &c](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        // A soft halo so the dot reads on both card colours.
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c, 0.22));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.setBrush(c);
        if (m_dot == CardDot::slateRinged)
            p.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1.4));
        p.drawEllipse(r);
    });
}

SubscriberCardBadge::SubscriberCardBadge(const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void SubscriberCardBadge::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

void SubscriberCardBadge::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize SubscriberCardBadge::sizeHint() const
{
    const QFontMetrics fm(appFont(11.5, 800));
    // Asks for the text plus 20 px, up to 170 px: a text of 200 px gets 170, not 220, and
    // paintEvent() then wraps or shrinks it.
    return {qMin(fm.horizontalAdvance(m_text) + 20, 170), ss::kBadgeHeight};
}

QSize SubscriberCardBadge::minimumSizeHint() const
{
    return {44, ss::kBadgeHeight};
}

void SubscriberCardBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_cache.paint(painter, *this, paintKey(m_text, m_color.rgba()), [this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(style::withAlpha(m_color, 0.35), 0.8));
        p.setBrush(style::withAlpha(m_color, 0.16));
        p.drawRoundedRect(box, ss::kBadgeRadius, ss::kBadgeRadius);

        // Bold, two lines at most, scaled down until it fits the box.
        const QRectF inner = box.adjusted(6, 2, -6, -2);
        QTextOption option(Qt::AlignCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(layoutDirection());
        qreal size = 11.5;
        QFont font = appFont(size, 800);
        // Tries 11.5, 11, 10.5 and so on down to 7.5 and stops at the first size whose wrapped
        // text fits. If none fits, the font stays at 7.5, since the loop ends at 7 without making
        // that font.
        for (; size > 7; size -= 0.5) {
            font = appFont(size, 800);
            const QFontMetricsF fm(font);
            // Measuring breaks lines at word boundaries, so a single long word shows up as too
            // wide and shrinks the font; drawing may break inside a word as the last resort.
            const QRectF need = fm.boundingRect(inner, Qt::AlignCenter | Qt::TextWordWrap, m_text);
            if (need.height() <= inner.height() && need.width() <= inner.width() + 0.5)
                break;
        }
        p.setFont(font);
        p.setPen(m_color);
        p.drawText(inner, m_text, option);
    });
}

ExpiryCountdownLabel::ExpiryCountdownLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { rebuild(); });
}

void ExpiryCountdownLabel::setCountdown(const ExpiryCountdown& countdown, const QColor& color)
{
    m_countdown = countdown;
    m_color = color;
    rebuild();
}

void ExpiryCountdownLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        rebuild();
    QLabel::changeEvent(event);
}

void ExpiryCountdownLabel::rebuild()
{
    // Our own texts only; still escaped, as the label reads markup.
    const QString strong = m_color.name();
    const QString muted = appColors().secondaryText.name();
    // The two-argument arg() fills both places in one pass, so a "%1" inside the prefix would stay
    // as it is.
    QString html
        = u"<span style=\"color:%1;font-weight:800\">%2</span> "_s.arg(strong, m_countdown.prefix.toHtmlEscaped());
    for (const CountdownSpan& span : countdownSpans(m_countdown.text)) {
        if (span.emphasised)
            html += u"<span style=\"color:%1;font-weight:900\">%2</span>"_s.arg(strong, span.text.toHtmlEscaped());
        else
            html += u"<span style=\"color:%1;font-weight:600\">%2</span>"_s.arg(muted, span.text.toHtmlEscaped());
    }
    // setFont() comes back through changeEvent() as a font change, which does not call rebuild(),
    // so there is no loop.
    setFont(appFont(11.5, 600));
    setText(html);
}

} // namespace orvex
