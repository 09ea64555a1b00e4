#pragma once

#include "app/debts/collectors.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orvex {

// The card of a manager's collectors in the staff's form, without its widgets: the last overview
// received, the choices not yet saved, and what each control allows.
struct ManagerCollectorsCard
{
    static constexpr qint64 kMaxLimit = 50;

    std::optional<CollectorsOverview> overview;
    bool loading = true;
    bool busy = false; // a config, create or delete is under way
    bool enabledChoice = false;
    qint64 limitChoice = 0;
    bool addFormShown = false;

    // Every overview received replaces the unsaved choices.
    void take(const CollectorsOverview& received);
    bool canLower() const { return !busy && limitChoice > 0; }
    bool canRaise() const { return !busy && limitChoice < kMaxLimit; }
    void lower();
    void raise();
    // The choices differ from the saved ones (off and 0 without an overview).
    bool configChanged() const;

    // What stands where the add area goes: nothing (collectors not allowed in the saved overview),
    // the disabled "full" button, the add button, or the open form.
    enum class AddArea { none, full, add, form };
    AddArea addArea() const;
};

// The operations' fields after "admin_id" and "op".
QList<std::pair<QString, QString>> collectorsConfigFields(bool enabled, qint64 limit);
QList<std::pair<QString, QString>> collectorCreateFields(
    const QString& username, const QString& password, const QString& displayName, const QString& phone);
QList<std::pair<QString, QString>> collectorDeleteFields(const QString& collectorId);

} // namespace orvex
