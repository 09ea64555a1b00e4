#pragma once

#include <QString>

class QWidget;

namespace orvex {

class AppController;

// A card a panel system's area shows in the debts options sheet, below its entries (the EarthLink
// collector access switch), asked for by interface so that the debts screens know nothing of it.
class DebtsOptionsCard
{
public:
    static constexpr const char* kServiceName = "DebtsOptionsCard";
    virtual ~DebtsOptionsCard() = default;
    // None: nothing for that system or viewer.
    virtual QWidget* build(const QString& system, bool collector, QWidget* parent) = 0;
};

// The SAS4 start entry: whether the page's debts still wait for their start, and the question that
// answers it over `context`.
class DebtsStartQuestion
{
public:
    static constexpr const char* kServiceName = "DebtsStartQuestion";
    virtual ~DebtsStartQuestion() = default;
    virtual bool pending(const AppController& controller) const = 0;
    virtual void ask(QWidget* context, AppController& controller) = 0;
};

} // namespace orvex
