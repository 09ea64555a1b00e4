#pragma once

#include "app/base/json.h"

#include <QList>
#include <QString>

namespace orvex {

// One collector's collection request, pending until the manager decides.
struct CollectionRequest
{
    QString id;
    QString collectorName;
    QString routerId;
    QString routerName;
    QString username;
    QString subscriberName;
    QString kind;
    qint64 amount = 0;
    QString itemLabel;
    QString note;
    QString status;
    QString createdAt;
    QString cancelUntil;

    static CollectionRequest fromJson(const JsonObject& json);
    // The subscriber's name when given, else the user name.
    QString subscriberLabel() const { return subscriberName.isEmpty() ? username : subscriberName; }
    bool operator==(const CollectionRequest&) const = default;
};

// The answer of a collections list.
struct PendingCollections
{
    QList<CollectionRequest> collections;
    QString serverTime;

    // Throws JsonFormatError when "collections" is neither a list nor null.
    static PendingCollections fromJson(const JsonObject& json);
    bool operator==(const PendingCollections&) const = default;
};

} // namespace orvex
