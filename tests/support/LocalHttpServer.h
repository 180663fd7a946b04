#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests that load pages through a real browser
// engine. Every connection answers one request and is closed (`Connection: close`).
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Response
    {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers; // extra headers, sent as given
        // How long the response waits before its body (or its remainder) is sent.
        int delayMs = 0;
        // Waits until Release() instead of (or after) the delay.
        bool held = false;
        // Body bytes sent at once with the headers when the response waits; the rest follows.
        // With 0 nothing at all, not even the headers, is sent before the wait ends.
        qsizetype earlyBodyBytes = 0;
        // Closes the connection without answering at all.
        bool dropConnection = false;
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // the raw request target, as the client sent it
        QString path;      // the decoded path of the target
        QList<QPair<QString, QString>> query; // decoded query items, in order
        qint64 arrivedMs = 0; // when the request head was complete, on the server's clock
        QList<QPair<QByteArray, QByteArray>> headers; // as sent, names as the client wrote them

        // The decoded value of the first query item with that key, or a null string.
        QString QueryValue(const QString &key) const;
        bool HasQueryItem(const QString &key) const;
        // The value of the first header with that name (compared ignoring case), or null.
        QByteArray Header(const QByteArray &name) const;
    };

    // Listens on 127.0.0.1 at a port the system picks.
    explicit LocalHttpServer(QObject *parent = nullptr);
    // Adopts a socket that is already bound and listening (the descriptor becomes the
    // server's and is closed with it). Check IsListening() afterwards.
    explicit LocalHttpServer(qintptr listeningDescriptor, QObject *parent = nullptr);
    ~LocalHttpServer() override;

    bool IsListening() const { return m_server.isListening(); }
    QString ErrorString() const { return m_server.errorString(); }
    quint16 Port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by `pathAndQuery`.
    QString Url(const QString &pathAndQuery) const;

    // Serves `response` for requests to `path`. With query items, only requests that carry
    // every one of them (compared decoded) match; among matching fixtures the one with the
    // most query items wins, then the one registered last.
    void Serve(const QString &path, const Response &response,
               const QList<QPair<QString, QString>> &query = {});
    // Serves an HTML page.
    void ServeHtml(const QString &path, const QString &html,
                   const QList<QPair<QString, QString>> &query = {});
    void ClearFixtures();

    // Sends the rest of every response held now; later requests are held again.
    void Release();
    qsizetype HeldCount() const;

    const QList<Request> &Requests() const { return m_requests; }
    // The requests for `path`, in arrival order.
    QList<Request> RequestsFor(const QString &path) const;
    void ClearRequests() { m_requests.clear(); }

    static constexpr qsizetype MaxRequestHeadBytes = 64 * 1024;

Q_SIGNALS:
    void RequestReceived(const LocalHttpServer::Request &request);

private:
    struct Fixture
    {
        QString path;
        QList<QPair<QString, QString>> query;
        Response response;
    };
    struct Pending
    {
        QPointer<QTcpSocket> socket;
        QByteArray rest;
    };

    void Setup();
    void OnNewConnection();
    void OnReadyRead(QTcpSocket *socket);
    void Answer(QTcpSocket *socket, const Request &request);
    const Fixture *Find(const Request &request) const;
    static void SendAndClose(QTcpSocket *socket, const QByteArray &bytes);

    QTcpServer m_server;
    QElapsedTimer m_clock;
    QList<Fixture> m_fixtures;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Pending> m_held;
};
