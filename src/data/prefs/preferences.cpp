#include "data/prefs/preferences.h"

#include "core/app_paths.h"

#include <QDir>
#include <QJsonArray>
#include <QPointer>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcPrefs, "vyx.preferences")

namespace {
const QString kUserKey = QStringLiteral("userKey2");
const QString kTvToken = QStringLiteral("tvToken");
} // namespace

Preferences::Preferences(std::unique_ptr<SettingsStore> store, std::unique_ptr<SecretStore> secrets)
    : m_store(std::move(store)), m_secrets(std::move(secrets))
{
    // The store writes on its own thread and is flushed before this object goes.
    m_store->setWriteFailureHandler([this](const FileWriteFailure &failure) {
        const QString message = failure.userMessage();
        QMetaObject::invokeMethod(
            this, [this, message] { emit saveFailed(message); }, Qt::QueuedConnection);
    });
}

Preferences::~Preferences()
{
    // Only the settings file is flushed here, since a destructor cannot await secret writes; those
    // need flush() beforehand.
    m_store->flush();
}

QCoro::Task<std::unique_ptr<Preferences>> Preferences::open()
{
    const QString file = QDir(AppPaths::applicationSupportDirectory()).filePath(AppPaths::settingsFileName());
    // Named locals: GCC 12 mishandles temporaries inside a co_await expression.
    auto secrets = SecretStore::createDefault();
    auto prefs = co_await open(file, std::move(secrets));
    co_return prefs;
}

QCoro::Task<std::unique_ptr<Preferences>> Preferences::open(QString filePath, std::unique_ptr<SecretStore> secrets)
{
    std::unique_ptr<Preferences> prefs(new Preferences(std::make_unique<SettingsStore>(filePath), std::move(secrets)));
    SettingsStore &s = *prefs->m_store;

    const auto done = s.value(QStringLiteral("update_skip_session_only_v1"));
    // Anything but a stored true means the reset has not run. The marker is flushed with the
    // removal, so the next start skips this step.
    if (!(done && done->isBool() && done->toBool())) {
        s.remove(QStringLiteral("last_checked_update_version"));
        s.setValue(QStringLiteral("update_skip_session_only_v1"), true);
        s.flush();
    }

    // Both secrets are loaded before migrating, because an empty slot tells the migration that the
    // protected store has no value.
    prefs->m_userKey = co_await prefs->m_secrets->read(kUserKey);
    prefs->m_tvToken = co_await prefs->m_secrets->read(kTvToken);
    co_await prefs->migratePlainSecret(kUserKey, prefs->m_userKey);
    co_await prefs->migratePlainSecret(kTvToken, prefs->m_tvToken);
    co_return prefs;
}

QCoro::Task<void> Preferences::migratePlainSecret(const QString &key, std::optional<QString> &slot)
{
    const auto plain = m_store->value(key);
    if (!plain)
        co_return;
    if (!slot && plain->isString()) {
        const QString value = plain->toString();
        const bool stored = co_await m_secrets->write(key, value);
        slot = value;
        if (!stored) {
            // It is the only copy: it stays where it is until a real store takes it.
            qCWarning(lcPrefs).noquote() << "Preferences: no protected storage took " + key
                    + "; it stays in the settings file for now";
            co_return;
        }
    }
    m_store->remove(key);
    m_store->flush();
    qCWarning(lcPrefs).noquote() << "Preferences: moved " + key + " out of the settings file into protected storage";
}

QCoro::Task<void> Preferences::flush()
{
    m_store->flush();
    // Taking the list out first means a setter called during the wait adds to a fresh list and
    // cannot invalidate this loop.
    auto writes = std::exchange(m_secretWrites, {});
    for (auto &w : writes)
        co_await w;
}

void Preferences::setSecret(const QString &key, std::optional<QString> &slot, const std::optional<QString> &value)
{
    slot = value;
    // A plain copy an earlier installation left is outdated now (signed out,
    // or another key); the new value never goes to the file.
    m_store->remove(key);
    // Drop finished writes so the list does not grow for the whole run.
    m_secretWrites.erase(
        std::remove_if(m_secretWrites.begin(), m_secretWrites.end(), [](const QCoro::Task<bool> &t) { return t.isReady(); }),
        m_secretWrites.end());
    m_secretWrites.push_back(storeSecret(key, value));
    emit changed();
}

QCoro::Task<bool> Preferences::storeSecret(QString key, std::optional<QString> value)
{
    QPointer<Preferences> self(this);
    const bool persisted = m_secrets->persists();
    bool ok = false;
    if (value) {
        const QString text = *value;
        ok = co_await m_secrets->write(key, text);
    } else {
        ok = co_await m_secrets->remove(key);
    }
    // A write may find the credential store gone: the screens say so.
    if (self && persisted && !m_secrets->persists())
        emit changed();
    co_return ok;
}

