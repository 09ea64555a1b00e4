/*
 * Builds the small widgets and labels from which the cards of a sector's screen are put together:
 * tinted boxes, buttons, notices, value cells and lists of measured details. The painted widgets
 * keep their content in members and draw it in paintEvent(), where shared theme colours are looked
 * up afresh. The free functions assemble labels and layouts and return them without a parent, so
 * the caller has to put them into a layout or give them an owner. Labels are aligned by the
 * language code that is passed in, while painted widgets mirror themselves by their own
 * layoutDirection(), so the screen must keep the two in agreement.
 */
#include "app/sectors/ui/sector_fix_pieces.h"

#include "app/base/bidi_text.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/direction.h"
#include "app/kit/layout_reset.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/sectors/ui/sector_pieces.h"
#include "app/sectors/ui/sectors_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextOption>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex::sectorui {

using sectorview::Role;

// The result is a plain colour taken from the theme of this moment. A widget that stores it keeps
// that colour after a theme change and has to be built again, which is what the screen's restyle()
// is for.
QColor roleColor(Role role)
{
    const AppColors& c = appColors();
    switch (role) {
    case Role::none:
    case Role::primary:
        return c.text;
    case Role::secondary:
        return c.secondaryText;
    case Role::hint:
        return sectorstyle::hint();
    case Role::green:
        return sectorstyle::green();
    case Role::amber:
        return sectorstyle::amber();
    case Role::red:
        return sectorstyle::red();
    case Role::blue:
        return sectorstyle::blue();
    case Role::teal:
        return sectorstyle::pickTheme(0x0D9488, 0x2DD4BF);
    case Role::accent:
        return c.accent;
    case Role::pink:
        return sectorstyle::pickTheme(0xEC4899, 0xF472B6);
    case Role::slate:
        return sectorstyle::pickTheme(0x94A3B8, 0x64748B);
    }
    // Reached for a value outside the enumerators; it then reads as ordinary text.
    return c.text;
}

// The comparison is exact: "ar" gives right to left, and another code, or an empty one, gives left
// to right. pick() uses the same test, so words and direction stay in step.
Qt::LayoutDirection directionOf(const QString& language)
{
    return language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight;
}

QString pick(const QString& language, const QString& ar, const QString& en)
{
    return language == u"ar" ? ar : en;
}

Surface::Surface(std::optional<QColor> tint, QWidget* parent) : QWidget(parent), m_tint(tint)
{
    repaintOnThemeChange(this);
}

void Surface::setTint(std::optional<QColor> tint)
{
    m_tint = tint;
    update();
}

void Surface::setBorder(std::optional<QColor> border)
{
    m_border = border;
    update();
}

void Surface::setFill(std::optional<QColor> fill)
{
    m_fill = fill;
    update();
}

// A fill takes over the whole drawing, and the tint is then ignored. The border colour serves both
// ways: it is handed to paintSectorSurface(), or used here with the hairline colour standing in
// when none was set.
void Surface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_fill) {
        paintSectorSurface(p, rect(), m_tint, m_border);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(*m_fill);
    p.setPen(QPen(m_border.value_or(sectorstyle::hairline()), 1));
    // A 1 px pen is centred on its path, so the box is drawn half a pixel inside. A widget 100 px
    // wide gets a path from 0.5 to 99.5, and its stroke covers 0 to 100 instead of being cut at
    // the edges.
    const QRectF b = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(b, sectorstyle::kCardRadius, sectorstyle::kCardRadius);
}

QLabel* text(const QString& text, qreal size, int weight, const QColor& colour, const QString& language)
{
    QLabel* label = wrappedTextLabel(text, size, weight, colour);
    label->setAlignment(Qt::AlignVCenter | startAlignment(directionOf(language)));
    return label;
}

QLabel* figure(const QString& text, qreal size, int weight, const QColor& colour, const QString& language)
{
    QLabel* label = wrappedTextLabel(text, size, weight, colour);
    readLeftToRight(label, directionOf(language));
    return label;
}

