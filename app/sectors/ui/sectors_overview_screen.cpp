/*
 * Shows the list of sectors of one brand, with a summary, filter chips, a bar of towers and a
 * search field, and opens a sector when its card is tapped. The screen holds little data: taps and
 * typing go to SectorsOverviewState, whose `changed` signal makes rebuild() throw the list away
 * and make it again from the state. The frame around the list is built once and refreshed in place
 * by refreshHeader(). Cards are added in batches as the user scrolls, and a second copy of the
 * towers bar is laid over the list once the first has scrolled away.
 */
#include "app/sectors/ui/sectors_overview_screen.h"

#include "app/base/bidi_text.h"
#include "app/base/detach.h"
#include "app/base/interaction_debouncer.h"
#include "app/base/texts.h"
#include "app/devices/device_texts.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_style.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/direction.h"
#include "app/kit/flow_row.h"
#include "app/kit/icon_button.h"
#include "app/kit/layout_reset.h"
#include "app/kit/page_frames.h"
#include "app/kit/page_table.h"
#include "app/kit/placeholder_page.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/text_labels.h"
#include "app/kit/tinted_drawing.h"
#include "app/kit/ui_style.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/sectors/sector_fix_request.h"
#include "app/sectors/sectors_overview_state.h"
#include "app/sectors/ui/sector_pieces.h"
#include "app/sectors/ui/sectors_routes.h"
#include "app/sectors/ui/sectors_style.h"
#include "app/session/app_controller.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Number of list items built in one go. Tower headings and sector cards count alike, so a batch
// usually holds fewer than 20 cards.
constexpr int kItemBatch = 20;

QString inLanguage(const QString& language, const QString& ar, const QString& en)
{
    // Exactly "ar" selects the Arabic text; whatever else the code is, the English one is used.
    // screenDirection makes the same test, so the words and the layout direction agree.
    return language == u"ar" ? ar : en;
}

Qt::LayoutDirection screenDirection(const QString& language)
{
    return language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight;
}

// A label kept at the screen's start side: QLabel would otherwise align each paragraph by the
// direction of its own first letter, sending a Latin name to the far left of an Arabic card.
QLabel* atStart(QLabel* label, Qt::LayoutDirection screen)
{
    // Keeps the vertical bits and replaces the horizontal ones, so a label that was centred
    // vertically stays so.
    label->setAlignment((label->alignment() & Qt::AlignVertical_Mask) | startAlignment(screen));
    return label;
}

// A name from the backend: read in its own direction, placed at the screen's start side.
QLabel* nameLabel(const QString& text, qreal size, int weight, const QColor& colour, Qt::LayoutDirection screen)
{
    QLabel* label = atStart(wrappedTextLabel(isolatedName(text), size, weight, colour), screen);
    label->setAlignment(label->alignment() | Qt::AlignVCenter);
    return label;
}

// A painted control that takes the row's width at a fixed height.
void makeTappable(QAbstractButton* button, int height, const QString& label, bool stretches)
{
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(height);
    if (stretches)
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // These buttons paint their own text and leave the button's text property empty, so a screen
    // reader needs the name set here.
    button->setAccessibleName(label);
}

