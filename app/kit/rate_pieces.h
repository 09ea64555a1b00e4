#pragma once

#include "app/kit/icons.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

namespace orvex {

// A rate in Mbps as a figure and its unit: "1.50" "Gbps" from 1000, whole "Mbps" from 10, one decimal
// "Mbps" from 1, else whole "Kbps".
std::pair<QString, QString> formatRate(qreal mbps);
// How a cell writes its rate (`formatRate` unless told otherwise).
using RateFormat = std::function<std::pair<QString, QString>(qreal mbps)>;

// One rate: an icon and a label over the figure (shrunk to fit, never wrapped) and its unit.
class RateCell final : public QWidget
{
    Q_OBJECT
public:
    RateCell(Icon icon, const QColor& color, const QString& label, qreal mbps, QWidget* parent = nullptr);

    void setRate(qreal mbps);
    void setColor(const QColor& color);
    void setFormat(RateFormat format);
    // The size the figure is drawn at in the cell's width (16 or less).
    qreal figureSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {20, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_color;
    QString m_label;
    qreal m_mbps;
    RateFormat m_format;
};

// The receive and the sent cell side by side with a thin line between them.
class RateRow final : public QWidget
{
    Q_OBJECT
public:
    explicit RateRow(qreal rxMbps = 0, qreal txMbps = 0, QWidget* parent = nullptr);

    void setRates(qreal rxMbps, qreal txMbps);
    void setFormat(const RateFormat& format);
    RateCell* rxCell() const { return m_rx; }
    RateCell* txCell() const { return m_tx; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void recolour();

    RateCell* m_rx;
    RateCell* m_tx;
};

// A small pill tag with an icon and a short fact, always laid out left to right.
class MetaLine final : public QWidget
{
    Q_OBJECT
public:
    MetaLine(Icon icon, const QString& text, const QColor& color, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QString m_text;
    QColor m_color;
};

// The tappable prompt in place of the traffic chart when no device can be shown.
class TrafficPromptTile final : public QWidget
{
    Q_OBJECT
public:
    TrafficPromptTile(qreal leftInset, const QString& text, std::function<void()> onTap, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF tapArea() const;

    qreal m_leftInset;
    QString m_text;
    std::function<void()> m_onTap;
};

} // namespace orvex
