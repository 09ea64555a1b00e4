#pragma once

#include "app/kit/painters/badge_painters.h"

#include <QWidget>

namespace orvex {

// The small "PDF" document badge of the debts screen's options button, the reports entry of the
// options sheet and the report buttons: a red page 0.8 x size wide and size high with "PDF"
// across it, white and left to right.
class PdfBadge final : public QWidget
{
    Q_OBJECT
public:
    explicit PdfBadge(qreal size, bool outlined, QWidget* parent = nullptr);

    void setOutlined(bool outlined);
    bool isOutlined() const { return m_page.outlined; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
    PdfFileBadgePainter m_page;
};

} // namespace orvex
