#pragma once

#include "app/routers/ppp_user.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvex {

class BackendClient;

// The live status of one subscriber, read again every 4 s while its panel is on screen and the
// program is in the foreground. A tick that comes while a read runs is skipped.
class PppStatusPoller final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kInterval{4000};

    PppStatusPoller(
        std::shared_ptr<BackendClient> client, QString routerId, QString username, QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    const std::optional<PppSessionStatus>& status() const { return m_status; }
    bool isPolling() const { return m_timer.isActive(); }
    bool isLoadRunning() const { return m_inFlight; }
    int loadsStarted() const { return m_loadsStarted; }
    // Timer ticks so far, skipped ones included.
    int ticks() const { return m_ticks; }

    // The panel shows or hides it; the first visible moment starts the reads.
    void setPageVisible(bool visible);
    QCoro::Task<> load();
    // One tick of the poll: skipped while a read runs.
    void tick();

signals:
    void changed();

private:
    void reconsider();
    void onTimer();

    std::shared_ptr<BackendClient> m_client;
    QString m_routerId;
    QString m_username;
    QTimer m_timer;
    bool m_pageVisible = false;
    bool m_inFlight = false;
    bool m_loading = true;
    int m_loadsStarted = 0;
    int m_ticks = 0;
    QString m_error;
    std::optional<PppSessionStatus> m_status;
};

// Fills a subscriber's edit form: the details and the expiry the form starts with.
struct PppUserForm
{
    PppUserDetails details;
    std::optional<QDateTime> expiry;
};
PppUserForm pppUserFormOf(const PppUserDetails& details);

} // namespace orvex
