/*
 * The cards, rows and tiles here paint most of their content by hand, working out positions left
 * to right and passing them through mirroredIn for right-to-left layouts. Each painter measures
 * the number at the far end first and gives the title what is left, cut with an ellipsis.
 * NameListCard is the composite one: setNames, also run by its constructor, updates the head,
 * reuses or drops chips, and hands the resulting list to a wrapping box. Stat rows can likewise be
 * changed in place, and repaint or ask for layout only when something differs.
 */
#include "app/kit/panel_cards.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/formatting.h"
#include "app/kit/ui_style.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace orvex {

using namespace Qt::StringLiterals;
using style::withAlpha;

namespace {

// Serves both as the space between neighbours in a run and as the space between runs.
constexpr int kChipGap = 10;

// Flips a box across the widget's width. In a widget 300 wide, a box at x 0 and 36 wide moves to x
// 264; its size and vertical place stay.
QRectF mirroredIn(const QWidget* w, const QRectF& r)
{
    if (w->layoutDirection() != Qt::RightToLeft)
        return r;
    return QRectF(w->width() - r.right(), r.top(), r.width(), r.height());
}

int startAlign(const QWidget* w)
{
    // AlignAbsolute stops Qt from swapping left and right again for a right-to-left painter, which
    // would undo the choice made here.
    return int(Qt::AlignAbsolute | (w->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

// The forward chevron, pointing the reading direction's way.
void paintChevron(QPainter& p, const QWidget* w, const QRectF& box, qreal size)
{
    p.save();
    // The flip is around the box's own centre, so the box stays where the caller put it, already
    // mirrored. save and restore keep the flip away from later drawing.
    if (w->layoutDirection() == Qt::RightToLeft) {
        p.translate(box.center());
        p.scale(-1, 1);
        p.translate(-box.center());
    }
    paintIcon(p, box, Icon::chevronRight, appColors().secondaryText, size);
    p.restore();
}

// Children in runs of the available width, `gap` apart, starting at the reading direction's start.
class FlowBox final : public QWidget
{
public:
    explicit FlowBox(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

    // The children that flow, in their order; `resized`: one of them changed its size. Either
    // moves them at once and asks for a new height; the same items at their sizes ask nothing.
    void setItems(const QList<QWidget*>& items, bool resized)
    {
        // The order counts in this comparison. A chip that merely got another name leaves the list
        // equal, which is why the caller has to report `resized`.
        if (items == m_items && !resized)
            return;
        for (QWidget* child : items)
            if (child->parentWidget() != this)
                child->setParent(this);
        m_items = items;
        updateGeometry();
        // updateGeometry only asks for a new height later, and no resize event comes if the size
        // ends up the same, so the children are placed now.
        arrange(width(), true);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

protected:
    void resizeEvent(QResizeEvent*) override { arrange(width(), true); }

private:
    // Measures and, with `place`, also positions, so the height asked for and the actual rows
    // cannot disagree. With width 200 and items 80, 90 and 60 wide, all 31 high: the first two
    // start at 0 and 90, the third would end at 250 and wraps to y 41, and the result is 72.
    int arrange(int width, bool place) const
    {
        int x = 0, y = 0, rowHeight = 0;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (QWidget* item : m_items) {
            // An item wider than the box is held to one full row; NameChip then elides its text.
            const QSize s = item->sizeHint().boundedTo(QSize(width, 1000));
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += rowHeight + kChipGap;
                rowHeight = 0;
            }
            // x counts from the reading start, so right-to-left placement subtracts it: at x 0, an
            // item 80 wide in a width of 200 lands at 120.
            if (place)
                item->setGeometry(rtl ? width - x - s.width() : x, y, s.width(), s.height());
            x += s.width() + kChipGap;
            rowHeight = std::max(rowHeight, s.height());
        }
        // The last row adds its height without a gap below it.
        return m_items.isEmpty() ? 0 : y + rowHeight;
    }

    // In flow order, and not owned through this list: Qt's parent link owns them. A widget about
    // to be deleted must leave the list before the next arrange after its deletion.
    QList<QWidget*> m_items;
};

// The "+n more..." chip: not tappable by itself.
class MoreChip final : public QWidget
{
public:
    // Clicks fall through to the box beneath and from there reach the card.
    explicit MoreChip(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    // True when the text changed.
    bool setText(const QString& text)
    {
        if (text == m_text)
            return false;
        m_text = text;
        updateGeometry();
        update();
        return true;
    }
    QSize sizeHint() const override
    {
        // Measured with the font paintEvent uses; the two must change together. Rounding up keeps
        // a fraction of a unit from being cut, 24 is 12 on either side, and the height of 31
        // equals a name chip's.
        return {int(std::ceil(QFontMetricsF(appFont(12, 600)).horizontalAdvance(m_text))) + 24, 12 + 16 + 3};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border, 0.6));
        p.setBrush(c.card);
        // Half the 0.6 pen, so the border is not clipped at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 12, 12);
        p.setFont(appFont(12, 600));
        p.setPen(c.secondaryText);
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// The card's head: the tinted icon box, the title and subtitle, the total pill and the chevron.
class NameListHead final : public QWidget
{
public:
    NameListHead(QString title, std::optional<QString> subtitle, QColor color, Icon icon, qint64 total, QWidget* parent)
        : QWidget(parent),
          m_title(std::move(title)),
          m_subtitle(std::move(subtitle)),
          m_color(color),
          m_icon(icon),
          m_total(total)
    {
        setFixedHeight(36);
        setAttribute(Qt::WA_TransparentForMouseEvents); // taps go to the card
        repaintOnThemeChange(this);
    }

    // The icon is not among the values: it stays as constructed.
    void setHead(const QString& title, std::optional<QString> subtitle, const QColor& color, qint64 total)
    {
        m_title = title;
        m_subtitle = std::move(subtitle);
        m_color = color;
        m_total = total;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The square takes the full fixed height of 36.
        const QRectF box = mirroredIn(this, QRectF(0, 0, 36, 36));
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_color, 0.16));
        p.drawRoundedRect(box, 10, 10);
        paintIcon(p, box, m_icon, m_color, 18);

        const QString total = QString::number(m_total);
        const QFont pillFont = appFont(12, 700);
        // Ten units either side of the digits, so the pill grows with the number and the title
        // gives way.
        const qreal pillWidth = QFontMetricsF(pillFont).horizontalAdvance(total) + 20;
        const QRectF chevron = mirroredIn(this, QRectF(width() - 18, 9, 18, 18));
        const QRectF pill = mirroredIn(this, QRectF(width() - 18 - 6 - pillWidth, 7, pillWidth, 22));
        p.setBrush(withAlpha(m_color, 0.18));
        p.drawRoundedRect(pill, 11, 11);
        p.setFont(pillFont);
        p.setPen(m_color);
        p.drawText(pill, Qt::AlignCenter, total);
        paintChevron(p, this, chevron, 18);

        const qreal textStart = 36 + 10;
        // What remains between the icon and the pill, less 8 for a gap. At width 300 with a 36
        // wide pill: the pill starts at 240, the text at 46, and 186 is left, ending at 232. The
        // floor of 0 covers a card too narrow for any text.
        const qreal textWidth = std::max<qreal>(0, width() - textStart - 18 - 6 - pillWidth - 8);
        const QFont titleFont = appFont(14, 700);
        const QFont subFont = appFont(11, 500);
        // A title alone is centred, (36 - 20) / 2 = 8. With a subtitle it takes 1 to 21 and the
        // subtitle 21 to 35.
        const qreal titleTop = m_subtitle ? 1 : 8;
        p.setFont(titleFont);
        p.setPen(c.text);
        p.drawText(mirroredIn(this, QRectF(textStart, titleTop, textWidth, 20)), startAlign(this) | Qt::AlignVCenter,
            QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, textWidth));
        if (m_subtitle) {
            p.setFont(subFont);
            p.setPen(faintTextColor());
            p.drawText(mirroredIn(this, QRectF(textStart, 21, textWidth, 14)), startAlign(this) | Qt::AlignVCenter,
                QFontMetricsF(subFont).elidedText(*m_subtitle, Qt::ElideRight, textWidth));
        }
    }

private:
    QString m_title;
    std::optional<QString> m_subtitle;
    QColor m_color;
    Icon m_icon;
    qint64 m_total;
};

// Made without words or colour; refreshNobodyHere supplies both each time setNames runs.
QLabel* nobodyHere(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(12, 500));
    label->setContentsMargins(0, 6, 0, 6);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Its words and colour as the language and look are now.
void refreshNobodyHere(QLabel* label)
{
    label->setText(pickByLanguage(QString::fromUtf8("لا يوجد مشتركون هنا."), u"Nobody here."_s));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, appColors().secondaryText);
    label->setPalette(pal);
}

} // namespace

QColor faintTextColor()
{
    // This QColor constructor ignores the alpha byte, so both tones are opaque although none is
    // written.
    return appColors().light ? QColor(0xA1A1AA) : QColor(0x52525B);
}

// ---- name chip -------------------------------------------------------------------------------

NameChip::NameChip(const NameChipEntry& entry, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_color(color), m_open(entry.open)
{
    setText(entry.name);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: what it opens may give the chip another name meanwhile.
        if (const std::function<void()> open = m_open)
            open();
    });
}