// One segment of the brand switch.
class BrandSegment final : public QAbstractButton
{
public:
    BrandSegment(const QString& drawing, const QString& label, std::optional<int> count, bool current)
        : m_drawing(drawing), m_label(label), m_count(count), m_current(current)
    {
        makeTappable(this, 44, label, true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (m_current) {
            p.setPen(Qt::NoPen);
            p.setBrush(style::withAlpha(Qt::black, c.light ? 0.06 : 0.3));
            // A soft shadow: the same rounded box 1.5 px lower, painted first so that the card
            // colour covers all but its lower edge.
            p.drawRoundedRect(box.translated(0, 1.5), 11, 11);
            p.setBrush(c.card);
            p.drawRoundedRect(box, 11, 11);
        }
        const QFont font = appFont(13, m_current ? 800 : 600);
        const QFontMetrics fm(font);
        const QString badge = m_count ? QString::number(*m_count) : QString();
        const QFont badgeFont = appFont(11, 800);
        const int badgeWidth = badge.isEmpty() ? 0 : QFontMetrics(badgeFont).horizontalAdvance(badge) + 14;
        // Width of drawing, gap, label and optional badge, used to centre them as one group. With
        // a 50 px label and a 28 px badge it is 34 + 6 + 50 + 34 = 124, so in a 200 px segment the
        // group starts at 38 and ends at 162. The steps of x below must add up to the same sum.
        const int total = 34 + 6 + fm.horizontalAdvance(m_label) + (badgeWidth ? badgeWidth + 6 : 0);
        int x = (width() - total) / 2;
        // Takes a position counted from the reading start and mirrors it for a right-to-left
        // layout, so the code below needs a single order.
        const auto place = [this](int left, int w) {
            return QStyle::visualRect(layoutDirection(), rect(), QRect(left, 0, w, height()));
        };
        p.setOpacity(m_current ? 1 : 0.55);
        // The segment is 44 px high, so taking 12 px off the top and bottom leaves a 34 by 20 px
        // area for the drawing.
        const QRect drawing = place(x, 34).adjusted(0, 12, 0, -12);
        p.drawPixmap(drawing, tintedDrawing(m_drawing, drawing.size(), c.text, devicePixelRatioF()));
        // The reduced opacity is meant for the drawing alone; the label and badge show their state
        // through colour.
        p.setOpacity(1);
        x += 40;
        p.setFont(font);
        p.setPen(m_current ? c.text : c.secondaryText);
        p.drawText(place(x, fm.horizontalAdvance(m_label) + 2), Qt::AlignCenter, m_label);
        x += fm.horizontalAdvance(m_label) + 6;
        if (badgeWidth) {
            const QRectF b = QRectF(place(x, badgeWidth)).adjusted(0, 12, 0, -12);
            p.setPen(Qt::NoPen);
            p.setBrush(m_current ? style::withAlpha(c.accent, 0.16) : style::withAlpha(c.secondaryText, 0.12));
            p.drawRoundedRect(b, b.height() / 2, b.height() / 2);
            p.setFont(badgeFont);
            p.setPen(m_current ? c.accent : c.secondaryText);
            p.drawText(b, Qt::AlignCenter, badge);
        }
    }

private:
    QString m_drawing;
    QString m_label;
    std::optional<int> m_count;
    bool m_current;
};

// A box painted as a sector card surface around its layout.
class SurfaceBox : public QWidget
{
public:
    explicit SurfaceBox(std::optional<QColor> border = std::nullopt) : m_border(border) { }
    void setBorder(std::optional<QColor> border) { m_border = border; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintSectorSurface(p, rect(), std::nullopt, m_border);
    }

private:
    std::optional<QColor> m_border;
};

// A chip of the summary card: the count large in its colour, the label under it.
class FilterChip final : public QAbstractButton
{
public:
    FilterChip(const QString& label, int count, const QColor& colour, bool selected)
        : m_label(label), m_count(count), m_colour(colour), m_selected(selected)
    {
        makeTappable(this, 58, label, true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(m_selected ? style::withAlpha(m_colour, 0.16) : c.card);
        p.setPen(QPen(m_selected ? style::withAlpha(m_colour, 0.6) : sectorstyle::hairline(), 1));
        p.drawRoundedRect(box, 12, 12);
        QFont big = appFont(18, 900);
        p.setFont(big);
        // A zero is greyed, so the strong colours are left to the chips that have something to
        // show.
        p.setPen(m_count == 0 ? c.secondaryText : m_colour);
        p.drawText(QRectF(0, 6, width(), 26), Qt::AlignCenter, QString::number(m_count));
        QFont small = appFont(10.5, 700);
        const QFontMetricsF fm(small);
        // Shrinks a label that is too wide in proportion to the room. In a chip 66 px wide there
        // are 60 px for text, so a 70 px label goes from 10.5 to 9 px. The size never goes below 8
        // px.
        if (fm.horizontalAdvance(m_label) > width() - 6)
            small.setPixelSize(std::max(8, int(10.5 * (width() - 6) / fm.horizontalAdvance(m_label))));
        p.setFont(small);
        p.setPen(c.secondaryText);
        p.drawText(QRectF(3, 32, width() - 6, 22), Qt::AlignCenter, m_label);
    }

private:
    QString m_label;
    int m_count;
    QColor m_colour;
    bool m_selected;
};

// The health bar: segments in proportion to the non-empty buckets.
class HealthBar final : public QWidget
{
public:
    explicit HealthBar(std::array<int, 4> buckets) : m_buckets(buckets) { setFixedHeight(10); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        QPainterPath clip;
        clip.addRoundedRect(box, 5, 5);
        // The clip rounds the two ends of the bar, so the segments can be plain rectangles.
        p.setClipPath(clip);
        p.fillRect(box, sectorstyle::track());
        const int total = m_buckets[0] + m_buckets[1] + m_buckets[2] + m_buckets[3];
        // With no sectors counted the bare track stays, and the division by `total` further down
        // is avoided.
        if (total == 0)
            return;
        // Bucket order is fixed: green, amber, red, then sectors without a reading. The legend in
        // rebuild() names the same buckets by the same index, so the two must change together.
        const std::array<QColor, 4> colours{sectorstyle::green(), sectorstyle::amber(), sectorstyle::red(),
            appColors().light ? QColor(0xE4E6EC) : sectorstyle::track()};
        qreal x = 0;
        for (int i = 0; i < 4; ++i) {
            if (m_buckets[size_t(i)] == 0)
                continue;
            // Buckets of 6, 3, 1 and 0 in a 200 px bar give 120, 60 and 20 px, and the last is
            // skipped. toAlignedRect rounds outwards, so neighbouring segments meet without a gap
            // where a boundary falls inside a pixel.
            const qreal w = box.width() * m_buckets[size_t(i)] / total;
            p.fillRect(QStyle::visualRect(layoutDirection(), rect(), QRectF(x, 0, w, box.height()).toAlignedRect()),
                colours[size_t(i)]);
            x += w;
        }
    }

private:
    std::array<int, 4> m_buckets;
};

// A filled circle with an optional halo. The halo adds 3 px on each side and makes the widget
// larger: a 7 px dot with glow takes 13 px in its layout, while the dot itself stays 7 px.
class Dot final : public QWidget
{
public:
    Dot(const QColor& colour, int size, bool glow = false) : m_colour(colour), m_glow(glow)
    {
        setFixedSize(size + (glow ? 6 : 0), size + (glow ? 6 : 0));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF r = QRectF(rect()).adjusted(m_glow ? 3 : 0, m_glow ? 3 : 0, m_glow ? -3 : 0, m_glow ? -3 : 0);
        if (m_glow) {
            p.setBrush(style::withAlpha(m_colour, 0.25));
            p.drawEllipse(rect());
        }
        p.setBrush(m_colour);
        p.drawEllipse(r);
    }

private:
    QColor m_colour;
    bool m_glow;
};

// A chip of the towers bar.
class TowerChip final : public QAbstractButton
{
public:
    TowerChip(Icon icon, const QString& name, int count, bool selected, bool needsFixing)
        : m_icon(icon), m_name(name), m_count(count), m_selected(selected), m_needs(needsFixing)
    {
        makeTappable(this, 34, name, false);
        // A long name is held to 150 px and elided when painted; the 2 spare pixels keep a short
        // one from being cut by rounding.
        const int nameWidth = std::min(150, QFontMetrics(appFont(12, 700)).horizontalAdvance(name) + 2);
        // Lead in, icon, gap, name, gap, badge and end margin. paintEvent works backwards from the
        // same numbers to find the room for the name, so a change to one has to be made in both.
        setFixedWidth(12 + 16 + 6 + nameWidth + 6 + badgeWidth() + 10);
    }

protected:
    // Used for the fixed width and again when painting, so the space set aside and the badge drawn
    // there agree. Its font must match the one the count is drawn with.
    int badgeWidth() const { return QFontMetrics(appFont(10.5, 800)).horizontalAdvance(QString::number(m_count)) + 12; }
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(m_selected ? style::withAlpha(c.accent, 0.18) : c.card);
        p.setPen(QPen(m_selected ? style::withAlpha(c.accent, 0.6) : sectorstyle::hairline(), 1));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const auto place = [this](int left, int w) {
            return QStyle::visualRect(layoutDirection(), rect(), QRect(left, 0, w, height()));
        };
        // Selection swaps the tower's icon for a check mark, so the choice does not rest on colour
        // alone.
        paintIcon(p, place(12, 16), m_selected ? Icon::check : m_icon, m_selected ? c.accent : c.secondaryText, 15);
        const int badge = badgeWidth();
        const int nameWidth = width() - 12 - 16 - 6 - 6 - badge - 10;
        p.setFont(appFont(12, 700));
        p.setPen(m_selected ? c.accent : c.text);
        // The name is shortened first and isolated afterwards, so the cut is measured and made on
        // the name itself. The start of the text area, 34, is the 12 px lead in, the 16 px icon
        // and the 6 px gap.
        p.drawText(place(34, nameWidth), Qt::AlignVCenter | startAlignment(layoutDirection()),
            isolatedName(QFontMetrics(p.font()).elidedText(m_name, Qt::ElideRight, nameWidth)));
        const QRectF b = QRectF(place(width() - 10 - badge, badge)).adjusted(0, 8, 0, -8);
        // The badge keeps its amber when the chip is selected, so a tower that needs fixing can
        // still be told apart.
        const QColor tone = m_needs ? sectorstyle::amber() : c.secondaryText;
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(tone, 0.15));
        p.drawRoundedRect(b, b.height() / 2, b.height() / 2);
        p.setFont(appFont(10.5, 800));
        p.setPen(tone);
        p.drawText(b, Qt::AlignCenter, QString::number(m_count));
    }

private:
    Icon m_icon;
    QString m_name;
    int m_count;
    bool m_selected;
    bool m_needs;
};

