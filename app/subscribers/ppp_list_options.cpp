/*
 * Converts the subscribers list's view options to and from JSON and builds the per-user key they
 * are kept under. The words toJson writes for the order must stay the ones fromJson compares with.
 */
#include "app/subscribers/ppp_list_options.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

PppListViewOptions PppListViewOptions::fromJson(const JsonObject& j)
{
    PppListViewOptions o;
    const QString sort = textOf(member(j, "exp_sort"));
    o.expSort = sort == u"asc" ? ExpSort::asc : sort == u"desc" ? ExpSort::desc : ExpSort::none;
    o.hideFree = isJsonTrue(member(j, "hide_free"));
    o.sortByProfile = isJsonTrue(member(j, "sort_by_profile"));
    o.showNotes = isJsonTrue(member(j, "show_notes"));
    return o;
}

JsonObject PppListViewOptions::toJson() const
{
    JsonObject o;
    // "none" has no comparison of its own in fromJson; it comes back through the fallback for
    // unknown words.
    setText(o, "exp_sort", expSort == ExpSort::asc ? u"asc"_s : expSort == ExpSort::desc ? u"desc"_s : u"none"_s);
    o["hide_free"] = hideFree;
    o["sort_by_profile"] = sortByProfile;
    o["show_notes"] = showNotes;
    return o;
}

QString pppListPrefsKey(const QString& username)
{
    return u"ppp_list_prefs_"_s + (username.isEmpty() ? u"_guest"_s : username);
}

} // namespace orvex
