/*
 * Shows the date or time choice as a row of turning columns on a bottom sheet and returns the
 * result through an awaitable function. The model owns the choice: a turned column reports its
 * index, the model adjusts, and rebuildWheels() brings the other columns and the header in line
 * with it. The widget only emits picked() or cancelled(); showDateTimePicker() connects these to
 * closeRoute() and reads the value back. For a time of day the same function can open a dial
 * instead.
 */
#include "app/kit/date_time_wheel_picker.h"

#include "app/base/clock.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/modal_route.h"
#include "app/kit/sheet_text_button.h"
#include "app/kit/time_dial_picker.h"
#include "app/kit/ui_style.h"
#include "app/kit/wheel_column.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orvex {

namespace {
constexpr qreal kSheetRadius = 24;
constexpr int kWheelRowHeight = 216;

} // namespace

DateTimeWheelPicker::DateTimeWheelPicker(const DateTimePickerOptions& options, QWidget* parent)
    : QWidget(parent),
      m_model(
          DateTimeWheelModel::start(options.dateMode, options.monthOnly, options.initial, options.first, options.last))
{
    // Done before retranslate(), which builds the columns from the model; the option has no
    // meaning in date mode.
    m_model.setTwentyFourHour(!options.dateMode && options.twentyFourHour);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 14);
    column->setSpacing(0);
    column->addSpacing(4 + 12); // the grab handle is painted here

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_cancel = new SheetTextButton(700, false, this);
    m_set = new SheetTextButton(900, true, this);
    m_header = new QLabel(this);
    m_header->setTextFormat(Qt::PlainText);
    m_header->setAlignment(Qt::AlignCenter);
    m_header->setFont(appFont(15, 900));
    // Dates and times read left to right in both languages.
    m_header->setLayoutDirection(Qt::LeftToRight);
    header->addWidget(m_cancel);
    header->addWidget(m_header, 1);
    header->addWidget(m_set);
    column->addLayout(header);
    column->addSpacing(8);
    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);
    column->addSpacing(8);

    auto* wheels = new QWidget(this);
    // The model numbers its columns from left to right, so the row must not mirror under a
    // right-to-left language.
    wheels->setLayoutDirection(Qt::LeftToRight);
    wheels->setFixedHeight(kWheelRowHeight);
    m_wheelRow = new QHBoxLayout(wheels);
    m_wheelRow->setContentsMargins(0, 0, 0, 0);
    m_wheelRow->setSpacing(6);
    column->addWidget(wheels);

    connect(m_cancel, &QAbstractButton::clicked, this, &DateTimeWheelPicker::cancelled);
    connect(m_set, &QAbstractButton::clicked, this, [this] { emit picked(m_model.result()); });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, &DateTimeWheelPicker::retranslate);
    auto recolour = [this, divider] {
        QPalette p = m_header->palette();
        p.setColor(QPalette::WindowText, appColors().accent);
        m_header->setPalette(p);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(appColors().border.name(QColor::HexArgb)));
        update();
    };
    recolour();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, recolour);
    // Comes last, since it also fills the header and the wheel row made above.
    retranslate();
}

QString DateTimeWheelPicker::headerText() const
{
    return m_model.headerText(translate("am"), translate("pm"));
}

void DateTimeWheelPicker::retranslate()
{
    m_cancel->setText(translate("cancel"));
    m_set->setText(translate("set"));
    // A new text can need another width, so the layout is told to ask again.
    m_cancel->updateGeometry();
    m_set->updateGeometry();
    // The am/pm column's key contains its text, so a new language resets that column while the
    // number columns keep their keys.
    rebuildWheels();
}

void DateTimeWheelPicker::rebuildWheels()
{
    const QList<DateTimeWheelModel::Wheel> wheels = m_model.wheels(translate("am"), translate("pm"));
    // Keep the wheel the user is turning; build afresh only those whose key changed.
    while (m_columns.size() > wheels.size()) {
        delete m_columns.takeLast();
        m_keys.removeLast();
    }
    for (qsizetype i = 0; i < wheels.size(); ++i) {
        const DateTimeWheelModel::Wheel& w = wheels.at(i);
        // m_columns and m_keys grow and shrink together: entry i of both belongs to wheel i of the
        // model.
        if (i == m_columns.size()) {
            auto* column = new WheelColumn(w.values, w.index);
            const int position = int(i);
            // Turning a column does not change its own key: the month alters the key of the day,
            // the year those of month and day. The rebuild therefore leaves the column that called
            // it alone.
            connect(column, &WheelColumn::indexChanged, this, [this, position](int index) {
                m_model.setWheelIndex(position, index);
                rebuildWheels();
            });
            m_wheelRow->addWidget(column, 1);
            m_columns.append(column);
            m_keys.append(w.key);
        } else if (m_keys.at(i) != w.key) {
            // From 31 January 2023 to February the key goes from day_2023_1 to day_2023_2, and the
            // column restarts with 28 values at index 27.
            m_columns.at(i)->reset(w.values, w.index);
            m_keys[i] = w.key;
        }
    }
    m_header->setText(headerText());
}

