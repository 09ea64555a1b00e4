#pragma once

#include "app/debts/ui/payment_pieces.h"
#include "app/maps/located_set.h"

#include <QPointer>

#include <optional>

namespace orvex {

class AppController;
struct AppState;
struct DebtsState;

// The pending-sync chip: how many debt operations wait in the outbox, with "sync now" (a forced
// replay, which also sends operations that are not replay-safe). Hidden while none waits.
class PendingSyncChip final : public TintedPanel
{
    Q_OBJECT
public:
    explicit PendingSyncChip(AppController* controller, QWidget* parent = nullptr);
    static QString textFor(int count);
    QString text() const;
    QAbstractButton* syncButton() const { return m_sync; }
    QAbstractButton* openButton() const { return m_open; }

private:
    void refresh();
    QPointer<AppController> m_controller;
    QAbstractButton* m_open;
    QLabel* m_text;
    QAbstractButton* m_sync;
};

// The manager's banner of collection requests waiting for his confirmation.
class CollectorsPendingBanner final : public TintedPanel
{
    Q_OBJECT
public:
    explicit CollectorsPendingBanner(AppController* controller, QWidget* parent = nullptr);
    QString text() const;
    // The requests that wait for this user: none for a collector, who neither confirms them nor
    // opens the collectors manager.
    static qint64 countFor(const AppState& state, const DebtsState& debts);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    QPointer<AppController> m_controller;
    QLabel* m_text;
};

// The amount of a debtor's collection requests that wait for the manager.
class DebtorPendingChip final : public TintedPanel
{
    Q_OBJECT
public:
    DebtorPendingChip(AppController* controller, const QString& username, QWidget* parent = nullptr);
    static QString textFor(const AppState& state, const DebtsState& debts, const QString& username);
    QString text() const;
    void setUsername(const QString& username);
    // As wide as the text on one line: the card then gives it its real width, for which its
    // height (one or two lines) is measured.
    QSize sizeHint() const override;

private:
    void refresh();
    QPointer<AppController> m_controller;
    QString m_username;
    QLabel* m_text;
};

// Whether the debtor's location is saved on `routerId`, the router whose debts are shown: none while
// the located set is missing or belongs to another router.
std::optional<bool> locatedStatus(
    const std::optional<LocatedSet>& located, const QString& routerId, const QString& username);

// The pin on the corner of a debtor's avatar.
class LocatedBadge final : public QWidget
{
    Q_OBJECT
public:
    LocatedBadge(AppController* controller, const QString& username, QWidget* avatar);
    std::optional<bool> status() const { return m_status; }
    void setUsername(const QString& username);
    // Everything its look shows; empty while it shows none.
    QString look() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void place();
    QPointer<AppController> m_controller;
    QString m_username;
    std::optional<bool> m_status;
};

} // namespace orvex
