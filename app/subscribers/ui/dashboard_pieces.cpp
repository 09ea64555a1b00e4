/*
 * Builds the pieces the dashboard is put together from: a counter row painted by hand, cards of
 * subscriber chips, and panels for missing data and errors. The free functions return new widgets
 * without a parent, so the caller has to place them in a layout or own them. User actions leave
 * through callbacks, or through the button's own clicked signal for a counter row. A row reads the
 * theme colours at each paint, whereas a card takes them once while it is being built.
 */
#include "app/subscribers/ui/dashboard_pieces.h"

#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/flow_row.h"
#include "app/kit/ui_style.h"
#include "app/routers/ui/router_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace orvex {

using style::withAlpha;

CounterRow::CounterRow(Icon icon, const QString& title, const QString& subtitle, qint64 count, const QColor& color,
    bool last, QWidget* parent)
    : QAbstractButton(parent),
      m_icon(icon),
      m_title(title),
      m_subtitle(subtitle),
      m_count(count),
      m_color(color),
      m_last(last)
{
    setCursor(Qt::PointingHandCursor);
    // Painting uses m_title, not this text; it is set because Qt's accessibility reads a button's
    // name from text().
    setText(title);
}

QSize CounterRow::sizeHint() const
{
    // At 56 px the title fills 10 to 28 and the subtitle 29 to 45, on either side of the middle
    // line at 28.
    return {300, m_subtitle.isEmpty() ? 48 : 56};
}

void CounterRow::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Qt::LayoutDirection dir = layoutDirection();
    // Rectangles are written for left-to-right and mirrored inside the row when the direction is
    // right-to-left: in a 300 px row the icon at 4 to 28 moves to 272 to 296.
    const auto logical = [&](const QRectF& r) { return QRectF(QStyle::visualRect(dir, rect(), r.toRect())); };
    paintIcon(p, logical(QRectF(4, (height() - 24) / 2.0, 24, 24)), m_icon, m_color, 24);
    const QString count = QString::number(m_count);
    const QFont countFont = appFont(17, 700);
    const qreal countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
    const qreal textLeft = 40;
    // The text ends 10 px before the count, whose right edge is 28 px from the row's end to leave
    // room for the chevron. With a width of 300 and a count 30 px wide, textRight is 232 and the
    // title gets 192 px.
    const qreal textRight = width() - 28 - countWidth - 10;
    p.setFont(appFont(13, 500));
    p.setPen(c.text);
    if (m_subtitle.isEmpty()) {
        p.drawText(
            logical(QRectF(textLeft, 0, textRight - textLeft, height())), Qt::AlignVCenter | Qt::AlignLeading, m_title);
    } else {
        p.drawText(logical(QRectF(textLeft, height() / 2.0 - 18, textRight - textLeft, 18)),
            Qt::AlignBottom | Qt::AlignLeading, m_title);
        p.setFont(appFont(10, 400));
        p.setPen(c.secondaryText);
        p.drawText(logical(QRectF(textLeft, height() / 2.0 + 1, textRight - textLeft, 16)),
            Qt::AlignTop | Qt::AlignLeading, m_subtitle);
    }
    p.setFont(countFont);
    p.setPen(m_color);
    // The extra pixel makes up for the rounding in logical(), which could otherwise cut the last
    // digit.
    p.drawText(logical(QRectF(width() - 28 - countWidth, 0, countWidth + 1, height())), Qt::AlignCenter, count);
    // Mirroring moves only the rectangle, not the drawing in it, so the icon itself has to be
    // swapped by direction.
    paintIcon(p, logical(QRectF(width() - 22, (height() - 18) / 2.0, 18, 18)),
        dir == Qt::RightToLeft ? Icon::chevronLeft : Icon::chevronRight, c.secondaryText, 18);
    if (!m_last) {
        p.setPen(QPen(c.border, 0.5));
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }
}

// Takes the size of the whole list, not of the rest: 8 gives "+3" before the word. The total must
// exceed 5, which subscriberListCard() checks first.
QString moreChipText(qsizetype total)
{
    return u"+"_s + QString::number(total - 5) + u' ' + translate("more") + u"..."_s;
}

QWidget* subscriberChip(const ExpiringSubscriber& item, const QColor& color)
{
    auto* chip = new TintChip(item.displayName.isEmpty() ? item.username : item.displayName, color);
    chip->setMinimumWidth(80);
    chip->setMaximumWidth(140);
    return chip;
}

namespace {
// Calls back when the mouse is released inside the card, so dragging off before letting go cancels
// the tap. An empty callback leaves the card without action.
class TapCard final : public AppCard
{
public:
    explicit TapCard(std::function<void()> onTap) : m_onTap(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_onTap && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};
} // namespace

QWidget* subscriberListCard(const QString& title, Icon icon, const QColor& accent,
    const QList<ExpiringSubscriber>& items, const QString& emptyText, std::function<void()> onTap)
{
    const AppColors& c = appColors();
    auto* card = new TapCard(std::move(onTap));
    card->setPadding(14);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* iconBox = new IconLabel(icon, 18);
    iconBox->setColor(accent);
    iconBox->setFixedSize(36, 36);
    iconBox->setStyleSheet(u"background: %1; border-radius: 10px;"_s.arg(cssColor(withAlpha(accent, 0.16))));
    iconBox->setAttribute(Qt::WA_StyledBackground);
    head->addWidget(iconBox);
    head->addWidget(plainLabel(title, 14, 700, c.text), 1);
    head->addWidget(new TintChip(QString::number(items.size()), accent));
    auto* chevron = new IconLabel(Icon::chevronRight, 18);
    chevron->setColor(c.secondaryText);
    head->addWidget(chevron);
    card->contentLayout()->addLayout(head);
    // An empty list ends here with its text; the head above, including a count of 0, is shown
    // either way.
    if (items.isEmpty()) {
        card->contentLayout()->addWidget(plainLabel(emptyText, 12.5, 400, c.secondaryText));
        return card;
    }
    auto* chips = new QWidget;
    auto* flow = new FlowRow(chips, 10);
    // mid() stops at the end of a shorter list, so no size check is needed. Seven items give five
    // chips and a "+2" chip.
    for (const ExpiringSubscriber& item : items.mid(0, 5))
        flow->addWidget(subscriberChip(item, accent));
    if (items.size() > 5) {
        auto* more = new TintChip(moreChipText(items.size()), c.secondaryText);
        more->setObjectName(u"moreChip"_s);
        flow->addWidget(more);
    }
    card->contentLayout()->addWidget(chips);
    return card;
}

QWidget* noDataPanel(std::function<void()> onLoad)
{
    auto* load = new ActionButton(translate("load"), Icon::refresh, true);
    load->setMinimumWidth(160);
    // The button is also the connection's context, so the copied callback goes away with it.
    // onLoad is called unchecked and must hold a function.
    QObject::connect(load, &QAbstractButton::clicked, load, [onLoad] { onLoad(); });
    return centredMessage(Icon::inventory_2, appColors().secondaryText, {}, translate("no_data_yet"), load);
}

QWidget* errorRetryPanel(const QString& message, std::function<void()> onRetry)
{
    auto* retry = new ActionButton(translate("retry"), Icon::refresh, true);
    retry->setMinimumWidth(160);
    QObject::connect(retry, &QAbstractButton::clicked, retry, [onRetry] { onRetry(); });
    return centredMessage(Icon::error, appColors().error, {}, message, retry);
}

QWidget* inlineErrorBanner(const QString& message)
{
    auto* box = new ErrorBox;
    box->setMessage(message);
    return box;
}

} // namespace orvex
