/*
 * Builds the bottom sheets that pick a log's month and day or its operation kind, and runs each as
 * a coroutine. A shared frame draws the sheet, its title row and an empty body; the two pickers
 * fill that body with wheels and keep the title in step with them. In the date sheet the wheels
 * write into a model and are refilled from it, so the model holds the choice and the wheels only
 * show it. Confirming closes the route with a QVariant, which the opening coroutine unpacks into a
 * typed result.
 */
#include "app/debts/ui/log_filter_sheets.h"

#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/modal_route.h"
#include "app/kit/ui_style.h"
#include "app/kit/wheel_column.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QPushButton* sheetTextButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(appFont(15, 700));
    b->setMinimumWidth(64);
    return b;
}

// Pads with a leading zero to two places, so 3 reads "03"; longer numbers are not cut.
QString twoDigits(int n)
{
    return u"%1"_s.arg(n, 2, 10, QChar(u'0'));
}

} // namespace

// The title and body layout are created without a parent; adding the title to the layout and
// setting m_body on the body widget hands both over to the sheet.
PickerSheetFrame::PickerSheetFrame(const QColor& color, QWidget* parent)
    : QWidget(parent), m_color(color), m_title(new QLabel), m_body(new QHBoxLayout)
{
    setLayoutDirection(textDirectionOf());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 14, 12, 12);
    column->setSpacing(6);
    column->addSpacing(8); // the handle
    auto* top = new QHBoxLayout;
    auto* cancel = sheetTextButton(translate("cancel"), this);
    cancel->setObjectName(u"sheetCancel"_s);
    auto* set = sheetTextButton(translate("set"), this);
    set->setObjectName(u"sheetSet"_s);
    m_cancel = cancel;
    m_set = set;
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(appFont(16, 900));
    // Ignored width keeps a long title from widening the sheet; the title gets whatever the two
    // buttons leave.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(cancel);
    top->addWidget(m_title, 1);
    top->addWidget(set);
    column->addLayout(top);
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setObjectName(u"sheetDivider"_s);
    column->addWidget(divider);
    auto* body = new QWidget(this);
    body->setFixedHeight(216);
    body->setLayout(m_body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(4);
    column->addWidget(body);
    connect(cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this); });
    // Unlike cancel, this only emits a signal: each picker must connect to confirmed and close the
    // route with its own value.
    connect(set, &QAbstractButton::clicked, this, &PickerSheetFrame::confirmed);
    // The colours are written into style sheet strings, which do not follow the theme by
    // themselves, so the same lambda runs once now and again on every theme change.
    const auto restyle = [this, cancel, set, divider] {
        const AppColors& c = appColors();
        m_title->setStyleSheet(u"color: %1;"_s.arg(m_color.name()));
        cancel->setStyleSheet(u"QPushButton { color: %1; border: none; }"_s.arg(c.secondaryText.name()));
        set->setStyleSheet(u"QPushButton { color: %1; border: none; }"_s.arg(m_color.name()));
        divider->setStyleSheet(u"background: %1;"_s.arg(c.border.name()));
    };
    restyle();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, restyle);
}

void PickerSheetFrame::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString PickerSheetFrame::title() const
{
    return m_title->text();
}

void PickerSheetFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QRectF r(rect());
    const qreal radius = style::kSheetRadius;
    QPainterPath sheet;
    // Only the top corners are rounded. The path runs one pixel past the bottom so that its
    // antialiased lower edge falls outside the widget.
    sheet.moveTo(r.left(), r.bottom() + 1);
    sheet.lineTo(r.left(), r.top() + radius);
    sheet.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    sheet.lineTo(r.right() - radius, r.top());
    sheet.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    sheet.lineTo(r.right(), r.bottom() + 1);
    sheet.closeSubpath();
    p.fillPath(sheet, c.surface);
    p.setPen(Qt::NoPen);
    p.setBrush(appColors().border);
    // The handle ends at y = 10, within the 22 pixels that the top margin and the extra spacing
    // keep free above the buttons.
    p.drawRoundedRect(QRectF(width() / 2.0 - 20, 6, 40, 4), 2, 2);
}

// --- LogMonthDaySheet ----------------------------------------------------------------------

