#pragma once

#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>

namespace orvex {

// A round icon button with a hover and press tint; arrows can mirror for right to left.
class IconButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit IconButton(Icon icon, qreal iconSize = 22, QWidget* parent = nullptr);

    void setIcon(Icon icon);
    Icon icon() const { return m_icon; }
    // Invalid: the primary text colour.
    void setColor(const QColor& color);
    void setMirroredInRtl(bool mirrored);
    void setDiameter(int diameter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    qreal m_iconSize;
    QColor m_color;
    bool m_mirror = false;
};

} // namespace orvex