// The isolation is put into the string itself, so the name's own direction cannot reorder the text
// around it, while the label's alignment still follows the screen's language through text().
QLabel* name(const QString& value, qreal size, int weight, const QColor& colour, const QString& language)
{
    return text(isolatedName(value), size, weight, colour, language);
}

IconBadge::IconBadge(Icon icon, const QColor& colour, int size, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_colour(colour)
{
    setFixedSize(size, size);
}

void IconBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(m_colour, 0.15));
    p.drawEllipse(rect());
    paintIcon(p, rect(), m_icon, m_colour, width() * 0.56);
}

// The glow enlarges the widget, not the dot: 3 px are added on each side and paintEvent() takes
// them off again. A size of 7 with glow gives a 13 px widget, whose solid core is 13 - 6 = 7 px.
Dot::Dot(const QColor& colour, int size, bool glow, QWidget* parent) : QWidget(parent), m_colour(colour), m_glow(glow)
{
    setFixedSize(size + (glow ? 6 : 0), size + (glow ? 6 : 0));
}

void Dot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (m_glow) {
        p.setBrush(style::withAlpha(m_colour, 0.25));
        p.drawEllipse(rect());
    }
    p.setBrush(m_colour);
    p.drawEllipse(QRectF(rect()).adjusted(m_glow ? 3 : 0, m_glow ? 3 : 0, m_glow ? -3 : 0, m_glow ? -3 : 0));
}

// The label lives in the base class as its text, which sizeHint() and paintEvent() read back. The
// fixed vertical policy holds the button at the height that sizeHint() gives for its kind.
Button::Button(Kind kind, const QString& label, const QColor& colour, std::optional<Icon> icon, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_colour(colour), m_icon(icon)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Must measure with the font that paintEvent() draws with, or labels would be cut. Text 60 px wide
// needs 60 + 28 = 88 px, and 110 px with an icon, whose 22 px are an 18 px slot and a 4 px gap.
QSize Button::sizeHint() const
{
    const QFontMetrics fm(appFont(13, 800));
    return {fm.horizontalAdvance(text()) + 28 + (m_icon ? 22 : 0), m_kind == Kind::text ? 34 : 40};
}

void Button::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A disabled button drops its own colour for the secondary text colour, in its outline and its
    // ink alike. The filled kind keeps white ink and shows the state by a fill at 30 %.
    const QColor colour = isEnabled() ? m_colour : appColors().secondaryText;
    QColor ink = colour;
    if (m_kind == Kind::filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? colour : style::withAlpha(colour, 0.3));
        p.drawRoundedRect(box, style::kButtonRadius, style::kButtonRadius);
        ink = Qt::white;
    } else if (m_kind == Kind::outlined) {
        p.setPen(QPen(style::withAlpha(colour, 0.6), 1.2));
        p.setBrush(isDown() ? style::withAlpha(colour, 0.1) : QColor(Qt::transparent));
        p.drawRoundedRect(box, style::kButtonRadius, style::kButtonRadius);
    } else if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(colour, 0.1));
        p.drawRoundedRect(box, style::kTextButtonRadius, style::kTextButtonRadius);
    }
    const QFont font = appFont(13, 800);
    const QFontMetrics fm(font);
    // Icon and text are centred as one group, and the text is limited so that 16 px stay free in
    // total. At a width of 110 with an icon and 60 px of text, the group is 82 px wide and starts
    // at 14; the text follows at 36.
    const int textWidth = std::min(fm.horizontalAdvance(text()), width() - 16 - (m_icon ? 22 : 0));
    const int total = textWidth + (m_icon ? 22 : 0);
    int x = (width() - total) / 2;
    // Positions are worked out as if left to right and mirrored here for a right-to-left layout.
    // In a button 110 px wide the icon slot at 14, 18 px wide, moves to 110 - 14 - 18 = 78.
    const auto place = [this](int left, int w) {
        return QStyle::visualRect(layoutDirection(), rect(), QRect(left, 0, w, height()));
    };
    if (m_icon) {
        paintIcon(p, place(x, 18), *m_icon, ink, 17);
        x += 22;
    }
    p.setFont(font);
    p.setPen(ink);
    // The one spare pixel leaves room for rounding, so a label that just fits is not shortened to
    // an ellipsis.
    p.drawText(place(x, textWidth + 1), Qt::AlignCenter, fm.elidedText(text(), Qt::ElideRight, textWidth + 1));
}

