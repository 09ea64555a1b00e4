#pragma once

#include "app/maps/located_people.h"

namespace orvex {

class AppController;

// The debtors map's people from the session: the shown router's debtors with what they owe, and
// its subscribers from the "users" view (at most ten minutes old), each with his debt.
class DebtorsMapPeople final : public LocatedPeople
{
public:
    // None: the controller of the current provider scope, read at each call.
    explicit DebtorsMapPeople(AppController* controller = nullptr) : m_controller(controller) { }

    QString routerId() const override;
    QList<MapPerson> debtors() const override;
    QCoro::Task<std::optional<QList<MapPerson>>> loadSubscribers() override;
    void watch(QObject* context, std::function<void()> changed) override;

private:
    AppController* controller() const;

    AppController* m_controller;
};

} // namespace orvex
