/*
 * Builds the two sign-in controls, a text input and a submit button, whose looks follow animated
 * levels. In the input, an event filter on the editor turns focus changes into a level from 0 to
 * 1; its steps feed the shadow caster and repaint the box, which the same filter draws in place of
 * the box's own paint. In the button, one level tells how active it looks, a second cross-fades
 * label and spinner, and a third holds the press scale. Theme changes go through each control's
 * refresh, which reads the colours anew.
 */
#include "app/kit/login_controls.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_style.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/easing.h"
#include "app/kit/gradient_button.h"
#include "app/kit/scramble_line.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orvex {

namespace {
constexpr qreal kLoginBoxRadius = 15;
constexpr int kLoginBoxHeight = 54;
constexpr qreal kLoginButtonRadius = 17;

QColor loginMutedColor()
{
    return appColors().secondaryText;
}
} // namespace

LoginInputField::LoginInputField(
    const QString& captionArabic, const QString& captionEnglish, Icon icon, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_focus(new ValueAnimation(this, 0))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_caption = new ScrambleLine(captionArabic, captionEnglish, loginMutedColor(), this);
    m_caption->setContentsMargins(4, 0, 4, 0);
    column->addWidget(m_caption);
    m_box = new QWidget(this);
    m_box->setFixedHeight(kLoginBoxHeight);
    auto* row = new QHBoxLayout(m_box);
    // The 48 leaves room for the icon, which is painted into the box and is no layout item.
    row->setContentsMargins(48, 0, 10, 0);
    row->setSpacing(6);
    // The editor is born with its font: a line edit lays its text out as it is made, and with an
    // inherited font that would load a font nobody sees.
    m_box->setFont(appFont(14, 500)); // as applyTextFont sets it while empty
    m_edit = new QLineEdit(m_box);
    makeBoxlessEditor(m_edit);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    column->addWidget(m_box);
    m_caster = new ShadowCaster(m_box);
    connect(m_edit, &QLineEdit::returnPressed, this, &LoginInputField::submit);
    // Typed or filled in (a remembered user name), the text has its own size from the first frame.
    connect(m_edit, &QLineEdit::textChanged, this, &LoginInputField::applyTextFont);
    connect(m_focus, &ValueAnimation::valueChanged, this, [this] {
        if (m_caster)
            m_caster->setShadows(shadows(), kLoginBoxRadius);
        m_box->update();
    });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &LoginInputField::refresh);
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, &LoginInputField::refresh);
    m_box->installEventFilter(this);
    applyDirection();
    refresh();
}

LoginInputField::~LoginInputField()
{
    delete m_caster;
}

void LoginInputField::setObscured(bool obscured)
{
    m_edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}

// Replaces the widget at the end of the row. The old one is deleted, so passing the current one
// again has to return early, or it would be destroyed and then added. Null only clears the place.
void LoginInputField::setTrailing(QWidget* trailing)
{
    if (trailing == m_trailing)
        return;
    delete m_trailing;
    m_trailing = trailing;
    if (trailing)
        static_cast<QHBoxLayout*>(m_box->layout())->addWidget(trailing, 0, Qt::AlignVCenter);
}

qreal LoginInputField::focusLevel() const
{
    return m_focus->value();
}

QList<BoxShadow> LoginInputField::shadows() const
{
    const qreal f = m_focus->value();
    if (f <= 0)
        return {};
    const qreal strength = appColors().light ? 0.30 : 0.40;
    return {{style::withAlpha(appColors().accent, strength * f), QPointF(0, 8), 20, -7}};
}

// A submit callback takes precedence and leaves the focus where it is; the next field is focused
// only without one.
void LoginInputField::submit()
{
    if (m_onSubmit)
        m_onSubmit(m_edit->text());
    else if (m_next)
        m_next->setFocus(Qt::TabFocusReason);
}

// Brings the colours up to date after a focus, theme or language change. The shadows are pushed
// here as well, since a new accent alters them while the focus level stands still.
void LoginInputField::refresh()
{
    const AppColors& c = appColors();
    m_caption->setColor(m_focused ? c.accent : loginMutedColor());
    QPalette ep = m_edit->palette();
    ep.setColor(QPalette::Text, c.text);
    ep.setColor(QPalette::PlaceholderText, loginMutedColor());
    m_edit->setPalette(ep);
    applyTextFont();
    if (m_caster)
        m_caster->setShadows(shadows(), kLoginBoxRadius);
    m_box->update();
    update();
}

