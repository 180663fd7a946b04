/*
 * Serves canned responses over connections that each carry one request. OnNewConnection gives
 * every socket a buffer, OnReadyRead waits for the blank line that ends the request head, parses
 * the request line, headers, path and query, records the request and hands it to Answer. Answer
 * picks a fixture with Find and then sends it whole, drops the connection, or delays or holds the
 * response; held ones wait in m_held until Release. A socket stays in m_buffers only until its
 * head is complete, so a missing entry marks a request already answered.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

QByteArray ReasonPhrase(int status)
{
    // Codes without a phrase here get a generic one; clients go by the number.
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

bool HasHeader(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Content-Length comes from the whole body, even when part of it is sent later, so the client
// knows where the response ends; for 404 the line reads "HTTP/1.1 404 Not Found".
QByteArray ResponseHead(const LocalHttpServer::Response &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                      + ReasonPhrase(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n";
    // The engine keeps a memory cache: a page served twice must reach the server twice.
    if (!HasHeader(response.headers, "Cache-Control"))
        head += "Cache-Control: no-store\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    return head;
}

} // namespace

// First match wins; an absent key gives a null string, which HasQueryItem tells apart from a
// present key with an empty value.
QString LocalHttpServer::Request::QueryValue(const QString &key) const
{
    for (const auto &[name, value] : query) {
        if (name == key)
            return value;
    }
    return {};
}

bool LocalHttpServer::Request::HasQueryItem(const QString &key) const
{
    for (const auto &item : query) {
        if (item.first == key)
            return true;
    }
    return false;
}

QByteArray LocalHttpServer::Request::Header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

LocalHttpServer::LocalHttpServer(QObject *parent) : QObject(parent)
{
    Setup();
    // Port 0 lets the system pick a free port, which Port() then reports; a failure is not thrown
    // but shows in IsListening.
    m_server.listen(QHostAddress::LocalHost, 0);
}

LocalHttpServer::LocalHttpServer(qintptr listeningDescriptor, QObject *parent) : QObject(parent)
{
    // The clock and the connection are set up before the socket is adopted, so connections that
    // come at once are counted and timed.
    Setup();
    m_server.setSocketDescriptor(listeningDescriptor);
}

LocalHttpServer::~LocalHttpServer()
{
    m_server.close();
    // A connection that goes now must not report back to the members already gone.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>()) {
        socket->disconnect(this);
        delete socket;
    }
}

void LocalHttpServer::Setup()
{
    // arrivedMs counts from here, the server's start.
    m_clock.start();
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::OnNewConnection);
}

QString LocalHttpServer::Url(const QString &pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(pathAndQuery);
}

void LocalHttpServer::Serve(const QString &path, const Response &response,
                            const QList<QPair<QString, QString>> &query)
{
    // Fixtures are only appended; on equal query counts Find prefers the later one.
    m_fixtures.append({path, query, response});
}

void LocalHttpServer::ServeHtml(const QString &path, const QString &html,
                                const QList<QPair<QString, QString>> &query)
{
    Response response;
    response.body = html.toUtf8();
    Serve(path, response, query);
}

void LocalHttpServer::ClearFixtures()
{
    m_fixtures.clear();
    // Held answers of earlier fixtures would otherwise keep their connections open forever.
    Release();
}

void LocalHttpServer::Release()
{
    // The list is emptied first; sockets that closed while held are null through the QPointer and
    // skipped.
    const QList<Pending> held = std::exchange(m_held, {});
    for (const Pending &pending : held) {
        if (pending.socket)
            SendAndClose(pending.socket, pending.rest);
    }
}

qsizetype LocalHttpServer::HeldCount() const
{
    return m_held.size();
}

QList<LocalHttpServer::Request> LocalHttpServer::RequestsFor(const QString &path) const
{
    QList<Request> found;
    for (const Request &request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

void LocalHttpServer::OnNewConnection()
{
    // One signal may stand for several connections, so all pending ones are taken.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // deleteLater, since the socket is still emitting the signal.
            socket->deleteLater();
        });
        // Data may have come with the connection itself.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(socket);
    }
}

void LocalHttpServer::OnReadyRead(QTcpSocket *socket)
{
    // find rather than operator[], so a socket already answered is not given a new buffer.
    const auto buffer = m_buffers.find(socket);
    if (buffer == m_buffers.end()) {
        // The request was answered already; whatever else comes is not read.
        socket->readAll();
        return;
    }
    buffer->append(socket->readAll());

    const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // A head still without its blank line after 64 KiB gets 431; its buffer is erased, so
        // later bytes are read and dropped.
        if (buffer->size() > MaxRequestHeadBytes) {
            m_buffers.erase(buffer);
            Response tooLarge;
            tooLarge.status = 431;
            tooLarge.contentType = "text/plain";
            SendAndClose(socket, ResponseHead(tooLarge));
        }
        // Otherwise it waits for more bytes; any request body after the head is never read.
        return;
    }

    const QByteArray head = buffer->left(headEnd);
    m_buffers.erase(buffer);

    // "GET /a HTTP/1.1" splits into three parts; anything else is answered 400.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/")) {
        Response bad;
        bad.status = 400;
        bad.contentType = "text/plain";
        SendAndClose(socket, ResponseHead(bad));
        return;
    }

    Request request;
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    request.arrivedMs = m_clock.elapsed();
    // The request line is skipped; trimming removes the '\r' left by splitting on '\n', and lines
    // without a name before a colon are ignored.
    for (const QByteArray &line : head.split('\n').mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    QByteArray pathPart = request.target;
    // An absolute target ("http://host/path") names the path after its authority.
    if (pathPart.startsWith("http://") || pathPart.startsWith("https://")) {
        const qsizetype slash = pathPart.indexOf('/', pathPart.indexOf("//") + 2);
        pathPart = slash < 0 ? QByteArray("/") : pathPart.mid(slash);
    }
    const qsizetype fragment = pathPart.indexOf('#');
    if (fragment >= 0)
        pathPart.truncate(fragment);
    const qsizetype question = pathPart.indexOf('?');
    if (question >= 0) {
        // For "/s?q=a%20b&n=1" the query becomes (q, "a b"), (n, "1") and the path "/s".
        const QUrlQuery query(QString::fromUtf8(pathPart.mid(question + 1)));
        request.query = query.queryItems(QUrl::FullyDecoded);
        pathPart.truncate(question);
    }
    // Decoded only after the query is cut off, so an encoded "%3F" stays part of the path.
    request.path = QUrl::fromPercentEncoding(pathPart);

    m_requests.append(request);
    // Emitted before any answer is sent, so a listener sees the request while its response is
    // still to come.
    Q_EMIT RequestReceived(request);
    Answer(socket, request);
}

const LocalHttpServer::Fixture *LocalHttpServer::Find(const Request &request) const
{
    const Fixture *best = nullptr;
    for (const Fixture &fixture : m_fixtures) {
        if (fixture.path != request.path)
            continue;
        bool matches = true;
        for (const auto &[key, value] : fixture.query) {
            if (!request.HasQueryItem(key) || request.QueryValue(key) != value) {
                matches = false;
                break;
            }
        }
        // With fixtures "/s" without query items and "/s" with q=a, a request "/s?q=a" gets the
        // second and "/s?q=b" the first; with >= the later of two equal ones wins.
        if (matches && (!best || fixture.query.size() >= best->query.size()))
            best = &fixture;
    }
    return best;
}

void LocalHttpServer::Answer(QTcpSocket *socket, const Request &request)
{
    const Fixture *fixture = Find(request);
    if (!fixture) {
        Response notFound;
        notFound.status = 404;
        notFound.contentType = "text/plain";
        notFound.body = "Not found";
        SendAndClose(socket, ResponseHead(notFound) + notFound.body);
        return;
    }

    const Response &response = fixture->response;
    if (response.dropConnection) {
        // Closes at once with nothing sent, so the client sees the connection fail.
        socket->abort();
        return;
    }

    const QByteArray whole = ResponseHead(response) + response.body;
    if (response.delayMs <= 0 && !response.held) {
        SendAndClose(socket, whole);
        return;
    }

    QByteArray rest = whole;
    if (response.earlyBodyBytes > 0) {
        // Head length plus the early body bytes: a 100-byte head with a 50-byte body and
        // earlyBodyBytes 10 gives 150 - 50 + 10 = 110 bytes sent now.
        const qsizetype early = whole.size() - response.body.size() + response.earlyBodyBytes;
        socket->write(whole.left(early));
        socket->flush();
        rest = whole.mid(early);
    }
    const bool held = response.held;
    // A socket closed and deleted during the wait becomes null and is skipped.
    const QPointer<QTcpSocket> guard(socket);
    // A held response waits out its delay first and only then joins m_held; a negative delay
    // counts as 0.
    QTimer::singleShot(qMax(0, response.delayMs), this, [this, guard, rest, held] {
        if (!guard)
            return;
        if (held)
            m_held.append({guard, rest});
        else
            SendAndClose(guard, rest);
    });
}

void LocalHttpServer::SendAndClose(QTcpSocket *socket, const QByteArray &bytes)
{
    // A client already gone gets nothing, and the socket is not closed again.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    socket->write(bytes);
    // Closes once everything is written.
    socket->disconnectFromHost();
}
