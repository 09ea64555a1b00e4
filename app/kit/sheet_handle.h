#pragma once

#include <QWidget>

namespace orvex {

// The short rounded bar centred at the top of a bottom sheet, in the secondary text colour at 35 %;
// `height` is the room it takes, the bar standing `top` pixels down in it.
class SheetHandle final : public QWidget
{
public:
    explicit SheetHandle(int height = 14, qreal top = 4, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_top;
};

} // namespace orvex