bool LoginInputField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            // hasFocus decides, not the event type, and a state equal to m_focused is dropped, so
            // a repeated event does not restart the animation.
            const bool focused = m_edit->hasFocus();
            if (focused != m_focused) {
                m_focused = focused;
                m_focus->animateTo(focused ? 1 : 0, std::chrono::milliseconds(220), easingCurve(Curve::easeOutCubic));
                refresh();
            }
        }
    } else if (watched == m_box && event->type() == QEvent::Paint) {
        QPainter p(m_box);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        const qreal f = m_focus->value();
        // Inset by half of the widest border: at full focus the pen is 1 + 0.5 = 1.5 wide, and the
        // 0.75 of it outside the path would otherwise be cut off at the widget's edge.
        const QRectF box = QRectF(m_box->rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        const QColor rest = c.light ? style::withAlpha(Qt::white, 0.60) : style::withAlpha(QColor(0x1E2129), 0.60);
        const QColor tint = style::withAlpha(c.accent, c.light ? 0.04 : 0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(rest);
        p.drawRoundedRect(box, kLoginBoxRadius, kLoginBoxRadius);
        p.setBrush(style::withAlpha(tint, tint.alphaF() * f));
        p.drawRoundedRect(box, kLoginBoxRadius, kLoginBoxRadius);
        const QColor restBorder
            = c.light ? style::withAlpha(QColor(0xC9CCD3), 0.55) : style::withAlpha(Qt::white, 0.55);
        p.setPen(QPen(style::mixColors(restBorder, c.accent, f), 1 + 0.5 * f));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, kLoginBoxRadius, kLoginBoxRadius);
        // The icon grows from 20 to 21.6 about a fixed centre at 26, so it spans 16 to 36 at rest
        // and 15.2 to 36.8 in focus, short of the text at 48.
        const qreal size = 20 * (1 + 0.08 * f);
        QRectF iconRect(16 + 10 - size / 2, box.center().y() - size / 2, size, size);
        // Mirrors the icon's place: in a box 300 wide, a right edge at 36 becomes a left edge at
        // 264, which leaves the same 16 on the right.
        if (layoutDirection() == Qt::RightToLeft)
            iconRect.moveLeft(m_box->width() - iconRect.right());
        paintIcon(p, iconRect, m_icon, style::mixColors(loginMutedColor(), c.accent, f), size);
        // The box's own paint is skipped; the editor and the trailing widget are its children and
        // still paint over this.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LoginInputField::applyTextFont()
{
    // The hint is set smaller than the text.
    m_edit->setFont(m_edit->text().isEmpty() ? appFont(14, 500) : appFont(15, 600));
}

void LoginInputField::applyDirection()
{
    // The icon is painted at the start; the text follows it and starts where reading starts.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Margins are physical left and right, so they are swapped by hand. AlignAbsolute keeps Qt
    // from mirroring AlignRight back to the left when the direction is right to left.
    m_box->layout()->setContentsMargins(rtl ? 10 : 48, 0, rtl ? 48 : 10, 0);
    m_edit->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
}

void LoginInputField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        applyDirection();
    QWidget::changeEvent(event);
}

void LoginInputField::paintEvent(QPaintEvent*) { }

// ---------------------------------------------------------------------------------------------

LoginSubmitButton::LoginSubmitButton(const QString& label, QWidget* parent)
    : QAbstractButton(parent),
      m_active(new ValueAnimation(this, 0)),
      m_content(new ValueAnimation(this, 0)),
      m_scale(new ValueAnimation(this, 1))
{
    setText(label);
    setFixedHeight(52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_caster = new ShadowCaster(this);
    // Loops until stopped; its value is the spinner's phase, read in paintEvent.
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(1.0);
    m_spin.setDuration(1400);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_active, &ValueAnimation::valueChanged, this, [this] {
        if (m_caster)
            m_caster->setShadows(shadows(), kLoginButtonRadius);
    });
    connect(m_scale, &ValueAnimation::valueChanged, this, [this](qreal s) {
        if (m_caster)
            m_caster->setBoxScale(s);
    });
    // The busy flag changes only the look: a given callback runs on every tap.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A click from the keyboard does not pass through mousePressEvent, so an empty callback
        // has to be caught here too.
        if (m_onPress)
            m_onPress();
    });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { refresh(false); });
    refresh(false);
}

LoginSubmitButton::~LoginSubmitButton()
{
    delete m_caster;
}

void LoginSubmitButton::setOnPress(std::function<void()> onPress)
{
    m_onPress = std::move(onPress);
    setCursor(m_onPress ? Qt::PointingHandCursor : Qt::ArrowCursor);
    refresh(true);
}

