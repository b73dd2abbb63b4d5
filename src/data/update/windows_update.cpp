/*
 * Fetches an installer through a chain of HTTPS requests, checks it and passes it on to be
 * installed. Redirects are followed by hand, so each new target goes through the same URL check as
 * the first address. The file is written to disk as it arrives, and digest, platform header and
 * signature are checked once it is complete. Errors raised after the target path is created pass
 * through one cleanup handler in download() before they reach the caller. Installing is a separate
 * call that repeats the digest and header checks.
 */
#include "data/update/windows_update.h"
#include "core/atomic_file.h"

#include "core/app_config.h"
#include "core/cancel_token.h"
#include "core/http_error.h"
#include "core/response_head_reader.h"
#include "core/state_error.h"
#include "core/tls_config.h"
#include "data/update/event_loop_yielder.h"
#include "data/update/update_http_error.h"
#include "data/update/update_platform.h"
#include "data/update/update_signature.h"
#include "data/update/vyx_package_installer.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <openssl/evp.h>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcWindowsUpdate, "vyx.update.windowsupdate")

namespace {

constexpr int kConnectTimeoutMs = 30'000;
constexpr int kReceiveTimeoutMs = 600'000;
constexpr qint64 kHashChunk = 1 << 20;

const QString kHttpsOnly = QStringLiteral("Обновления должны загружаться по HTTPS");

// Locations stay a list so that download() can tell a redirect with no target, one target or
// several apart.
struct Response {
    int status = 0;
    QList<QByteArray> locations;
};

// Only a full body or one of five redirects lets the download go on; a 206 or 304, for example,
// ends as BadResponse.
bool acceptedStatus(int status)
{
    switch (status) {
    case 200:
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        return true;
    default:
        return false;
    }
}

QString makeTargetPath()
{
    const QString parent = QDir::tempPath() + QStringLiteral("/VYX-updates");
    if (!QDir().mkpath(parent))
        throw std::runtime_error(QStringLiteral("cannot create directory %1").arg(parent).toStdString());
    QTemporaryDir dir(parent + QStringLiteral("/release-XXXXXX"));
    if (!dir.isValid())
        throw std::runtime_error(QStringLiteral("cannot create a folder in %1: %2").arg(parent, dir.errorString()).toStdString());
    // The folder must outlive this local object, whose destructor would otherwise delete it before
    // the download starts.
    dir.setAutoRemove(false);
    return dir.filePath(QStringLiteral("DAVEZ-Setup.exe"));
}

/// One request of the redirect chain: writes the body into target (replacing
/// what an earlier response left) and reports progress.
QCoro::Task<Response> fetchInto(QNetworkAccessManager &nam, const QUrl &url, const QString &target,
                                const std::shared_ptr<CancelToken> &token, const WindowsUpdate::Progress &onProgress,
                                const QSslConfiguration &ssl)
{
    // Checked up front because the signal connected further down reports only a cancellation that
    // happens after connecting. The reference parameters are used after the coroutine suspends, so
    // the caller has to keep their objects alive until the task ends, as download() does by
    // awaiting it at once.
    if (token && token->isCanceled())
        throw UpdateHttpError(UpdateHttpError::Kind::Cancel, QStringLiteral("The request was canceled: %1").arg(token->reason()));

    QFile file(target);
    // Unbuffered: a full disk shows at the write that hit it, not in a flush nobody checks.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()).toStdString());

    QNetworkRequest request(url);
    // With manual redirects a 3xx answer comes back as an ordinary reply, which lets download()
    // check the target before anything is requested from it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt restarts this timer with every byte: it bounds silence, not the transfer.
    request.setTransferTimeout(std::min(kReceiveTimeoutMs, WindowsUpdate::inactivityTimeoutMs));
    request.setSslConfiguration(ssl);
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    QNetworkReply *r = reply.get();

    // Each abort() below looks the same in the reply's error code, so these variables remember who
    // caused it. They are examined after the wait, before the reply's own error.
    bool canceled = false;
    bool connectTimedOut = false;
    bool headersSeen = false;
    QString writeError;

    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    // The limit runs until response headers arrive, so it covers name lookup, the TLS handshake
    // and a server that accepts the connection but stays silent.
    QObject::connect(&connectTimer, &QTimer::timeout, r, [&] {
        if (!headersSeen) {
            connectTimedOut = true;
            r->abort();
        }
    });
    connectTimer.start(kConnectTimeoutMs);
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&] { headersSeen = true; });
    QObject::connect(r, &QNetworkReply::readyRead, r, [&] {
        const QByteArray chunk = r->readAll();
        FileWriteFailure failed;
        // After a failed write, later chunks are read and dropped, so writeError keeps the first
        // cause.
        if (writeError.isEmpty() && !AtomicFile::writeAll(file, chunk, &failed)) {
            writeError = failed.detail;
            r->abort();
        }
    });
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [&](qint64 received, qint64 total) {
        // Qt passes -1 when the total is unknown, which is reported as 0; 50 of 200 bytes gives
        // 0.25.
        if (onProgress)
            onProgress(total >= 1 ? double(received) / double(total) : 0.0);
    });
    if (token) {
        QObject::connect(token.get(), &CancelToken::canceled, r, [&] {
            canceled = true;
            r->abort();
        });
    }

    // A reply that has already finished will not emit the signal again, so waiting for it would
    // never end.
    if (!r->isFinished())
        co_await qCoro(r, &QNetworkReply::finished);
    connectTimer.stop();
    if (!writeError.isEmpty())
        throw std::runtime_error(QStringLiteral("cannot write %1").arg(writeError).toStdString());
    // Picks up bytes still buffered when the reply finished. An aborted reply is closed and cannot
    // be read, hence the isOpen() test.
    const QByteArray rest = r->isOpen() ? r->readAll() : QByteArray();
    FileWriteFailure failed;
    if (!AtomicFile::writeAll(file, rest, &failed))
        throw std::runtime_error(QStringLiteral("cannot write %1").arg(failed.detail).toStdString());
    file.close();

    if (canceled)
        throw UpdateHttpError(UpdateHttpError::Kind::Cancel, QStringLiteral("The request was canceled: %1").arg(token->reason()));
    if (connectTimedOut)
        throw UpdateHttpError(UpdateHttpError::Kind::ConnectionTimeout,
                              QStringLiteral("The connection to %1 timed out").arg(url.toString()));

    // Without a status no response head arrived. Qt may report its transfer timeout as a canceled
    // operation, and cancellation by the token has already been thrown above, so both codes count
    // as ReceiveTimeout here.
    const QVariant statusAttr = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttr.isValid()) {
        const auto kind = r->error() == QNetworkReply::OperationCanceledError || r->error() == QNetworkReply::TimeoutError
            ? UpdateHttpError::Kind::ReceiveTimeout
            : UpdateHttpError::Kind::ConnectionError;
        throw UpdateHttpError(kind, QStringLiteral("%1: %2").arg(url.toString(), r->errorString()));
    }
    Response resp;
    resp.status = statusAttr.toInt();
    // Tested before the network error because Qt also sets an error for answers such as 404; in
    // the other order that would surface as a connection failure instead of BadResponse.
    if (!acceptedStatus(resp.status))
        throw UpdateHttpError(UpdateHttpError::Kind::BadResponse,
                              QStringLiteral("HTTP status %1 for %2").arg(resp.status).arg(url.toString()), resp.status);
    // A body cut short is a failure, not a smaller installer.
    if (r->error() != QNetworkReply::NoError) {
        const auto kind = r->error() == QNetworkReply::OperationCanceledError || r->error() == QNetworkReply::TimeoutError
            ? UpdateHttpError::Kind::ReceiveTimeout
            : UpdateHttpError::Kind::ConnectionError;
        throw UpdateHttpError(kind, QStringLiteral("%1: %2").arg(url.toString(), r->errorString()), resp.status);
    }
    for (const auto &[name, value] : r->rawHeaderPairs()) {
        if (name.compare("location", Qt::CaseInsensitive) == 0)
            resp.locations.append(value);
    }
    co_return resp;
}