// A whole card that reacts to a tap.
class SectorCard final : public SurfaceBox
{
public:
    explicit SectorCard(std::function<void()> onTap, std::optional<QColor> border)
        : SurfaceBox(border), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The tap counts on release, and only if the pointer is still over the card; dragging off
        // before letting go cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// An icon with a short reading beside it. The chip is laid out left to right on Arabic screens
// too, so the icon stays to the left of the number. Without a colour the icon is muted and the
// text keeps the normal text colour; with one, both take it.
QWidget* metricChip(Icon icon, const QString& text, std::optional<QColor> colour)
{
    auto* chip = new QWidget;
    chip->setLayoutDirection(Qt::LeftToRight);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    auto* mark = new IconLabel(icon, 13);
    mark->setColor(colour.value_or(appColors().secondaryText));
    row->addWidget(mark);
    row->addWidget(plainTextLabel(text, 11.5, 700, colour.value_or(appColors().text)));
    return chip;
}

// Builds one card from left to right in reading order: the health ring, a column of name, status,
// readings and address, then the chevron. The row is read during this call alone, so the card is a
// snapshot and a new state reaches the screen through rebuild(). The tap callback is the one thing
// that the card keeps.
QWidget* sectorCard(const SectorRow& row, const QString& language, std::function<void()> onTap)
{
    const AppColors& c = appColors();
    const SectorFixEntry& e = row.entry;
    const bool answering = e.answers();
    // Decides whether the card gets a coloured border. It applies the `needs` filter's own test
    // rather than a second rule here, while the border's colour comes from the row's tone.
    const bool needsFixing = sectorMatchesFilter(SectorFilter::needs, e, row.hasReadError);
    const QColor tone = sectorstyle::toneColor(row.tone);
    auto* card = new SectorCard(
        std::move(onTap), needsFixing ? std::optional<QColor>(style::withAlpha(tone, 0.35)) : std::nullopt);
    card->setObjectName(u"sf-card-"_s + e.id);
    auto* outer = new QHBoxLayout(card);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(12);
    auto* ring = new ScoreRing(e.health, 46, 4.5);
    // A sector that does not answer keeps its score on view, dimmed to 45 %, so that it does not
    // read as a current value.
    if (!answering) {
        auto* dim = new QGraphicsOpacityEffect(ring);
        dim->setOpacity(0.45);
        ring->setGraphicsEffect(dim);
    }
    outer->addWidget(ring, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    nameRow->addWidget(new Dot(answering ? sectorstyle::green() : sectorstyle::red(), 8), 0, Qt::AlignVCenter);
    const Qt::LayoutDirection direction = screenDirection(language);
    // An unnamed sector is listed by its IP address, so the card always has something to be called
    // by when an address is known.
    QLabel* name = nameLabel(e.name.isEmpty() ? e.ip : e.name, 14.5, 900, c.text, direction);
    name->setObjectName(u"sf-name-"_s + e.id);
    nameRow->addWidget(name, 1);
    column->addLayout(nameRow);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(5);
    // The spinner comes first: a busy sector shows it even when its tone is "down". A sector
    // waiting its turn in a read shows it only while it answers and has no read error; otherwise
    // its problem mark stays visible.
    if (e.busy || (row.pendingInRead && answering && !row.hasReadError)) {
        auto* spinner = new CircularSpinner(12, 1.8);
        spinner->setObjectName(u"sf-reading"_s);
        statusRow->addWidget(spinner, 0, Qt::AlignTop);
    } else if (row.tone == u"down") {
        // A "down" tone on a sector that does answer gets the problem icon, which sets it apart
        // from one that cannot be reached.
        auto* mark = new IconLabel(answering ? Icon::reportProblem : Icon::wifiOff, 14);
        mark->setColor(sectorstyle::red());
        statusRow->addWidget(mark, 0, Qt::AlignTop);
    }
    QLabel* status = atStart(wrappedTextLabel(row.statusLabel, 12, 700, tone), direction);
    status->setObjectName(u"sf-status-"_s + e.id);
    statusRow->addWidget(status, 1);
    column->addLayout(statusRow);

    // Readings appear once the sector has been checked and while it answers. Without the checkedAt
    // test, a sector never read would show its client count as if it had been measured.
    if (e.checkedAt > 0 && answering) {
        auto* metrics = new QWidget;
        auto* flow = new FlowRow(metrics, 10);
        flow->addWidget(metricChip(Icon::people, QString::number(e.clients), std::nullopt));
        // One link figure is shown, not both: CCQ where there is one, otherwise the capacity
        // rounded to whole units, so 86.6 reads "87 Mbps".
        if (e.ccq)
            flow->addWidget(
                metricChip(Icon::signalCellularAlt, u"CCQ %1%"_s.arg(*e.ccq), sectorstyle::healthColor(e.ccq)));
        else if (e.capacity)
            flow->addWidget(metricChip(Icon::speed, u"%1 Mbps"_s.arg(std::llround(*e.capacity)), std::nullopt));
        if (e.noise) {
            // Stays empty for a severity other than the two below, and metricChip then falls back
            // to its neutral colours.
            std::optional<QColor> noise;
            if (e.noiseSev == u"critical")
                noise = sectorstyle::red();
            else if (e.noiseSev == u"warning")
                noise = sectorstyle::amber();
            flow->addWidget(metricChip(Icon::sensors, u"%1 dBm"_s.arg(*e.noise), noise));
        }
        column->addWidget(metrics);
    }
    QLabel* address
        = wrappedTextLabel(row.frequencyLine.isEmpty() ? row.address : row.frequencyLine + u"  ·  "_s + row.address,
            11.5, 500, c.secondaryText);
    // Frequencies and IP addresses are read left to right even on an Arabic screen; the screen's
    // direction is passed along for the placing of the line.
    readLeftToRight(address, direction);
    column->addWidget(address);
    if (!row.readAge.isEmpty())
        column->addWidget(atStart(plainTextLabel(row.readAge, 11, 600, sectorstyle::amber()), direction));
    outer->addLayout(column, 1);
    auto* chevron = new IconLabel(Icon::chevronRight, 20);
    chevron->setColor(c.secondaryText);
    outer->addWidget(chevron, 0, Qt::AlignVCenter);
    return card;
}

// The heading above one tower's sectors. `first` marks the item at the very top of the list, which
// gets 4 px above it instead of the 14 px that separate a heading from the cards of the tower
// before. The health badge is left out when the tower has no average.
QWidget* towerHeadingRow(const TowerHeading& heading, bool first, const QString& language)
{
    const AppColors& c = appColors();
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(2, first ? 4 : 14, 2, 2);
    row->setSpacing(10);
    auto* tile = new IconLabel(Icon::cellTower, 18);
    tile->setColor(c.accent);
    tile->setFixedSize(32, 32);
    row->addWidget(tile);
    auto* text = new QVBoxLayout;
    text->setSpacing(1);
    const Qt::LayoutDirection direction = screenDirection(language);
    QLabel* name = nameLabel(heading.towerName, 14.5, 900, c.text, direction);
    name->setObjectName(u"sf-heading-name"_s);
    text->addWidget(name);
    text->addWidget(atStart(plainTextLabel(heading.countLine, 11.5, 600, c.secondaryText), direction));
    row->addLayout(text, 1);
    if (heading.averageHealth)
        row->addWidget(
            new SectorBadge(inLanguage(language, u"الصحة "_s, u"Health "_s) + QString::number(*heading.averageHealth),
                sectorstyle::healthColor(heading.averageHealth), Icon::favorite),
            0, Qt::AlignVCenter);
    return box;
}

// The thin strip under the bar: done / total of a running read.
class ReadStrip final : public QWidget
{
public:
    ReadStrip() { setFixedHeight(3); }
    // An empty fraction paints nothing, yet the strip keeps its 3 px height, so the list below
    // does not jump when a read starts or ends.
    void setFraction(std::optional<qreal> fraction)
    {
        m_fraction = fraction;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_fraction)
            return;
        QPainter p(this);
        // 12 of 48 sectors is 0.25, which fills 100 px of a 400 px strip. A fraction outside 0 to
        // 1 is held to that range.
        const qreal w = width() * qBound<qreal>(0, *m_fraction, 1);
        p.fillRect(QStyle::visualRect(layoutDirection(), rect(), QRectF(0, 0, w, height()).toAlignedRect()),
            appColors().accent);
    }

private:
    std::optional<qreal> m_fraction;
};

} // namespace

