#include "data/downloads/download_transfer.h"

#include "core/atomic_file.h"

#include "data/downloads/checked_download.h"
#include "data/downloads/download_answer.h"
#include "core/cancel_token.h"
#include "data/downloads/download_http_client.h"
#include "data/downloads/download_http_error.h"
#include "data/downloads/disk_space.h"
#include "core/url_utils.h"
#include "core/state_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QUrl>
#include <cerrno>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcTransfer, "vyx.downloads.transfer")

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

/// What is kept beside a partial file: the first answer's validator and
/// the whole file's size, to check that a continuation fits.
struct PartMeta {
    QByteArray validator;
    qint64 total = -1;
};

PartMeta readMeta(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject o = QJsonDocument::fromJson(f.read(64 * 1024)).object();
    PartMeta m;
    m.validator = o.value(QStringLiteral("validator")).toString().toUtf8();
    m.total = o.value(QStringLiteral("total")).toInteger(-1);
    return m;
}

void writeMeta(const QString &path, const PartMeta &meta)
{
    if (meta.validator.isEmpty() && meta.total < 0) {
        QFile::remove(path);
        return;
    }
    QJsonObject o;
    o.insert(QStringLiteral("validator"), QString::fromUtf8(meta.validator));
    o.insert(QStringLiteral("total"), meta.total);
    // Without it a resume starts over; the transfer itself goes on.
    if (const auto failed = AtomicFile::write(path, QJsonDocument(o).toJson(QJsonDocument::Compact)))
        qCWarning(lcTransfer).noquote() << "DownloadTransfer: cannot write " + failed->detail;
}

// A strong ETag, else Last-Modified: what If-Range may carry. A weak ETag
// never matches a range request.
QByteArray validatorOf(const QNetworkReply *reply)
{
    const QByteArray etag = reply->rawHeader("etag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag;
    return reply->rawHeader("last-modified").trimmed();
}

void removePartial(const QString &partPath, const QString &metaPath)
{
    QFile::remove(metaPath);
    if (QFile::exists(partPath) && !QFile::remove(partPath))
        fileError(QStringLiteral("cannot delete %1").arg(partPath));
}

// The user chose the target in the save dialog, which asked before
// replacing an existing file.
void putInPlace(const QString &partPath, const QString &metaPath, const QString &savePath)
{
    if (QFile::exists(savePath) && !QFile::remove(savePath))
        fileError(QStringLiteral("cannot replace %1").arg(savePath));
    if (!QFile::rename(partPath, savePath))
        fileError(QStringLiteral("cannot rename %1 to %2").arg(partPath, savePath));
    QFile::remove(metaPath);
}

qint64 freeSpaceAt(const DownloadTransfer::Observer &observer, const QString &path)
{
    return observer.freeSpace ? observer.freeSpace(path) : DiskSpace::freeBytes(path);
}

// Refuses a transfer that would leave less than the margin free; `released`
// is what the transfer deletes before it writes (a partial file it restarts).
void ensureRoom(const DownloadTransfer::Observer &observer, const QString &path, qint64 expected, qint64 released = 0)
{
    if (expected <= 0)
        return;
    const qint64 available = freeSpaceAt(observer, path);
    if (available < 0)
        return;
    const qint64 needed = expected + DiskSpace::kMargin;
    if (available + released < needed)
        throw DiskSpaceError(needed, available + released);
}

bool diskFull(const QFile &file, int writeErrno)
{
    return file.error() == QFileDevice::ResourceError || writeErrno == ENOSPC || writeErrno == EFBIG
#if defined(EDQUOT)
        || writeErrno == EDQUOT
#endif
        ;
}

} // namespace

QString DownloadTransfer::metaPath(const QString &savePath)
{
    return savePath + QStringLiteral(".part.meta");
}

