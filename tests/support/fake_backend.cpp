/*
 * Runs a small HTTP/1.1 server on the loopback address, inside the test's own event loop, and
 * answers requests with replies the test has prepared. Bytes go from `onNewConnection` to
 * `onReadyRead`, which buffers them per socket until one request is whole; `handle` then picks the
 * reply and records the request, and `answer` writes it or breaks the connection as the reply's
 * kind asks. `m_buffers` and `m_busy` share the open sockets as keys. A reply must be set before
 * its request arrives, since the choice is made as soon as the request is parsed.
 */
#include "tests/support/fake_backend.h"

#include "app/base/clock.h"

#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace orvex::test {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    // A status outside the list, such as the 302 of a redirect, gives the line "HTTP/1.1 302
    // Status".
    default:
        return "Status";
    }
}

// Reads one parameter of a header value: from `form-data; name="photo"`, the name "name" gives
// photo without its quotes. `name` must be passed in lower case, as it is compared with the
// lowered piece. A piece has to start with it, so "name" does not match `filename=`.
QByteArray headerParam(const QByteArray& header, const QByteArray& name)
{
    for (const QByteArray& piece : header.split(';')) {
        const QByteArray p = piece.trimmed();
        if (p.toLower().startsWith(QByteArray(name + '='))) {
            QByteArray v = p.mid(name.size() + 1);
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

} // namespace

// The first header of that name wins, whatever its case. An absent header and one with an empty
// value both give an empty array; `hasHeader` tells them apart.
QByteArray RecordedRequest::header(QByteArrayView name) const
{
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool RecordedRequest::hasHeader(QByteArrayView name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<JsonValue> RecordedRequest::json() const
{
    return parseJson(body);
}

// Gives the member written back as JSON text, or a null string when the body does not parse, is
// not an object or lacks the key.
QString RecordedRequest::jsonMember(std::string_view key) const
{
    const auto v = json();
    if (!v || !v->is_object())
        return {};
    const auto* m = v->get_object().if_contains(boost::json::string_view(key.data(), key.size()));
    return m ? writeJsonText(*m) : QString();
}

// Looks at file parts too, and takes the first part when a name is repeated.
QString RecordedRequest::field(const QString& name) const
{
    for (const MultipartPart& p : parts)
        if (p.name == name)
            return QString::fromUtf8(p.data);
    return {};
}

// Keeps the order of the body and its repeated names, so a test can compare the whole form at
// once, as in "name=value".
QStringList RecordedRequest::fields() const
{
    QStringList list;
    for (const MultipartPart& p : parts)
        if (!p.isFile())
            list.append(p.name + u'=' + QString::fromUtf8(p.data));
    return list;
}

FakeReply FakeReply::json(const JsonValue& body, int status)
{
    return raw(status, writeJson(body), "application/json");
}

FakeReply FakeReply::success(const JsonValue& data, const QString& message)
{
    return envelope(QStringLiteral("success"), message, data, 200);
}

FakeReply FakeReply::envelope(
    const QString& status, const QString& message, std::optional<JsonValue> data, int httpStatus)
{
    JsonObject o;
    o["status"] = jsonString(status);
    // A null message leaves the key out, while an empty but non-null one is still sent. In the
    // same way absent data leaves out "data", but a JSON null is sent as a value.
    if (!message.isNull())
        o["message"] = jsonString(message);
    if (data)
        o["data"] = *data;
    return json(o, httpStatus);
}

FakeReply FakeReply::failure(const QString& message, int httpStatus, std::optional<JsonValue> data)
{
    return envelope(QStringLiteral("error"), message, std::move(data), httpStatus);
}

FakeReply FakeReply::raw(int status, const QByteArray& body, const QByteArray& contentType)
{
    FakeReply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

FakeReply FakeReply::html(int status, const QByteArray& page)
{
    return raw(status, page, "text/html; charset=utf-8");
}

FakeReply FakeReply::drop()
{
    FakeReply r;
    r.kind = Kind::Drop;
    return r;
}

FakeReply FakeReply::truncate()
{
    FakeReply r;
    r.kind = Kind::Truncate;
    return r;
}

FakeReply FakeReply::stall()
{
    FakeReply r;
    r.kind = Kind::Stall;
    return r;
}

FakeReply FakeReply::redirect(int status, const QByteArray& location)
{
    FakeReply r = raw(status, QByteArray(), "text/plain");
    r.headers.append({"Location", location});
    return r;
}

FakeReply FakeReply::trickle(const QByteArray& body, std::chrono::milliseconds every)
{
    FakeReply r = raw(200, body, "application/json");
    r.kind = Kind::Trickle;
    r.every = every;
    return r;
}

FakeReply FakeReply::endless()
{
    FakeReply r = raw(200, QByteArray(), "application/json");
    r.kind = Kind::Endless;
    return r;
}

// Returns a changed copy, so one reply can be reused with different delays. The time is logical:
// `handle` turns it into real time by the app clock.
FakeReply FakeReply::after(std::chrono::milliseconds logical) const
{
    FakeReply r = *this;
    r.delay = logical;
    return r;
}

FakeBackend::FakeBackend(QObject* parent) : QObject(parent)
{
    m_fallback = FakeReply::failure(QStringLiteral("Not found"), 404);
    // The smallest queue, so that one unaccepted connection fills it (see setAccepting).
    m_server.setListenBacklogSize(0);
    // Port 0 lets the system pick a free port, so several backends can run side by side; `baseUrl`
    // tells which one it was.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("FakeBackend: cannot listen: %s", qPrintable(m_server.errorString()));
    m_port = m_server.serverPort();
    connect(&m_server, &QTcpServer::newConnection, this, &FakeBackend::onNewConnection);
}

FakeBackend::~FakeBackend()
{
    // The sockets are children of this object and are deleted after its members are gone. Their
    // handlers use those members, so they are cut off first.
    for (auto it = m_buffers.keyBegin(); it != m_buffers.keyEnd(); ++it)
        (*it)->disconnect(this);
    // The fillers have no parent and must be deleted by hand.
    qDeleteAll(m_fillers);
}

QString FakeBackend::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

// Queued replies are used once each, in order; after the last one the path falls back to its
// default.
void FakeBackend::enqueue(const QString& path, const FakeReply& reply)
{
    m_queues[path].push_back(reply);
}

void FakeBackend::setDefault(const QString& path, const FakeReply& reply)
{
    m_defaults.insert(path, reply);
}

QList<RecordedRequest> FakeBackend::requestsTo(const QString& path) const
{
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : m_requests)
        if (r.path == path)
            out.append(r);
    return out;
}

// Counts requests to all paths together. The wait runs the event loop, which the server needs to
// read and answer in the same thread.
bool FakeBackend::waitForRequests(int n, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_requests.size() >= n; }, timeoutMs);
}

void FakeBackend::setAccepting(bool accepting)
{
    if (!accepting) {
        m_server.pauseAccepting();
        // A connection that the server never accepts fills the queue of size 0; the kernel then
        // drops further connection attempts, which hang in their handshake.
        auto* filler = new QTcpSocket;
        filler->connectToHost(QHostAddress::LocalHost, m_port);
        if (!QTest::qWaitFor([&] { return filler->state() == QAbstractSocket::ConnectedState; }, 5000))
            qWarning("FakeBackend: queue filler did not connect");
        m_fillers.append(filler);
        // The port is how `onNewConnection` knows the filler when accepting resumes, so that it is
        // not counted as a client.
        m_fillerPorts.append(filler->localPort());
        return;
    }
    m_server.resumeAccepting();
}

void FakeBackend::stopListening()
{
    m_server.close();
    // Kept-alive connections go too, so that every later attempt is refused.
    const auto sockets = m_buffers.keys();
    // The loop runs over a copy of the keys, as `abort` on a connected socket emits
    // `disconnected`, whose handler removes the socket from `m_buffers`.
    for (QTcpSocket* socket : sockets)
        socket->abort();
}

void FakeBackend::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_fillerPorts.contains(socket->peerPort())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        // Headers and body go out in separate writes: without this a delayed ACK holds each reply.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        ++m_accepted;
        m_buffers.insert(socket, {});
        m_busy.insert(socket, false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_busy.remove(socket);
            socket->deleteLater();
            emit connectionClosed();
        });
    }
}

