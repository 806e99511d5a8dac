#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace korvel::test {

// A tiny HTTP server on 127.0.0.1 for the update tests. It answers on the
// test's own event loop, so the synchronous client's local loop serves it.
class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Response
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        bool sendLength = true;     // Content-Length header on GET and HEAD
        qint64 stallAfter = -1;     // send only this many body bytes, then hang
        qint64 announcedLength = -1; // Content-Length to claim instead of the body's size
        QList<std::pair<QByteArray, QByteArray>> headers;
    };
    struct Request
    {
        QByteArray method;
        QByteArray target;          // as sent: a path, or an absolute URL through a proxy
        QByteArray path;            // the path part
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit TestHttpServer(QObject *parent = nullptr);
    ~TestHttpServer() override;

    quint16 port() const;
    QString url(const QString &path) const;

    void route(const QByteArray &path, const Response &response);
    void serve(const QByteArray &path, const QByteArray &body, bool sendLength = true);
    void redirect(const QByteArray &from, const QString &to, int status = 302);

    QList<Request> requests;
    QList<QByteArray> methodsFor(const QByteArray &path) const;

    // A port on which nothing listens.
    static quint16 closedPort();

private:
    void onConnection();
    void onData(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Request &request);

    QTcpServer *m_server;
    QMap<QByteArray, Response> m_routes;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_stalled;
};

} // namespace korvel::test
