#pragma once

#include "app/kit/date_time_wheel_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QAbstractButton;

namespace orvex {

class WheelColumn;

// What the date and time picker is opened with.
struct DateTimePickerOptions
{
    bool dateMode = true; // false picks a time of day
    bool monthOnly = false;
    bool twentyFourHour = false; // time mode without am/pm
    bool dial = false; // time mode on a clock face instead of the wheels
    QDateTime initial;
    std::optional<QDate> first;
    std::optional<QDate> last;
};

// The content of the date and time sheet: "cancel", the picked value and "set" over the wheels.
class DateTimeWheelPicker final : public QWidget
{
    Q_OBJECT
public:
    explicit DateTimeWheelPicker(const DateTimePickerOptions& options, QWidget* parent = nullptr);

    const DateTimeWheelModel& model() const { return m_model; }
    QString headerText() const;
    QList<WheelColumn*> wheels() const { return m_columns; }
    QAbstractButton* setButton() const { return m_set; }
    QAbstractButton* cancelButton() const { return m_cancel; }

    QSize sizeHint() const override;

signals:
    void picked(const QDateTime& value);
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildWheels();
    void retranslate();

    DateTimeWheelModel m_model;
    QLabel* m_header;
    QAbstractButton* m_cancel;
    QAbstractButton* m_set;
    QHBoxLayout* m_wheelRow;
    QList<WheelColumn*> m_columns;
    QStringList m_keys;
};

// Opens the picker as a modal bottom sheet (a clock face in dial mode opens as a dialog); the picked
// value after "set", none after "cancel" or when it is dismissed.
QCoro::Task<std::optional<QDateTime>> showDateTimePicker(QWidget* context, DateTimePickerOptions options);

} // namespace orvex
