#pragma once

#include "app/kit/paint_cache.h"
#include "app/subscribers/subscriber_card_model.h"
#include "app/subscribers/subscriber_format.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

namespace orvex {

// The round status light of a subscriber's card.
class SubscriberStatusDot final : public QWidget
{
    Q_OBJECT
public:
    explicit SubscriberStatusDot(CardDot dot = CardDot::grey, QWidget* parent = nullptr);
    void setDot(CardDot dot);
    CardDot dot() const { return m_dot; }
    QColor color() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CardDot m_dot;
    PaintCache m_cache;
};

// A small rounded, tinted box holding a bold text in a colour: the plan, the debt.
class SubscriberCardBadge final : public QWidget
{
    Q_OBJECT
public:
    explicit SubscriberCardBadge(const QString& text = {}, const QColor& color = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    void setColor(const QColor& color);
    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
    PaintCache m_cache;
};

// "Remaining 2 days and 3 hours": the prefix bold in the colour, the numbers heavy in the colour,
// the words between them muted; at most two lines, centred.
class ExpiryCountdownLabel final : public QLabel
{
    Q_OBJECT
public:
    explicit ExpiryCountdownLabel(QWidget* parent = nullptr);
    void setCountdown(const ExpiryCountdown& countdown, const QColor& color);
    ExpiryCountdown countdown() const { return m_countdown; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ExpiryCountdown m_countdown;
    QColor m_color;
};

} // namespace orvex
