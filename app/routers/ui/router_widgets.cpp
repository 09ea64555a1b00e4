/*
 * Builds the shared pieces of the router screens: a page frame that closes through its navigator,
 * buttons and chips that paint themselves, a test result card, and functions that make labels,
 * scroll areas, messages and form fields. The painted buttons and chips hold their text and state
 * in members; sizeHint measures the text and paintEvent draws it, so a change of font or spacing
 * in one has to be made in the other. Text labels go through plainLabel, which picks the side from
 * the application's layout direction, and callers that want another alignment set it afterwards.
 */
#include "app/routers/ui/router_widgets.h"

#include "app/base/app_foreground.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/form_fields.h"
#include "app/kit/modal_route.h"
#include "app/kit/painters/paint_support.h"
#include "app/kit/text_labels.h"
#include "app/kit/ui_style.h"
#include "app/routers/ui/routers_style.h"

#include <QFontMetricsF>

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

using style::withAlpha;

RouterPageFrame::RouterPageFrame(const QString& title, QWidget* parent) : PageFrame(title, parent)
{
    connect(this, &PageFrame::backRequested, this, [this] { leave(false); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits Escape to the time the focus is in this page or one of its children, so that it
    // doesn't fire for other widgets of the same window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { leave(false); });
    // Lets the page itself take the focus by click or Tab, so that Escape also works when no child
    // holds it.
    setFocusPolicy(Qt::StrongFocus);
}

void RouterPageFrame::leave(bool result)
{
    // When no route could be closed, hiding the page still makes leaving visible.
    if (!closeRoute(this, QVariant(result)))
        hide();
}

bool RouterPageFrame::isOnScreen() const
{
    if (!isVisible() || !AppForeground::instance().value())
        return false;
    const AppNavigator* navigator = AppNavigator::of(this);
    // A page outside any navigator has nothing that could cover it there, so being visible in the
    // foreground is enough.
    return !navigator || navigator->isCurrent(navigator->pageOf(this));
}

QString cssColor(const QColor& color)
{
    // Alpha goes out as 0 to 255 like the other channels, not as the 0 to 1 fraction of web CSS:
    // black at alpha 128 gives "rgba(0, 0, 0, 128)".
    return u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// Picks left or right by hand from the application's direction. AlignAbsolute is needed with that:
// without it Qt mirrors the flag once more in a right-to-left widget, and AlignRight ends up on
// the left.
QLabel* plainLabel(const QString& text, qreal size, int weight, const QColor& color, QWidget* parent)
{
    QLabel* label = wrappedTextLabel(text, size, weight, color, parent);
    // Names and addresses in Latin letters start on the page's side too, not on their own.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
        | (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    return label;
}

// The area comes back without a parent, so the caller has to put it into a layout or give it one.
// It takes ownership of `content`, which is deleted along with it.
QScrollArea* scrollBody(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so wrapped labels break their lines there; with
    // the horizontal bar off, wider content could not be scrolled into view.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    area->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    content->setAutoFillBackground(false);
    area->setWidget(content);
    return area;
}

// ---------------------------------------------------------------------------------------------

ActionButton::ActionButton(const QString& label, Icon icon, bool filled, QWidget* parent)
    : QAbstractButton(parent),
      m_label(label),
      m_icon(icon),
      m_filled(filled),
      m_spinner(new CircularSpinner(16, 2, this))
{
    m_spinner->hide();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(routers_style::kButtonHeight);
    // The button stretches across its row but keeps its height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

// Changes only what is drawn: the button stays enabled and still emits its clicks, so a handler
// that must not run twice has to check isBusy. An empty `busyLabel` keeps the normal label beside
// the spinner.
void ActionButton::setBusy(bool busy, const QString& busyLabel)
{
    m_busy = busy;
    m_busyLabel = busyLabel;
    m_spinner->setVisible(busy);
    update();
}

QSize ActionButton::sizeHint() const
{
    // The 64 covers the icon (18), the gap (8) and 19 on each side: a label 100 wide asks for 164.
    // The busy label is not measured.
    const QFontMetricsF fm(appFont(style::kButtonTextSize, 700));
    return {int(fm.horizontalAdvance(m_label)) + 64, routers_style::kButtonHeight};
}

void ActionButton::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    // Without a colour of its own the button takes the accent at each paint, so it follows the
    // theme.
    const QColor color = m_color.isValid() ? m_color : c.accent;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the outline on pixel centres, which keeps it sharp and
    // stops the widget's edge from cutting half of it off.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool enabled = isEnabled();
    if (m_filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? (isDown() ? color.darker(115) : color) : withAlpha(color, 0.45));
    } else {
        p.setPen(QPen(enabled ? color : withAlpha(color, 0.45), 1.2));
        p.setBrush(isDown() ? withAlpha(color, 0.12) : Qt::transparent);
    }
    p.drawRoundedRect(box, style::kButtonRadius, style::kButtonRadius);
    const QColor ink = m_filled ? c.onAccent : (enabled ? color : withAlpha(color, 0.45));
    const QString text = m_busy && !m_busyLabel.isEmpty() ? m_busyLabel : m_label;
    const QFont font = appFont(style::kButtonTextSize, 700);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const qreal iconSize = 18;
    const qreal total = iconSize + 8 + textWidth;
    // Centres icon, gap and text as one block: in a button 200 wide, a text of 100 makes a block
    // of 126 that starts at 37, with the text at 63.
    const qreal start = (width() - total) / 2;
    QRectF iconRect(start, (height() - iconSize) / 2, iconSize, iconSize);
    QRectF textRect(start + iconSize + 8, 0, textWidth + 2, height());
    // Positions are worked out left to right and mirrored here for right-to-left layouts: an icon
    // at 37 in a width of 200 moves to 145.
    iconRect = QStyle::visualRect(layoutDirection(), rect(), iconRect.toRect());
    textRect = QStyle::visualRect(layoutDirection(), rect(), textRect.toRect());
    if (m_busy) {
        // The spinner is a child widget that draws itself, so it gets only its colour and place
        // here. Half of its size of 16 is taken off to centre it where the icon would be.
        m_spinner->setColor(ink);
        m_spinner->move(iconRect.center().toPoint() - QPoint(8, 8));
    } else {
        paintIcon(p, iconRect, m_icon, ink, iconSize);
    }
    p.setFont(font);
    p.setPen(ink);
    p.drawText(textRect, Qt::AlignCenter, text);
}

// ---------------------------------------------------------------------------------------------

TintChip::TintChip(const QString& text, const QColor& color, std::optional<Icon> icon, bool mono, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(color), m_icon(icon), m_mono(mono)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The chip may shorten its text, so the tooltip keeps the whole of it.
    setToolTip(text);
}

QFont TintChip::font() const
{
    if (!m_mono)
        return appFont(11.5, 700);
    // The style hint lets Qt choose another fixed-width font where no family has this name.
    QFont f(u"monospace"_s);
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(12);
    return f;
}

QSize TintChip::sizeHint() const
{
    // Rounds the text up so that a fraction of a pixel doesn't shorten it, then adds 18 for an
    // icon with its gap and 22 for the padding: a text of 50.3 with an icon gives 51 + 18 + 22 =
    // 91. Beyond 320 the chip stops growing and paintEvent elides.
    const qreal w = std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text)) + (m_icon ? 18 : 0) + 22;
    return {int(std::min<qreal>(w, 320)), 26};
}

void TintChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(m_color, routers_style::kBorderTint), 0.8));
    p.setBrush(withAlpha(m_color, routers_style::kTintSoft));
    p.drawRoundedRect(box, routers_style::kChipRadius, routers_style::kChipRadius);
    // Stays in left-to-right coordinates until the end; the icon and the text are each mirrored
    // when drawn, so the shift of 18 past the icon holds in both directions.
    QRectF content = box.adjusted(9, 0, -9, 0);
    if (m_icon) {
        const QRect iconRect = QStyle::visualRect(
            layoutDirection(), rect(), QRectF(content.left(), (height() - 14) / 2.0, 14, 14).toRect());
        paintIcon(p, iconRect, *m_icon, m_color, 14);
        content.setLeft(content.left() + 18);
    }
    const QRect textRect = QStyle::visualRect(layoutDirection(), rect(), content.toRect());
    p.setFont(font());
    p.setPen(m_color);
    const QString shown = QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading, shown);
}

