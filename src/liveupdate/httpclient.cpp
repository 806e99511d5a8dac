/*
 * UpdateHttpClient runs one GET or HEAD at a time and blocks its caller in a local event loop
 * until the reply finishes. It streams a 2xx body into the caller's device and reports progress as
 * bytes arrive. It then folds status, reason, Content-Length and transport errors into an
 * HttpResult with Dutch texts. m_reply marks the running request; abort() and the destructor end
 * it through that pointer.
 */
#include "liveupdate/httpclient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>

namespace korvel {

namespace {

// Maps the transport errors the update windows word themselves to Dutch text; any other error
// falls back to the given text, which run passes as Qt's errorString.
QString describeNetworkError(QNetworkReply::NetworkError error, const QString &fallback)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("verbinding geweigerd");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("verbinding verbroken door de server");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("server niet gevonden");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: return QStringLiteral("geen antwoord van de server");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("beveiligde verbinding mislukt");
    case QNetworkReply::TooManyRedirectsError: return QStringLiteral("te veel doorverwijzingen");
    case QNetworkReply::InsecureRedirectError: return QStringLiteral("onveilige doorverwijzing");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError: return QStringLiteral("proxyserver niet bereikbaar");
    case QNetworkReply::ProtocolUnknownError: return QStringLiteral("onbekend protocol");
    default: return fallback;
    }
}

} // namespace

// With a status, the line reads e.g. "Mislukt: 404 Not Found"; without one it uses errorText.
QString HttpResult::failureLine() const
{
    if (statusCode > 0)
        return QStringLiteral("Mislukt: %1 %2").arg(statusCode).arg(reasonPhrase);
    return QStringLiteral("Mislukt: ") + errorText;
}

UpdateHttpClient::UpdateHttpClient(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    // A direct connection is set here, so system proxy settings are not used unless setProxy names
    // one.
    m_manager->setProxy(QNetworkProxy::NoProxy);
}

UpdateHttpClient::~UpdateHttpClient()
{
    // The destructor aborts any request still running.
    abort();
}

void UpdateHttpClient::setProxy(const QString &address, const QString &port)
{
    if (address.trimmed().isEmpty()) {
        m_manager->setProxy(QNetworkProxy::NoProxy);
        return;
    }
    bool ok = false;
    // A port that is not a number, or falls outside 1..65535, becomes 80; "8080" stays 8080 and ""
    // or "0" gives 80.
    const int p = port.trimmed().toInt(&ok);
    m_manager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, address.trimmed(),
                                      quint16(ok && p > 0 && p < 65536 ? p : 80)));
}

HttpResult UpdateHttpClient::get(const QUrl &url, QIODevice *target,
                                 const std::function<void(qint64, qint64)> &progress)
{
    return run(url, false, target, progress);
}

HttpResult UpdateHttpClient::head(const QUrl &url)
{
    return run(url, true, nullptr, {});
}

void UpdateHttpClient::abort()
{
    if (m_reply) {
        m_aborted = true;
        m_reply->abort();
    }
}

HttpResult UpdateHttpClient::run(const QUrl &url, bool headOnly, QIODevice *target,
                                 const std::function<void(qint64, qint64)> &progress)
{
    HttpResult result;
    // Only one request may run at a time; a nested call from a callback during the event loop is
    // refused here.
    if (m_reply) {
        result.errorText = QStringLiteral("er loopt al een verzoek");
        return result;
    }
    if (!url.isValid() || url.isRelative()) {
        result.errorText = QStringLiteral("ongeldig adres \"%1\"").arg(url.toString());
        return result;
    }

    QNetworkRequest request(url);
    // These headers and the cache attributes below make every request go to the network and keep
    // nothing in Qt's cache.
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/4.0 (compatible; ICS)"));
    request.setRawHeader("Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Redirects that lower security, such as https to http, are refused and end with
    // InsecureRedirectError; at most five are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(m_timeoutMs);

    // Cleared before the request, so an abort() from an earlier run cannot mark this one.
    m_aborted = false;
    QNetworkReply *reply = headOnly ? m_manager->head(request) : m_manager->get(request);
    m_reply = reply;

    // Only a successful response's body belongs in the target; an error page must not
    // end up in a file that is read as an update description or started as a setup.
    qint64 written = 0;
    bool writeFailed = false;
    // Read on each use, because the status attribute is only filled once the response headers have
    // arrived.
    auto status = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    auto drain = [&] {
        const QByteArray chunk = reply->readAll();
        const int code = status();
        // Chunks that arrive without a target, outside 2xx, or after a failed write are read and
        // dropped, so the reply's buffer does not grow.
        if (!target || chunk.isEmpty() || code < 200 || code >= 300 || writeFailed)
            return;
        // A short write aborts the reply, but m_aborted stays false, so the result reports the
        // write failure rather than "afgebroken".
        if (target->write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        written += chunk.size();
        if (progress) {
            const QVariant total = reply->header(QNetworkRequest::ContentLengthHeader);
            progress(written, total.isValid() ? total.toLongLong() : -1);
        }
    };
    // drain captures this frame's locals by reference, so it must never run after run() returns;
    // the disconnect at the end ensures that.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished has emitted finished before the connect, so waiting would
    // never end.
    if (!reply->isFinished())
        loop.exec();
    // Picks up any bytes still buffered when finished arrived without a further readyRead.
    drain();

    result.statusCode = status();
    result.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    result.contentLength = length.isValid() ? length.toLongLong() : -1;
    result.aborted = m_aborted;
    // The order matters: a write failure and a user abort both leave an error on the reply, and
    // each must win over the generic transport description.
    if (writeFailed) {
        result.errorText = QStringLiteral("het bestand kan niet worden geschreven");
        result.statusCode = 0;
    } else if (m_aborted) {
        result.errorText = QStringLiteral("afgebroken");
    } else if (reply->error() != QNetworkReply::NoError && result.statusCode < 400) {
        // Transport and redirect failures; HTTP errors are described by their status line.
        result.errorText = describeNetworkError(reply->error(), reply->errorString());
        result.statusCode = 0;
    } else {
        result.ok = result.statusCode >= 200 && result.statusCode < 300;
        // Only a status below 200, such as 0 when no status was read, gets this text; a 3xx keeps
        // its status, and httpError() reports it.
        if (!result.ok && result.statusCode < 300)
            result.errorText = QStringLiteral("onverwacht antwoord van de server");
    }
    // Cuts every connection from the reply, including drain, before the locals it refers to go
    // away.
    reply->disconnect();
    m_reply = nullptr;
    // The reply is deleted later through the event loop, not here.
    reply->deleteLater();
    return result;
}

} // namespace korvel
