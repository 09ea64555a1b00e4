#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace orvex {

// Someone the debtors map may show: his user name, the key his place is saved under, his name and
// phone, and what he owes (none when the map does not know it).
struct MapPerson
{
    QString username;
    QString locationKey;
    QString name;
    QString phone;
    std::optional<qint64> debt;
};

// What the debtors map asks of the areas that hold debtors and subscribers (they come after this
// one): the router shown, its debtors as held now, and every subscriber of it.
class LocatedPeople
{
public:
    static constexpr const char* kServiceName = "LocatedPeople";
    virtual ~LocatedPeople() = default;

    virtual QString routerId() const = 0;
    virtual QList<MapPerson> debtors() const = 0;
    // Every subscriber of the router, with his debt when he owes; none when they could not be had.
    virtual QCoro::Task<std::optional<QList<MapPerson>>> loadSubscribers() = 0;
    // Calls `changed` whenever the debtors or the router may have changed, while `context` lives.
    virtual void watch(QObject* context, std::function<void()> changed) = 0;
};

} // namespace orvex
