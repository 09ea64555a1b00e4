#pragma once

#include "app/base/json.h"

#include <QString>

namespace orvex {

// How the subscribers list is ordered and what its cards show; kept per signed-in user.
struct PppListViewOptions
{
    enum class ExpSort { none, asc, desc };

    ExpSort expSort = ExpSort::none;
    bool hideFree = false;
    bool sortByProfile = false;
    bool showNotes = false;

    // Any option away from its default: the tune button then shows it.
    bool isActive() const { return expSort != ExpSort::none || hideFree || sortByProfile || showNotes; }

    // Unknown orders read as none; a flag only from the JSON boolean true.
    static PppListViewOptions fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const PppListViewOptions&) const = default;
};

// "ppp_list_prefs_" and the user name, "ppp_list_prefs__guest" without one.
QString pppListPrefsKey(const QString& username);

namespace storekeys {
// The field the list's search box matches: "all", "name", "username", "phone" or "note".
inline constexpr const char* pppSearchMode = "ppp_search_mode";
} // namespace storekeys

} // namespace orvex
