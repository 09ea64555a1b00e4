/*
 * Maps filters, standings and dots to theme colours and icons through plain switches. The palette
 * is read on each call, so a caller that keeps a colour must ask again after a theme change. The
 * switches have no default branch, so a compiler that checks enum switches can point out a newly
 * added value here.
 */
#include "app/earthlink/ui/el_list_style.h"

#include "app/earthlink/el_enums.h"
#include "app/kit/app_theme.h"
#include "app/kit/panel_cards.h"

namespace orvex {

QColor elFilterColor(ElUsersFilter filter)
{
    const AppColors& c = appColors();
    switch (filter) {
    case ElUsersFilter::all:
    case ElUsersFilter::active:
        // "all" and "active" share the accent colour here; their icons differ, so the two lists
        // can still be told apart.
        return c.accent;
    case ElUsersFilter::online:
        return c.success;
    case ElUsersFilter::offline:
    case ElUsersFilter::disabled:
        return c.secondaryText;
    case ElUsersFilter::soon:
        return c.amber;
    case ElUsersFilter::recent:
    case ElUsersFilter::expired:
        return c.error;
    }
    // Reached only by a value outside the cases above, such as a number cast to the enum.
    return c.accent;
}

Icon elFilterIcon(ElUsersFilter filter)
{
    switch (filter) {
    case ElUsersFilter::all:
        return Icon::people;
    case ElUsersFilter::online:
        return Icon::wifi;
    case ElUsersFilter::offline:
        return Icon::wifiOff;
    case ElUsersFilter::active:
        return Icon::checkCircle;
    case ElUsersFilter::soon:
        return Icon::hourglassEmpty;
    case ElUsersFilter::recent:
        return Icon::history;
    case ElUsersFilter::expired:
        return Icon::eventBusy;
    case ElUsersFilter::disabled:
        return Icon::cancel;
    }
    return Icon::people;
}

QColor elStandingColor(ElStanding standing)
{
    const AppColors& c = appColors();
    switch (standing) {
    case ElStanding::online:
        return c.success;
    case ElStanding::active:
        return c.accent;
    case ElStanding::soon:
        return c.amber;
    case ElStanding::expired:
        return c.error;
    case ElStanding::disabled:
        return faintTextColor();
    }
    return c.accent;
}

QColor elDotColor(ElDot dot)
{
    const AppColors& c = appColors();
    switch (dot) {
    case ElDot::green:
        return c.success;
    case ElDot::grey:
        return c.secondaryText;
    case ElDot::red:
        return c.error;
    case ElDot::nearBlack:
        // A fixed colour, not a palette entry, so it is the same in the light and dark themes.
        return elNearBlack();
    }
    return c.secondaryText;
}

} // namespace orvex
