#pragma once

#include "app/debts/debts_log.h"

#include <QColor>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

namespace orvex {

class WheelColumn;

// The frame of the log filter sheets: a handle, "cancel", the title in the sheet's colour and
// "set" over a divider, and the wheels in a box 216 px high.
class PickerSheetFrame : public QWidget
{
    Q_OBJECT
public:
    PickerSheetFrame(const QColor& color, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    QHBoxLayout* bodyLayout() const { return m_body; }
    QAbstractButton* setButton() const { return m_set; }
    QAbstractButton* cancelButton() const { return m_cancel; }

signals:
    void confirmed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QLabel* m_title;
    QAbstractButton* m_cancel;
    QAbstractButton* m_set;
    QHBoxLayout* m_body;
};

// A month, optionally narrowed to a day: day, month and year wheels in reading order.
class LogMonthDaySheet final : public PickerSheetFrame
{
    Q_OBJECT
public:
    LogMonthDaySheet(
        const QString& month, const QString& day, const QStringList& months, bool showDay, QWidget* parent = nullptr);

    const LogMonthDayModel& model() const { return m_model; }
    WheelColumn* dayWheel() const { return m_dayWheel; }
    WheelColumn* monthWheel() const { return m_monthWheel; }
    WheelColumn* yearWheel() const { return m_yearWheel; }

private:
    void resetDayWheel();
    void resetMonthWheel();
    void sync();

    LogMonthDayModel m_model;
    QList<int> m_monthValues;
    WheelColumn* m_dayWheel = nullptr;
    WheelColumn* m_monthWheel;
    WheelColumn* m_yearWheel;
};

// One kind of operation, or all kinds.
class LogKindPicker final : public PickerSheetFrame
{
    Q_OBJECT
public:
    LogKindPicker(const QString& current, const QStringList& kinds, QWidget* parent = nullptr);

    QString chosenKind() const;
    WheelColumn* wheel() const { return m_wheel; }

private:
    QStringList m_options;
    WheelColumn* m_wheel;
};

// Open as modal bottom sheets; none after "cancel" or when the sheet is dismissed.
QCoro::Task<std::optional<LogMonthDayChoice>> showLogMonthDaySheet(
    QWidget* context, QString month, QString day, QStringList months, bool showDay);
QCoro::Task<std::optional<QString>> showLogKindPicker(QWidget* context, QString current, QStringList kinds);

} // namespace orvex
