#pragma once

#include "app/debts/inventory.h"
#include "app/debts/inventory_api.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace orvex {

// The monthly inventory of one debts router as the screen shows it: the month list, the month
// asked for and the month shown, and the changes of its users.
//
// Only the latest month load is applied, so a slow reply for a month the user has left does not
// replace the month he chose. Changes act on the month whose rows are shown (not one still on its
// way); a paid mark changes its row at once and a failure puts back that row only. Failed changes
// are reported through `failed`, so they reach the screen.
class InventoryState : public QObject
{
    Q_OBJECT

public:
    // Runs a panel account's debts sync before its months are read again; none for the own system.
    using PanelSync = std::function<QCoro::Task<>()>;

    InventoryState(
        std::shared_ptr<BackendClient> client, QString routerId, PanelSync panelSync = {}, QObject* parent = nullptr);

    const QString& routerId() const { return m_routerId; }
    bool loadingMonths() const { return m_loadingMonths; }
    bool loadingMonth() const { return m_loadingMonth; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<ArchiveMonthIndex>& index() const { return m_index; }
    const QString& selectedMonthKey() const { return m_selectedMonthKey; }
    const std::optional<ArchiveMonth>& month() const { return m_month; }
    bool isHistoricalShown() const { return m_month && m_month->isHistorical; }
    bool isBusy(const QString& username) const { return m_busyUsers.contains(username); }

    // Each completes when its state changes are made.
    QCoro::Task<> loadMonths();
    QCoro::Task<> loadMonth(QString monthKey, bool silent = false);
    QCoro::Task<> refreshFromRouter();
    QCoro::Task<> togglePaid(QString username);
    // amountFull 0 removes the discount.
    QCoro::Task<bool> setDiscount(QString username, qint64 amountFull);
    QCoro::Task<bool> deleteUser(QString username);

signals:
    void changed();
    // A change or refresh the backend refused or that did not reach it.
    void failed(const QString& message);

private:
    InventoryApi api() const { return InventoryApi(m_client); }
    // Paid marks still on their way, put back over a month that arrives meanwhile.
    ArchiveMonth withPendingMarks(ArchiveMonth month) const;
    QCoro::Task<bool> runUserChange(QString username, bool remove, qint64 amountFull);

    std::shared_ptr<BackendClient> m_client;
    QString m_routerId;
    PanelSync m_panelSync;
    bool m_loadingMonths = true;
    bool m_loadingMonth = false;
    std::optional<QString> m_error;
    std::optional<ArchiveMonthIndex> m_index;
    QString m_selectedMonthKey;
    std::optional<ArchiveMonth> m_month;
    quint64 m_monthsRequest = 0;
    quint64 m_monthRequest = 0;
    QSet<QString> m_busyUsers;
    // month key -> user -> the mark sent
    QHash<QString, QHash<QString, bool>> m_pendingMarks;
};

} // namespace orvex
