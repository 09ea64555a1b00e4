#pragma once

// What stands around the SAS4 shell's body for the debts: it installs the
// page's debts sync as the panel sync the debts load runs first, sets the
// page's router id as the active one, syncs after each session refresh, asks
// where a new page's debts start when the debts tab shows, and lays the
// page-moved notice or the unpriced-plans banner over the body.

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class QLabel;

namespace orvex {

class AppController;
class ProviderScope;
class Sas4DebtsPart;
struct Sas4PageSyncMemory;

// The space kept free above the bottom navigation.
int listBottomInset(const QWidget* context);

// The banner of the plans the debts have no price for; a tap opens the debt
// prices.
class UnpricedPlansBanner final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit UnpricedPlansBanner(QWidget* parent = nullptr);
    void setPlans(const QStringList& plans);
    QString text() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_plans;
};

// The backend's word that this page was replaced by another in the account.
class Sas4PageMovedNotice final : public QWidget
{
    Q_OBJECT
public:
    explicit Sas4PageMovedNotice(QWidget* parent = nullptr);
    void setMessage(const QString& message);
    const QString& message() const { return m_message; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_message;
};

class Sas4DebtsSyncHost final : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAskDelay{450};

    Sas4DebtsSyncHost(ProviderScope& scope, QWidget* child, QWidget* parent = nullptr);
    ~Sas4DebtsSyncHost() override;

    QWidget* child() const { return m_child; }
    UnpricedPlansBanner* banner() const { return m_banner; }
    Sas4PageMovedNotice* notice() const { return m_notice; }
    bool installed() const { return m_installed; }
    bool askedStart() const { return m_askedStart; }

    // The page trigger: true when a sync ran and the backend took it.
    QCoro::Task<bool> runPageSync(bool force);
    // Shows the start question when the backend waits for it and the debts tab
    // shows.
    void maybeAskStart();

    // How far from its bottom the notice or banner reaches (0 while neither shows).
    int overlayRoom() const { return m_room; }

signals:
    // The notice or banner takes this much room above the bottom: the pages end above it.
    void overlayRoomChanged(int room);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void firstFrame();
    void publish();
    void placeOverlay();
    bool debtsTabShown() const;
    QCoro::Task<> syncAfterRefresh();
    QCoro::Task<> askStart();

    ProviderScope& m_scope;
    QPointer<AppController> m_controller;
    QPointer<Sas4DebtsPart> m_part;
    QWidget* m_child;
    UnpricedPlansBanner* m_banner;
    Sas4PageMovedNotice* m_notice;
    std::shared_ptr<Sas4PageSyncMemory> m_memory;
    QTimer m_askTimer;
    bool m_installed = false;
    bool m_askedStart = false;
    int m_room = 0;
};

// The start question: "now", "restore" or empty (later, or closed).
QCoro::Task<QString> askDebtsStart(QWidget* context);
// Asks it over `context` and does what was chosen: the debts start from now (synced and listed),
// or the restore page opens; a refused start is shown.
QCoro::Task<> answerSas4DebtsStart(QWidget* context, AppController& controller);

// The sheet's content (tests and the gallery).
class Sas4DebtsStartSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit Sas4DebtsStartSheet(QWidget* parent = nullptr);
    QAbstractButton* nowOption() const { return m_now; }
    QAbstractButton* restoreOption() const { return m_restore; }
    QAbstractButton* laterButton() const { return m_later; }

private:
    QAbstractButton* m_now;
    QAbstractButton* m_restore;
    QAbstractButton* m_later;
};

} // namespace orvex