// An empty `action` leaves the button out, and `actionLabel` is then not used. The click is
// connected with the box as its context, so the connection ends with the row.
QWidget* noticeRow(const QColor& colour, Icon icon, const QString& message, const QString& actionLabel,
    std::function<void()> action, const QString& language)
{
    auto* box = new Surface(colour);
    box->setObjectName(u"sf-notice"_s);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(10);
    auto* mark = new IconLabel(icon, 20);
    mark->setColor(colour);
    row->addWidget(mark, 0, Qt::AlignTop);
    row->addWidget(text(message, 12.5, 600, appColors().secondaryText, language), 1);
    if (action) {
        auto* button = new Button(Button::Kind::text, actionLabel, colour);
        button->setObjectName(u"sf-notice-action"_s);
        QObject::connect(button, &QAbstractButton::clicked, box, [action] { action(); });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    return box;
}

QLabel* sectionTitle(const QString& value, const QString& language)
{
    QLabel* label = text(value, 13.5, 800, appColors().secondaryText, language);
    label->setContentsMargins(2, 14, 2, 2);
    return label;
}

namespace {

// A bold value that scales its font down rather than spill out of its cell.
class FittedValue final : public QWidget
{
public:
    // The ignored horizontal policy lets the layout give the value whatever width is left, so a
    // long value cannot widen its card; paintEvent() then fits the font to that width. The height
    // stays tied to the full size: 18 gives 27 px.
    FittedValue(const QString& value, const QColor& colour, qreal size, bool leftToRight)
        : m_value(value), m_colour(colour), m_size(size), m_leftToRight(leftToRight)
    {
        setFixedHeight(int(size * 1.5));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAccessibleName(value);
    }
    QString value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont font = appFont(m_size, 800);
        const qreal advance = QFontMetricsF(font).horizontalAdvance(m_value);
        // The size shrinks in proportion and is cut to a whole pixel. At size 18, a value 120 px
        // wide in a 90 px cell gets int(13.5) = 13. Below 7 px it shrinks no further, so a very
        // long value can still run past the cell.
        if (advance > width() && advance > 0)
            font.setPixelSize(std::max(7, int(m_size * width() / advance)));
        p.setFont(font);
        p.setPen(m_colour);
        // The side where the value stands follows the screen, apart from the direction it is read
        // in, so a left-to-right figure still sits at the right edge of a right-to-left screen.
        const Qt::LayoutDirection screen = layoutDirection();
        // A painter lays text out in the program's direction: the figure is turned left to right itself.
        QTextOption option(Qt::AlignVCenter | startAlignment(screen));
        option.setTextDirection(m_leftToRight ? Qt::LeftToRight : screen);
        option.setWrapMode(QTextOption::NoWrap);
        p.drawText(QRectF(rect()), m_value, option);
    }

private:
    QString m_value;
    QColor m_colour;
    qreal m_size;
    bool m_leftToRight;
};

} // namespace

// An empty `sub` adds no line, and an invalid `subColour`, which is the default, falls back to the
// hint colour. The stretch at the end keeps the texts at the top when a neighbouring cell makes
// the row taller.
QWidget* valueCell(const QString& label, const QString& value, const QColor& valueColour, qreal valueSize,
    const QString& language, const QString& sub, const QColor& subColour, bool leftToRight)
{
    auto* cell = new QWidget;
    cell->setObjectName(u"sf-cell"_s);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* caption = text(label, 11, 600, sectorstyle::hint(), language);
    caption->setMaximumHeight(32);
    column->addWidget(caption);
    auto* shown = new FittedValue(value, valueColour, valueSize, leftToRight);
    shown->setObjectName(u"sf-cell-value"_s);
    column->addWidget(shown);
    if (!sub.isEmpty()) {
        QLabel* subLine = text(sub, 10.5, 700, subColour.isValid() ? subColour : sectorstyle::hint(), language);
        subLine->setObjectName(u"sf-cell-sub"_s);
        column->addWidget(subLine);
    }
    column->addStretch(1);
    return cell;
}

