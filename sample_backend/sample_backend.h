#pragma once

#include "sample_backend/routes.h"
#include "sample_backend/world.h"

#include <QAbstractHttpServer>

#include <chrono>

namespace orvex::sample {

// The sample backend: an HTTP server on 127.0.0.1 that answers the maker's backend endpoints from
// a seeded sample world kept in memory for the run.
class SampleBackend final : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Options
    {
        int subscribers = 300;
        // Debtors of the first router; below 0: as drawn (about one subscriber in six).
        int firstRouterDebtors = -1;
        // Waited before every answer, like a slow network.
        std::chrono::milliseconds delay{0};
        // The day the sample world is seeded around; invalid: today.
        QDate today;
        // The clock of the answers; none: the real one (tests fix it).
        std::function<QDateTime()> clock;
        // Broadcast devices of each manager's watched network; 0: the small drawn network.
        int devices = 0;
        // Managers of the staff's list beyond the drawn ones (benchmarks of the staff's screens).
        int managers = 0;
        // Subscribers of the sample EarthLink reseller (benchmarks of the EarthLink list).
        int earthlinkSubscribers = 620;
        // A backend installed a moment ago: no super admin yet, created once with this key.
        bool freshInstall = false;
        QString setupKey;
        // A store-review account (a manager without routers) when named; its password beside it.
        QString reviewUser;
        QString reviewPassword;
    };

    explicit SampleBackend(const Options& options, QObject* parent = nullptr);

    // Listens on 127.0.0.1 (port 0: a free one). The port, or 0 when it cannot listen.
    quint16 start(quint16 port = 0);
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;

    World& world() { return m_world; }
    // Requests received over the network so far.
    int requestsReceived() const { return m_received; }
    // Called with every request whose body could be read, before it is answered (tests).
    void setObserver(std::function<void(const SampleRequest&)> observer) { m_observer = std::move(observer); }
    const Routes& routes() const { return m_routes; }

    // The answer to one request, without the network (the server's own path to it).
    Reply answer(const QByteArray& method, const QString& path, const QUrlQuery& query,
        const QList<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& body);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    static void respond(const QHttpServerRequest& request, QTcpSocket* socket, const Reply& reply);

    Options m_options;
    World m_world;
    Routes m_routes;
    quint16 m_port = 0;
    int m_received = 0;
    std::function<void(const SampleRequest&)> m_observer;
};

} // namespace orvex::sample
