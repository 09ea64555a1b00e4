/*
 * Paints a page with a soft glow and a centred card that names a screen and says it is still to
 * come. Both names are kept and one is picked at paint time, so a language change needs only a
 * repaint. An optional actions widget is laid over the card and follows it on every resize.
 */
#include "app/kit/placeholder_page.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/direction.h"
#include "app/kit/icons.h"
#include "app/kit/ui_style.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace orvex {

PlaceholderPage::PlaceholderPage(QString arabicName, QString englishName, QWidget* parent)
    : QWidget(parent), m_arabic(std::move(arabicName)), m_english(std::move(englishName))
{
    repaintOnThemeChange(this);
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] { update(); });
}

QString PlaceholderPage::screenName() const
{
    return pickByLanguage(m_arabic, m_english);
}

void PlaceholderPage::setActions(QWidget* actions)
{
    m_actions = actions;
    if (actions) {
        // setParent() hides the widget, so it has to be shown again. The page also becomes its
        // owner.
        actions->setParent(this);
        actions->show();
        placeActions();
    }
}

QRectF PlaceholderPage::cardRect() const
{
    // Keeps 24 px free on each side up to a card width of 360: a page of 400 gives 352, one of 800
    // gives 360. Painting and placeActions() share this rectangle.
    const qreal cardWidth = qMin<qreal>(width() - 48, 360);
    return {(width() - cardWidth) / 2, height() * 0.5 - 120, cardWidth, 240};
}

void PlaceholderPage::placeActions()
{
    if (!m_actions)
        return;
    const QSize hint = m_actions->sizeHint();
    const QRectF card = cardRect();
    // Centres the widget at its preferred size, with its bottom edge 18 px above the card's
    // bottom.
    m_actions->setGeometry(int(card.center().x() - hint.width() / 2.0), int(card.bottom() - hint.height() - 18),
        hint.width(), hint.height());
}

void PlaceholderPage::resizeEvent(QResizeEvent*)
{
    placeActions();
}

void PlaceholderPage::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), c.pageBackground);
    QRadialGradient glow(QPointF(width() * 0.5, height() * 0.32), width() * 0.7);
    glow.setColorAt(0, style::withAlpha(c.accent, c.light ? 0.10 : 0.14));
    // Fades to the accent at zero alpha, so the glow keeps its hue to the edge.
    glow.setColorAt(1, style::withAlpha(c.accent, 0));
    p.fillRect(rect(), glow);

    const QRectF card = cardRect();
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.card.isValid() ? c.card : c.surface);
    p.drawRoundedRect(card, style::kCardRadius, style::kCardRadius);

    QRectF badge(0, 0, 64, 64);
    // The badge spans 30 to 94 px below the card's top; from there the name takes 108 to 138 and
    // the note 142 to 202.
    badge.moveCenter(QPointF(card.center().x(), card.top() + 62));
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(c.accent, 0.14));
    p.drawRoundedRect(badge, 20, 20);
    paintIcon(p, badge, Icon::rocketLaunch, c.accent, 30);

    const QString lang = languageCodeOf();
    p.setPen(c.text);
    p.setFont(appFont(18, 800));
    p.drawText(QRectF(card.left() + 16, badge.bottom() + 14, card.width() - 32, 30), Qt::AlignCenter, screenName());
    p.setPen(c.secondaryText);
    p.setFont(appFont(13, 500));
    const QString note = appText(lang, "placeholder_coming_soon");
    p.drawText(QRectF(card.left() + 20, badge.bottom() + 48, card.width() - 40, 60),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, note);
}

} // namespace orvex