DetailItemList::DetailItemList(const QList<SectorDetailItem>& items, const QString& language, QWidget* parent)
    : QWidget(parent), m_items(items), m_language(language)
{
    setObjectName(u"sf-details"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(10, 4, 10, 4);
    m_column->setSpacing(0);
    build();
}

// Goes one way: nothing here sets the flag back, so the list stays complete for the life of the
// widget.
void DetailItemList::showAll()
{
    m_showAll = true;
    build();
}

// Clears the column and fills it again for the current m_showAll, so it can run repeatedly but
// needs m_column to exist. A divider goes before each row but the first, and the button is added
// when some items are still held back.
void DetailItemList::build()
{
    discardLayoutItems(m_column);
    const int shown = sectorview::detailShownCount(int(m_items.size()), m_showAll);
    for (int i = 0; i < shown; ++i) {
        const SectorDetailItem& item = m_items[i];
        if (i > 0) {
            auto* divider = new QWidget;
            divider->setFixedHeight(1);
            // A plain widget paints no background of its own; without this the divider would take
            // its 1 px of height and show nothing.
            divider->setAutoFillBackground(true);
            QPalette pal = divider->palette();
            pal.setColor(QPalette::Window, sectorstyle::hairline());
            divider->setPalette(pal);
            m_column->addWidget(divider);
        }
        const QColor colour = roleColor(sectorview::severityRole(item.sev));
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 7, 0, 7);
        line->setSpacing(8);
        line->addWidget(new Dot(colour, 7), 0, Qt::AlignVCenter);
        // A name is aligned by the script it is written in, not by the screen's language, so a
        // Latin name stands at the left of its space on an Arabic screen too.
        QLabel* itemName = wrappedTextLabel(item.name, 12, 700, appColors().text);
        itemName->setMaximumHeight(34);
        itemName->setAlignment(Qt::AlignVCenter
            | startAlignment(sectorview::readsRightToLeft(item.name) ? Qt::RightToLeft : Qt::LeftToRight));
        line->addWidget(itemName, 1);
        auto* pill = new QLabel(item.value);
        pill->setObjectName(u"sf-detail-value"_s);
        pill->setFont(appFont(11.5, 800));
        pill->setLayoutDirection(sectorview::readsRightToLeft(item.value) ? Qt::RightToLeft : Qt::LeftToRight);
        // The colours are written with their alpha, as #AARRGGBB. The shorter form would drop it
        // and turn the 12 % background into a solid block in the colour of its own text.
        pill->setStyleSheet(u"QLabel{color:%1;background:%2;border-radius:8px;padding:2px 8px;}"_s.arg(
            colour.name(QColor::HexArgb), style::withAlpha(colour, 0.12).name(QColor::HexArgb)));
        line->addWidget(pill, 0, Qt::AlignVCenter);
        m_column->addWidget(row);
    }
    if (shown < m_items.size()) {
        auto* more = new Button(Button::Kind::text,
            pick(m_language, u"عرض الكل (%1)"_s, u"Show all (%1)"_s).arg(m_items.size()), appColors().accent);
        more->setObjectName(u"sf-details-all"_s);
        QObject::connect(more, &QAbstractButton::clicked, this, [this] { showAll(); });
        m_column->addWidget(more, 0, Qt::AlignHCenter);
    }
}

void DetailItemList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(style::withAlpha(appColors().secondaryText, appColors().light ? 0.04 : 0.08));
    p.setPen(QPen(sectorstyle::hairline(), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

QWidget* badge(const QString& label, const QColor& colour, std::optional<Icon> icon, bool leftToRight)
{
    return new SectorBadge(label, colour, icon, leftToRight);
}

// The layout is installed on the card and owned by it. The card must not have a layout yet, as Qt
// refuses to install a second one.
QVBoxLayout* cardColumn(QWidget* card, int margin, int spacing)
{
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    return column;
}

} // namespace orvex::sectorui
