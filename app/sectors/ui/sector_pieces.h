#pragma once

#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace orvex {

// The card decoration of the sector tools: the card colour with a faint border, or a tint at 7 %
// with its 35 % border.
void paintSectorSurface(QPainter& painter, const QRectF& box, std::optional<QColor> tint = std::nullopt,
    std::optional<QColor> border = std::nullopt);

// A health ring: the track, the arc of the value in its health colour from the top, the value (or
// "—") in the middle.
class ScoreRing final : public QWidget
{
    Q_OBJECT
public:
    ScoreRing(std::optional<qint64> value, int size, qreal stroke, QWidget* parent = nullptr);
    void setValue(std::optional<qint64> value);
    std::optional<qint64> value() const { return m_value; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<qint64> m_value;
    int m_size;
    qreal m_stroke;
};

// A pill as wide as its content: the colour at 12 % behind, 35 % as its border, an optional icon.
class SectorBadge final : public QWidget
{
    Q_OBJECT
public:
    SectorBadge(const QString& label, const QColor& color, std::optional<Icon> icon = std::nullopt,
        bool leftToRight = false, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QColor m_color;
    std::optional<Icon> m_icon;
};

// A centred message for an empty or failed state: a large icon, the text, and "Try again" when a
// retry is given.
QWidget* sectorMessageState(
    Icon icon, const QString& message, const QColor& color, const QString& language, std::function<void()> retry = {});

} // namespace orvex
