/*
 * Provides a small HTTP/1.1 server for the update tests, listening on localhost on a port the
 * system picks. Tests register canned responses by path. Each connection's bytes are buffered
 * until the blank line that ends the headers, then parsed into a Request, appended to the public
 * requests list, and answered. Responses carry "Connection: close" and the socket is closed after
 * writing, except when a response is set to stall: then only part of the body is sent and the
 * socket stays open until the server is destroyed. Any request body is not read.
 */
#include "httpserver_support.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace korvel::test {

TestHttpServer::TestHttpServer(QObject *parent)
    : QObject(parent), m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port, and port() reads the chosen one back.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &TestHttpServer::onConnection);
}

TestHttpServer::~TestHttpServer()
{
    // Stalled sockets are held through QPointer, so one already deleted after a disconnect is null
    // here and is skipped.
    for (const auto &socket : m_stalled) {
        if (socket)
            socket->abort();
    }
}

quint16 TestHttpServer::port() const
{
    return m_server->serverPort();
}

QString TestHttpServer::url(const QString &path) const
{
    // The path is appended as given, so it needs a leading '/'.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void TestHttpServer::route(const QByteArray &path, const Response &response)
{
    // Registering a path again replaces its earlier response.
    m_routes[path] = response;
}

void TestHttpServer::serve(const QByteArray &path, const QByteArray &body, bool sendLength)
{
    Response r;
    r.body = body;
    r.sendLength = sendLength;
    route(path, r);
}

// Builds a response with only a Location header. The status defaults to 302 in the header
// declaration.
void TestHttpServer::redirect(const QByteArray &from, const QString &to, int status)
{
    Response r;
    r.status = status;
    r.reason = "Found";
    r.headers.append({"Location", to.toUtf8()});
    route(from, r);
}

QList<QByteArray> TestHttpServer::methodsFor(const QByteArray &path) const
{
    QList<QByteArray> methods;
    // Methods come back in arrival order, duplicates included, and the list is empty for a path
    // that was never requested.
    for (const Request &r : requests) {
        if (r.path == path)
            methods.append(r.method);
    }
    return methods;
}

// Binds a free port, records it, and releases it, so nothing is listening on the returned port.
quint16 TestHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void TestHttpServer::onConnection()
{
    // One newConnection signal can stand for several pending sockets, so the loop drains them all.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        // On disconnect the partial-request buffer is dropped and the socket is freed later, after
        // its signal handlers have returned.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void TestHttpServer::onData(QTcpSocket *socket)
{
    // operator[] creates an empty buffer the first time a socket sends data.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Until the blank line arrives, the partial headers stay buffered for the next readyRead.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // The whole buffer is cleared, so any bytes after the headers, such as a request body, are
    // discarded.
    buffer.clear();
    Request request;
    // value() returns an empty array for missing fields, so a malformed request line gives empty
    // method or target instead of failing.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    // A proxy sends an absolute URL. Reducing it to its path lets the same routes match direct and
    // proxied requests.
    request.path = request.target.startsWith("http://") ? QUrl(QString::fromUtf8(request.target)).path().toUtf8()
                                                        : request.target;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // colon > 0 skips lines with no name. Names are stored lower-cased, so lookups such as
        // "user-agent" ignore the client's casing, and a repeated header keeps its last value.
        if (colon > 0)
            request.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
    }
    requests.append(request);
    respond(socket, request);
}

void TestHttpServer::respond(QTcpSocket *socket, const Request &request)
{
    Response r;
    // Paths with no route get a 404 with a small HTML body.
    if (m_routes.contains(request.path)) {
        r = m_routes.value(request.path);
    } else {
        r.status = 404;
        r.reason = "Not Found";
        r.body = "<html>not here</html>";
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    head += "Connection: close\r\nContent-Type: application/octet-stream\r\n";
    // announcedLength lets a test claim a length that differs from the body actually sent.
    if (r.sendLength)
        head += "Content-Length: " + QByteArray::number(r.announcedLength >= 0 ? r.announcedLength : r.body.size())
                + "\r\n";
    // Custom headers come after the fixed ones, so a route can add a Location or similar header.
    for (const auto &[name, value] : r.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);
    // HEAD receives the same headers, including the body's Content-Length, but no body.
    if (request.method == "HEAD") {
        socket->disconnectFromHost();
        return;
    }
    // With stallAfter set, only the first stallAfter bytes are written and the socket stays open,
    // so the client waits for the rest. With 0, only the headers go out.
    if (r.stallAfter >= 0) {
        socket->write(r.body.left(r.stallAfter));
        m_stalled.append(socket);
        return;
    }
    socket->write(r.body);
    socket->disconnectFromHost();
}

} // namespace korvel::test
