/*
 * Shared building blocks for the sector screens: painted surfaces, a score ring, a pill badge, a
 * message block, and the wiring of a screen's life cycle, top bar and scrolled list. The painted
 * widgets keep plain values and read the theme's colours when they paint. A screen makes its top
 * bar and list first, then calls followSectorScreen, because that call runs the `shown` callback
 * before it returns. The scrolled list reports the user's movements to a debouncer that the caller
 * owns, and the callbacks passed in do the screen's own work.
 */
#include "app/sectors/ui/sector_pieces.h"

#include "app/base/interaction_debouncer.h"
#include "app/base/texts.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/page_frames.h"
#include "app/kit/painters/sector_painters.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/sectors/ui/sectors_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

void paintSectorSurface(QPainter& p, const QRectF& box, std::optional<QColor> tint, std::optional<QColor> border)
{
    // The half-pixel inset puts the 1 px pen on pixel centres, so the outline stays sharp and
    // inside the box.
    const QRectF b = box.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setRenderHint(QPainter::Antialiasing);
    if (tint) {
        p.setBrush(style::withAlpha(*tint, 0.07));
        p.setPen(QPen(border.value_or(style::withAlpha(*tint, 0.35)), 1));
    } else {
        p.setBrush(appColors().card);
        p.setPen(QPen(border.value_or(sectorstyle::hairline()), 1));
    }
    p.drawRoundedRect(b, sectorstyle::kCardRadius, sectorstyle::kCardRadius);
}

ScoreRing::ScoreRing(std::optional<qint64> value, int size, qreal stroke, QWidget* parent)
    : QWidget(parent), m_value(value), m_size(size), m_stroke(stroke)
{
    setFixedSize(size, size);
    repaintOnThemeChange(this);
}

void ScoreRing::setValue(std::optional<qint64> value)
{
    // An equal value, two missing ones included, costs no repaint.
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void ScoreRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = sectorstyle::healthColor(m_value);
    ScoreRingPainter ring;
    // A score of 87 gives 0.87 and one of 130 is held at 1; a missing score gives 0, and the text
    // below becomes a dash.
    ring.progress = m_value ? qBound<qreal>(0, qreal(*m_value) / 100, 1) : 0;
    ring.progressColour = colour;
    ring.trackColour = appColors().light ? QColor::fromRgb(0xE4E6EC) : sectorstyle::track();
    ring.strokeWidth = m_stroke;
    ring.paint(p, QSizeF(size()));
    QFont font = appFont(m_size * 0.32, 900);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(rect(), Qt::AlignCenter, m_value ? QString::number(*m_value) : u"—"_s);
}

SectorBadge::SectorBadge(
    const QString& label, const QColor& color, std::optional<Icon> icon, bool leftToRight, QWidget* parent)
    : QWidget(parent), m_label(label), m_color(color), m_icon(icon)
{
    if (leftToRight)
        setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SectorBadge::sizeHint() const
{
    const QFontMetrics fm(appFont(11, 800));
    // Must agree with paintEvent: 9 px lead in, 16 more for an icon and 9 at the end. A 40 px
    // label with an icon makes 74 px; its text then starts at 25 and gets 74 - 25 - 8 = 41 px.
    return {fm.horizontalAdvance(m_label) + 18 + (m_icon ? 16 : 0), 22};
}

void SectorBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(style::withAlpha(m_color, 0.12));
    p.setPen(QPen(style::withAlpha(m_color, 0.35), 1));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    qreal x = 9;
    if (m_icon) {
        // Positions are counted from the reading start; visualRect mirrors them for a
        // right-to-left layout.
        paintIcon(
            p, QStyle::visualRect(layoutDirection(), rect(), QRect(int(x), 0, 13, height())), *m_icon, m_color, 12);
        x += 16;
    }
    p.setFont(appFont(11, 800));
    p.setPen(m_color);
    p.drawText(QStyle::visualRect(layoutDirection(), rect(), QRect(int(x), 0, width() - int(x) - 8, height())),
        Qt::AlignVCenter | Qt::AlignLeading, m_label);
}

