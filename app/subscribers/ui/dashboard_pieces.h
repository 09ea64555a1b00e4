#pragma once

#include "app/kit/icons.h"
#include "app/subscribers/reseller_dashboard.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace orvex {

// One tappable counter line of the statistics card: icon, title and subtitle, the count and a
// chevron in the reading direction; all but the last row carry a hairline under them.
class CounterRow final : public QAbstractButton
{
    Q_OBJECT
public:
    CounterRow(Icon icon, const QString& title, const QString& subtitle, qint64 count, const QColor& color, bool last,
        QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool isLast() const { return m_last; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    QString m_title;
    QString m_subtitle;
    qint64 m_count;
    QColor m_color;
    bool m_last;
};

// A subscriber's name (or username) on a tinted chip.
QWidget* subscriberChip(const ExpiringSubscriber& item, const QColor& color);
// The text of the chip after the first five: "+" N " " "more" "...".
QString moreChipText(qsizetype total);

// A card of expiring or expired subscribers: head with icon, title, count and chevron; the first
// five as chips and a chip counting the rest, or the empty text.
QWidget* subscriberListCard(const QString& title, Icon icon, const QColor& accent,
    const QList<ExpiringSubscriber>& items, const QString& emptyText, std::function<void()> onTap);

// The dashboard's panels before it has data, and its banner for a later error.
QWidget* noDataPanel(std::function<void()> onLoad);
QWidget* errorRetryPanel(const QString& message, std::function<void()> onRetry);
QWidget* inlineErrorBanner(const QString& message);

} // namespace orvex
