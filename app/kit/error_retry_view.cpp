/*
 * Shows a centred error state whose button runs a callback given by the owner. The view stacks
 * icon, message and button between two stretches, and the chosen look only changes sizes and gaps.
 * The button paints itself and measures its label with the same font in sizeHint and paintEvent.
 * Theme and language changes reach the widgets through signals, so an open view follows them
 * without being rebuilt.
 */
#include "app/kit/error_retry_view.h"

#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/icons.h"
#include "app/kit/ui_style.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orvex {

RetryButton::RetryButton(qreal iconSize, QWidget* parent) : QAbstractButton(parent), m_iconSize(iconSize)
{
    setText(translate("retry"));
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the button when the pointer enters or leaves, which the lighter fill under
    // the mouse depends on.
    setAttribute(Qt::WA_Hover);
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] {
        setText(translate("retry"));
        // The translated word may have another width, so the layout has to ask for the size again.
        updateGeometry();
    });
    repaintOnThemeChange(this);
}

QSize RetryButton::sizeHint() const
{
    const QFontMetrics fm(appFont(style::kButtonTextSize, 800));
    // Icon, a gap of 8, label and 40 of padding: an 18 icon and a 50 wide label give 116. The font
    // and the gap must match those in paintEvent.
    return {int(fm.horizontalAdvance(text()) + m_iconSize + 8 + 40), 44};
}

void RetryButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    QColor fill = c.accent;
    // Pressed is tested first because the pointer is usually over the button then too.
    if (isDown())
        fill = fill.darker(112);
    else if (underMouse())
        fill = fill.lighter(106);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), style::kButtonRadius, style::kButtonRadius);

    const QFont font = appFont(style::kButtonTextSize, 800);
    const QFontMetricsF fm(font);
    const qreal labelWidth = fm.horizontalAdvance(text());
    const qreal total = m_iconSize + 8 + labelWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon, gap and label are centred as one group. In a width of 116 with a total of 76 it starts
    // at 20; an 18 icon then sits at 20 to 38, or at 78 to 96 in right to left, where the label
    // comes first from the left.
    const qreal start = (width() - total) / 2;
    const QRectF iconRect(
        rtl ? start + total - m_iconSize : start, (height() - m_iconSize) / 2, m_iconSize, m_iconSize);
    paintIcon(p, iconRect, Icon::refresh, c.onAccent, m_iconSize);
    p.setFont(font);
    p.setPen(c.onAccent);
    p.drawText(QRectF(rtl ? start : start + m_iconSize + 8, 0, labelWidth + 1, height()), Qt::AlignCenter, text());
}

ErrorRetryView::ErrorRetryView(const QString& message, std::function<void()> onRetry, Look look, QWidget* parent)
    : QWidget(parent), m_onRetry(std::move(onRetry))
{
    const bool roomy = look == Look::roomy;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);
    auto* icon = new IconLabel(Icon::error, roomy ? 42 : 36, this);
    icon->setColor(appColors().error);
    // The icon is the connection's context, so the connection ends when the icon is destroyed.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, icon, [icon] { icon->setColor(appColors().error); });
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(roomy ? 12 : 8);
    m_message = new QLabel(this);
    // The message is the server's or the network layer's text: show it, never interpret it.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFont(appFont(roomy ? 14 : 13, 400));
    // The palette holds a fixed colour, so it has to be set again on each theme change as well as
    // now.
    auto recolour = [this] {
        QPalette p = m_message->palette();
        p.setColor(QPalette::WindowText, appColors().secondaryText);
        m_message->setPalette(p);
    };
    recolour();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, recolour);
    column->addWidget(m_message);
    column->addSpacing(roomy ? 16 : 14);
    m_button = new RetryButton(roomy ? 18 : 16, this);
    // The callback is looked up at the click, so one set later through setOnRetry takes effect; an
    // empty one makes the click do nothing.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Comes after the label is created, because setMessage writes straight to it.
    setMessage(message);
}

void ErrorRetryView::setMessage(const QString& message)
{
    m_message->setText(inOwnDirection(message));
}

QString ErrorRetryView::message() const
{
    // Gives back the text without the direction marks that setMessage put round it.
    return withoutIsolates(m_message->text());
}

} // namespace orvex
