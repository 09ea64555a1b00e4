#pragma once

#include <QAbstractButton>

namespace orvex {

// The flat text buttons of the pickers' headers and footers: the accent one confirms.
class SheetTextButton final : public QAbstractButton
{
    Q_OBJECT
public:
    SheetTextButton(int weight, bool accent, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_weight;
    bool m_accent;
};

} // namespace orvex
