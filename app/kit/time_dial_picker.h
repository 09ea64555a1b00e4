#pragma once

#include <QPointF>
#include <QTime>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace orvex {

// Where a point of the clock face lands and where a value sits on it. Offsets are from the face's
// centre with y down; 0 lies straight up and the face turns clockwise, in both languages.
namespace time_dial {
// The inner ring's radius over the outer's.
inline constexpr qreal kInnerRing = 0.64;
// A 24-hour face holds 1-12 on its outer ring and 13-23 and 00 on its inner; a 12-hour face 1-12.
int hourAt(QPointF offset, qreal outerRadius, bool twentyFourHour);
int minuteAt(QPointF offset);
QPointF hourPoint(int hour, qreal outerRadius, bool twentyFourHour);
QPointF minutePoint(int minute, qreal radius);
} // namespace time_dial

class ClockFace;

// The time picker in dial mode: the hour and minute boxes over a clock face. A pick on the face
// sets the hour, then turns to the minutes; "set" gives the time, "cancel" nothing.
class TimeDialPicker final : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { hour, minute };

    TimeDialPicker(QTime initial, bool twentyFourHour, QWidget* parent = nullptr);

    QTime time() const { return m_time; }
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    bool twentyFourHour() const { return m_twentyFourHour; }

    QWidget* face() const;
    QAbstractButton* hourBox() const { return m_hourBox; }
    QAbstractButton* minuteBox() const { return m_minuteBox; }
    QAbstractButton* periodButton(bool pm) const { return pm ? m_pm : m_am; }
    QAbstractButton* setButton() const { return m_set; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    // Where a value of the current mode (hour 0-23 or minute) sits, in the face's coordinates.
    QPoint facePointOf(int value) const;

    QSize sizeHint() const override;

signals:
    void picked(QTime time);
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void touchFace(QPointF offset, qreal outerRadius);
    void setHour(int hour);
    void refresh();
    void retranslate();

    QTime m_time;
    bool m_twentyFourHour;
    Mode m_mode = Mode::hour;
    ClockFace* m_face;
    QAbstractButton* m_hourBox;
    QAbstractButton* m_minuteBox;
    QAbstractButton* m_am = nullptr;
    QAbstractButton* m_pm = nullptr;
    QAbstractButton* m_cancel;
    QAbstractButton* m_set;
    QLabel* m_caption;
};

} // namespace orvex
