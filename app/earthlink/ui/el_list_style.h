#pragma once

// The colours and icons of the EarthLink subscriber screens: each ready-made list, each standing and
// the card's dot.

#include "app/base/enums.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_subscriber_texts.h"
#include "app/kit/icons.h"

#include <QColor>

namespace orvex {

QColor elFilterColor(ElUsersFilter filter);
Icon elFilterIcon(ElUsersFilter filter);
QColor elStandingColor(ElStanding standing);
QColor elDotColor(ElDot dot);
// The dot of a connected expired subscriber and of one without internet.
inline QColor elNearBlack()
{
    return QColor(0x02, 0x06, 0x17);
}

} // namespace orvex
