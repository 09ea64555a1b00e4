#pragma once

// The debts' price of each plan of a panel account (EarthLink's, or a SAS4
// page's), kept by the backend under the account's router id: read, set for the
// debts only, or reset to the panel's own end-user price.

#include "app/earthlink/el_plans.h"
#include "app/net/area_api.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace orvex {

inline const QString kEarthlinkPlanPricesPath = QStringLiteral("orvex-api/earthlink/plan_prices.php");

class ElPlanPricesApi : public AreaApi
{
public:
    explicit ElPlanPricesApi(std::shared_ptr<BackendClient> client, QString path = kEarthlinkPlanPricesPath)
        : AreaApi(std::move(client)), m_path(std::move(path))
    { }

    QCoro::Task<ApiResult<QList<ElPlanPrice>>> planPrices(const QString& routerId) const;
    // No price: back to EarthLink's price. The answer holds the whole updated
    // list.
    QCoro::Task<ApiResult<QList<ElPlanPrice>>> savePlanPrice(
        const QString& routerId, const QString& plan, std::optional<qint64> price) const;

private:
    QString m_path;
};

// The debt prices page's state. A failed read or save keeps the list shown and
// says why; the debts are synced and reloaded only after a save the backend
// took.
class ElPlanPricesState final : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<std::shared_ptr<BackendClient>()> client;
        // The reseller's EarthLink router id now; empty while he is not signed in
        // to EarthLink.
        std::function<QString()> routerId;
        // The EarthLink debts sync (none when not installed), then the debts'
        // reload.
        std::function<QCoro::Task<>(bool force)> debtsSync;
        std::function<QCoro::Task<>()> refreshDebts;
        // The panel's endpoint, and what a load says while no account is signed in
        // (Arabic, English).
        QString path = kEarthlinkPlanPricesPath;
        std::pair<QString, QString> signInFirst{
            QStringLiteral("سجّل الدخول إلى إيرثلنك أولاً."), QStringLiteral("Sign in to Earthlink first.")};
    };

    explicit ElPlanPricesState(Hooks hooks, QObject* parent = nullptr);

    const std::optional<QList<ElPlanPrice>>& plans() const { return m_plans; }
    const QString& error() const { return m_error; }
    bool saving() const { return m_saving; }
    bool otherPlansOpen() const { return m_otherPlansOpen; }
    void setOtherPlansOpen(bool open);

    QCoro::Task<> load();
    // True when the backend took it.
    QCoro::Task<bool> save(QString plan, std::optional<qint64> price);

signals:
    void changed();

private:
    Hooks m_hooks;
    std::optional<QList<ElPlanPrice>> m_plans;
    QString m_error;
    bool m_saving = false;
    bool m_otherPlansOpen = false;
    // Bumped by every load and save: only the newest answer writes the list.
    quint64 m_generation = 0;
};

} // namespace orvex
