#pragma once

#include "app/kit/icons.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace orvex {

// The colour of a state: the accent for "open", amber for "in_progress", green for the rest.
QColor supportStatusColor(const QString& status);
Icon supportStatusIcon(const QString& status);
// The icon of a category (an unknown one as "general_inquiry").
Icon supportCategoryIcon(const QString& category);
// The category's own colour in the new-ticket sheet: green, amber, the accent.
QColor supportCategoryColor(const QString& category);

// A state's icon and text in its colour on a pill of the same colour at 14 %.
class SupportStatusChip final : public QWidget
{
    Q_OBJECT
public:
    explicit SupportStatusChip(const QString& status, QWidget* parent = nullptr);

    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_status;
};

// A support time (`formatSupportTime`), written left to right in both languages.
QLabel* supportTimeLabel(const QString& createdAt, qreal pixelSize, const QColor& color);

} // namespace orvex
