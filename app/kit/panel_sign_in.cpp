/*
 * Provides the moving and painted parts of a panel sign-in form: a submit button with a busy
 * state, a staggered entrance, a shake and a company field. Both motions work the same way: a
 * ValueAnimation runs from 0 to 1, a static function turns its value into a position, and a
 * MotionEffect draws the widget there while its layout geometry stays unchanged. The button and
 * the field hold only the state their owner sets, and paint from it. While the button is busy, the
 * mouse handlers keep clicks from getting through.
 */
#include "app/kit/panel_sign_in.h"

#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/easing.h"
#include "app/kit/icons.h"
#include "app/kit/panel_cards.h"
#include "app/kit/reduced_motion.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace orvex {

using namespace Qt::StringLiterals;
using style::withAlpha;

namespace {

constexpr std::chrono::milliseconds kEntranceTime{900};
constexpr std::chrono::milliseconds kShakeTime{460};
// Used both as the starting offset of an entrance and in MotionEffect::boundingRectFor, so a
// larger rise also enlarges the area the effect may paint.
constexpr qreal kRise = 22;

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// ---- button ----------------------------------------------------------------------------------

PanelSignInButton::PanelSignInButton(Brand brand, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_brand(brand)
{
    setText(label);
    setFixedHeight(54);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_shadow = new ShadowCaster(this);
    // colors() depends on m_brand, which the initializer list has already set. The shadow takes
    // the gradient's first colour and the button's own corner radius of 15.
    m_shadow->setShadows({BoxShadow{withAlpha(colors().first(), 0.35), QPointF(0, 8), 18, 0}}, 15);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(1.0);
    // A loop count of -1 repeats the 0 to 1 run until stop() is called, so setBusy(false) has to
    // end it, or the button would keep repainting.
    m_spin.setLoopCount(-1);
    m_spin.setDuration(1400);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

PanelSignInButton::~PanelSignInButton()
{
    // m_shadow is a QPointer: if the caster has already been destroyed it is null, and deleting
    // null does nothing.
    delete m_shadow;
}

QList<QColor> PanelSignInButton::colors() const
{
    if (m_brand == Brand::earthlink)
        return {QColor(0x1C93D1), QColor(0x1270AD)};
    return {QColor(0xFF7A45), QColor(0xE05A2A)};
}

void PanelSignInButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        m_spin.start();
    else
        m_spin.stop();
    update();
}

void PanelSignInButton::setBusyText(const QString& text)
{
    if (text == m_busyText)
        return;
    m_busyText = text;
    // The busy text is drawn only in the busy state. Otherwise it is just stored for the next
    // time.
    if (m_busy)
        update();
}

void PanelSignInButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<QColor> c = colors();
    QLinearGradient shade(0, 0, width(), height());
    shade.setColorAt(0, c[0]);
    shade.setColorAt(1, c[1]);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(rect()), 15, 15);
    if (isDown() && !m_busy) {
        p.setBrush(withAlpha(Qt::white, 0.12));
        p.drawRoundedRect(QRectF(rect()), 15, 15);
    }
    const QFont font = appFont(16, 800);
    if (m_busy) {
        CircularSpinner::paintBusyRow(
            p, QRectF(rect()), m_spin.currentValue().toReal(), m_busyText, font, Qt::white, layoutDirection(), 2.4);
        return;
    }
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text());
    const qreal rowWidth = textWidth + 10 + 20;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal x0 = (width() - rowWidth) / 2;
    // The text, a 10 px gap and the 20 px arrow are centred as one row. With a width of 320 and a
    // text of 100, the row is 130 and x0 is 95: from left to right the label starts at 95 and the
    // arrow at 205; mirrored, the arrow is at 95 and the label at 125.
    const QRectF label(rtl ? x0 + 30 : x0, 0, textWidth + 1, height());
    QRectF arrow(rtl ? x0 : x0 + textWidth + 10, height() / 2.0 - 10, 20, 20);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(label, Qt::AlignCenter, text());
    p.save();
    // The icon points one way only, so right-to-left layouts flip it around its own centre to keep
    // it pointing forward.
    if (rtl) {
        p.translate(arrow.center());
        p.scale(-1, 1);
        p.translate(-arrow.center());
    }
    paintIcon(p, arrow, Icon::arrowForward, Qt::white, 20);
    p.restore();
}