// Called for new bytes and again by `answer` for bytes already buffered. It returns without
// touching the buffer's content until the head and the full body are there, so a request may come
// in any number of pieces.
void FakeBackend::onReadyRead(QTcpSocket* socket)
{
    if (!m_buffers.contains(socket))
        return;
    QByteArray& buf = m_buffers[socket];
    buf += socket->readAll();
    // One request at a time per connection: the next is parsed after this one is answered.
    if (m_busy.value(socket))
        return;
    const qsizetype headEnd = buf.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = buf.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    RecordedRequest req;
    req.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    qint64 length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        req.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // The 4 is the blank line's CRLFCRLF. With the head ending at 50 and a content length of 10,
    // 64 bytes must be there. No content-length header counts as an empty body.
    if (buf.size() < headEnd + 4 + length)
        return;
    req.body = buf.mid(headEnd + 4, length);
    // Taken out before the request is handled; what stays belongs to the next request on this
    // connection.
    buf.remove(0, headEnd + 4 + length);

    const QUrl url(QString::fromUtf8(target));
    req.path = url.path(QUrl::FullyDecoded);
    // Paths are kept without the leading slash, so replies must be registered as "api/x", not
    // "/api/x".
    if (req.path.startsWith(QLatin1Char('/')))
        req.path.remove(0, 1);
    req.query = QUrlQuery(url);
    const QByteArray contentType = req.header("content-type");
    if (contentType.toLower().startsWith("multipart/form-data"))
        req.parts = parseMultipart(contentType, req.body);
    handle(socket, std::move(req));
}

