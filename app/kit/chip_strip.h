#pragma once

#include <QScrollArea>

class QWheelEvent;

namespace orvex {

// A row of chips wider than the screen: it shows no scroll bar, scrolls sideways with the wheel and
// is as high as its chips.
class ChipStrip final : public QScrollArea
{
    Q_OBJECT
public:
    explicit ChipStrip(QWidget* content, QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace orvex