// The action is replaced unconditionally, as std::function objects cannot be compared. setText
// does its own repaint and layout request when the name differs, so only a colour change needs
// update().
void NameChip::setEntry(const NameChipEntry& entry, const QColor& color)
{
    m_open = entry.open;
    if (color != m_color) {
        m_color = color;
        update();
    }
    setText(entry.name);
}

QSize NameChip::sizeHint() const
{
    // The 24 is the 12 that paintEvent leaves clear on each side; changing one without the other
    // would elide names that should fit.
    return {int(std::ceil(QFontMetricsF(appFont(12, 700)).horizontalAdvance(text()))) + 24, 12 + 16 + 3};
}

void NameChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlpha(m_color, 0.4), 0.6));
    p.setBrush(withAlpha(m_color, isDown() ? 0.18 : 0.1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 12, 12);
    p.setFont(appFont(12, 700));
    p.setPen(m_color);
    const QRectF inner = QRectF(rect()).adjusted(12, 0, -12, 0);
    // Has an effect only when the flow box gave the chip less than its size hint.
    p.drawText(
        inner, Qt::AlignCenter, QFontMetricsF(appFont(12, 700)).elidedText(text(), Qt::ElideRight, inner.width()));
}

// ---- name list card --------------------------------------------------------------------------