QSize DateTimeWheelPicker::sizeHint() const
{
    return {420, QWidget::sizeHint().height()};
}

void DateTimeWheelPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QRectF r(rect());
    QPainterPath sheet;
    // Runs one past the bottom so that the lower edge lies outside the widget and only the top
    // corners are round.
    sheet.moveTo(r.left(), r.bottom() + 1);
    sheet.lineTo(r.left(), r.top() + kSheetRadius);
    sheet.arcTo(QRectF(r.left(), r.top(), 2 * kSheetRadius, 2 * kSheetRadius), 180, -90);
    sheet.lineTo(r.right() - kSheetRadius, r.top());
    sheet.arcTo(QRectF(r.right() - 2 * kSheetRadius, r.top(), 2 * kSheetRadius, 2 * kSheetRadius), 90, -90);
    sheet.lineTo(r.right(), r.bottom() + 1);
    sheet.closeSubpath();
    p.fillPath(sheet, c.surface);
    // A thin top border: the sheet's outline above the square bottom.
    QPainterPath top;
    // The half-pixel offset puts the pen of width 1 on whole pixels. The path stays open, so no
    // line is drawn along the bottom.
    top.moveTo(r.left() + 0.5, r.bottom());
    top.lineTo(r.left() + 0.5, r.top() + kSheetRadius);
    top.arcTo(QRectF(r.left() + 0.5, r.top() + 0.5, 2 * kSheetRadius, 2 * kSheetRadius), 180, -90);
    top.lineTo(r.right() - kSheetRadius, r.top() + 0.5);
    top.arcTo(QRectF(r.right() - 0.5 - 2 * kSheetRadius, r.top() + 0.5, 2 * kSheetRadius, 2 * kSheetRadius), 90, -90);
    top.lineTo(r.right() - 0.5, r.bottom());
    p.setPen(QPen(c.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(top);

    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(c.secondaryText, 0.35));
    // Fits the space reserved in the constructor: 10 of margin, then 4 of the 16 added before the
    // header.
    p.drawRoundedRect(QRectF(r.center().x() - 21, 10, 42, 4), 2, 2);
}

QCoro::Task<std::optional<QDateTime>> showDateTimePicker(QWidget* context, DateTimePickerOptions options)
{
    if (!options.dateMode && options.dial) {
        auto* dial = new TimeDialPicker(options.initial.time(), options.twentyFourHour);
        // The dial picks only a time, so the day comes from the initial value, or from today when
        // that has none.
        const QDate day = options.initial.date().isValid() ? options.initial.date() : appClock().now().date();
        QObject::connect(dial, &TimeDialPicker::picked, dial,
            [dial, day](QTime time) { closeRoute(dial, QVariant(QDateTime(day, time))); });
        QObject::connect(dial, &TimeDialPicker::cancelled, dial, [dial] { closeRoute(dial); });
        const std::optional<QVariant> chosen = co_await showAppDialog(context, dial);
        if (chosen && chosen->canConvert<QDateTime>())
            co_return chosen->toDateTime();
        co_return std::nullopt;
    }
    auto* picker = new DateTimeWheelPicker(options);
    QObject::connect(picker, &DateTimeWheelPicker::picked, picker,
        [picker](const QDateTime& value) { closeRoute(picker, QVariant(value)); });
    QObject::connect(picker, &DateTimeWheelPicker::cancelled, picker, [picker] { closeRoute(picker); });
    const std::optional<QVariant> result = co_await showModalBottomSheet(context, picker);
    // A sheet closed without a value ends as std::nullopt, the same result as the cancel button.
    if (result && result->canConvert<QDateTime>())
        co_return result->toDateTime();
    co_return std::nullopt;
}

} // namespace orvex
