/*
 * Turns touches on a round face into a time and paints that time back as boxes, ring and hand. The
 * time_dial functions convert between offsets from the face's centre and values, and both the hit
 * test and the painting go through them. ClockFace stores neither time nor mode: it reports each
 * touch through onTouch and reads the picker when it paints. TimeDialPicker owns the state, and
 * its changes end in refresh(), which brings boxes, palettes and face into line. Nothing here
 * closes the picker; picked and cancelled only report.
 */
#include "app/kit/time_dial_picker.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/formatting.h"
#include "app/kit/sheet_text_button.h"
#include "app/kit/ui_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace orvex {

namespace time_dial {

namespace {

// The step of `offset` from straight up, clockwise, in `steps` to the turn.
int stepAt(QPointF offset, int steps)
{
    // Passing x first and the negated y second swaps the usual axes, so the angle is measured from
    // straight up and grows clockwise on a screen whose y points down.
    qreal angle = std::atan2(offset.x(), -offset.y()); // 0 up, clockwise
    if (angle < 0)
        angle += 2 * std::numbers::pi;
    // Rounding picks the nearest step, and the modulo folds the last half step before the top back
    // to 0: with 12 steps, an angle of 11.8 steps rounds to 12 and becomes 0.
    return int(std::lround(angle / (2 * std::numbers::pi) * steps)) % steps;
}

QPointF pointAt(int step, int steps, qreal radius)
{
    // The inverse of stepAt: step 3 of 12 is a quarter turn, giving (radius, 0), directly right of
    // the centre.
    const qreal angle = 2 * std::numbers::pi * step / steps;
    return {radius * std::sin(angle), -radius * std::cos(angle)};
}

} // namespace

// The angle gives one of twelve steps and, on a 24-hour face, the distance picks the ring.
// Straight up reads as 12 on the outer ring and 00 on the inner, so step 0 needs its own case on
// both; step 3 gives 3 outside and 15 inside.
int hourAt(QPointF offset, qreal outerRadius, bool twentyFourHour)
{
    const int step = stepAt(offset, 12);
    const qreal distance = std::hypot(offset.x(), offset.y());
    // The border lies midway between the rings: (1 + 0.64) / 2 = 0.82 of the outer radius, about
    // 85 when that radius is 104. A 12-hour face has no inner ring, so there the distance is
    // ignored.
    const bool inner = twentyFourHour && distance < outerRadius * (1 + kInnerRing) / 2;
    if (inner)
        return step == 0 ? 0 : step + 12;
    return step == 0 ? 12 : step;
}

int minuteAt(QPointF offset)
{
    return stepAt(offset, 60);
}

QPointF hourPoint(int hour, qreal outerRadius, bool twentyFourHour)
{
    // Must agree with hourAt on which hours live inside, or the hand would point at one ring while
    // touches chose from the other. On a 12-hour face 15 falls on the outer ring at 15 % 12 = 3.
    const bool inner = twentyFourHour && (hour == 0 || hour > 12);
    return pointAt(hour % 12, 12, inner ? outerRadius * kInnerRing : outerRadius);
}

QPointF minutePoint(int minute, qreal radius)
{
    return pointAt(minute % 60, 60, radius);
}

} // namespace time_dial

