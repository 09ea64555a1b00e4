/*
 * Holds the building blocks of the account's screens: themed labels, a scrolling page frame with a
 * busy cover, a button in three looks, an icon badge and helpers for fields and errors. Colours
 * come from appColors() at the time of painting or refreshing, and the widgets listen for theme
 * changes, so an open page follows a switch between light and dark. AccountPage sends the back
 * button, Escape and the Back key through the same leave(), and shows its cover while a request
 * runs.
 */
#include "app/account/ui/account_widgets.h"

#include "app/base/enums.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/form_fields.h"
#include "app/kit/modal_route.h"
#include "app/kit/toast_center.h"
#include "app/kit/ui_style.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

// Error, success and amber have a darker shade for the light theme and a paler one for the dark
// theme; the other roles come straight from the palette.
QColor colorOf(TextRole role)
{
    const AppColors& c = appColors();
    switch (role) {
    case TextRole::primary:
        return c.text;
    case TextRole::secondary:
        return c.secondaryText;
    case TextRole::error:
        return c.light ? QColor(0xEF4444) : QColor(0xF87171);
    case TextRole::success:
        return c.light ? QColor(0x22C55E) : QColor(0x34D399);
    case TextRole::amber:
        return c.light ? QColor(0xF59E0B) : QColor(0xFBBF24);
    case TextRole::accent:
        return c.accent;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new role is not handled.
    return c.text;
}

ThemedLabel::ThemedLabel(const QString& text, qreal pixelSize, int weight, TextRole role, QWidget* parent)
    : QLabel(text, parent), m_role(role)
{
    setFont(appFont(pixelSize, weight));
    // Plain text keeps names or backend messages that contain markup characters from being
    // rendered as rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { refresh(); });
    refresh();
}

// Drops a colour given through setColor, which would otherwise keep hiding the new role.
void ThemedLabel::setRole(TextRole role)
{
    m_role = role;
    m_color.reset();
    refresh();
}

// The colour overrides the role and stays the same through theme changes until setRole is called.
void ThemedLabel::setColor(const QColor& color)
{
    m_color = color;
    refresh();
}

void ThemedLabel::refresh()
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_color.value_or(colorOf(m_role)));
    setPalette(pal);
}

namespace {

// The dimmed layer over a page while its request runs.
class BusyCover final : public QWidget
{
public:
    // Covers its parent and shows a spinner in the middle. Mouse events end here: the cover lies
    // over the page's controls and does not pass events on to the page.
    explicit BusyCover(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        auto* spinner = new CircularSpinner(36, 3, this);
        layout->addWidget(spinner, 0, Qt::AlignCenter);
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Black at 54 percent: int(0.54 * 255) gives an alpha of 137.
        p.fillRect(rect(), QColor(0, 0, 0, int(0.54 * 255)));
    }
    void mousePressEvent(QMouseEvent*) override { }
};

} // namespace

// Builds the frame around an empty column, m_column, into which the page's content goes. The
// scroll area fits the content to its width, so a long page scrolls only vertically.
AccountPage::AccountPage(const QString& title, QWidget* parent) : PageFrame(title, parent)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(style::kPagePadding, 8, style::kPagePadding, 24);
    m_column->setSpacing(12);
    scroll->setWidget(content);
    setBody(scroll);

    // The cover is a child of the page itself, not of the scrolled content, so it also lies over
    // the app bar and does not scroll away.
    m_cover = new BusyCover(this);
    // Hidden explicitly, since a child created before its parent is shown would otherwise appear
    // together with it.
    m_cover->hide();

    connect(this, &PageFrame::backRequested, this, &AccountPage::leave);
    if (auto* back = appBar()->findChild<QAbstractButton*>())
        back->setObjectName(u"pageBackButton"_s);
    // Escape reaches the page from its fields too: they leave the key to their parent.
    setFocusPolicy(Qt::StrongFocus);
}

void AccountPage::leave()
{
    closeRoute(this);
}

// Sets the geometry on each call and raises the cover, so that it fits the present size and lies
// above children added after the constructor.
void AccountPage::setBusyCover(bool busy)
{
    m_cover->setGeometry(rect());
    m_cover->setVisible(busy);
    if (busy)
        m_cover->raise();
}

bool AccountPage::hasBusyCover() const
{
    // isHidden() asks only about the cover's own flag. isVisible() would also be false whenever
    // the page itself is not on screen, even with the cover switched on.
    return !m_cover->isHidden();
}

void AccountPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // Accepting the key stops it from travelling on to the parent widget, which might act on
        // it as well.
        event->accept();
        leave();
        return;
    }
    PageFrame::keyPressEvent(event);
}

