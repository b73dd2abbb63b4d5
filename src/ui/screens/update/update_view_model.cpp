#include "ui/screens/update/update_view_model.h"

#include "core/cancel_token.h"
#include "data/update/update_http_error.h"
#include "data/update/windows_update.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <climits>

Q_LOGGING_CATEGORY(lcUpdateScreen, "vyx.update.screen")

namespace {

// The HTTP client words its failures in English for the log; the screen
// tells the user in Russian.
QString shownText(const UpdateHttpError &e)
{
    switch (e.kind()) {
    case UpdateHttpError::Kind::ConnectionError:
        return QStringLiteral("Не удалось подключиться к серверу обновлений");
    case UpdateHttpError::Kind::ConnectionTimeout:
        return QStringLiteral("Сервер обновлений не ответил вовремя");
    case UpdateHttpError::Kind::ReceiveTimeout:
        return QStringLiteral("Сервер обновлений перестал передавать данные");
    case UpdateHttpError::Kind::BadResponse:
        // A status of 404 is shown with its number; zero or less carries no HTTP code, so the
        // general text is used.
        return e.status() > 0 ? QStringLiteral("Сервер обновлений ответил ошибкой %1").arg(e.status())
                              : QStringLiteral("Сервер обновлений прислал неверный ответ");
    // _download() returns on a cancel before asking for a text, so this only completes the switch.
    case UpdateHttpError::Kind::Cancel:
        break;
    }
    return QStringLiteral("Не удалось загрузить обновление");
}

// Our own refusals ("Bad state: " and a Russian message) read as they are;
// file and other system errors only in the log.
QString shownText(const QString &failure, const QString &fallback)
{
    // One Cyrillic letter is enough to return the whole text, prefix included; a purely Latin one
    // such as "Permission denied" gives the fallback.
    for (const QChar c : failure) {
        if (c.script() == QChar::Script_Cyrillic)
            return failure;
    }
    return fallback;
}

} // namespace

UpdateViewModel::UpdateViewModel(QObject *parent)
    : QObject(parent), m_downloader(&WindowsUpdate::download), m_installer(&WindowsUpdate::install),
      m_exit([](int code) { QCoreApplication::exit(code); })
{ }

UpdateViewModel::~UpdateViewModel()
{
    dispose();
}

void UpdateViewModel::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT inputChanged();
}

void UpdateViewModel::setSha256(const std::optional<QString> &sha256)
{
    if (sha256 == m_sha256)
        return;
    m_sha256 = sha256;
    Q_EMIT inputChanged();
}

void UpdateViewModel::setSignature(const std::optional<QString> &signature)
{
    if (signature == m_signature)
        return;
    m_signature = signature;
    Q_EMIT inputChanged();
}

QVariant UpdateViewModel::signatureVariant() const
{
    return m_signature ? QVariant(*m_signature) : QVariant();
}

void UpdateViewModel::setSignatureVariant(const QVariant &value)
{
    setSignature(value.isValid() && !value.isNull() && !value.toString().isEmpty() ? std::optional<QString>(value.toString())
                                                                                   : std::nullopt);
}

void UpdateViewModel::setVersion(const std::optional<int> &version)
{
    if (version == m_version)
        return;
    m_version = version;
    Q_EMIT inputChanged();
}

QVariant UpdateViewModel::sha256Variant() const
{
    return m_sha256 ? QVariant(*m_sha256) : QVariant();
}

void UpdateViewModel::setSha256Variant(const QVariant &value)
{
    // An invalid or null variant from QML means no checksum, which is kept distinct from an empty
    // string.
    setSha256(value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt);
}

QVariant UpdateViewModel::versionVariant() const
{
    return m_version ? QVariant(*m_version) : QVariant();
}

void UpdateViewModel::setVersionVariant(const QVariant &value)
{
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    // A build number beyond int is no build we know; none refuses it later.
    setVersion(ok && value.isValid() && !value.isNull() && v >= INT_MIN && v <= INT_MAX ? std::optional<int>(int(v))
                                                                                        : std::nullopt);
}

