#pragma once

// One EarthLink subscriber read closely ("user/" + his index): the connection details the list rows
// do not carry; and the call that ends his running session.

#include "app/base/json.h"
#include "app/earthlink/el_records.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace orvex {

class EarthlinkClient;

struct ElSubscriberDetail
{
    ElSubscriber subscriber;
    QString customerName;
    QString ip;
    QString mac;
    QString accountMac;
    QString sessionTime;
    QString onlineSince;
    JsonObject raw;
};

ElSubscriberDetail readElSubscriberDetail(const JsonObject& object);
// A flag of the raw answer that only an explicit false turns off ("canRefill", "canExtendUser").
bool elDetailAllows(const JsonObject& raw, std::string_view key);

// GET "user/<index>"; an answer that is no object throws "Subscriber not found.".
QCoro::Task<ElSubscriberDetail> fetchSubscriberDetail(std::shared_ptr<EarthlinkClient> client, qint64 userIndex);
// POST "activesessions/disconnect" {"userindex", "userid"}; throws the client's EarthlinkError.
QCoro::Task<> disconnectElSession(std::shared_ptr<EarthlinkClient> client, qint64 userIndex, QString userId);

} // namespace orvex