LogMonthDaySheet::LogMonthDaySheet(
    const QString& month, const QString& day, const QStringList& months, bool showDay, QWidget* parent)
    : PickerSheetFrame(appColors().amber, parent),
      m_model(month, day, months, showDay, appClock().now().date()),
      m_monthWheel(new WheelColumn),
      m_yearWheel(new WheelColumn)
{
    const QColor amber = appColors().amber;
    if (showDay) {
        m_dayWheel = new WheelColumn;
        m_dayWheel->setObjectName(u"dayWheel"_s);
        m_dayWheel->setAccent(amber);
        bodyLayout()->addWidget(m_dayWheel, 4);
        resetDayWheel();
        // The row index is the day itself, because row 0 is "all days" and row 5 is day 5.
        connect(m_dayWheel, &WheelColumn::indexChanged, this, [this](int index) {
            m_model.setDay(index);
            sync();
        });
    }
    m_monthWheel->setObjectName(u"monthWheel"_s);
    m_yearWheel->setObjectName(u"yearWheel"_s);
    m_monthWheel->setAccent(amber);
    m_yearWheel->setAccent(amber);
    bodyLayout()->addWidget(m_monthWheel, 3);
    bodyLayout()->addWidget(m_yearWheel, 3);
    // Must also run before the first turn of the wheel, since the month handler looks its row up
    // in m_monthValues.
    resetMonthWheel();
    QStringList years;
    for (int y : m_model.years())
        years.append(QString::number(y));
    // indexOf gives -1 for a year that is not listed, which becomes the first row.
    m_yearWheel->reset(years, std::max<qsizetype>(0, m_model.years().indexOf(m_model.year())));
    connect(m_monthWheel, &WheelColumn::indexChanged, this, [this](int index) {
        if (index < 0 || index >= m_monthValues.size())
            return;
        m_model.setMonth(m_monthValues[index]);
        // The day wheel starts afresh for every month (its length and today's mark change).
        if (m_dayWheel)
            resetDayWheel();
        sync();
    });
    connect(m_yearWheel, &WheelColumn::indexChanged, this, [this](int index) {
        if (index < 0 || index >= m_model.years().size())
            return;
        // The order matters: the months on offer depend on the year and the number of days on
        // both, so the model changes first, then the month wheel, then the day wheel.
        m_model.setYear(m_model.years()[index]);
        resetMonthWheel();
        if (m_dayWheel)
            resetDayWheel();
        sync();
    });
    // The result is always two strings, month then day, the form showLogMonthDaySheet checks for.
    connect(this, &PickerSheetFrame::confirmed, this, [this] {
        closeRoute(this, QVariant::fromValue(QStringList{m_model.choice().month, m_model.choice().day}));
    });
    sync();
}

void LogMonthDaySheet::resetDayWheel()
{
    QStringList days{translate("op_log_all_days")};
    const int count = LogMonthDayModel::daysInMonth(m_model.year(), m_model.month());
    for (int d = 1; d <= count; ++d)
        days.append(QString::number(d));
    // The clamp keeps the row inside the new month: a day of 31 in a 30-day month lands on row 30.
    m_dayWheel->reset(days, std::clamp(m_model.day(), 0, count));
    m_dayWheel->setMarkedIndex(m_model.todayIndex());
}

void LogMonthDaySheet::resetMonthWheel()
{
    // Maps wheel rows to month numbers, as the list need not start at January: with months 3, 4
    // and 5, row 0 means 3.
    m_monthValues = m_model.availableMonths(m_model.year());
    QStringList labels;
    for (int m : std::as_const(m_monthValues))
        labels.append(twoDigits(m));
    m_monthWheel->reset(labels, std::max<qsizetype>(0, m_monthValues.indexOf(m_model.month())));
}

void LogMonthDaySheet::sync()
{
    setTitle(m_model.title());
}

// --- LogKindPicker -------------------------------------------------------------------------

LogKindPicker::LogKindPicker(const QString& current, const QStringList& kinds, QWidget* parent)
    : PickerSheetFrame(appColors().accent, parent), m_options(logKindOptions(kinds)), m_wheel(new WheelColumn)
{
    QStringList labels;
    // Labels and m_options share their order, so one wheel index serves both. The empty kind
    // stands for all types.
    for (const QString& kind : std::as_const(m_options))
        labels.append(kind.isEmpty() ? translate("op_log_all_types") : translate(u"op_log_"_s + kind));
    m_wheel->setObjectName(u"kindWheel"_s);
    m_wheel->setFontSize(17);
    m_wheel->reset(labels, logKindStartIndex(current, kinds));
    bodyLayout()->addWidget(m_wheel, 1);
    const auto sync = [this, labels] { setTitle(labels.value(m_wheel->currentIndex())); };
    connect(m_wheel, &WheelColumn::indexChanged, this, sync);
    connect(this, &PickerSheetFrame::confirmed, this, [this] { closeRoute(this, QVariant(chosenKind())); });
    sync();
}

QString LogKindPicker::chosenKind() const
{
    // An index outside the list yields an empty string, which reads as all types.
    return m_options.value(m_wheel->currentIndex());
}

// --- opening -------------------------------------------------------------------------------

QCoro::Task<std::optional<LogMonthDayChoice>> showLogMonthDaySheet(
    QWidget* context, QString month, QString day, QStringList months, bool showDay)
{
    auto* sheet = new LogMonthDaySheet(month, day, months, showDay);
    auto shown = showModalBottomSheet(context, sheet);
    const std::optional<QVariant> result = co_await shown;
    if (!result)
        co_return std::nullopt;
    // A value that does not convert to a string list gives an empty one, so it ends as no choice.
    const QStringList parts = result->toStringList();
    if (parts.size() != 2)
        co_return std::nullopt;
    co_return LogMonthDayChoice{parts[0], parts[1]};
}

// The strings are taken by value so that the coroutine owns its copies while suspended. An empty
// optional means no choice was made, whereas an empty string is a real answer: all types. Callers
// must keep the two apart.
QCoro::Task<std::optional<QString>> showLogKindPicker(QWidget* context, QString current, QStringList kinds)
{
    auto* sheet = new LogKindPicker(current, kinds);
    auto shown = showModalBottomSheet(context, sheet);
    const std::optional<QVariant> result = co_await shown;
    if (!result)
        co_return std::nullopt;
    co_return result->toString();
}

} // namespace orvex
