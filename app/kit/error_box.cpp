/*
 * Shows an error message in a tinted, bordered box that takes itself off the screen when there is
 * nothing to say. The label is a child widget, while the box and icon are painted behind it, so
 * the layout has to leave the icon's place free. A theme change recolours the label's palette and
 * repaints the rest.
 */
#include "app/kit/error_box.h"

#include "app/base/bidi_text.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/icons.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace orvex {

ErrorBox::ErrorBox(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    m_text = new QLabel(this);
    m_text->setFont(appFont(12.5, 600));
    // Messages come from the backend too: never read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With the margin of 12 this starts the text beyond the icon, which is painted from 12 to 32.
    row->addSpacing(22);
    row->addWidget(m_text, 1);
    setVisible(false);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        refreshColors();
        update();
    });
    refreshColors();
}

void ErrorBox::setMessage(const QString& message)
{
    // A backend's message reads in its own script's direction under either language.
    m_text->setText(inOwnDirection(message));
    // A message of nothing but white space also hides the box.
    setVisible(!message.trimmed().isEmpty());
}

QString ErrorBox::message() const
{
    // Takes out the direction marks that setMessage added, so callers get plain text.
    return withoutIsolates(m_text->text());
}

void ErrorBox::refreshColors()
{
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, appColors().error);
    m_text->setPalette(pal);
}

void ErrorBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red = appColors().error;
    p.setPen(QPen(style::withAlpha(red, 0.45), 1));
    p.setBrush(style::withAlpha(red, 0.10));
    // The half-pixel inset puts the one-pixel border on whole pixels and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const QRect logical(12, 10, 20, 20);
    // The layout mirrors its spacer in right to left, so the icon must change sides with it.
    paintIcon(p, QStyle::visualRect(layoutDirection(), rect(), logical), Icon::error, red, 20);
}

} // namespace orvex