FakeReply FakeBackend::nextReply(const QString& path)
{
    auto it = m_queues.find(path);
    if (it != m_queues.end() && !it->empty()) {
        FakeReply r = it->front();
        it->pop_front();
        return r;
    }
    return m_defaults.value(path, m_fallback);
}

void FakeBackend::handle(QTcpSocket* socket, RecordedRequest request)
{
    // The responder goes first, and an answer from it leaves the path's queue untouched. It runs
    // before this request is added to `m_requests`.
    std::optional<FakeReply> answered = m_responder ? m_responder(request) : std::nullopt;
    const FakeReply reply = answered ? *answered : nextReply(request.path);
    m_requests.append(request);
    m_busy[socket] = true;
    emit requestReceived(m_requests.last());
    // The connection stays busy, so later requests on it are buffered but not parsed.
    if (reply.kind == FakeReply::Kind::Stall)
        return;
    if (reply.delay.count() > 0) {
        // The client may close during the delay, which deletes the socket; the guard is then null
        // and no reply is written.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(appClock().realDuration(reply.delay), this, [this, guard, reply] {
            if (guard)
                answer(guard, reply);
        });
        return;
    }
    answer(socket, reply);
}

void FakeBackend::answer(QTcpSocket* socket, const FakeReply& reply)
{
    if (reply.kind == FakeReply::Kind::Drop) {
        socket->abort();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto& [k, v] : reply.headers)
        out += k + ": " + v + "\r\n";
    if (reply.kind == FakeReply::Kind::Truncate) {
        // Promises 1000 bytes and closes without sending any of them, so the client sees a body
        // cut short.
        out += "Content-Length: 1000\r\n\r\n";
        socket->write(out);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    if (reply.kind == FakeReply::Kind::Endless) {
        // No length and no end: the body runs until the client closes the connection.
        out += "Connection: close\r\n\r\n";
        socket->write(out);
        const auto more = [this, socket] {
            static const QByteArray chunk(64 * 1024, ' ');
            // Fills the write queue up to 256 KiB (4 × 64 KiB) and stops there; `bytesWritten`
            // calls it again as the client reads. Without the limit the loop would never end while
            // the socket is connected.
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * chunk.size()) {
                socket->write(chunk);
                m_streamed += chunk.size();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, this, more);
        more();
        return;
    }
    if (reply.kind == FakeReply::Kind::Trickle) {
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        socket->write(out);
        // The timer is the socket's child, so it goes with the connection.
        auto* timer = new QTimer(socket);
        setTimerInterval(*timer, reply.every);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent, body = reply.body] {
            if (*sent >= body.size() || socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            // One byte per tick: a body of 3 bytes is written in three ticks and the fourth stops
            // the timer.
            socket->write(body.mid((*sent)++, 1));
            ++m_streamed;
        });
        timer->start();
        return;
    }
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    out += reply.body;
    socket->write(out);
    m_busy[socket] = false;
    // Bytes that came while the connection was busy are already read, so no further `readyRead`
    // would announce them. The queued call parses them after this one has returned, without
    // recursion.
    if (!m_buffers.value(socket).isEmpty())
        QMetaObject::invokeMethod(
            this,
            [this, guard = QPointer<QTcpSocket>(socket)] {
                if (guard)
                    onReadyRead(guard);
            },
            Qt::QueuedConnection);
}

// Splits a form body at its delimiters. Without a boundary the list is empty, and a last part with
// no delimiter after it is left out.
QList<MultipartPart> parseMultipart(const QByteArray& contentType, const QByteArray& body)
{
    QList<MultipartPart> parts;
    const QByteArray boundary = headerParam(contentType, "boundary");
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes after the delimiter mark the end of the form.
        if (body.mid(pos, 2) == "--")
            break;
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        // The CRLF before a delimiter belongs to the delimiter, so it is searched for together
        // with it and stays out of the part's data. Line breaks within the data are kept.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), pos);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos, next - pos);
        const qsizetype headEnd = chunk.indexOf("\r\n\r\n");
        MultipartPart part;
        const QByteArray head = headEnd >= 0 ? chunk.left(headEnd) : QByteArray();
        part.data = headEnd >= 0 ? chunk.mid(headEnd + 4) : chunk;
        for (const QByteArray& rawLine : head.split('\n')) {
            const QByteArray line = rawLine.trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            part.headers.append({name, value});
            if (name.compare("content-disposition", Qt::CaseInsensitive) == 0) {
                part.name = QString::fromUtf8(headerParam(value, "name"));
                // `fileName` is set just for parts that carry the parameter, so plain fields keep
                // its default.
                if (value.contains("filename="))
                    part.fileName = QString::fromUtf8(headerParam(value, "filename"));
            } else if (name.compare("content-type", Qt::CaseInsensitive) == 0) {
                part.contentType = value;
            }
        }
        parts.append(part);
        // Skips the CRLF to stand on the next delimiter, where the loop expects to be.
        pos = next + 2;
    }
    return parts;
}

} // namespace orvex::test
