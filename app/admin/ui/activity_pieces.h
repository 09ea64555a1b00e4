#pragma once

#include "app/admin/manager_activity.h"
#include "app/kit/icons.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

class QPainter;

namespace orvex {

// A glyph of the icon font as a button's or a field's icon, `pixels` high.
QIcon glyphIcon(Icon icon, const QColor& color, int pixels);

// The colour that marks a usage class wherever a level shows.
QColor levelColour(ActivityLevel level);

// Upright bars, one a character of `codes` ('2' worked, '1' opened only, else nothing), drawn left
// to right whatever the language, from `origin`.
void paintActivityBars(QPainter& p, QPointF origin, const QString& codes, qreal barWidth, qreal barHeight, qreal gap);

// The bars as a widget: the row strip (6 x 14) and the detail sheet's 30-day chart, whose bars
// widen with the space.
class ActivityBars final : public QWidget
{
    Q_OBJECT
public:
    // A fixed bar width; 0 fits the bars to the width (between 3 and 14).
    ActivityBars(QString codes, qreal barWidth, qreal barHeight, QWidget* parent = nullptr);

    qreal barWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint().boundedTo(QSize(40, int(m_height))); }

    // The chart's bar width in `available` pixels.
    static qreal fittedBarWidth(qreal available);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_codes;
    qreal m_width;
    qreal m_height;
};

// A short bold text in its colour on a light tint of it, with a thin border.
QWidget* activityPill(const QString& text, const QColor& color, bool leftToRight = false);

} // namespace orvex
