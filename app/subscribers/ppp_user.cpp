/*
 * Holds the rules for subscriber profiles and for the debt entry proposed in a reply. The profile
 * functions compare names exactly, except where they trim or fold case themselves.
 */
#include "app/subscribers/ppp_user.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

std::optional<DebtDraft> parsePaymentModalData(const JsonValue* value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const JsonObject& m = value->get_object();
    DebtDraft d;
    d.username = textOf(member(m, "username"));
    d.monthKey = textOf(member(m, "month_key"));
    d.routerId = textOf(member(m, "router_id"));
    // The three identifying fields are checked before the rest is read, so a draft that is
    // returned has them all.
    if (d.username.isEmpty() || d.monthKey.isEmpty() || d.routerId.isEmpty())
        return std::nullopt;
    d.name = textOr(member(m, "name"), d.username);
    d.expiration = textOf(member(m, "expiration"));
    d.price = textOf(member(m, "price"));
    d.discounted = isJsonTrue(member(m, "is_discounted"));
    return d;
}

QStringList orderProfileChoices(const QStringList& names)
{
    static const QStringList order = {u"Basic"_s, u"Light"_s, u"Economy"_s, u"Plus"_s, u"Standard"_s, u"Turbo"_s,
        u"More"_s, u"Business"_s, u"ADMIN"_s, u"default"_s};
    QStringList out;
    // Walking the fixed order rather than the input sets the sequence and drops duplicates:
    // default, Gold, Plus gives Plus, default.
    for (const QString& name : order)
        if (names.contains(name))
            out.append(name);
    return out;
}

std::optional<QString> preselectedProfile(const QStringList& names)
{
    // The first match in this order wins: Basic and Economy give Economy, whatever their order in
    // the list.
    for (const QString& name : {u"Plus"_s, u"Standard"_s, u"Economy"_s, u"Light"_s, u"Basic"_s})
        if (names.contains(name))
            return name;
    if (names.isEmpty())
        return std::nullopt;
    return names.first();
}

bool isFreeProfile(const QString& profile)
{
    const QString p = profile.trimmed();
    // Case counts here, unlike in isExpiredProfileName: " ADMIN " matches after trimming, "admin"
    // does not.
    return p == u"ADMIN" || p == u"default";
}

bool isExpiredProfileName(const QString& profile)
{
    return profile.trimmed().toLower() == u"expired";
}

} // namespace orvex
