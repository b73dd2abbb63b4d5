/*
 * Supplies the version and terms texts and runs the update check as a coroutine. checkUpdate()
 * starts it unless one is running; the outcome is either a text in m_message or, for a newer build
 * that can be installed in place, a result kept in m_offered and announced by offerUpdate(). The
 * view then reports back through updateDialogClosed(), which opens the update screen or drops the
 * offer.
 */
#include "ui/screens/about/about_view_model.h"

#include "core/app_config.h"
#include "core/version.h"
#include "data/repository/main_repository.h"
#include "data/update/update_platform.h"
#include "navigation/app_router.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAbout, "vyx.about")

AboutViewModel::AboutViewModel(QObject *parent)
    : ScreenController(parent), m_inAppUpdates(UpdatePlatform::selfUpdateAllowed(QCoreApplication::applicationDirPath()))
{ }

void AboutViewModel::setProgramFolder(const QString &folder)
{
    m_inAppUpdates = UpdatePlatform::selfUpdateAllowed(folder);
    Q_EMIT dependenciesChanged();
}

QString AboutViewModel::versionText()
{
    return QStringLiteral("Версия приложения: %1 (%2)").arg(QString::fromLatin1(AppVersion::kVersion)).arg(AppVersion::kBuild);
}

QString AboutViewModel::termsText()
{
    const QStringList lines = {
        QStringLiteral("Вся информация хранится исключительно на вашем устройстве. Мы не собираем персональные данные, "
                       "включая данные для аналитики. Сервис не хранит и не распространяет медиафайлы; используется "
                       "только информация из открытых источников."),
        QString(),
        QStringLiteral("Используя приложение, вы подтверждаете, что:"),
        QString(),
        QStringLiteral("1. Контент может содержать материалы 18+;"),
        QStringLiteral("2. Вы достигли совершеннолетия в соответствии с законодательством вашей страны;"),
        QStringLiteral("3. Вы используете приложение на свой страх и риск;"),
        QString(),
        QString(),
        QStringLiteral("Правообладатели могут направлять обращения по адресу: ") + AppConfig::instance().supportEmail,
        QString(),
    };
    return lines.join(QLatin1Char('\n'));
}

QString AboutViewModel::updatesNote() const
{
    return m_inAppUpdates ? QString() : QStringLiteral("Обновления приходят через менеджер пакетов системы");
}

void AboutViewModel::checkUpdate()
{
    // A second press during a running check is ignored, so two answers cannot compete for
    // m_message and m_offered.
    if (m_checking)
        return;
    _checkUpdate();
}

QCoro::Task<void> AboutViewModel::_checkUpdate()
{
    // The screen may be destroyed while the request is awaited; self turns null then, and no
    // member is touched after the wait.
    QPointer<AboutViewModel> self(this);
    QPointer<MainRepository> repository = m_repository;
    m_checking = true;
    m_message.reset();
    Q_EMIT stateChanged();

    std::optional<UpdateCheckResult> result;
    if (repository) {
        try {
            result = co_await repository->checkUpdate();
        } catch (const std::exception &e) {
            qCWarning(lcAbout).noquote() << QStringLiteral("About: checkUpdate threw ") + QString::fromUtf8(e.what());
        }
    }
    if (!self)
        co_return;
    m_checking = false;
    // Empty in three cases that share one message: no repository, a request that threw, and a
    // request that returned nothing.
    if (!result) {
        m_message = QStringLiteral("Не удалось проверить обновления (pcversion/). Проверьте API.");
    } else {
        qCInfo(lcAbout).noquote()
            << QStringLiteral("About: server=%1 local=%2 url=%3").arg(result->version).arg(AppVersion::kBuild).arg(result->url);
        // Build numbers are compared, not version texts. With local build 40, a server value of 39
        // or 40 counts as up to date, while 41 goes on to the branches below.
        if (result->version <= AppVersion::kBuild) {
            m_message = QStringLiteral("Установлена последняя версия!");
        } else if (!m_inAppUpdates) {
            m_message = QStringLiteral("Доступна новая версия (%1). Обновите приложение через менеджер пакетов системы.")
                            .arg(result->version);
        } else {
            // Stored before the signal, because updateDialogClosed() reads it. The state change
            // goes out first, so checking is already false when the dialog is asked for.
            m_offered = result;
            Q_EMIT stateChanged();
            Q_EMIT offerUpdate(result->changelog.value_or(QString()));
            co_return;
        }
    }
    Q_EMIT stateChanged();
}

void AboutViewModel::updateDialogClosed(bool accepted)
{
    if (accepted && m_offered && m_router)
        m_router->openUpdate(*m_offered);
    // Cleared on acceptance and refusal alike, so closing again cannot open the update screen from
    // an old offer.
    m_offered.reset();
}