namespace {

constexpr int kFaceSize = 256;
// Half the width of the handle, and also of the square each label is centred in, so a chosen label
// sits in the middle of its handle.
constexpr qreal kHandleRadius = 20;
constexpr int kPadding = 22;

// One of the two big boxes of the header (hours, minutes) or a period toggle; the chosen one wears
// the accent.
class DialBox final : public QAbstractButton
{
public:
    DialBox(int fontSize, QSize size, QWidget* parent) : QAbstractButton(parent), m_fontSize(fontSize)
    {
        // A click on a checkable button flips its checked state by itself. The click handlers all
        // end in refresh(), which sets the state again from the time and mode, so pressing the
        // chosen box leaves it chosen.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? style::withAlpha(c.accent, 0.16) : style::withAlpha(c.secondaryText, 0.10));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        p.setPen(isChecked() ? c.accent : c.text);
        p.setFont(appFont(m_fontSize, 700));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    int m_fontSize;
};

} // namespace

// The round face: the ring of hours or minutes and the hand to the chosen one.
class ClockFace final : public QWidget
{
public:
    explicit ClockFace(TimeDialPicker* picker) : QWidget(picker), m_picker(picker)
    {
        setObjectName(u"clockFace"_s);
        setFixedSize(kFaceSize, kFaceSize);
        setCursor(Qt::PointingHandCursor);
        // A clock turns clockwise in every language.
        setLayoutDirection(Qt::LeftToRight);
    }
    // Leaves room for the whole handle plus 4 pixels: 128 - 20 - 4 = 104, so a handle on the outer
    // ring reaches 124 of the face's 128.
    qreal outerRadius() const { return kFaceSize / 2.0 - kHandleRadius - 4; }
    QPointF centre() const { return {kFaceSize / 2.0, kFaceSize / 2.0}; }
    // Plain callbacks set by the picker; both are checked before use, so a face without them still
    // paints.
    std::function<void(QPointF, qreal)> onTouch;
    std::function<void()> onRelease;

protected:
    void mousePressEvent(QMouseEvent* e) override { touch(e->position()); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->buttons() & Qt::LeftButton)
            touch(e->position());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The final position has to be applied before onRelease, which may switch from hours to
        // minutes; the other way round, the point chosen as an hour would be read as a minute.
        touch(e->position());
        if (onRelease)
            onRelease();
    }

    void paintEvent(QPaintEvent*) override
    {
        const AppColors& c = appColors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c.secondaryText, 0.10));
        p.drawEllipse(QRectF(rect()));

        const bool hours = m_picker->mode() == TimeDialPicker::Mode::hour;
        const bool full = m_picker->twentyFourHour();
        const QTime time = m_picker->time();
        const qreal outer = outerRadius();
        // Computed with the same functions as the labels below, so the handle lands exactly on the
        // chosen label.
        const QPointF hand = centre()
            + (hours ? time_dial::hourPoint(time.hour(), outer, full) : time_dial::minutePoint(time.minute(), outer));
        p.setPen(QPen(c.accent, 2));
        p.drawLine(centre(), hand);
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawEllipse(centre(), 4, 4);
        p.drawEllipse(hand, kHandleRadius, kHandleRadius);

        // The labels; the one under the handle reads on the accent.
        QList<std::pair<int, QString>> labels;
        // The labels are painted after the hand and handle, because the chosen one must lie on top
        // of the accent disc.
        if (hours) {
            for (int h = 1; h <= 12; ++h)
                labels.append({h, QString::number(h)});
            if (full) {
                labels.append({0, u"00"_s});
                for (int h = 13; h <= 23; ++h)
                    labels.append({h, QString::number(h)});
            }
        } else {
            for (int m = 0; m < 60; m += 5)
                labels.append({m, twoDigits(m)});
        }
        // A 12-hour face has labels 1 to 12 only, so the stored hour is folded to match one: 15
        // becomes 3, and both 0 and 12 become 12.
        const int shownHour = full ? time.hour() : (time.hour() % 12 == 0 ? 12 : time.hour() % 12);
        for (const auto& [value, text] : std::as_const(labels)) {
            const bool inner = hours && full && (value == 0 || value > 12);
            p.setFont(appFont(inner ? 11.5 : 14, inner ? 600 : 700));
            const QPointF at
                = centre() + (hours ? time_dial::hourPoint(value, outer, full) : time_dial::minutePoint(value, outer));
            // A minute such as 7 equals no label, since they go in fives, so none is picked out
            // and the dot below marks the handle instead.
            const bool chosen = hours ? value == shownHour : value == time.minute();
            p.setPen(chosen ? c.onAccent : (inner ? c.secondaryText : c.text));
            p.drawText(QRectF(at.x() - kHandleRadius, at.y() - kHandleRadius, 2 * kHandleRadius, 2 * kHandleRadius),
                Qt::AlignCenter, text);
        }
        // A minute between the labels gets a dot in its handle.
        if (!hours && time.minute() % 5 != 0) {
            p.setBrush(c.onAccent);
            p.drawEllipse(hand, 2.5, 2.5);
        }
    }