void Preferences::setUserKey(const std::optional<QString> &value)
{
    setSecret(kUserKey, m_userKey, value);
}

void Preferences::setTvToken(const std::optional<QString> &value)
{
    setSecret(kTvToken, m_tvToken, value);
}

bool Preferences::boolValue(const char *key, bool fallback) const
{
    const auto v = m_store->value(QLatin1String(key));
    return v && v->isBool() ? v->toBool() : fallback;
}

int Preferences::intValue(const char *key, int fallback) const
{
    const auto v = m_store->value(QLatin1String(key));
    if (!v || !v->isDouble())
        return fallback;
    const double d = v->toDouble();
    // The cast drops the fraction, so 7.9 reads as 7.
    return std::isfinite(d) ? static_cast<int>(d) : fallback;
}

void Preferences::setBool(const char *key, bool v)
{
    m_store->setValue(QLatin1String(key), v);
    emit changed();
}

int Preferences::preferredTvServerId() const
{
    return intValue("preferredTvServerId", -1);
}
void Preferences::setPreferredTvServerId(int id)
{
    m_store->setValue(QStringLiteral("preferredTvServerId"), id);
    emit changed();
}
int Preferences::parallelDownloads() const
{
    return std::clamp(intValue("parallelDownloads", 2), 1, 5);
}
void Preferences::setParallelDownloads(int count)
{
    m_store->setValue(QStringLiteral("parallelDownloads"), std::clamp(count, 1, 5));
    emit changed();
}
bool Preferences::hideNSFW() const
{
    return boolValue("hideNSFW", false);
}
void Preferences::setHideNSFW(bool v)
{
    setBool("hideNSFW", v);
}
bool Preferences::hideTelesync() const
{
    return boolValue("hideTelesync", false);
}
void Preferences::setHideTelesync(bool v)
{
    setBool("hideTelesync", v);
}
bool Preferences::hideFunDubbing() const
{
    return boolValue("hideFunDubbing", false);
}
void Preferences::setHideFunDubbing(bool v)
{
    setBool("hideFunDubbing", v);
}
int Preferences::minYear() const
{
    return intValue("minYear", -1);
}
void Preferences::setMinYear(int year)
{
    m_store->setValue(QStringLiteral("minYear"), year);
    emit changed();
}
bool Preferences::externalTvPlayerForAll() const
{
    return boolValue("externalTvPlayer", false);
}
void Preferences::setExternalTvPlayerForAll(bool v)
{
    setBool("externalTvPlayer", v);
}
bool Preferences::torrentMainSwitchEnabled() const
{
    return boolValue("torrentMainSwitchEnabled", false);
}
void Preferences::setTorrentMainSwitchEnabled(bool v)
{
    setBool("torrentMainSwitchEnabled", v);
}

double Preferences::minRating() const
{
    const auto v = m_store->value(QStringLiteral("minRating"));
    if (!v || !v->isDouble())
        return std::numeric_limits<double>::quiet_NaN();
    return v->toDouble();
}

void Preferences::setMinRating(std::optional<double> rating)
{
    // Unset is represented by the missing key, which minRating() turns back into NaN.
    if (!rating || std::isnan(*rating))
        m_store->remove(QStringLiteral("minRating"));
    else
        m_store->setValue(QStringLiteral("minRating"), *rating);
    emit changed();
}

QString formatMinRating(double value)
{
    // NaN fails the finite test, so an unset rating gives empty text.
    if (!std::isfinite(value) || value <= 0)
        return {};
    QString s = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The shortest general form may use an exponent, as in "1e-05"; fixed notation then gives
    // "0.00001".
    if (s.contains(QLatin1Char('e'))) {
        s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    }
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

QString Preferences::getMinRatingString() const
{
    return formatMinRating(minRating());
}

QSet<qint64> Preferences::pinnedTvChannelIds() const
{
    QSet<qint64> ids;
    const auto v = m_store->value(QStringLiteral("pinnedTvChannelIds"));
    if (!v || !v->isArray())
        return ids;
    for (const auto &e : v->toArray()) {
        bool ok = false;
        // Elements that are not strings or do not parse are skipped, so ["5", " 7 ", 9, "x"] gives
        // 5 and 7.
        const qint64 id = e.toString().trimmed().toLongLong(&ok);
        if (e.isString() && ok)
            ids.insert(id);
    }
    return ids;
}

void Preferences::setPinnedTvChannelIds(const QSet<qint64> &ids)
{
    QJsonArray arr;
    // Written as text because pinnedTvChannelIds() accepts only strings. QSet has no defined
    // order, so the array's order carries no meaning.
    for (qint64 id : ids)
        arr.append(QString::number(id));
    m_store->setValue(QStringLiteral("pinnedTvChannelIds"), arr);
    emit changed();
}

void Preferences::setPlaylistIdsInOrder(const QString &ids)
{
    m_store->setValue(QStringLiteral("playlistIdsInOrder"), ids);
    emit changed();
}