// ---------------------------------------------------------------------------------------------

SelectableChip::SelectableChip(const QString& label, const QColor& accent, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_accent(accent), m_selected(selected)
{
    // The base class holds the label. The selection is set only in this constructor, so a click
    // alone changes nothing in the look and a new selection needs a new chip.
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SelectableChip::sizeHint() const
{
    // The 28 leaves 14 on each side of the text: a label 60 wide gives a chip of 88.
    return {int(QFontMetricsF(appFont(12, 700)).horizontalAdvance(text())) + 28, 32};
}

void SelectableChip::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        p.setPen(QPen(withAlpha(m_accent, 0.6), 1));
        p.setBrush(withAlpha(m_accent, 0.18));
    } else {
        p.setPen(QPen(c.border, 1));
        p.setBrush(c.card);
    }
    // A radius of half the height makes the ends full half circles.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(appFont(12, 700));
    p.setPen(m_selected ? m_accent : c.secondaryText);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------

ConnectionTestCard::ConnectionTestCard(const ConnectionTestResult& result, QWidget* parent) : QWidget(parent)
{
    const AppColors& c = appColors();
    m_color = result.reachable ? c.success : c.error;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new IconLabel(result.reachable ? Icon::checkCircle : Icon::error, 20));
    // Fetches the icon added just above, so it has to stay the first item of `head` for the cast
    // to hold.
    static_cast<IconLabel*>(head->itemAt(0)->widget())->setColor(m_color);
    head->addWidget(
        plainLabel(translate(result.reachable ? "connection_ok" : "connection_failed"), 14, 700, m_color), 1);
    layout->addLayout(head);
    // A failed test shows the headline alone, and detailRows stays 0.
    if (!result.reachable)
        return;
    // Adds a label and value line and counts it; a blank value leaves no line. It captures by
    // reference, which holds because it runs only inside this constructor.
    const auto row = [&](const char* key, const QString& value) {
        if (value.trimmed().isEmpty())
            return;
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(plainLabel(translate(key) + u": "_s, 12, 400, c.secondaryText));
        auto* v = plainLabel(value, 12.5, 600, c.text);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Latin values sit beside their label in Arabic too.
        v->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        line->addWidget(v, 1);
        layout->addLayout(line);
        ++m_rows;
    };
    row("identity", result.identity);
    row("routeros_version", result.routerOsVersion);
    row("board", result.boardName);
    // This value is never blank, so a reachable router has between one and four rows.
    row("latency_ms", QString::number(result.latencyMs) + u" ms"_s);
}

void ConnectionTestCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint::strokedBox(p, rect(), withAlpha(m_color, 0.10), withAlpha(m_color, 0.45));
}

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------

namespace {
// An icon on a tinted circle.
class TintedIcon final : public QWidget
{
public:
    TintedIcon(Icon icon, const QColor& color, int size, QWidget* parent = nullptr)
        : QWidget(parent), m_icon(icon), m_color(color)
    {
        // A fixed square keeps the ellipse a circle.
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(m_color, routers_style::kTintStrong));
        p.drawEllipse(QRectF(rect()));
        // The icon takes 46 percent of the circle: about 39 in one of 84.
        paintIcon(p, QRectF(rect()), m_icon, m_color, width() * 0.46);
    }

private:
    Icon m_icon;
    QColor m_color;
};
} // namespace

// Equal stretches above and below keep the column in the middle. An empty title or message is left
// out together with its spacing, and a given button becomes a child of the returned widget through
// the layout.
QWidget* centredMessage(
    Icon icon, const QColor& color, const QString& title, const QString& message, QWidget* button, QWidget* parent)
{
    const AppColors& c = appColors();
    auto* box = new QWidget(parent);
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(32, 24, 32, 24);
    outer->addStretch(1);
    outer->addWidget(new TintedIcon(icon, color, 84), 0, Qt::AlignHCenter);
    outer->addSpacing(16);
    if (!title.isEmpty()) {
        auto* t = plainLabel(title, 16, 700, c.text);
        // Replaces the side alignment plainLabel has set.
        t->setAlignment(Qt::AlignCenter);
        outer->addWidget(t);
        outer->addSpacing(6);
    }
    if (!message.isEmpty()) {
        auto* m = plainLabel(message, 13, 400, c.secondaryText);
        m->setAlignment(Qt::AlignCenter);
        outer->addWidget(m);
    }
    if (button) {
        outer->addSpacing(18);
        outer->addWidget(button, 0, Qt::AlignHCenter);
    }
    outer->addStretch(1);
    return box;
}

// The field is returned without a parent, so the caller has to place it.
DecoratedTextField* routerFormField(const QString& label, Icon icon, bool obscured, const QString& placeholder)
{
    auto* field = new DecoratedTextField(fieldDecoration(label, icon));
    if (!placeholder.isEmpty())
        field->setHint(placeholder);
    if (obscured) {
        field->lineEdit()->setEchoMode(QLineEdit::Password);
        // Asks an on-screen keyboard not to predict, store or capitalise what is typed, since the
        // echo mode only hides it in the field.
        field->lineEdit()->setInputMethodHints(
            Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    }
    return field;
}

} // namespace orvex