/// Qt shows only the last of several Location headers; read the hop's head
/// ourselves so an answer naming two targets is refused, not half-followed.
QCoro::Task<> confirmOneLocation(QUrl url, QSslConfiguration ssl, CancelToken *token, QByteArray seen)
{
    try {
        co_await ResponseHeadReader::confirmOneLocation(url, {}, ssl, kConnectTimeoutMs, seen, token);
    } catch (const HttpError &e) {
        // The token is asked first, so a user's cancellation is not reported as a network failure.
        // Of the rest, a redirect problem becomes BadResponse, a connect timeout keeps its meaning
        // and other kinds become ConnectionError; a missing status is passed as 0.
        if (token && token->isCanceled())
            throw UpdateHttpError(UpdateHttpError::Kind::Cancel,
                                  QStringLiteral("The request was canceled: %1").arg(token->reason()));
        const auto kind = e.kind() == HttpError::Kind::Redirect ? UpdateHttpError::Kind::BadResponse
            : e.kind() == HttpError::Kind::ConnectTimeout       ? UpdateHttpError::Kind::ConnectionTimeout
                                                                : UpdateHttpError::Kind::ConnectionError;
        throw UpdateHttpError(kind, e.message(), e.status().value_or(0));
    }
}

} // namespace

void WindowsUpdate::configure(const AppConfig &config)
{
    // These are process-wide values. fetchInto reads the timeout when it builds a request, so a
    // change takes effect from the next request, not in a running one.
    inactivityTimeoutMs = config.transferInactivitySeconds * 1000;
    VyxPackageInstaller::maxUnpackedBytes = config.updateMaxUnpackedMiB << 20;
    UpdateSignature::setTrustedKey(UpdateSignature::keyFrom(config));
}

