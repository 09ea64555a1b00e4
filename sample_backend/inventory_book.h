#pragma once

#include "sample_backend/json_text.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

namespace orvex::sample {

class World;

// One subscriber billed in an inventory month.
struct InventoryRow
{
    QString username;
    QString displayName;
    QString profile;
    QString phone;
    qint64 amountFull = 0;
    qint64 basePriceFull = 0;
    bool paid = false;
    bool discounted = false;
    QString activationDate; // "yyyy-MM-dd HH:mm:ss", or empty when unknown
};

// One recorded debt operation of the debts log.
struct DebtLogRow
{
    qint64 id = 0;
    qint64 routerId = 0;
    QString opType;
    QString username;
    QString name;
    QString profile;
    QString previousProfile;
    QString previousExpiry;
    QString newExpiry;
    int metaDays = 0;
    double amount = 0;
    QString note;
    QString source; // "app" or "web"
    QString by;
    QString byRole; // "manager" or "collector"
    QString metaMonth;
    qint64 metaRemainingFull = -1; // none when negative
    QString createdAt;
};

// The monthly inventories, the plans' debt prices and the debts log: seeded on first use from
// the world's subscribers and day, so every start gives the same book.
struct InventoryBook
{
    bool inventorySeeded = false;
    bool logSeeded = false;
    bool operationsSeeded = false;
    // router id -> month key -> the month's rows in billing order
    QHash<qint64, QMap<QString, QList<InventoryRow>>> months;
    // router id (0: the account's prices when no router is named) -> plan -> custom price in thousands
    QHash<qint64, QHash<QString, qint64>> customPrices;
    QList<DebtLogRow> log; // newest first
    QList<DebtLogRow> operations; // the agent tools' log of subscriber operations, newest first
};

// The world's book with its inventory seeded.
InventoryBook& inventoryBookOf(World& world);

} // namespace orvex::sample
