#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QIODevice;
class QNetworkAccessManager;

namespace korvel {

// Outcome of one request.
struct HttpResult
{
    bool ok = false;          // a response with a 2xx status arrived completely
    bool aborted = false;     // abort() ended it
    int statusCode = 0;       // 0 when no HTTP response arrived
    QString reasonPhrase;
    QString errorText;        // Dutch description of a failure without a response
    qint64 contentLength = -1; // the response's Content-Length, -1 when absent

    bool httpError() const { return statusCode >= 300; }
    // The line the update windows show for a failed request, "Mislukt: ...".
    QString failureLine() const;
};

// The synchronous HTTP client of the update check: each call runs a local
// event loop until the request ends, so the windows keep painting and the
// download window's cancel button can abort it.
class UpdateHttpClient : public QObject
{
    Q_OBJECT

public:
    explicit UpdateHttpClient(QObject *parent = nullptr);
    ~UpdateHttpClient() override;

    // An empty address means a direct connection, whatever the environment says.
    void setProxy(const QString &address, const QString &port);
    // A request that receives nothing for this long is ended as failed.
    void setTransferTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // GET url; the body of a successful response goes to target, which must
    // be open for writing. progress gets the bytes received so far and the
    // total (-1 when the server does not say).
    HttpResult get(const QUrl &url, QIODevice *target,
                   const std::function<void(qint64 received, qint64 total)> &progress = {});
    HttpResult head(const QUrl &url);

    // Ends the running request; the call that started it returns with aborted set.
    void abort();
    bool isBusy() const { return !m_reply.isNull(); }

private:
    HttpResult run(const QUrl &url, bool headOnly, QIODevice *target,
                   const std::function<void(qint64, qint64)> &progress);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    bool m_aborted = false;
    int m_timeoutMs = 30000;
};

} // namespace korvel
