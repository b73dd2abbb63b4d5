#include "data/prefs/settings_store.h"

#include "core/atomic_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "vyx.settings")

namespace {
QString prefixed(const QString &key)
{
    return QLatin1String(SettingsStore::kPrefix) + key;
}
} // namespace

SettingsStore::SettingsStore(QString filePath) : m_path(std::move(filePath))
{
    m_pool.setMaxThreadCount(1);
    load();
}

SettingsStore::~SettingsStore()
{
    flush();
}

void SettingsStore::load()
{
    QFile f(m_path);
    if (!f.exists())
        return;
    QString problem;
    if (!f.open(QIODevice::ReadOnly)) {
        problem = f.errorString();
    } else {
        QJsonParseError err{};
        const auto doc = QJsonDocument::fromJson(f.readAll(), &err);
        f.close();
        if (err.error != QJsonParseError::NoError)
            problem = err.errorString();
        else if (!doc.isObject())
            problem = QStringLiteral("not a JSON object");
        else
            m_file = doc.object();
    }
    if (problem.isEmpty())
        return;
    const QString aside =
        m_path + QStringLiteral(".damaged-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    const bool kept = QFile::rename(m_path, aside);
    qCWarning(lcSettings).noquote()
        << QStringLiteral("SettingsStore: unreadable settings file %1 (%2); %3; starting with defaults")
               .arg(m_path, problem, kept ? QStringLiteral("kept aside as ") + aside : QStringLiteral("could not move it aside"));
}

std::optional<QJsonValue> SettingsStore::value(const QString &key) const
{
    const auto it = m_file.constFind(prefixed(key));
    if (it == m_file.constEnd() || it->isUndefined())
        return std::nullopt;
    return *it;
}

void SettingsStore::setValue(const QString &key, const QJsonValue &value)
{
    m_file.insert(prefixed(key), value);
    scheduleWrite();
}

void SettingsStore::remove(const QString &key)
{
    if (m_file.contains(prefixed(key))) {
        m_file.remove(prefixed(key));
        scheduleWrite();
    }
}

void SettingsStore::scheduleWrite()
{
    const QByteArray bytes = QJsonDocument(m_file).toJson(QJsonDocument::Indented);
    QMutexLocker lock(&m_mutex);
    m_pending = bytes;
    if (m_writerRunning)
        return; // the running writer picks up the newest snapshot
    m_writerRunning = true;
    m_pool.start([this] { writePending(); });
}

void SettingsStore::writePending()
{
    for (;;) {
        QByteArray bytes;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_pending) {
                m_writerRunning = false;
                return;
            }
            bytes = *std::exchange(m_pending, std::nullopt);
        }
        const auto failed = AtomicFile::write(m_path, bytes);
        if (failed)
            qCWarning(lcSettings).noquote() << "SettingsStore: cannot write " + failed->detail;
        std::function<void(const FileWriteFailure &)> report;
        {
            QMutexLocker lock(&m_mutex);
            m_lastFailure = failed;
            report = m_onWriteFailure;
        }
        if (failed && report)
            report(*failed);
    }
}

void SettingsStore::setWriteFailureHandler(std::function<void(const FileWriteFailure &)> handler)
{
    QMutexLocker lock(&m_mutex);
    m_onWriteFailure = std::move(handler);
}

std::optional<FileWriteFailure> SettingsStore::lastWriteFailure() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastFailure;
}

void SettingsStore::flush()
{
    m_pool.waitForDone();
}