QWidget* sectorMessageState(
    Icon icon, const QString& message, const QColor& color, const QString& language, std::function<void()> retry)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 40, 24, 40);
    column->setSpacing(10);
    column->addStretch(1);
    auto* mark = new IconLabel(icon, 48);
    mark->setColor(color);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    QLabel* text = wrappedTextLabel(message, 13.5, 600, appColors().secondaryText);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    if (retry) {
        auto* button = new QPushButton(language == u"ar" ? u"إعادة المحاولة"_s : u"Try again"_s);
        button->setObjectName(u"sf-retry"_s);
        button->setIcon(QIcon());
        button->setFont(appFont(13, 700));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        // With `box` as the context object, the connection ends when the message is destroyed.
        QObject::connect(button, &QPushButton::clicked, box, [retry] { retry(); });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return box;
}

namespace {

// Runs the screen's start once, on the turn after its first show (after the first frame).
class FirstShowStart final : public QObject
{
public:
    FirstShowStart(QWidget* screen, std::function<void()> start) : QObject(screen), m_start(std::move(start))
    {
        // A screen that is already visible when this is installed starts at its next show event
        // instead.
        screen->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            // The filter goes before the call is queued, so a later show cannot start the screen
            // again. The queued call runs on a later turn of the event loop, and is dropped if the
            // screen, which owns this object, is destroyed first.
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [this] { m_start(); }, Qt::QueuedConnection);
        }
        // Returning false lets the screen handle the show event as usual.
        return false;
    }

private:
    std::function<void()> m_start;
};

} // namespace

void followSectorScreen(
    QWidget* screen, std::function<void(bool)> shown, std::function<void()> start, std::function<void()> restyle)
{
    new FirstShowStart(screen, std::move(start));
    QObject::connect(&LanguageScope::current(), &LanguageScope::codeChanged, screen, restyle);
    QObject::connect(&AppTheme::instance(), &AppTheme::themeChanged, screen, restyle);
    auto* activity = new AnimationActivity(screen, AnimationActivity::Follows::page);
    QObject::connect(activity, &AnimationActivity::activeChanged, screen, shown);
    // activeChanged reports changes alone, so the present state is passed on here. `shown`
    // therefore runs during this call, and whatever it touches must already exist.
    shown(activity->isActive());
}

QHBoxLayout* sectorTopBar(QVBoxLayout* column, int endMargin)
{
    auto* bar = new QWidget;
    bar->setMinimumHeight(60);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 6, endMargin, 6);
    row->setSpacing(6);
    row->addWidget(new PageBackButton, 0, Qt::AlignVCenter);
    column->addWidget(bar);
    return row;
}

SectorScrollList sectorScrollList(const QString& name, int top, InteractionDebouncer& debouncer,
    std::function<bool()> restoring, std::function<void(int value, int maximum)> scrolled)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(style::kPagePadding, top, style::kPagePadding, 24);
    list->setSpacing(10);
    scroll->setWidget(content);
    QScrollBar* vertical = scroll->verticalScrollBar();
    // Press and release mark the start and end of a drag on the bar; the movement in between
    // arrives through valueChanged. The debouncer is captured by reference, so it has to outlive
    // these connections.
    QObject::connect(vertical, &QScrollBar::sliderPressed, scroll,
        [&debouncer] { debouncer.onScroll(InteractionDebouncer::Scroll::start); });
    QObject::connect(vertical, &QScrollBar::sliderReleased, scroll,
        [&debouncer] { debouncer.onScroll(InteractionDebouncer::Scroll::end); });
    QObject::connect(vertical, &QScrollBar::valueChanged, scroll,
        [&debouncer, vertical, restoring = std::move(restoring), scrolled = std::move(scrolled)](int value) {
            // valueChanged also fires when code moves the bar. While `restoring` answers true the
            // debouncer is not told, so the screen's own repositioning does not count as the user
            // scrolling.
            if (!restoring())
                debouncer.onScroll(InteractionDebouncer::Scroll::update);
            // Runs for restored positions too, which lets the caller fill the list and place its
            // overlays after a jump.
            scrolled(value, vertical->maximum());
        });
    // The scroll area has no parent yet; the caller takes it over by adding it to a layout.
    // `content` already belongs to the scroll area.
    return {scroll, content, list};
}

} // namespace orvex
