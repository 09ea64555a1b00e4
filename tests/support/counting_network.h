#pragma once

#include <QNetworkAccessManager>

namespace orvex::test {

// A real network access manager that counts the requests it sends, for attempts that never
// reach a server (refused connections, held handshakes).
class CountingNetwork final : public QNetworkAccessManager
{
public:
    int sent = 0;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        ++sent;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

} // namespace orvex::test
