#pragma once

#include "app/subscribers/subscribers_api.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace orvex {

class PppStatusPoller;
class SubscriberHeader;

// One subscriber's details with his live PPPoE session, refreshed every 4 s while the sheet is
// shown and the program is in the foreground; a tick is skipped while a request runs.
class SubscriberDetailsSheet final : public QWidget
{
    Q_OBJECT
public:
    SubscriberDetailsSheet(
        QString routerId, Subscriber subscriber, std::shared_ptr<BackendClient> client, QWidget* parent = nullptr);

    std::optional<PppSessionStatus> status() const;
    bool isLoading() const;
    bool isRequestRunning() const;
    QString errorText() const;
    bool isPolling() const;
    bool online() const;
    // The texts of every info line, "label: value", as shown.
    QStringList lineTexts() const;

    QCoro::Task<> refresh();
    // One tick of the 4 s poll: skipped while the last request still runs.
    void pollTick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    QCoro::Task<> openAddress();

    QString m_routerId;
    Subscriber m_subscriber;
    PppStatusPoller* m_poller;
    SubscriberHeader* m_header = nullptr;
    QWidget* m_body = nullptr;
};

// Opens the sheet over `context`; resolves when it closes.
QCoro::Task<> openSubscriberDetails(
    QWidget* context, QString routerId, Subscriber subscriber, std::shared_ptr<BackendClient> client);

} // namespace orvex