// Swaps label and spinner and fades the glow, since isActive depends on the flag. The spin starts
// here only on a visible button; for a hidden one showEvent starts it.
void LoginSubmitButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    m_content->animateTo(
        busy ? 1 : 0, std::chrono::milliseconds(220), easingCurve(busy ? Curve::easeOutCubic : Curve::easeInCubic));
    if (busy && isVisible())
        m_spin.start();
    refresh(true);
}

qreal LoginSubmitButton::scale() const
{
    return m_scale->value();
}

qreal LoginSubmitButton::activeLevel() const
{
    return m_active->value();
}

qreal LoginSubmitButton::busyLevel() const
{
    return m_content->value();
}

// The glow follows the active level: half way in the dark theme, 0.24 * 0.5 gives an alpha of
// 0.12. At level 0 the list is empty.
QList<BoxShadow> LoginSubmitButton::shadows() const
{
    const qreal a = m_active->value();
    if (a <= 0)
        return {};
    const qreal strength = appColors().light ? 0.12 : 0.24;
    return {{style::withAlpha(appColors().accent, strength * a), QPointF(0, 12), 28, -4}};
}

// Moves the active level, at once for construction and theme changes, animated for a change of
// state. The shadows are pushed directly too, because a theme can change their colour while the
// level stays.
void LoginSubmitButton::refresh(bool animate)
{
    const qreal target = isActive() ? 1 : 0;
    if (animate)
        m_active->animateTo(target, std::chrono::milliseconds(240), easingCurve(Curve::easeOutCubic));
    else
        m_active->setValue(target);
    if (m_caster)
        m_caster->setShadows(shadows(), kLoginButtonRadius);
    update();
}

void LoginSubmitButton::mousePressEvent(QMouseEvent* event)
{
    // Without a callback the press is left to the parent and does not reach the base class, so the
    // button neither shrinks nor goes down.
    if (!m_onPress) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_scale->animateTo(0.97, std::chrono::milliseconds(140), easingCurve(Curve::easeOut));
    QAbstractButton::mousePressEvent(event);
}

void LoginSubmitButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    m_scale->animateTo(1.0, std::chrono::milliseconds(140), easingCurve(Curve::easeOut));
    // Comes last: the base class emits clicked from here, so the callback runs with the press
    // already undone, and this method touches no member after it.
    QAbstractButton::mouseReleaseEvent(event);
}

void LoginSubmitButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    if (m_busy)
        m_spin.start();
}

void LoginSubmitButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    m_spin.stop();
}

void LoginSubmitButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = m_scale->value();
    // Scales about the centre: at 0.97 a button 240 wide draws in by 3.6 on each side.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(s, s);
    p.translate(-width() / 2.0, -height() / 2.0);

    const QRectF box(rect());
    const QList<QColor> colors = accentGradientColors();
    // 0.55 when inactive, 0.775 half way, 1 when active. The gradient below needs at least two
    // colours in the list.
    const qreal opacity = 0.55 + 0.45 * m_active->value();
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, style::withAlpha(colors[0], opacity));
    gradient.setColorAt(1, style::withAlpha(colors[1], opacity));
    QPainterPath shape;
    shape.addRoundedRect(box, kLoginButtonRadius, kLoginButtonRadius);
    p.fillPath(shape, gradient);

    // At 0.3 the spinner is drawn with opacity 0.3 and the label with 0.7; at either end only one
    // of them is painted.
    const qreal busy = m_content->value();
    if (busy > 0) {
        p.setOpacity(busy);
        CircularSpinner::paintSpinner(p, QRectF(box.center().x() - 12, box.center().y() - 12, 24, 24),
            m_spin.currentValue().toReal(), Qt::white, 2.4);
    }
    if (busy < 1) {
        p.setOpacity(1 - busy);
        QFont font = appFont(16, 800);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        const QFontMetricsF fm(font);
        const qreal labelWidth = fm.horizontalAdvance(text());
        // Icon, gap and label are centred as one block. A label of 90 in a width of 240 makes 120,
        // starting at 60: left to right the icon takes 60 to 80 and the text starts at 90; right
        // to left the icon takes 160 to 180 and the text starts at 60.
        const qreal total = 20 + 10 + labelWidth;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal start = box.center().x() - total / 2;
        QRectF iconRect(rtl ? start + total - 20 : start, box.center().y() - 10, 20, 20);
        // Saved so that the mirroring below applies to the icon and not to the label.
        p.save();
        if (rtl) {
            // The arrow points the way of reading.
            p.translate(iconRect.center());
            p.scale(-1, 1);
            p.translate(-iconRect.center());
        }
        paintIcon(p, iconRect, Icon::arrowForward, Qt::white, 20);
        p.restore();
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(rtl ? start : start + 30, box.top(), labelWidth + 1, box.height()), Qt::AlignCenter, text());
    }
}

} // namespace orvex