QCoro::Task<DownloadTransfer::Result> DownloadTransfer::run(const DownloadEntry &entry, const RequestRules &rules,
                                                            CancelToken *token, const Observer &observer)
{
    const auto alive = [&] { return !observer.alive || observer.alive(); };
    const QString partPath = entry.savePath + QStringLiteral(".part");
    const QString metaFile = metaPath(entry.savePath);
    const QFileInfo target(entry.savePath);
    {
        // What the entry already knows is enough to refuse before any request.
        const QFileInfo part(partPath);
        const qint64 have = part.exists() ? part.size() : 0;
        if (entry.totalBytes > have)
            ensureRoom(observer, entry.savePath, entry.totalBytes - have);
    }
    if (!QDir().mkpath(target.absolutePath()))
        fileError(QStringLiteral("cannot create directory %1").arg(target.absolutePath()));

    // A partial file continues only from an answer that names where its body
    // starts; anything else starts over from zero, once.
    for (int attempt = 0;; ++attempt) {
        const QFileInfo part(partPath);
        const qint64 offset = part.exists() ? part.size() : 0;
        const PartMeta meta = offset > 0 ? readMeta(metaFile) : PartMeta{};

        DownloadHttpClient client;
        setDefaultHeaders(client, entry, offset);
        // The server sends the rest only if the file is still the one the
        // partial file came from; else the whole new file (200).
        if (offset > 0 && !meta.validator.isEmpty())
            client.setHeader("If-Range", meta.validator);
        const QString address = normalizeHttpUrl(entry.url);
        QNetworkReply *reply = co_await checkedDownload(client, address, rules, token);
        if (!alive())
            co_return Result{};
        const int status = DownloadHttpClient::statusOf(reply);
        DownloadAnswer::Plan plan =
            DownloadAnswer::plan(status, header(reply, "content-range"), header(reply, "content-length"), offset, meta.total);
        if (plan.action == DownloadAnswer::Action::append && !meta.validator.isEmpty()) {
            const QByteArray now = validatorOf(reply);
            if (!now.isEmpty() && now != meta.validator) {
                plan.action = DownloadAnswer::Action::restart;
                plan.reason = QStringLiteral("the file on the server changed");
            }
        }
        if (plan.action == DownloadAnswer::Action::restart || plan.action == DownloadAnswer::Action::fail) {
            DownloadHttpClient::discard(reply);
            if (plan.action == DownloadAnswer::Action::restart && attempt == 0) {
                qCInfo(lcTransfer).noquote() << "DownloadTransfer: starting over: " + plan.reason;
                removePartial(partPath, metaFile);
                continue;
            }
            if (status == 416)
                throw DownloadHttpError(DownloadHttpError::Kind::badStatus, QStringLiteral("The server answered with status 416"),
                                        416);
            throw StateError(QStringLiteral("Сервер прислал не ту часть файла"));
        }
        if (plan.action == DownloadAnswer::Action::finish) {
            DownloadHttpClient::discard(reply);
            if (observer.started)
                observer.started(offset, plan.total);
            putInPlace(partPath, metaFile, entry.savePath);
            co_return Result{Outcome::completed, offset};
        }

        const bool append = plan.action == DownloadAnswer::Action::append;
        const qint64 coming = plan.total > 0 ? plan.total - plan.start : plan.bodyLength;
        try {
            ensureRoom(observer, entry.savePath, coming, append ? 0 : offset);
        } catch (const DiskSpaceError &) {
            DownloadHttpClient::discard(reply);
            throw;
        }
        if (!append)
            removePartial(partPath, metaFile);
        QFile file(partPath);
        // Pieces are large; a write buffer would only add a copy.
        const QIODevice::OpenMode mode =
            (append ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate)) | QIODevice::Unbuffered;
        if (!file.open(mode))
            fileError(QStringLiteral("cannot open %1: %2").arg(partPath, file.errorString()));
        if (!append)
            writeMeta(metaFile, PartMeta{validatorOf(reply), plan.total});
        qint64 count = plan.start;
        if (observer.started)
            observer.started(count, plan.total);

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
            errno = 0;
            if (file.write(data, n) != n) {
                const int writeErrno = errno;
                if (diskFull(file, writeErrno)) {
                    // What reached the disk stays in the partial file for a
                    // later continuation; the entry records its real size.
                    DownloadHttpClient::discard(reply);
                    file.close();
                    const qint64 kept = QFileInfo(partPath).size();
                    const qint64 rest = plan.total > 0 ? plan.total - kept : 0;
                    throw DiskSpaceError(qMax<qint64>(rest, 0) + DiskSpace::kMargin, freeSpaceAt(observer, entry.savePath));
                }
                fileError(QStringLiteral("cannot write %1: %2").arg(partPath, file.errorString()));
            }
            count += n;
            if (observer.received)
                observer.received(count, plan.total, n);
        }
        DownloadHttpClient::discard(reply);
        if (!file.flush())
            fileError(QStringLiteral("cannot write %1: %2").arg(partPath, file.errorString()));
        file.close();

        if (token->isCanceled())
            co_return Result{Outcome::canceled, count};
        // A body that ended before its announced length is a broken
        // transfer; what arrived stays for the next attempt to continue.
        const qint64 body = count - plan.start;
        if ((plan.bodyLength >= 0 && body < plan.bodyLength) || (plan.total >= 0 && count < plan.total))
            throw StateError(QStringLiteral("Сервер передал файл не полностью"));
        putInPlace(partPath, metaFile, entry.savePath);
        co_return Result{Outcome::completed, count};
    }
}
