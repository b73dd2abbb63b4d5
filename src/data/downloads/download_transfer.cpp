#include "data/downloads/download_transfer.h"

#include "data/downloads/checked_download.h"
#include "data/downloads/download_cancel_token.h"
#include "data/downloads/download_http_client.h"
#include "data/downloads/download_http_error.h"
#include "data/downloads/movie_download_manager.h"
#include "data/url_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QUrl>
#include <stdexcept>

namespace {

// Body bytes moved to the part file per write. Small enough to stay in the
// CPU cache between the copy out of the reply and the kernel's copy into the
// page cache: pieces of 1 MiB cost about half as much CPU again per byte.
constexpr qint64 kWritePiece = 128 * 1024;

std::optional<QByteArray> header(const QNetworkReply *reply, const char *name)
{
    if (!reply->hasRawHeader(name))
        return std::nullopt;
    return reply->rawHeader(name);
}

[[noreturn]] void fileError(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

void setDefaultHeaders(DownloadHttpClient &client, const DownloadEntry &entry, qint64 offset)
{
    client.setHeader("User-Agent",
                     "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                     "Chrome/120.0.0.0 Safari/537.36");
    client.setHeader("Accept", "*/*");
    client.setHeader("Accept-Language", "ru-RU,ru;q=0.9,en-US;q=0.8,en;q=0.7");
    if (entry.referer && !entry.referer->isEmpty()) {
        client.setHeader("Referer", entry.referer->toUtf8());
        const QUrl ref(*entry.referer);
        if (ref.isValid() && !ref.scheme().isEmpty() && !ref.host().isEmpty()) {
            QUrl origin;
            origin.setScheme(ref.scheme());
            origin.setHost(ref.host());
            origin.setPort(ref.port());
            client.setHeader("Origin", origin.toString().toUtf8());
        }
    }
    if (entry.cookie && !entry.cookie->isEmpty())
        client.setHeader("Cookie", entry.cookie->toUtf8());
    if (offset > 0)
        client.setHeader("Range", "bytes=" + QByteArray::number(offset) + "-");
}

} // namespace

QCoro::Task<DownloadTransfer::Result> DownloadTransfer::run(const DownloadEntry &entry, const RequestRules &rules,
                                                            DownloadCancelToken *token, const Observer &observer)
{
    const auto alive = [&] { return !observer.alive || observer.alive(); };
    const QString partPath = entry.savePath + QStringLiteral(".part");
    const QFileInfo target(entry.savePath);
    if (!QDir().mkpath(target.absolutePath()))
        fileError(QStringLiteral("cannot create directory %1").arg(target.absolutePath()));
    const QFileInfo part(partPath);
    const qint64 offset = part.exists() ? part.size() : 0;

    DownloadHttpClient client;
    setDefaultHeaders(client, entry, offset);
    const QString address = normalizeHttpUrl(entry.url);
    QNetworkReply *reply = co_await checkedDownload(client, address, rules, token);
    if (!alive())
        co_return Result{};
    const int status = DownloadHttpClient::statusOf(reply);
    const qint64 expected = MovieDownloadManager::_parseTotalBytes(header(reply, "content-range"),
                                                                   header(reply, "content-length"), offset, status);

    QFile file(partPath);
    const bool append = status == 206 && offset > 0;
    if (!append && offset > 0 && status == 200)
        QFile::remove(partPath);
    // Pieces are large; a write buffer would only add a copy.
    const QIODevice::OpenMode mode =
        (append ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate)) | QIODevice::Unbuffered;
    if (!file.open(mode))
        fileError(QStringLiteral("cannot open %1: %2").arg(partPath, file.errorString()));
    qint64 count = append ? offset : 0;
    if (observer.started)
        observer.started(count, expected);

    // One buffer for the whole transfer: no allocation per piece.
    QByteArray buffer(kWritePiece, Qt::Uninitialized);
    char *const data = buffer.data();
    for (;;) {
        if (token->isCanceled())
            break;
        qint64 n = 0;
        try {
            n = co_await DownloadHttpClient::readInto(reply, data, buffer.size(), token);
        } catch (const DownloadHttpError &) {
            if (alive() && token->isCanceled())
                break;
            throw;
        }
        if (!alive())
            co_return Result{};
        if (n == 0 || token->isCanceled())
            break;
        if (file.write(data, n) != n)
            fileError(QStringLiteral("cannot write %1: %2").arg(partPath, file.errorString()));
        count += n;
        if (observer.received)
            observer.received(count, expected, n);
    }
    DownloadHttpClient::discard(reply);
    if (!file.flush())
        fileError(QStringLiteral("cannot write %1: %2").arg(partPath, file.errorString()));
    file.close();

    if (token->isCanceled())
        co_return Result{Outcome::canceled, count};
    if (QFile::exists(entry.savePath) && !QFile::remove(entry.savePath))
        fileError(QStringLiteral("cannot replace %1").arg(entry.savePath));
    if (!QFile::rename(partPath, entry.savePath))
        fileError(QStringLiteral("cannot rename %1 to %2").arg(partPath, entry.savePath));
    co_return Result{Outcome::completed, count};
}