namespace {

// Makes the state with functions in place of fixed values: the client and the language are looked
// up at each call, so a later change of either is picked up. The guard gives a null client once
// the controller is gone. The collector flag is different: it is read once, here. The state has no
// parent until the screen's constructor adopts it.
SectorsOverviewState* overviewStateOf(AppController* controller)
{
    QPointer<AppController> guard(controller);
    const bool collector = controller && controller->state().user && controller->state().user->isCollector();
    return new SectorsOverviewState(
        [guard]() -> std::shared_ptr<BackendClient> { return guard ? guard->session().client() : nullptr; },
        [] { return LanguageScope::current().code(); }, collector, appClock());
}

} // namespace

SectorsOverviewScreen::SectorsOverviewScreen(AppController* controller, QWidget* parent)
    : SectorsOverviewScreen(overviewStateOf(controller), parent)
{ }

// Takes ownership of the state, which must not be null. The order matters: buildFrame() creates
// the widgets that rebuild() and refreshHeader() write to, and followSectorScreen calls setShown
// before it returns, so both the frame and the `changed` connection have to be in place by then.
// The closing rebuild() draws the first picture, before start() has run.
SectorsOverviewScreen::SectorsOverviewScreen(SectorsOverviewState* state, QWidget* parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(u"SectorsOverview"_s);
    m_state->setParent(this);
    buildFrame();
    connect(m_state, &SectorsOverviewState::changed, this, [this] { rebuild(); });
    followSectorScreen(
        this, [this](bool shown) { m_state->setShown(shown); }, [this] { m_state->start(); },
        [this] {
            // The rows hold finished text such as the status and count lines, so the state must
            // make them anew before the widgets are rebuilt; with rebuild() alone they would keep
            // the old language.
            m_state->rebuildList();
            rebuild();
        });
    rebuild();
}

SectorsOverviewScreen::~SectorsOverviewScreen() = default;

QString SectorsOverviewScreen::language() const
{
    return LanguageScope::current().code();
}

