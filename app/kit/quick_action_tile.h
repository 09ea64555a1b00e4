#pragma once

#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>

namespace orvex {

// One quick action: a rounded row tinted with its colour, the icon in a tinted box, the label in
// the colour and a forward chevron (mirrored right to left).
class QuickActionTile final : public QAbstractButton
{
    Q_OBJECT
public:
    QuickActionTile(Icon icon, const QString& label, const QColor& color, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QColor m_color;
};

} // namespace orvex
