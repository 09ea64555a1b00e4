#pragma once

#include "app/debts/debt_sort_mode.h"
#include "app/debts/debt_subscriber.h"
#include "app/debts/debts_snapshot.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

namespace orvex {

// What the debts area shows of the current router: its debtors with their totals, the list's search
// and sort, the operations that run, the add-debt search and the collection requests waiting. Held
// by the area's notifier and replaced whole on every change, as the session's state is.
struct DebtsState
{
    QList<Debtor> debts;
    DebtsSummary summary;
    bool loading = false;
    bool refreshing = false;
    QString query;
    SortMode sortMode = SortMode::debtDesc;
    // The keys of the debt operations that run (`debtkeys::`).
    QSet<QString> busyKeys;
    // The add-debt search.
    QList<DebtSubscriber> subscribers;
    bool subscribersLoading = false;
    QString subscribersQuery;
    qint64 pendingCollections = 0;
    QMap<QString, qint64> pendingByUser;
};

} // namespace orvex