QString UpdateViewModel::stageName() const
{
    switch (m_stage) {
    case Stage::Downloading:
        return QStringLiteral("downloading");
    case Stage::Failed:
        return QStringLiteral("failed");
    case Stage::Ready:
        return QStringLiteral("ready");
    case Stage::Installing:
        return QStringLiteral("installing");
    }
    return {};
}

void UpdateViewModel::setStage(Stage stage)
{
    m_stage = stage;
    Q_EMIT stageChanged();
}

void UpdateViewModel::fail(const QString &text)
{
    m_errorText = text;
    setStage(Stage::Failed);
}

void UpdateViewModel::download()
{
    if (m_cancelToken)
        m_cancelToken->cancel(QStringLiteral("retry"));
    auto token = std::make_shared<CancelToken>();
    m_cancelToken = token;
    m_progress = 0;
    m_errorText.reset();
    m_filePath.reset();
    Q_EMIT progressChanged();
    setStage(Stage::Downloading);

    const QString address = m_url.trimmed();
    if (address.isEmpty() || !address.startsWith(QLatin1String("http"))) {
        fail(QStringLiteral("Некорректный URL обновления: \"") + address + QStringLiteral("\""));
        return;
    }
    _download(token);
}

QCoro::Task<void> UpdateViewModel::_download(std::shared_ptr<CancelToken> token)
{
    QPointer<UpdateViewModel> self(this);
    // Only the newest attempt may change what the screen shows.
    const auto current = [self, token] { return self && self->m_cancelToken == token; };
    Progress onProgress = [self, current](double fraction) {
        if (!current())
            return;
        self->m_progress = fraction;
        Q_EMIT self->progressChanged();
    };
    const QString address = m_url.trimmed();
    const std::optional<QString> sha256 = m_sha256;
    const std::optional<int> version = m_version;
    const std::optional<QString> signature = m_signature;
    Downloader downloader = m_downloader;
    try {
        // The call apart from the co_await: GCC 12 mishandles temporaries inside one.
        QCoro::Task<QString> attempt = downloader(token, sha256, onProgress, address, version, signature);
        const QString path = co_await std::move(attempt);
        if (!current())
            co_return;
        m_filePath = path;
        setStage(Stage::Ready);
    } catch (const UpdateHttpError &e) {
        if (e.isCancel())
            co_return;
        const QString text = QString::fromUtf8(e.what());
        qCWarning(lcUpdateScreen).noquote() << QStringLiteral("Update download UpdateHttpError: ") + text;
        if (current())
            fail(shownText(e));
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        qCWarning(lcUpdateScreen).noquote() << QStringLiteral("Update download error: ") + text;
        if (current())
            fail(shownText(text, QStringLiteral("Не удалось загрузить обновление")));
    }
}

void UpdateViewModel::install()
{
    if (!m_filePath || m_stage != Stage::Ready)
        return;
    m_progress = 0;
    m_errorText.reset();
    Q_EMIT progressChanged();
    setStage(Stage::Installing);
    _install(*m_filePath);
}

QCoro::Task<void> UpdateViewModel::_install(QString path)
{
    QPointer<UpdateViewModel> self(this);
    const std::optional<QString> sha256 = m_sha256;
    Installer installer = m_installer;
    // Copied because the view model may be destroyed during the installation; the exit still
    // follows a success then.
    Exit exit = m_exit;
    try {
        QCoro::Task<void> installing = installer(path, sha256);
        co_await std::move(installing);
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        qCWarning(lcUpdateScreen).noquote() << QStringLiteral("Update install error: ") + text;
        if (self)
            self->fail(shownText(text, QStringLiteral("Не удалось установить обновление")));
        co_return;
    }
    // The helper waits for this process to end before it replaces the files.
    if (exit)
        exit(0);
}

void UpdateViewModel::dispose()
{
    // Dropping the token makes current() false for a running download. A repeated call does
    // nothing, so the destructor may follow an explicit dispose().
    if (m_cancelToken) {
        m_cancelToken->cancel(QStringLiteral("dispose"));
        m_cancelToken.reset();
    }
}