// Builds the parts that last as long as the screen: the top bar, the progress strip and the empty
// scrolled list. It runs once and sets no language-dependent text; refreshHeader() fills that in
// each time.
void SectorsOverviewScreen::buildFrame()
{
    const AppColors& c = appColors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QHBoxLayout* barRow = sectorTopBar(column, 8);
    m_titleStack = new QStackedWidget;
    auto* titleBox = new QWidget;
    auto* titleColumn = new QVBoxLayout(titleBox);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(2);
    m_title = plainTextLabel(QString(), 20, 900, c.text);
    titleColumn->addWidget(m_title);
    m_pill = new QWidget;
    m_pill->setObjectName(u"sf-live"_s);
    auto* pillRow = new QHBoxLayout(m_pill);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->setSpacing(5);
    m_pillText = wrappedTextLabel(QString(), 11.5, 600, c.secondaryText);
    m_pillText->setMaximumHeight(34);
    pillRow->addWidget(m_pillText, 1);
    titleColumn->addWidget(m_pill);
    m_titleStack->addWidget(titleBox);
    m_search = new QLineEdit;
    m_search->setObjectName(u"sf-search-field"_s);
    makeBoxlessEditor(m_search);
    m_search->setFont(appFont(15, 500));
    m_search->setFixedHeight(40);
    // textEdited reports the user's typing and stays silent when code changes the field, which is
    // why toggleSearch() has to reset the query itself.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_state->setQuery(text); });
    auto* searchBox = new QWidget;
    auto* searchColumn = new QVBoxLayout(searchBox);
    searchColumn->setContentsMargins(0, 0, 0, 0);
    searchColumn->addWidget(m_search, 0, Qt::AlignVCenter);
    m_titleStack->addWidget(searchBox);
    barRow->addWidget(m_titleStack, 1);
    m_searchButton = new IconButton(Icon::search, 22);
    m_searchButton->setObjectName(u"sf-search"_s);
    connect(m_searchButton, &QAbstractButton::clicked, this, [this] { toggleSearch(); });
    barRow->addWidget(m_searchButton, 0, Qt::AlignVCenter);

    m_strip = new QStackedWidget;
    m_strip->setFixedHeight(3);
    // The order of the pages is relied on: refreshHeader() casts page 0 to ReadStrip for a
    // measured read and switches to page 1 when the length is unknown.
    static_cast<QStackedWidget*>(m_strip)->addWidget(new ReadStrip);
    static_cast<QStackedWidget*>(m_strip)->addWidget(new LinearProgressBar);
    column->addWidget(m_strip);

    const SectorScrollList list = sectorScrollList(
        u"sf-list"_s, 10, m_state->debouncer(), [this] { return m_restoring; },
        [this](int value, int maximum) {
            // Adds the next batch before the end comes into view: with a maximum of 3000, from
            // position 2401 on. The new cards raise the maximum, so the test fails again until the
            // user gets near the new end.
            if (value > maximum - 600)
                appendItems(kItemBatch);
            placePinnedBar();
        });
    m_scroll = list.scroll;
    m_content = list.content;
    m_list = list.list;
    column->addWidget(m_scroll, 1);
    // The gesture's callback cannot wait for a coroutine, so the refresh is detached and keeps its
    // own guards.
    installPullToRefresh(m_scroll, [this] { detach(pullToRefresh()); });
}

// Closing the search also drops its text and query, since otherwise the list would stay narrowed
// by words no longer on view. The header is refreshed before the focus is set, so the field is
// already on the visible page of the stack when it receives the keyboard.
void SectorsOverviewScreen::toggleSearch()
{
    m_searchOpen = !m_searchOpen;
    if (!m_searchOpen) {
        m_search->clear();
        m_state->setQuery(QString());
    }
    refreshHeader();
    if (m_searchOpen)
        m_search->setFocus();
}

// Runs one refresh for the pull gesture; a second pull during it returns at once. While m_pulling
// is set the strip shows the moving bar. The screen may be destroyed during the wait, so `self` is
// checked before a member is touched again.
QCoro::Task<> SectorsOverviewScreen::pullToRefresh()
{
    if (m_pulling)
        co_return;
    QPointer<SectorsOverviewScreen> self(this);
    m_pulling = true;
    refreshHeader();
    auto task = m_state->refreshNow();
    co_await task;
    if (!self)
        co_return;
    m_pulling = false;
    refreshHeader();
}

// Brings the bar, the status line and the progress strip up to date without touching the list, so
// opening the search or pulling to refresh does not rebuild the cards. rebuild() calls it as well.
void SectorsOverviewScreen::refreshHeader()
{
    const AppColors& c = appColors();
    const QString lang = language();
    const SectorsOverviewState& s = *m_state;
    m_title->setText(inLanguage(lang, u"إصلاح السكترات"_s, u"Sector fixer"_s));
    m_titleStack->setCurrentIndex(m_searchOpen ? 1 : 0);
    m_search->setPlaceholderText(
        inLanguage(lang, u"ابحث باسم السكتر أو عنوانه أو تردده"_s, u"Search a sector by name, address or frequency"_s));
    m_pill->setVisible(s.loaded());
    if (s.loaded()) {
        auto* row = static_cast<QHBoxLayout*>(m_pill->layout());
        // A dot's colour is fixed when it is made, so the old one is replaced. On the first pass
        // the row holds the text alone and nothing is taken out; later the dot is at index 0.
        // takeAt hands over the layout item but does not delete its widget, so both are deleted
        // here.
        if (QLayoutItem* old = row->count() > 1 ? row->takeAt(0) : nullptr) {
            delete old->widget();
            delete old;
        }
        // A failed refresh outranks a running read, and a running read outranks the normal green.
        const QColor dot = s.refreshFailed() ? sectorstyle::amber() : s.reading() ? c.accent : sectorstyle::green();
        row->insertWidget(0, new Dot(dot, 7, true), 0, Qt::AlignVCenter);
        m_pillText->setText(s.refreshFailed()
                ? inLanguage(lang, u"تعذّر التحديث · آخر تحديث "_s, u"Could not refresh · last update "_s)
                    + s.lastUpdate()
                : s.liveLine());
        QPalette pal = m_pillText->palette();
        pal.setColor(QPalette::WindowText, s.refreshFailed() ? sectorstyle::amber() : c.secondaryText);
        m_pillText->setPalette(pal);
    }
    m_searchButton->setVisible(s.loaded());
    m_searchButton->setIcon(m_searchOpen ? Icon::close : Icon::search);
    m_searchButton->setToolTip(inLanguage(lang, u"بحث"_s, u"Search"_s));
    m_searchButton->setColor(c.text);
    auto* strip = static_cast<QStackedWidget*>(m_strip);
    const std::optional<SectorFixOverview>& read = s.overview();
    // The moving bar is for work of unknown length: a pull, or a read that has not yet given its
    // total. In the other branch a running read therefore has a total of at least 1, so the
    // division is never by zero; 5 of 20 gives 0.25.
    if (m_pulling || (read && read->running && read->total < 1)) {
        strip->setCurrentIndex(1);
    } else {
        strip->setCurrentIndex(0);
        static_cast<ReadStrip*>(strip->widget(0))
            ->setFraction(read && read->running ? std::optional<qreal>(qreal(read->done) / read->total) : std::nullopt);
    }
}

