#pragma once

#include "app/subscribers/subscriber_actions.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace orvex {

class ElidedLabel;

// The state word of a subscriber and its colour family.
struct StatePill
{
    enum class Tone { green, grey, red };
    QString key; // "online", "offline", "disabled", "expired"
    Tone tone = Tone::grey;
    bool operator==(const StatePill&) const = default;
};

// Disabled, then expired, then offline, else online.
StatePill statePillOf(const SubscriberStateFlags& state);
StatePill sessionPill(bool online);

// A round avatar with the initials, the display name, the user name and a state pill.
class SubscriberHeader final : public QWidget
{
    Q_OBJECT
public:
    SubscriberHeader(
        const QString& subscriberName, const QString& username, const StatePill& pill, QWidget* parent = nullptr);
    void setPill(const StatePill& pill);
    StatePill pill() const { return m_pill; }

private:
    QColor toneColor() const;

    StatePill m_pill;
    QLabel* m_pillLabel = nullptr;
};

} // namespace orvex