void PanelSignInButton::mousePressEvent(QMouseEvent* event)
{
    if (m_busy)
        return; // no tap while the sign-in runs
    QAbstractButton::mousePressEvent(event);
}

void PanelSignInButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_busy) {
        // The button can become busy between press and release. Clearing the pressed state here
        // without calling the base class ends that press without a click.
        setDown(false);
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void PanelSignInButton::keyPressEvent(QKeyEvent* event)
{
    if (m_busy && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return))
        return;
    QAbstractButton::keyPressEvent(event);
}

// ---- motion ----------------------------------------------------------------------------------

void MotionEffect::set(QPointF offset, qreal opacity)
{
    if (offset == m_offset && opacity == m_opacity)
        return;
    m_offset = offset;
    m_opacity = opacity;
    update();
}

QRectF MotionEffect::boundingRectFor(const QRectF& rect) const
{
    // Covers every offset used here: less than 9 px sideways for the shake and up to kRise
    // downwards for the entrance. The margin is fixed, so set() needs only update() and not
    // updateBoundingRect(). A larger offset would be drawn outside the reported area.
    return rect.adjusted(-12, -2, 12, kRise + 2);
}

void MotionEffect::draw(QPainter* painter)
{
    painter->save();
    // Multiplies instead of replacing, so an opacity already set on the painter still counts.
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->translate(m_offset);
    drawSource(painter);
    painter->restore();
}

// ---- entrance --------------------------------------------------------------------------------

StaggeredEntrance::StaggeredEntrance(const std::function<QWidget*(const Wrap& wrap)>& builder, QWidget* parent)
    : QWidget(parent), m_run(new ValueAnimation(this, reducedMotion() ? 1 : 0))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The builder calls this for each part it wants animated. A widget holds one graphics effect,
    // so wrapping a part replaces an effect it already had.
    const Wrap wrap = [this](int index, QWidget* part) {
        auto* effect = new MotionEffect(part);
        part->setGraphicsEffect(effect);
        m_parts.append({index, part});
        return part;
    };
    layout->addWidget(builder(wrap));
    connect(m_run, &ValueAnimation::valueChanged, this, [this] { apply(); });
    // A new MotionEffect shows its widget in place and fully opaque. This first call puts the
    // parts at their starting state, so they don't flash before the run.
    apply();
}

qreal StaggeredEntrance::partProgress(int index, qreal t)
{
    const qreal delay = 0.18 * index;
    // Delay and span add up to 0.8, so parts 0 to 4 all finish at t = 0.8. Part 2 has a delay of
    // 0.36 and a span of 0.44, so at t = 0.58 it is halfway before easing. From part 5 on (delay
    // 0.9) the span is negative.
    const qreal span = 1 - delay - 0.2;
    // A part too late for the run shows at its end.
    const qreal d = span > 0 ? std::clamp<qreal>((t - delay) / span, 0, 1) : (t >= 1 ? 1 : 0);
    return easingCurve(Curve::easeOutCubic).valueForProgress(d);
}

qreal StaggeredEntrance::value() const
{
    return m_run->value();
}

void StaggeredEntrance::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A form that is hidden and shown again does not replay its entrance.
    if (m_started)
        return;
    m_started = true;
    if (reducedMotion())
        m_run->setValue(1);
    else
        m_run->animateTo(1, kEntranceTime);
}

void StaggeredEntrance::apply()
{
    for (const auto& [index, part] : std::as_const(m_parts)) {
        // The list holds guarded pointers, so a part deleted during the run is skipped.
        if (!part)
            continue;
        // One eased value drives both effects: at 0 the part is invisible and 22 px low, at 1 it
        // is opaque and in place.
        const qreal e = partProgress(index, m_run->value());
        if (auto* effect = qobject_cast<MotionEffect*>(part->graphicsEffect()))
            effect->set(QPointF(0, (1 - e) * kRise), e);
    }
}

// ---- shake -----------------------------------------------------------------------------------

ShakeOnChange::ShakeOnChange(QWidget* child, QWidget* parent)
    : QWidget(parent), m_child(child), m_effect(new MotionEffect(this)), m_shake(new ValueAnimation(this, 1))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // The effect sits on the child, which leaves this widget's own effect free, for example when
    // it is itself a part of a StaggeredEntrance.
    child->setGraphicsEffect(m_effect);
    connect(m_shake, &ValueAnimation::valueChanged, this, [this] { m_effect->set(QPointF(currentOffset(), 0), 1); });
}