// Empties the list and fills it again from the state, then puts the scroll position back. It runs
// after each `changed` signal and after a change of language or theme, so nothing may keep a
// pointer to a widget in the list across it. Which blocks follow the brand switch depends on the
// state: a failed first load, loading, no sectors of this brand, or the full list.
void SectorsOverviewScreen::rebuild()
{
    const AppColors& c = appColors();
    const QString lang = language();
    const SectorsOverviewState& s = *m_state;
    setLayoutDirection(screenDirection(lang));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c.pageBackground);
    setPalette(pal);
    setAutoFillBackground(true);
    m_content->setPalette(pal);
    m_content->setAutoFillBackground(true);
    m_title->setPalette(pal);
    refreshHeader();

    // Read before the list is emptied, because the scroll bar lowers its value when the content
    // gets shorter.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Painting is held back until the new content is complete, so the half-built list is not seen.
    m_content->setUpdatesEnabled(false);
    discardLayoutItems(m_list);
    // The pinned bar is a child of the scroll area, not an item of m_list, so emptying the list
    // does not remove it. It is hidden at once because deleteLater acts later, and the deletion is
    // put off because this call may come from a click on one of the bar's own chips.
    if (m_pinnedBar) {
        m_pinnedBar->hide();
        m_pinnedBar->deleteLater();
    }
    // appendItems and placePinnedBar take null to mean that there is nothing to do, which holds in
    // the branches below that build no list.
    m_pinnedBar = nullptr;
    m_inflowBar = nullptr;
    m_itemsColumn = nullptr;
    m_builtItems = 0;

    // The brand switch, always.
    auto* brands = new SurfaceBox;
    brands->setObjectName(u"sf-brands"_s);
    auto* brandRow = new QHBoxLayout(brands);
    brandRow->setContentsMargins(3, 3, 3, 3);
    brandRow->setSpacing(0);
    // Before the first load the counts are left out, so that a brand does not appear to have 0
    // sectors.
    const auto addSegment = [&](SectorBrand brand, const QString& drawing, const QString& label, int count) {
        auto* segment = new BrandSegment(
            drawing, label, s.loaded() ? std::optional<int>(count) : std::nullopt, s.brand() == brand);
        segment->setObjectName(brand == SectorBrand::ubnt ? u"sf-brand-ubnt"_s : u"sf-brand-mikrotik"_s);
        connect(segment, &QAbstractButton::clicked, this, [this, brand] { m_state->selectBrand(brand); });
        brandRow->addWidget(segment, 1);
    };
    // The devices' MikroTik picture is an opaque router in colour that a one-colour tint turns
    // into a filled box; the switch takes a drawing made of lines instead.
    addSegment(SectorBrand::mikrotik, u":/assets/images/sectors/mikrotik.svg"_s,
        inLanguage(lang, u"سكاتر"_s, u"Sectors"_s), s.mikrotikCount());
    addSegment(SectorBrand::ubnt, u":/assets/images/devices/ubnt.svg"_s, u"UBNT"_s, s.ubntCount());
    m_list->addWidget(brands);

    // Only a failure before the first load takes over the page; once sectors are loaded, a failed
    // refresh is told in the header and the list stays. A refusal gets a lock and no "Try again",
    // as an empty `retry` leaves the button out.
    if (!s.loaded() && !s.error().isEmpty()) {
        std::function<void()> retry;
        if (!s.refused())
            retry = [this] { m_state->retryFirstLoad(); };
        m_list->addWidget(
            sectorMessageState(s.refused() ? Icon::lock : Icon::cloudOff, s.error(), sectorstyle::red(), lang, retry),
            1);
    } else if (!s.loaded()) {
        auto* spinner = new CircularSpinner(26, 2.6);
        spinner->setObjectName(u"sf-loading"_s);
        m_list->addSpacing(60);
        m_list->addWidget(spinner, 0, Qt::AlignHCenter);
        m_list->addStretch(1);
    } else if (s.brandRows().isEmpty()) {
        m_list->addWidget(
            sectorMessageState(Icon::cellTower,
                s.brand() == SectorBrand::ubnt
                    ? inLanguage(lang,
                        u"لا توجد سكاتر UBNT في مراقب الأجهزة. أضف السكتر هناك بنوع UBNT (مع تفعيل SSH عليه) ثم ارجع هنا."_s,
                        u"There are no UBNT sectors in the devices monitor. Add the sector there as a UBNT (with SSH on), then come back."_s)
                    : inLanguage(lang,
                        u"لا توجد سكاتر مايكروتك في مراقب الأجهزة. أضف السكتر هناك بنوع MikroTik ثم ارجع هنا."_s,
                        u"There are no MikroTik sectors in the devices monitor. Add the sector there as a MikroTik, then come back."_s),
                c.secondaryText, lang),
            1);
    } else {
        // The summary card.
        auto* summary = new SurfaceBox;
        summary->setObjectName(u"sf-summary"_s);
        auto* sum = new QVBoxLayout(summary);
        sum->setContentsMargins(14, 14, 14, 14);
        sum->setSpacing(10);
        const int n = s.filterCount(SectorFilter::all);
        const int online = s.onlineCount();
        const int clients = s.totalClients();
        // Arabic picks its noun form by the number, so arabicCount is given the forms for one,
        // two, few and many. English adds an "s" unless the count is 1: "1 sector · 1 online · 5
        // clients". Each arg call fills the lowest marker left, so the calls must keep the order
        // of the markers.
        const QString line = lang == u"ar"
            ? arabicCount(n, u"سكتر واحد"_s, u"سكتران"_s, u"سكاتر"_s, u"سكتراً"_s) + u" · "_s + QString::number(online)
                + u" متصل · "_s + arabicCount(clients, u"مشترك واحد"_s, u"مشتركان"_s, u"مشتركين"_s, u"مشتركاً"_s)
            : u"%1 sector%2 · %3 online · %4 client%5"_s.arg(n)
                  .arg(n == 1 ? QString() : u"s"_s)
                  .arg(online)
                  .arg(clients)
                  .arg(clients == 1 ? QString() : u"s"_s);
        auto* lineRow = new QHBoxLayout;
        auto* towerMark = new IconLabel(Icon::cellTower, 18);
        towerMark->setColor(c.accent);
        lineRow->addWidget(towerMark);
        QLabel* lineLabel = atStart(wrappedTextLabel(line, 13.5, 900, c.text), screenDirection(lang));
        lineLabel->setObjectName(u"sf-summary-line"_s);
        lineRow->addWidget(lineLabel, 1);
        sum->addLayout(lineRow);
        sum->addWidget(new HealthBar(s.healthBuckets()));
        auto* legend = new QWidget;
        auto* legendFlow = new FlowRow(legend, 12);
        // Same index order as the segments of HealthBar. Empty buckets are skipped in both, so the
        // legend names just the colours that can be seen in the bar.
        const std::array<QString, 4> words{inLanguage(lang, u"ممتازة"_s, u"excellent"_s),
            inLanguage(lang, u"مقبولة"_s, u"fair"_s), inLanguage(lang, u"ضعيفة"_s, u"poor"_s),
            inLanguage(lang, u"بلا قراءة"_s, u"no reading"_s)};
        const std::array<QColor, 4> colours{
            sectorstyle::green(), sectorstyle::amber(), sectorstyle::red(), c.secondaryText};
        for (size_t i = 0; i < 4; ++i) {
            if (s.healthBuckets()[i] == 0)
                continue;
            auto* item = new QWidget;
            auto* itemRow = new QHBoxLayout(item);
            itemRow->setContentsMargins(0, 0, 0, 0);
            itemRow->setSpacing(4);
            itemRow->addWidget(new Dot(colours[i], 7), 0, Qt::AlignVCenter);
            itemRow->addWidget(
                plainTextLabel(u"%1 %2"_s.arg(s.healthBuckets()[i]).arg(words[i]), 11.5, 600, c.secondaryText));
            legendFlow->addWidget(item);
        }
        sum->addWidget(legend);
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        const struct
        {
            SectorFilter filter;
            QString label;
            QColor colour;
            QString key;
        } filters[] = {
            {SectorFilter::all, inLanguage(lang, u"الكل"_s, u"All"_s), c.accent, u"all"_s},
            {SectorFilter::needs, inLanguage(lang, u"تحتاج إصلاحاً"_s, u"Need fixing"_s), sectorstyle::amber(),
                u"needs"_s},
            {SectorFilter::down, inLanguage(lang, u"لا ترد"_s, u"Not answering"_s), sectorstyle::red(), u"down"_s},
            {SectorFilter::good, inLanguage(lang, u"سليمة"_s, u"Healthy"_s), sectorstyle::green(), u"good"_s},
        };
        for (const auto& f : filters) {
            auto* chip = new FilterChip(f.label, s.filterCount(f.filter), f.colour, s.filter() == f.filter);
            chip->setObjectName(u"sf-filter-"_s + f.key);
            // The filter is copied into the handler, because `f` refers to a local array that is
            // gone by the time the chip is clicked.
            connect(
                chip, &QAbstractButton::clicked, this, [this, filter = f.filter] { m_state->selectFilter(filter); });
            chips->addWidget(chip, 1);
        }
        sum->addLayout(chips);
        m_list->addWidget(summary);

        // Two equal bars are built: one scrolls with the list, the other lies over the top of the
        // scroll area and starts hidden. placePinnedBar() decides when the second one shows. Both
        // are made from the same state in the same pass, so their chips agree.
        if (s.showsTowersBar()) {
            m_inflowBar = buildTowersBar();
            m_list->addWidget(m_inflowBar);
            m_pinnedBar = buildTowersBar();
            m_pinnedBar->setParent(m_scroll);
            m_pinnedBar->setAutoFillBackground(true);
            m_pinnedBar->setPalette(pal);
            m_pinnedBar->hide();
        }
        // The brand has sectors but none fits the present choice. The summary, its chips and the
        // towers bar stay above the message, so the user can change the choice from here.
        if (s.items().isEmpty()) {
            m_list->addWidget(sectorMessageState(Icon::searchOff,
                inLanguage(lang, u"لا توجد سكاتر بهذا الاختيار."_s, u"No sectors match this choice."_s),
                c.secondaryText, lang));
        } else {
            // The items get a column of their own so that later batches land after the cards
            // already there, and still above the "Show all" button and the stretch that follow in
            // m_list.
            auto* items = new QWidget;
            m_itemsColumn = new QVBoxLayout(items);
            m_itemsColumn->setContentsMargins(0, 0, 0, 0);
            m_itemsColumn->setSpacing(10);
            m_list->addWidget(items);
            appendItems(kItemBatch);
            // Shown while something narrows the list: with 8 of 30 sectors visible the button
            // reads "Show all the sectors (30)".
            if (s.visibleCount() < s.brandRows().size()) {
                auto* all = new QPushButton(inLanguage(lang, u"عرض كل السكاتر (%1)"_s, u"Show all the sectors (%1)"_s)
                                                .arg(s.brandRows().size()));
                all->setObjectName(u"sf-show-all"_s);
                all->setFlat(true);
                all->setFont(appFont(13, 700));
                all->setCursor(Qt::PointingHandCursor);
                connect(all, &QPushButton::clicked, this, [this] { m_state->showAllSectors(); });
                m_list->addWidget(all, 0, Qt::AlignHCenter);
            }
        }
        m_list->addStretch(1);
    }
    m_content->setUpdatesEnabled(true);
    // While this is set, the scroll made here is not reported to the debouncer as the user's. The
    // content is sized first because setValue limits the position to the bar's current maximum.
    // The list's own handler still runs if the value changes, so a restored position near the end
    // adds a further batch.
    m_restoring = true;
    m_content->adjustSize();
    m_scroll->verticalScrollBar()->setValue(scrolled);
    m_restoring = false;
    // Needed even when the scroll value has not changed, as the new pinned bar is hidden and has
    // no geometry yet.
    placePinnedBar();
}