private:
    void touch(QPointF position)
    {
        // The face hands over an offset from its centre, the form the time_dial functions expect,
        // together with the radius needed to tell the rings apart.
        if (onTouch)
            onTouch(position - centre(), outerRadius());
    }

    TimeDialPicker* m_picker;
};

// Seconds are dropped from the starting time and an invalid one becomes 00:00, so m_time is valid
// from the start. The period buttons exist only for a 12-hour picker; elsewhere a null m_am stands
// for 24-hour mode. retranslate() has to come last, as it and refresh() use the boxes, footer,
// caption and face without checking them.
TimeDialPicker::TimeDialPicker(QTime initial, bool twentyFourHour, QWidget* parent)
    : QWidget(parent),
      m_time(initial.isValid() ? QTime(initial.hour(), initial.minute()) : QTime(0, 0)),
      m_twentyFourHour(twentyFourHour)
{
    setObjectName(u"TimeDialPicker"_s);
    // Keeps the corners outside the rounded background see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding - 4, kPadding, 12);
    column->setSpacing(14);

    m_caption = new QLabel(this);
    m_caption->setFont(appFont(12, 700));
    column->addWidget(m_caption);

    // Times read left to right in both languages.
    auto* header = new QWidget(this);
    header->setLayoutDirection(Qt::LeftToRight);
    auto* boxes = new QHBoxLayout(header);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(6);
    boxes->addStretch();
    m_hourBox = new DialBox(38, {96, 72}, header);
    m_hourBox->setObjectName(u"dialHour"_s);
    auto* colon = new QLabel(u":"_s, header);
    colon->setObjectName(u"dialColon"_s);
    colon->setFont(appFont(38, 700));
    m_minuteBox = new DialBox(38, {96, 72}, header);
    m_minuteBox->setObjectName(u"dialMinute"_s);
    boxes->addWidget(m_hourBox);
    boxes->addWidget(colon);
    boxes->addWidget(m_minuteBox);
    if (!m_twentyFourHour) {
        auto* periods = new QVBoxLayout;
        periods->setSpacing(4);
        m_am = new DialBox(13, {52, 34}, header);
        m_pm = new DialBox(13, {52, 34}, header);
        m_am->setObjectName(u"dialAm"_s);
        m_pm->setObjectName(u"dialPm"_s);
        periods->addWidget(m_am);
        periods->addWidget(m_pm);
        boxes->addSpacing(6);
        boxes->addLayout(periods);
        // Both period buttons keep the position on the face and change only the half of the day:
        // AM turns 15 into 3 and 12 into 0, PM turns 3 into 15 and 0 into 12. Pressing the period
        // already chosen gives the same hour.
        connect(m_am, &QAbstractButton::clicked, this, [this] { setHour(m_time.hour() % 12); });
        connect(m_pm, &QAbstractButton::clicked, this, [this] { setHour(m_time.hour() % 12 + 12); });
    }
    boxes->addStretch();
    column->addWidget(header);

    m_face = new ClockFace(this);
    m_face->onTouch = [this](QPointF offset, qreal outer) { touchFace(offset, outer); };
    // Letting go after choosing an hour moves on to the minutes; a release in minute mode changes
    // nothing more, so the minutes can be adjusted repeatedly.
    m_face->onRelease = [this] {
        if (m_mode == Mode::hour)
            setMode(Mode::minute);
    };
    column->addWidget(m_face, 0, Qt::AlignHCenter);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(4);
    footer->addStretch();
    m_cancel = new SheetTextButton(700, false, this);
    m_set = new SheetTextButton(900, true, this);
    m_cancel->setObjectName(u"dialCancel"_s);
    m_set->setObjectName(u"dialSet"_s);
    footer->addWidget(m_cancel);
    footer->addWidget(m_set);
    column->addLayout(footer);

    connect(m_hourBox, &QAbstractButton::clicked, this, [this] { setMode(Mode::hour); });
    connect(m_minuteBox, &QAbstractButton::clicked, this, [this] { setMode(Mode::minute); });
    connect(m_cancel, &QAbstractButton::clicked, this, &TimeDialPicker::cancelled);
    connect(m_set, &QAbstractButton::clicked, this, [this] { emit picked(m_time); });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, &TimeDialPicker::retranslate);
    // The caption and colon hold colours copied into their palettes, so a new theme has to go
    // through refresh() and not just a repaint.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &TimeDialPicker::refresh);
    retranslate();
}

