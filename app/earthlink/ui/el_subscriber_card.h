#pragma once

// The card of one EarthLink subscriber in the list, painted in one pass (no widgets of its own), so
// that a list of twenty thousand draws only the few cards in view: the status dot, the name, the
// user id, the plan and debt chips, the expiry box with its countdown and the options button.

#include "app/base/enums.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_records.h"
#include "app/nano/ui/nano_signal_badge.h"

#include <QDateTime>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;

namespace orvex {

struct ElSubscriberCardData
{
    const ElSubscriber* subscriber = nullptr;
    ElStanding standing = ElStanding::active;
    ElConn conn = ElConn::offline;
    QString debtText; // "" without a debt
    QString language;
    QDateTime now;
    bool rightToLeft = false;
    bool pressed = false;
    // What the Nano badge shows; none: the card has no badge.
    std::optional<NanoTileContent> nano;
};

namespace elcard {
// The card's height and the gap under it.
inline constexpr int kHeight = 112;
inline constexpr int kGap = 8;
inline constexpr int kSidePadding = 14;
inline constexpr int kRadius = 18;

// The card inside its row (the gap and side margins taken off).
QRect cardRect(const QRect& row);
// The options button in the card's top end corner.
QRect optionsRect(const QRect& card, bool rightToLeft);
// The Nano badge in the card's bottom end corner.
QRect nanoRect(const QRect& card, bool rightToLeft);

void paint(QPainter& painter, const QRect& row, const ElSubscriberCardData& data);
} // namespace elcard

} // namespace orvex