// Makes a new, separate bar at each call, which lets rebuild() use it for both copies. The chips
// show the tallies and selection of this moment; a tap goes to the state, and the bar is replaced
// in the rebuild that follows its change.
QWidget* SectorsOverviewScreen::buildTowersBar()
{
    const SectorsOverviewState& s = *m_state;
    const QString lang = language();
    auto* scroller = new QScrollArea;
    scroller->setObjectName(u"sf-towers"_s);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A chip of 34 px with the row's margins of 5 px above and below.
    scroller->setFixedHeight(44);
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 5, 0, 5);
    row->setSpacing(6);
    // "All towers" is lit when no tower is selected, and a tap on it passes no id to toggleTower
    // instead of a tower's.
    auto* all = new TowerChip(Icon::apps, inLanguage(lang, u"كل الأبراج"_s, u"All towers"_s), int(s.brandRows().size()),
        s.selectedTowers().isEmpty(), false);
    all->setObjectName(u"sf-tower-all"_s);
    connect(all, &QAbstractButton::clicked, this, [this] { m_state->toggleTower(std::nullopt); });
    row->addWidget(all);
    for (const TowerTally& t : s.towerTallies()) {
        auto* chip = new TowerChip(
            Icon::cellTower, t.name, t.count, s.selectedTowers().contains(t.towerId), t.needsFixing > 0);
        chip->setObjectName(u"sf-tower-"_s + t.towerId);
        connect(chip, &QAbstractButton::clicked, this, [this, id = t.towerId] { m_state->toggleTower(id); });
        row->addWidget(chip);
    }
    row->addStretch(1);
    scroller->setWidget(strip);
    QPalette pal = scroller->palette();
    pal.setColor(QPalette::Window, appColors().pageBackground);
    scroller->setPalette(pal);
    strip->setPalette(pal);
    // The strip paints the page colour itself, so that the cards passing under the pinned copy do
    // not show between its chips.
    strip->setAutoFillBackground(true);
    return scroller;
}