qreal ShakeOnChange::offsetAt(qreal t)
{
    // Zero at both ends, so the child starts and stops in place. The first peak, at t = 1/12, is 9
    // * 11/12 = 8.25 px; at t = 0.25 the offset is -6.75 px.
    return std::sin(6 * std::numbers::pi * t) * 9 * (1 - t);
}

qreal ShakeOnChange::currentOffset() const
{
    return m_trigger == 0 ? 0 : offsetAt(m_shake->value());
}

void ShakeOnChange::setTrigger(int trigger)
{
    // Repeating a value does nothing, so an owner that wants another shake must pass a new number,
    // such as 2 after 1.
    if (trigger == m_trigger)
        return;
    // Stored before the animation is touched, because the valueChanged handler reads it through
    // currentOffset().
    m_trigger = trigger;
    if (trigger == 0 || reducedMotion()) {
        m_shake->setValue(1);
        m_effect->set(QPointF(0, 0), 1);
        return;
    }
    // A new value restarts the shake from its beginning.
    m_shake->setValue(0);
    m_shake->animateTo(1, kShakeTime);
}

// ---- company field ---------------------------------------------------------------------------

Sas4CompanyField::Sas4CompanyField(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The height is the sum in sizeHint(), 11 + 19 + 15 + 11 = 56, the same numbers paintEvent
    // uses for its two lines. Change them together.
    setFixedHeight(sizeHint().height());
    repaintOnThemeChange(this);
}

void Sas4CompanyField::setState(std::optional<Company> company, bool manual, bool enabled)
{
    // A company wins over the manual flag: both text lines test it first, so `manual` shows only
    // when no company is given.
    m_company = std::move(company);
    m_manual = manual;
    setEnabled(enabled); // a disabled button takes no taps
    update();
}

QString Sas4CompanyField::titleLine() const
{
    if (m_company)
        return m_company->name;
    if (m_manual)
        return pickByLanguage(u8("رابط آخر (يدوي)"), u"Another address (manual)"_s);
    return pickByLanguage(u8("اختر شركتك"), u"Pick your company"_s);
}

QString Sas4CompanyField::secondLine() const
{
    if (m_company) {
        const QUrl url(m_company->address);
        // Shows just the host, without scheme, port or path. An address typed without a scheme
        // parses as a path with no host, and is then shown whole.
        return url.isValid() && !url.host().isEmpty() ? url.host() : m_company->address;
    }
    if (m_manual)
        return pickByLanguage(u8("اكتب عنوان اللوحة في الحقل التالي"), u"Type the panel address in the next box"_s);
    return pickByLanguage(u8("أو اكتب رابط لوحة أخرى"), u"or type another panel's address"_s);
}

void Sas4CompanyField::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.inputFill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF chevron(rtl ? 14 : width() - 14 - 22, height() / 2.0 - 11, 22, 22);
    paintIcon(p, chevron, Icon::expandMore, c.secondaryText, 22);
    // Takes off both 14 px margins, the 22 px chevron and an 8 px gap: 320 leaves 262. The lower
    // bound keeps a very narrow field from giving a negative width.
    const qreal textWidth = std::max<qreal>(0, width() - 28 - 22 - 8);
    const qreal textLeft = rtl ? 14 + 22 + 8 : 14;
    // The side is already chosen from the layout direction. Without AlignAbsolute, Qt would swap
    // left and right again when the painter runs right to left.
    const int align = int(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    const QFont title = appFont(15, 700);
    p.setFont(title);
    p.setPen(isPlaceholder() ? c.secondaryText : c.text);
    p.drawText(QRectF(textLeft, 11, textWidth, 19), align,
        QFontMetricsF(title).elidedText(titleLine(), Qt::ElideRight, textWidth));
    const QFont second = appFont(11.5, 500);
    p.setFont(second);
    p.setPen(faintTextColor());
    // A company's host reads left to right at the start of the line.
    if (m_company)
        p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(QRectF(textLeft, 11 + 19, textWidth, 15), align,
        QFontMetricsF(second).elidedText(secondLine(), Qt::ElideRight, textWidth));
}

} // namespace orvex
