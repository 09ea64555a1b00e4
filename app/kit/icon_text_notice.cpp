/*
 * Stacks an icon above a centred, wrapping text and keeps both in the theme's secondary text
 * colour: the constructor builds the column, then recolour() runs once and again at each
 * themeChanged.
 */
#include "app/kit/icon_text_notice.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/ui_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvex {

IconTextNotice::IconTextNotice(Icon icon, const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 48, 24, 48);
    column->setSpacing(10);
    m_icon = new IconLabel(icon, 46, this);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_text = new QLabel(text, this);
    // Texts often come from a panel: never rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setFont(appFont(14, 600));
    column->addWidget(m_text);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &IconTextNotice::recolour);
    recolour();
}

void IconTextNotice::setText(const QString& text)
{
    m_text->setText(text);
}

QString IconTextNotice::text() const
{
    return m_text->text();
}

void IconTextNotice::recolour()
{
    const AppColors& c = appColors();
    m_icon->setColor(style::withAlpha(c.secondaryText, 0.6));
    QPalette pal = m_text->palette();
    // Skips the palette write when the label already has the colour. The icon is coloured before
    // this check, since its colour is kept in IconLabel and not in this palette.
    if (pal.color(QPalette::WindowText) == c.secondaryText)
        return;
    pal.setColor(QPalette::WindowText, c.secondaryText);
    m_text->setPalette(pal);
}

} // namespace orvex
