/*
 * Holds the choices and the display rules of the collectors' card and builds the fields its
 * operations send. take puts in the saved state, lower and raise move the unsaved limit, and
 * configChanged compares the two.
 */
#include "app/admin/manager_collectors.h"

using namespace Qt::StringLiterals;

namespace orvex {

void ManagerCollectorsCard::take(const CollectorsOverview& received)
{
    overview = received;
    enabledChoice = received.enabled;
    limitChoice = received.limit;
}

void ManagerCollectorsCard::lower()
{
    // Repeats the button's own condition, so a stray call cannot pass the bounds or act while
    // busy.
    if (canLower())
        --limitChoice;
}

void ManagerCollectorsCard::raise()
{
    if (canRaise())
        ++limitChoice;
}

bool ManagerCollectorsCard::configChanged() const
{
    const bool savedEnabled = overview && overview->enabled;
    const qint64 savedLimit = overview ? overview->limit : 0;
    return enabledChoice != savedEnabled || limitChoice != savedLimit;
}

ManagerCollectorsCard::AddArea ManagerCollectorsCard::addArea() const
{
    if (!overview || !overview->enabled)
        return AddArea::none;
    // An open form stays even when the limit is reached.
    if (addFormShown)
        return AddArea::form;
    // Measured against the unsaved choice: three collectors at a choice of 3 are full, and raising
    // it to 4 offers adding.
    return qint64(overview->collectors.size()) >= limitChoice ? AddArea::full : AddArea::add;
}

QList<std::pair<QString, QString>> collectorsConfigFields(bool enabled, qint64 limit)
{
    return {{u"enabled"_s, enabled ? u"1"_s : u"0"_s}, {u"limit"_s, QString::number(limit)}};
}

QList<std::pair<QString, QString>> collectorCreateFields(
    const QString& username, const QString& password, const QString& displayName, const QString& phone)
{
    // The password goes as typed; the backend decides what it accepts.
    return {{u"username"_s, username.trimmed()}, {u"password"_s, password}, {u"display_name"_s, displayName.trimmed()},
        {u"phone"_s, phone.trimmed()}};
}

QList<std::pair<QString, QString>> collectorDeleteFields(const QString& collectorId)
{
    return {{u"collector_id"_s, collectorId}};
}

} // namespace orvex
