#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QPainterPath;

namespace orvex {

class CircularSpinner;
class ShadowCaster;

// The VPN emblem (the round keyhole mark); greyed, it is drawn in grey by its luminance at 55 %.
class VpnEmblem final : public QWidget
{
    Q_OBJECT
public:
    explicit VpnEmblem(qreal size = 21, bool greyed = false, QWidget* parent = nullptr);

    void setGreyed(bool greyed);
    bool isGreyed() const { return m_greyed; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
    bool m_greyed;
};

// The round status icon of a panel's VPN link: tinted circle (glowing while connected), the emblem
// (greyed while switched off), a spinner while connecting and a badge dot at the top end corner.
class VpnStatusIcon final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSide = 30;

    explicit VpnStatusIcon(QWidget* parent = nullptr);

    void setState(const QColor& color, bool glowing, bool busy, bool badge, bool dimmed);
    bool isBusy() const { return m_busy; }
    bool hasBadge() const { return m_badge; }
    // Where the badge dot sits (1 outside the top edge and the end edge).
    QRectF badgeRect() const;
    QSize sizeHint() const override { return {kSide + 2, kSide + 2}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF circleRect() const;

    QColor m_color;
    bool m_glowing = false;
    bool m_busy = false;
    bool m_badge = false;
    bool m_dimmed = false;
    VpnEmblem* m_emblem;
    CircularSpinner* m_spinner;
    QPointer<ShadowCaster> m_glow;
};

// Two overlapping arrows (down in green, up in the accent) that stand for traffic use, laid out left
// to right in every language: 1.25 times as wide as high.
class TrafficUsageIcon final : public QWidget
{
    Q_OBJECT
public:
    explicit TrafficUsageIcon(qreal size = 17, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
};

// The WhatsApp mark (a speech bubble round a handset) in a 24 by 24 view box.
QPainterPath whatsAppGlyphPath();

// The WhatsApp mark in one colour.
class WhatsAppGlyph final : public QWidget
{
    Q_OBJECT
public:
    WhatsAppGlyph(qreal size, const QColor& color, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
    QColor m_color;
};

} // namespace orvex
