#pragma once

#include "app/kit/value_animation.h"

#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>

class QAbstractButton;

namespace orvex {

// Segments on one rounded track; the chosen one's accent slides over to a newly chosen one.
class SegmentedSwitch final : public QWidget
{
    Q_OBJECT
public:
    SegmentedSwitch(const QStringList& values, const QStringList& labels, const QString& selected,
        std::chrono::milliseconds slide, QWidget* parent = nullptr);

    QString selected() const { return m_selected; }
    // Moves the accent to `value` over the slide's time; an unknown value is ignored.
    void setSelected(const QString& value);
    QAbstractButton* segment(const QString& value) const;
    // Where the accent stands, in segments from the first (fractions while it slides).
    qreal accentPosition() const { return m_slide.value(); }
    const ValueAnimation& slide() const { return m_slide; }

    QSize sizeHint() const override;

signals:
    // A tap chose another segment.
    void chosen(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF segmentRect(qreal position) const;

    QStringList m_values;
    QString m_selected;
    QList<QAbstractButton*> m_segments;
    std::chrono::milliseconds m_duration;
    ValueAnimation m_slide;
};

} // namespace orvex