NameListCard::NameListCard(const QString& title, std::optional<QString> subtitle, const QColor& color, Icon icon,
    QList<NameChipEntry> entries, std::function<void()> onTap, QWidget* parent)
    : NameListCard(title, std::move(subtitle), color, icon, entries.size(), entries, std::move(onTap), parent)
{ }

// Creates the child widgets once, in their order from top to bottom, and leaves the chips to
// setNames.
NameListCard::NameListCard(const QString& title, std::optional<QString> subtitle, const QColor& color, Icon icon,
    qsizetype total, QList<NameChipEntry> entries, std::function<void()> onTap, QWidget* parent)
    : AppCard(nullptr, parent), m_onTap(std::move(onTap))
{
    setRadius(18);
    setGlow(6);
    setPadding(14);
    setCursor(Qt::PointingHandCursor);
    contentLayout()->setSpacing(12);
    // The subtitle is copied here because the setNames call below moves from it.
    m_head = new NameListHead(title, subtitle, color, icon, total, this);
    contentLayout()->addWidget(m_head);
    m_nobody = nobodyHere(this);
    contentLayout()->addWidget(m_nobody);
    m_flow = new FlowBox(this);
    contentLayout()->addWidget(m_flow);
    // A child of the flow box from the start, so setItems need not reparent it.
    m_moreChip = new MoreChip(m_flow);
    setNames(title, std::move(subtitle), color, total, entries);
}

// Expects `total` to be no smaller than the number of names in `first`. With a total of 9 and six
// names there are six chips and "+3 more..."; with 4 of 4 there is no extra chip.
void NameListCard::setNames(const QString& title, std::optional<QString> subtitle, const QColor& color, qsizetype total,
    const QList<NameChipEntry>& first)
{
    static_cast<NameListHead*>(m_head)->setHead(title, std::move(subtitle), color, total);
    // An empty `first` counts as nobody even with a positive total, since there is no name to make
    // a chip of.
    const bool none = total == 0 || first.isEmpty();
    const qsizetype shown = none ? 0 : std::min<qsizetype>(first.size(), kShown);
    while (m_chips.size() > shown) {
        NameChip* gone = m_chips.takeLast();
        // deleteLater because this may run inside the click of the very chip being dropped, and
        // deleting a signal's sender at once is unsafe. Hiding it takes it off the screen before
        // the event loop gets to the deletion.
        gone->hide();
        gone->deleteLater();
    }
    bool resized = false;
    for (qsizetype i = 0; i < shown; ++i) {
        if (i < m_chips.size()) {
            // Compared before setEntry overwrites the old text. A change of colour alone does not
            // count, as it moves nothing.
            resized |= m_chips[i]->text() != first[i].name;
            m_chips[i]->setEntry(first[i], color);
        } else {
            auto* chip = new NameChip(first[i], color, m_flow);
            // A child added to a parent that is already visible stays hidden until shown.
            chip->show();
            m_chips.append(chip);
        }
    }
    m_more = total > shown && !none ? u"+"_s + QString::number(total - shown) + u" "_s + translate("more") + u"..."_s
                                    : QString();
    // `|=` evaluates its right side whatever `resized` holds; a short-circuiting `||` would skip
    // setText after a chip had changed.
    resized |= static_cast<MoreChip*>(m_moreChip)->setText(m_more);
    m_moreChip->setVisible(!m_more.isEmpty());
    QList<QWidget*> items(m_chips.cbegin(), m_chips.cend());
    // Last in the list, so it flows after the names. Its visibility is set separately because the
    // flow box only places items.
    if (!m_more.isEmpty())
        items.append(m_moreChip);
    static_cast<FlowBox*>(m_flow)->setItems(items, resized);
    refreshNobodyHere(static_cast<QLabel*>(m_nobody));
    m_nobody->setVisible(none);
    m_flow->setVisible(!none);
}

void NameListCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the card cancels the tap, and chips handle their own clicks. The callback
    // must not delete the card directly: the base handler still runs on it afterwards.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    AppCard::mouseReleaseEvent(event);
}

// ---- stat row --------------------------------------------------------------------------------

DashboardStatRow::DashboardStatRow(Icon icon, std::optional<QColor> iconColor, std::optional<QColor> dotColor,
    const QString& title, std::optional<QString> subtitle, qint64 count, bool isLast, QWidget* parent)
    : QAbstractButton(parent),
      m_icon(icon),
      m_iconColor(iconColor),
      m_dotColor(dotColor),
      m_title(title),
      m_subtitle(std::move(subtitle)),
      m_count(count),
      m_isLast(isLast)
{
    // The painted number, readable as the row's "count" (the end-to-end hook reads it).
    setProperty("count", count);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

// The icon itself and the last-row flag are fixed at construction. Equal values return early, so a
// refresh with the same figures costs neither a repaint nor a layout pass.
void DashboardStatRow::setFigure(std::optional<QColor> iconColor, std::optional<QColor> dotColor, const QString& title,
    std::optional<QString> subtitle, qint64 count)
{
    if (iconColor == m_iconColor && dotColor == m_dotColor && title == m_title && subtitle == m_subtitle
        && count == m_count)
        return;
    // Worked out before the old subtitle is replaced. Only its presence alters the height, so new
    // words in an existing subtitle need just a repaint.
    const bool taller = subtitle.has_value() != m_subtitle.has_value();
    m_iconColor = iconColor;
    m_dotColor = dotColor;
    m_title = title;
    m_subtitle = std::move(subtitle);
    m_count = count;
    // Kept in step with m_count, or readers of the property would see the old number.
    setProperty("count", count);
    if (taller)
        updateGeometry();
    update();
}

QColor DashboardStatRow::emphasisColor() const
{
    if (m_dotColor)
        return *m_dotColor;
    if (m_iconColor)
        return *m_iconColor;
    return accentColor();
}

QSize DashboardStatRow::sizeHint() const
{
    // 50 high with a subtitle, 44 without.
    return {320, 10 + (m_subtitle ? 30 : 24) + 10};
}

void DashboardStatRow::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor emphasis = emphasisColor();
    const qreal mid = height() / 2.0;
    const QRectF lead = mirroredIn(this, QRectF(0, mid - 12, 24, 24));
    if (m_dotColor) {
        const QRectF dot(lead.center() - QPointF(5, 5), QSizeF(10, 10));
        // Painted before the dot, so the glow lies behind it.
        paintBoxShadows(p, dot, 5, {BoxShadow{withAlpha(*m_dotColor, 0.6), QPointF(0, 0), 6, 0}});
        p.setPen(Qt::NoPen);
        p.setBrush(*m_dotColor);
        p.drawEllipse(dot);
    } else {
        paintIcon(p, lead, m_icon, emphasis, 18);
    }
    const QString count = QString::number(m_count);
    const QFont countFont = appFont(17, 800);
    const qreal countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
    const QRectF chevron = mirroredIn(this, QRectF(width() - 16, mid - 8, 16, 16));
    const QRectF countBox = mirroredIn(this, QRectF(width() - 16 - 6 - countWidth - 1, mid - 12, countWidth + 1, 24));
    p.setFont(countFont);
    p.setPen(emphasis);
    p.drawText(countBox, Qt::AlignCenter, count);
    paintChevron(p, this, chevron, 16);

    const qreal textStart = 24 + 12;
    // At width 320 with a count 20 wide: the count box starts at 277, the text at 36, and 232 is
    // left, ending at 268.
    const qreal textWidth = std::max<qreal>(0, width() - textStart - 16 - 6 - countWidth - 10);
    const QFont titleFont = appFont(13, 600);
    p.setFont(titleFont);
    p.setPen(c.text);
    // Measured from the middle so the text follows the row's real height. At 50 high the title
    // takes 10 to 28 and the subtitle 28 to 41; a title alone is centred on the middle.
    const qreal titleTop = m_subtitle ? mid - 15 : mid - 9;
    p.drawText(mirroredIn(this, QRectF(textStart, titleTop, textWidth, 18)), startAlign(this) | Qt::AlignVCenter,
        QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, textWidth));
    if (m_subtitle) {
        const QFont subFont = appFont(10, 500);
        p.setFont(subFont);
        p.setPen(faintTextColor());
        p.drawText(mirroredIn(this, QRectF(textStart, mid + 3, textWidth, 13)), startAlign(this) | Qt::AlignVCenter,
            QFontMetricsF(subFont).elidedText(*m_subtitle, Qt::ElideRight, textWidth));
    }
    if (!m_isLast) {
        p.setPen(QPen(c.border, 0.5));
        // Half the 0.5 pen above the bottom edge, so the whole line falls inside the row.
        p.drawLine(QPointF(0, height() - 0.25), QPointF(width(), height() - 0.25));
    }
}

