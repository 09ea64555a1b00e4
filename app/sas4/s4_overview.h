#pragma once

// The panel's overview of one subscriber ("user/overview/<id>"), read for his page, and the
// labelled rows the page shows of it.

#include "app/base/json.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace orvex {

class Sas4Client;

// The answer's "data" object, an empty one when it is missing or no object. Panel failures are
// thrown as Sas4Error.
QCoro::Task<JsonObject> fetchSas4SubscriberOverview(std::shared_ptr<Sas4Client> client, qint64 id);

struct Sas4OverviewRow
{
    QString key;
    QString label;
    QString value;
};
// Every member with a value to show, in the answer's order, the members of an object one level
// down under their own names; empty texts, nulls and lists are left out. Labels in `language`.
QList<Sas4OverviewRow> sas4OverviewRows(const JsonObject& overview, const QString& language);

} // namespace orvex
