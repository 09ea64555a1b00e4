#pragma once

#include "app/base/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace orvex {

// The router a debts snapshot belongs to ("el-"/"s4-" ids for panel accounts).
struct DebtsRouter
{
    QString id;
    QString name;

    static DebtsRouter fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const DebtsRouter&) const = default;
};

// Totals of a debts list: amounts in thousands (real) and whole dinars (integer), kept apart.
struct DebtsSummary
{
    qint64 debtorsCount = 0;
    double totalDebtsK = 0.0;
    qint64 totalDebtsFull = 0;

    static DebtsSummary fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const DebtsSummary&) const = default;
};

// One unpaid item of a debtor: a month of subscription or a special debt.
struct DebtItem
{
    QString type;
    std::optional<QString> id;
    std::optional<QString> note;
    std::optional<QString> monthKey;
    std::optional<QString> originalCode;
    double amountK = 0.0;
    qint64 amountFull = 0;
    std::optional<QString> dateAdded;
    std::optional<QString> activationDate;
    bool deleted = false;
    std::optional<QString> rowUsername;
    std::optional<QString> plan;
    std::optional<QString> restoredFrom;
    std::optional<QString> transferSerial;
    std::optional<QString> carriedUntil;

    static DebtItem fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const DebtItem&) const = default;
};

// One subscriber who owes something.
struct Debtor
{
    QString username;
    QString displayName;
    QString phoneNumber;
    QString profileName;
    QString note;
    double totalDebtK = 0.0;
    qint64 totalDebtFull = 0;
    double partialPaidK = 0.0;
    bool partialLocked = false;
    bool isUserDisabled = false;
    bool toggleAvailable = false;
    qint64 monthlyDebtCount = 0;
    qint64 specialDebtCount = 0;
    QList<DebtItem> unpaidItems;
    bool deleted = false;
    bool deletedAck = false;
    qint64 partialOverDebtFull = 0;

    // Throws JsonFormatError when "unpaid_items" is neither a list nor null.
    static Debtor fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const Debtor&) const = default;
};

// The debts of one router: reply of debts/list.php and, without the pending fields, the cache.
struct DebtsSnapshot
{
    DebtsRouter router;
    DebtsSummary summary;
    QList<Debtor> debts;
    qint64 pendingCollections = 0;
    QMap<QString, qint64> pendingByUser;

    // Throws JsonFormatError when "router", "summary", "debts" or an "unpaid_items" has the
    // wrong kind; scalar values never fail.
    static DebtsSnapshot fromJson(const JsonObject& json);
    // The cache form {router, summary, debts}: the pending fields are not written.
    JsonObject toJson() const;
    bool operator==(const DebtsSnapshot&) const = default;
};

} // namespace orvex