// Adds the next `count` items and remembers in m_builtItems how far it got. With 45 items, calls
// of 20 reach 20, 40 and 45, and a further call adds nothing. The index is valid only for the
// current item list, so rebuild() sets it back to 0 whenever it empties the column.
void SectorsOverviewScreen::appendItems(int count)
{
    if (!m_itemsColumn)
        return;
    const QList<SectorListItem>& items = m_state->items();
    const QString lang = language();
    const int end = std::min<int>(int(items.size()), m_builtItems + count);
    for (int i = m_builtItems; i < end; ++i) {
        if (const auto* heading = std::get_if<TowerHeading>(&items[i])) {
            m_itemsColumn->addWidget(towerHeadingRow(*heading, i == 0, lang));
        } else {
            const SectorRow& row = std::get<SectorRow>(items[i]);
            QPointer<SectorsOverviewScreen> self(this);
            // The handler keeps its own copy of the row, because the reference points into the
            // state's list, which may be replaced while the card is still on screen.
            m_itemsColumn->addWidget(sectorCard(row, lang, [self, row] {
                if (self)
                    detach(self->openSector(row));
            }));
        }
    }
    m_builtItems = end;
}

// Shows the overlay copy once the in-flow bar has started to leave the top. With that bar at y =
// 260 in the content, position 260 still hides the overlay and 261 shows it. It is called after
// scrolling, resizing and rebuilding, since each of these can change the answer or the geometry.
void SectorsOverviewScreen::placePinnedBar()
{
    if (!m_pinnedBar || !m_inflowBar)
        return;
    const int top = m_inflowBar->mapTo(m_content, QPoint(0, 0)).y();
    const bool pin = m_scroll->verticalScrollBar()->value() > top;
    const QRect viewport = m_scroll->viewport()->geometry();
    // The overlay is a child of the scroll area, so it is placed by the viewport's geometry. The
    // side padding is the list's own margin, which makes the two bars line up exactly when one
    // takes over from the other.
    m_pinnedBar->setGeometry(viewport.left() + style::kPagePadding, viewport.top(),
        viewport.width() - 2 * style::kPagePadding, m_inflowBar->height());
    m_pinnedBar->setVisible(pin);
    if (pin)
        m_pinnedBar->raise();
}

void SectorsOverviewScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout, so nothing else adjusts its width when the window changes.
    placePinnedBar();
}

// Opens the page of one sector and reloads the list once the push has finished. The row is taken
// by value because the coroutine goes on after the card that started it may have been deleted by a
// rebuild. Without a navigator it ends with nothing done.
QCoro::Task<> SectorsOverviewScreen::openSector(SectorRow row)
{
    AppNavigator* navigator = rootNavigator();
    if (!navigator)
        co_return;
    QPointer<SectorsOverviewScreen> self(this);
    const SectorFixRequest request{row.entry.id, row.entry.name, row.entry.ip};
    QWidget* page = nullptr;
    if (ProviderScope::hasCurrent()) {
        ProviderScope& scope = ProviderScope::current();
        page = scope.read(pageTableProvider).build(QString(sectors_routes::sectorFix), scope, request);
    }
    // Reached when there is no provider scope or the page table built nothing; the tap then still
    // leads to a page, titled with the sector's name or, failing that, its IP.
    if (!page) {
        const QString name = row.entry.name.isEmpty() ? row.entry.ip : row.entry.name;
        page = new PlaceholderPage(name, name);
    }
    page->setProperty("orvexRoute", QString(sectors_routes::sectorFix));
    auto pushed = navigator->push(page, QString(sectors_routes::sectorFix));
    co_await pushed;
    // The sector may have changed while its page was open, so the list is loaded again, provided
    // this screen still exists after the wait.
    if (self)
        detach(self->m_state->loadSectors());
}

} // namespace orvex