// Defined here because the header only declares ClockFace, and converting it to QWidget needs the
// full type.
QWidget* TimeDialPicker::face() const
{
    return m_face;
}

void TimeDialPicker::setMode(Mode mode)
{
    m_mode = mode;
    refresh();
}

// Depends on the current mode: 15 is a place on the hour ring in one and a quarter past in the
// other. On a 12-hour face 3 and 15 share a point.
QPoint TimeDialPicker::facePointOf(int value) const
{
    const QPointF offset = m_mode == Mode::hour ? time_dial::hourPoint(value, m_face->outerRadius(), m_twentyFourHour)
                                                : time_dial::minutePoint(value, m_face->outerRadius());
    return (m_face->centre() + offset).toPoint();
}

QSize TimeDialPicker::sizeHint() const
{
    // The width is fixed at 256 + 2 * 22 + 40 = 340; the height is whatever the layout asks for.
    return {kFaceSize + 2 * kPadding + 40, QWidget::sizeHint().height()};
}

void TimeDialPicker::touchFace(QPointF offset, qreal outerRadius)
{
    if (m_mode == Mode::minute) {
        m_time = QTime(m_time.hour(), time_dial::minuteAt(offset));
        refresh();
        return;
    }
    // With 14:00 set on a 12-hour face, touching 12 gives 12 % 12 + 12 = 12, noon; with 09:00 set,
    // the same touch gives 0, midnight.
    const int onFace = time_dial::hourAt(offset, outerRadius, m_twentyFourHour);
    // A 12-hour face keeps the period chosen beside it.
    setHour(m_twentyFourHour ? onFace : onFace % 12 + (m_time.hour() >= 12 ? 12 : 0));
}

// Expects 0 to 23, as QTime becomes invalid outside that range. The minute is kept.
void TimeDialPicker::setHour(int hour)
{
    m_time = QTime(hour, m_time.minute());
    refresh();
}

// Derives everything visible from m_time and m_mode. setChecked() does not emit clicked, so this
// cannot loop back into the handlers that call it.
void TimeDialPicker::refresh()
{
    const AppColors& c = appColors();
    const int hour = m_time.hour();
    m_hourBox->setText(m_twentyFourHour ? twoDigits(hour) : twoDigits(hour % 12 == 0 ? 12 : hour % 12));
    m_minuteBox->setText(twoDigits(m_time.minute()));
    m_hourBox->setChecked(m_mode == Mode::hour);
    m_minuteBox->setChecked(m_mode == Mode::minute);
    if (m_am) {
        m_am->setChecked(hour < 12);
        m_pm->setChecked(hour >= 12);
    }
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, c.secondaryText);
    m_caption->setPalette(palette);
    // The colon is not kept as a member and is found by its object name, which must stay the same
    // as in the constructor.
    if (auto* colon = findChild<QLabel*>(u"dialColon"_s)) {
        QPalette p = colon->palette();
        p.setColor(QPalette::WindowText, c.text);
        colon->setPalette(p);
    }
    update();
    m_face->update();
}

void TimeDialPicker::retranslate()
{
    m_caption->setText(translate("time"));
    m_cancel->setText(translate("cancel"));
    m_set->setText(translate("set"));
    if (m_am) {
        m_am->setText(translate("am"));
        m_pm->setText(translate("pm"));
    }
    refresh();
}

void TimeDialPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(appColors().surface);
    p.drawRoundedRect(QRectF(rect()), style::kDialogRadius, style::kDialogRadius);
}

void TimeDialPicker::keyPressEvent(QKeyEvent* event)
{
    // Enter accepts the time in either mode, as the set button does; other keys take QWidget's
    // default handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit picked(m_time);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orvex