void AccountPage::showEvent(QShowEvent* event)
{
    PageFrame::showEvent(event);
    QWidget* focused = QApplication::focusWidget();
    // Takes the focus only when none of the page's children has it, so a field focused beforehand
    // keeps it. Without any focus inside the page, Escape would not arrive here.
    if (!focused || !isAncestorOf(focused))
        setFocus(Qt::OtherFocusReason);
}

void AccountPage::resizeEvent(QResizeEvent* event)
{
    PageFrame::resizeEvent(event);
    // The cover is in no layout, so it has to follow the page's size by hand.
    m_cover->setGeometry(rect());
}

AccountPageButton::AccountPageButton(const QString& label, Look look, std::optional<Icon> icon, QWidget* parent)
    : QAbstractButton(parent), m_look(look), m_icon(icon)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // A link stays as narrow as its hint, while the other looks stretch across the column; the
    // height is fixed for all of them.
    setSizePolicy(look == Look::link ? QSizePolicy::Maximum : QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void AccountPageButton::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void AccountPageButton::setButtonHeight(int height)
{
    m_height = height;
    // The height is part of sizeHint(), so the layout must be told to ask again; a repaint alone
    // would leave the old size.
    updateGeometry();
}

// Adds 32 pixels of side space and 24 for an icon: a text 100 wide gives 132 without an icon and
// 156 with one. A link has a height of 28 whatever setButtonHeight was given.
QSize AccountPageButton::sizeHint() const
{
    const QFontMetrics metrics(appFont(style::kButtonTextSize, 700));
    const int iconWidth = m_icon ? 24 : 0;
    const int height = m_look == Look::link ? 28 : m_height;
    return {metrics.horizontalAdvance(text()) + iconWidth + 32, height};
}

void AccountPageButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AccountPageButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AccountPageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without a colour of its own the button takes the theme's accent at each paint.
    const QColor base = m_color.isValid() ? m_color : appColors().accent;
    const qreal opacity = isEnabled() ? 1.0 : 0.45;
    p.setOpacity(opacity);
    // The inset of half a pixel keeps the outline inside the widget and its edges sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor content = base;
    if (m_look == Look::filled) {
        QColor fill = base;
        if (m_hovered || isDown())
            fill = fill.darker(108);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, style::kButtonRadius, style::kButtonRadius);
        content = Qt::white;
    } else if (m_look == Look::outlined) {
        p.setPen(QPen(base, 1.2));
        p.setBrush(style::withAlpha(base, m_hovered || isDown() ? 0.12 : 0.04));
        p.drawRoundedRect(box, style::kButtonRadius, style::kButtonRadius);
    }
    const QFont font = appFont(m_look == Look::link ? 13 : style::kButtonTextSize, 700);
    const QFontMetrics metrics(font);
    const int iconSize = 18;
    const int gap = m_icon ? 8 : 0;
    const int textWidth = metrics.horizontalAdvance(text());
    const int total = textWidth + (m_icon ? iconSize + gap : 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon and text are centred as one block. At width 200 with a text of 94 and an icon, total is
    // 94 + 18 + 8 = 120 and x is 40: left to right the icon stands at 40 and the text at 66; right
    // to left the text stands at 40 and the icon at 142.
    qreal x = (width() - total) / 2.0;
    if (m_icon) {
        const QRectF iconRect(rtl ? x + textWidth + gap : x, (height() - iconSize) / 2.0, iconSize, iconSize);
        paintIcon(p, iconRect, *m_icon, content, iconSize);
        if (!rtl)
            x += iconSize + gap;
    }
    p.setFont(font);
    p.setPen(content);
    QFont drawn = font;
    drawn.setUnderline(m_look == Look::link && m_hovered);
    p.setFont(drawn);
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// A given colour fills the badge evenly; without one it gets a gradient from the theme's accent to
// a darker shade, read anew at each paint.
IconBadge::IconBadge(Icon icon, int size, qreal iconSize, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_iconSize(iconSize), m_color(color)
{
    setFixedSize(size, size);
    repaintOnThemeChange(this);
}

void IconBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (m_color) {
        p.setBrush(*m_color);
    } else {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, appColors().accent);
        gradient.setColorAt(1, appColors().accent.darker(130));
        p.setBrush(gradient);
    }
    p.setPen(Qt::NoPen);
    // The corner radius grows with the badge: a size of 40 gives 12.
    p.drawRoundedRect(box, box.width() * 0.3, box.width() * 0.3);
    paintIcon(p, box, m_icon, Qt::white, m_iconSize);
}

// The field is created without a parent, so the caller has to put it into a layout or otherwise
// take ownership.
DecoratedTextField* labeledField(const QString& label, const QString& hint, Icon icon)
{
    auto* field = new DecoratedTextField(fieldDecoration(label, icon));
    field->setHint(hint);
    return field;
}

void showFormError(const QString& message)
{
    showToast(message, ToastType::error);
}

} // namespace orvex
