#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

// The application-wide push messaging object. The desktop has no push channel: it never has a
// token, so nothing is registered with the backend, and `dataReceived` stays silent. A platform
// with push messaging fills `currentToken` and emits the data types it receives.
class PushService final : public QObject
{
    Q_OBJECT
public:
    static PushService& instance();

    bool started() const { return m_started; }
    // The device's push token; none on the desktop.
    QCoro::Task<std::optional<QString>> currentToken();

signals:
    // The data type of a push message received while the application runs.
    void dataReceived(const QString& type);

private:
    PushService() = default;
    bool m_started = false;
};

} // namespace orvex