QUrl WindowsUpdate::validateUrl(const QString &text)
{
    // Used for the announced address and for each redirect target, so a redirect cannot step down
    // to plain HTTP. Strict parsing refuses malformed text instead of repairing it.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()
        || !url.userInfo().isEmpty())
        throw StateError(kHttpsOnly);
    return url;
}

QString WindowsUpdate::validateHash(const std::optional<QString> &sha256)
{
    // A missing digest becomes an empty string and fails the same match as one of 63 digits. The
    // lower-case result can be compared directly with the output of sha256OfFile.
    static const QRegularExpression hex(QStringLiteral("^[a-fA-F0-9]{64}$"));
    // White space around the digest (a line break after it) is not part of it.
    const QString digest = sha256 ? sha256->trimmed() : QString();
    if (!hex.match(digest).hasMatch())
        throw StateError(QStringLiteral("Сервер не передал SHA-256 установщика. Обновите ответ pcversion."));
    return digest.toLower();
}

QCoro::Task<QString> WindowsUpdate::sha256OfFile(QString path)
{
    // A FIFO or a device never ends (or never starts): only regular files.
    if (!QFileInfo(path).isFile())
        throw std::runtime_error(QStringLiteral("cannot read %1: not a regular file").arg(path).toStdString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    // The smart pointer frees the context when a read error throws halfway through the file.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    QByteArray buffer(kHashChunk, Qt::Uninitialized);
    EventLoopYielder yielder;
    // Reads pieces of 1 MiB and offers the event loop a turn after each, so hashing a large
    // installer does not freeze the interface. A file of 2.5 MiB takes three reads, and a fourth
    // returning 0 ends the loop.
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0)
            throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
        if (n == 0)
            break;
        EVP_DigestUpdate(ctx.get(), buffer.constData(), size_t(n));
        co_await yielder.maybeYield();
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &len);
    co_return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(len)).toHex());
}