// ---- list menu tile --------------------------------------------------------------------------

ListMenuTile::ListMenuTile(const QString& label, Icon icon, const QColor& color, qint64 count, QWidget* parent)
    : QAbstractButton(parent), m_label(label), m_icon(icon), m_color(color), m_count(count)
{
    setProperty("count", count);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(54);
    repaintOnThemeChange(this);
}

QColor ListMenuTile::countColor() const
{
    // Tested first, so an empty list is faint whatever the tile's colour; a negative count would
    // be too.
    if (m_count < 1)
        return faintTextColor();
    if (m_color == appColors().secondaryText)
        return appColors().text;
    return m_color;
}

void ListMenuTile::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 0.6));
    p.setBrush(c.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 14, 14);

    const qreal mid = height() / 2.0;
    const QRectF box = mirroredIn(this, QRectF(10, mid - 15, 30, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(m_color, 0.16));
    p.drawRoundedRect(box, 10, 10);
    paintIcon(p, box, m_icon, m_color, 16);

    const QString count = QString::number(m_count);
    const QFont countFont = appFont(14, 900);
    const qreal countWidth = QFontMetricsF(countFont).horizontalAdvance(count) + 1;
    p.setFont(countFont);
    p.setPen(countColor());
    p.drawText(mirroredIn(this, QRectF(width() - 10 - countWidth, 0, countWidth, height())), Qt::AlignCenter, count);

    const qreal textStart = 10 + 30 + 8;
    // At width 200 with a count box 15 wide, the box starts at 175, the label at 48, and 121 is
    // left: it ends at 169, 6 short of the count.
    const qreal textWidth = std::max<qreal>(0, width() - textStart - 10 - countWidth - 6);
    const QFont labelFont = appFont(12, 700);
    p.setFont(labelFont);
    p.setPen(c.text);
    // At most two lines, the second cut with an ellipsis.
    QStringList lines;
    // Used only to find where the label breaks; the lines are drawn below with drawText so that
    // each can be mirrored and aligned.
    QTextLayout layout(m_label, labelFont);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(textWidth);
        if (lines.size() == 1) {
            // Given all the remaining text, not just what fits the second line, so the ellipsis
            // appears exactly when the label needs more room. The break then keeps a third line
            // from being made.
            lines << QFontMetricsF(labelFont).elidedText(m_label.mid(line.textStart()), Qt::ElideRight, textWidth);
            break;
        }
        // A line's text can include the space at the break; trimming drops it before alignment.
        lines << m_label.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    const qreal lineHeight = 12 * 1.1 + 1;
    // Centres the block as a whole. A line is 12 * 1.1 + 1 = 14.2 high, so around a middle of 27
    // one line starts at 19.9 and two start at 12.8 and 27.
    qreal y = mid - lines.size() * lineHeight / 2;
    for (const QString& line : lines) {
        p.drawText(
            mirroredIn(this, QRectF(textStart, y, textWidth, lineHeight)), startAlign(this) | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

} // namespace orvex
