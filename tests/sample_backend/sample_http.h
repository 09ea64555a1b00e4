/*
 * Turns each call into a complete exchange: request() builds the address and adds the bearer
 * header when a token is set, and finish() runs the event loop until the reply is there and fills
 * an Answer. The token is shared state, so setting it changes every later request. Failures are
 * not reported apart: a timeout leaves status 0, and a body that is no JSON object leaves the
 * envelope empty.
 */
#pragma once

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <boost/json.hpp>

#include <memory>

namespace orvex::test {

// A plain HTTP client of the sample backend for its tests: one request, waited for, with the
// status, the body and the envelope read from it.
class SampleHttp
{
public:
    struct Answer
    {
        int status = 0;
        QByteArray body;
        boost::json::object envelope; // empty when the body is not a JSON object
        qint64 elapsedMs = 0;

        QString envelopeStatus() const { return text(envelope, "status"); }
        QString message() const { return text(envelope, "message"); }
        // Refers into this Answer, so it must not be kept longer than the Answer lives. Missing
        // data or data of another kind gives one shared empty object, on which at() throws.
        const boost::json::object& data() const
        {
            static const boost::json::object none;
            const boost::json::value* d = envelope.if_contains("data");
            return d && d->is_object() ? d->get_object() : none;
        }
        // Only a JSON string counts: a number or null gives an empty text, like a missing key.
        static QString text(const boost::json::object& o, std::string_view key)
        {
            const boost::json::value* v = o.if_contains(key);
            if (!v || !v->is_string())
                return {};
            return QString::fromUtf8(v->get_string().data(), qsizetype(v->get_string().size()));
        }
    };

    explicit SampleHttp(QString baseUrl) : m_base(std::move(baseUrl)) { }

    QString token;

    Answer get(const QString& path) { return send("GET", path); }
    Answer postJson(const QString& path, const boost::json::object& body)
    {
        return send("POST", path, QByteArray::fromStdString(boost::json::serialize(body)), "application/json");
    }
    // A multipart form with the fields in order, as the program sends its forms.
    Answer postForm(const QString& path, const QList<std::pair<QString, QString>>& fields)
    {
        // Without a parent until finish() hands it to the reply; it must live until the upload is
        // over.
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto& [name, value] : fields) {
            QHttpPart part;
            part.setHeader(
                QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            multi->append(part);
        }
        return finish(m_network.post(request(path), multi), multi);
    }
    Answer send(const QByteArray& method, const QString& path, const QByteArray& body = {},
        const QByteArray& contentType = {}, const QByteArray& authorization = {})
    {
        QNetworkRequest r = request(path);
        if (!contentType.isEmpty())
            r.setRawHeader("Content-Type", contentType);
        // Set after request() has added the token's header, and setRawHeader replaces it: an
        // explicit value wins over the token.
        if (!authorization.isEmpty())
            r.setRawHeader("Authorization", authorization);
        return finish(
            body.isEmpty() && method == "GET" ? m_network.get(r) : m_network.sendCustomRequest(r, method, body));
    }

private:
    QNetworkRequest request(const QString& path)
    {
        QNetworkRequest r(QUrl(m_base + path));
        if (!token.isEmpty())
            r.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        return r;
    }
    // Takes ownership of the reply, and of the form through it, so both are deleted on return.
    Answer finish(QNetworkReply* raw, QObject* owned = nullptr)
    {
        std::unique_ptr<QNetworkReply> reply(raw);
        if (owned)
            owned->setParent(raw);
        QElapsedTimer timer;
        timer.start();
        // Processes events while waiting, which lets a server living in the same thread answer.
        const bool done = QTest::qWaitFor([&] { return reply->isFinished(); }, 20000);
        Answer a;
        a.elapsedMs = timer.elapsed();
        if (!done)
            return a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = reply->readAll();
        boost::system::error_code ec;
        boost::json::value v = boost::json::parse(std::string_view(a.body.constData(), size_t(a.body.size())), ec);
        if (!ec && v.is_object())
            a.envelope = std::move(v.get_object());
        return a;
    }

    QString m_base;
    QNetworkAccessManager m_network;
};

} // namespace orvex::test