QCoro::Task<> WindowsUpdate::verifyFile(QString path, std::optional<QString> sha256)
{
    // Validating first refuses a malformed digest before time is spent on hashing.
    const QString expected = validateHash(sha256);
    const QString actual = co_await sha256OfFile(path);
    if (actual != expected)
        throw StateError(QStringLiteral("Контрольная сумма обновления не совпадает. Повторите загрузку."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    // The digest proves the bytes are the announced ones, not that they suit this platform; the
    // header comparison covers that. A file shorter than the magic yields fewer bytes and is
    // refused as well.
    const QByteArray magic = UpdatePlatform::installerMagic();
    if (file.read(magic.size()) != magic)
        throw StateError(UpdatePlatform::installerFormatError());
}

QCoro::Task<QString> WindowsUpdate::download(std::shared_ptr<CancelToken> cancelToken, std::optional<QString> sha256,
                                             Progress onProgress, QString url, std::optional<int> version,
                                             std::optional<QString> signature)
{
    // Digest, version and address are checked before makeTargetPath(), so these refusals leave
    // nothing on disk. With an installed build of 41, version 41 is refused and 42 passes.
    const QString digest = validateHash(sha256);
    if (!version || *version < kMinimumVersion)
        throw StateError(QStringLiteral("Обновление должно быть новее установленной версии"));
    QUrl current = validateUrl(url);
    const QString target = makeTargetPath();

    QNetworkAccessManager nam;
    const QSslConfiguration ssl = TlsConfig::configuration();
    try {
        bool complete = false;
        // The bound is inclusive: one initial request plus five redirects, six requests in all. If
        // the sixth also answers with a redirect, the loop ends with complete still false and the
        // download is refused.
        for (int i = 0; i <= kMaxRedirects; ++i) {
            const Response resp = co_await fetchInto(nam, current, target, cancelToken, onProgress, ssl);
            if (resp.status == 200) {
                complete = true;
                break;
            }
            if (resp.locations.isEmpty())
                throw StateError(QStringLiteral("Некорректное перенаправление обновления"));
            if (resp.locations.size() > 1)
                throw UpdateHttpError(UpdateHttpError::Kind::BadResponse,
                                      QStringLiteral("redirect with %1 location headers").arg(resp.locations.size()),
                                      resp.status);
            co_await confirmOneLocation(current, ssl, cancelToken.get(), resp.locations.first());
            // Location may be relative, so it is resolved against the address that sent it.
            // Passing the result on fully encoded keeps its escapes intact for the strict parser.
            current =
                validateUrl(current.resolved(QUrl::fromEncoded(resp.locations.first().trimmed())).toString(QUrl::FullyEncoded));
        }
        if (!complete)
            throw StateError(QStringLiteral("Слишком много перенаправлений обновления"));
        // Must come before the signature steps, so a damaged or incomplete file is reported as a
        // digest mismatch.
        co_await verifyFile(target, digest);
        UpdateSignature::checkFile(target, signature);
        // The package installer checks the package again against this copy.
        if (signature && !signature->trimmed().isEmpty())
            UpdateSignature::writeDetached(target, *signature);
    } catch (...) {
        // The QFile objects of the awaited coroutines are already destroyed here, which matters on
        // Windows, where an open file usually cannot be deleted. Cleanup has to stay synchronous,
        // since C++ forbids co_await inside a handler. The bare throw keeps the exception's
        // original type.
        if (QFile::exists(target) && !QFile::remove(target))
            qCWarning(lcWindowsUpdate) << "WindowsUpdate: cannot delete" << target;
        QFile::remove(UpdateSignature::signaturePathFor(target));
        throw;
    }
    co_return target;
}

QCoro::Task<> WindowsUpdate::install(QString path, std::optional<QString> sha256)
{
    // Time may have passed since the download, so the digest is computed afresh; a mismatch throws
    // before the package installer is called.
    co_await verifyFile(path, sha256);
    co_await VyxPackageInstaller::installAndRelaunch([](double) {}, path);
}
