/*
 * Recognises a script by comparing its text with what PlayerController builds, and keeps each one
 * for commands() to read back.
 */
#include "testing/scripted_player_page.h"

#include "ui/screens/player/player_controller.h"

#include <stdexcept>

QCoro::Task<std::optional<QJsonValue>> ScriptedPlayerPage::executeScript(QString script)
{
    // Recorded before the failure check, so scripts that fail are listed too.
    m_scripts << script;
    if (m_failure)
        throw std::runtime_error(m_failure->toStdString());
    if (script == PlayerController::pageDataScript()) {
        if (!m_pageData)
            co_return std::nullopt;
        co_return QJsonValue(*m_pageData);
    }
    // Without a playback text the answer is the string "null", which is still valid JSON.
    if (script == PlayerController::playbackScript())
        co_return QJsonValue(m_playback.value_or(QStringLiteral("null")));
    co_return QJsonValue(true);
}

QStringList ScriptedPlayerPage::commands() const
{
    QStringList words;
    // Dropping the closing two characters of an empty command leaves the part before the word:
    // with the prefix "x('", the script "x('pause')" gives "pause".
    const QString prefix = PlayerController::commandScript(QString()).chopped(2);
    for (const QString &script : m_scripts) {
        if (script.startsWith(prefix) && script.endsWith(QLatin1String("')")))
            words << script.mid(prefix.size()).chopped(2);
    }
    return words;
}
