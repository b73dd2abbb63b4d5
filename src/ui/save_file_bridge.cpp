#include "ui/save_file_bridge.h"

#include <QCoroSignal>
#include <QJSEngine>
#include <QStandardPaths>

SaveFileBridge *SaveFileBridge::instance()
{
    static SaveFileBridge *bridge = new SaveFileBridge;
    return bridge;
}

SaveFileBridge *SaveFileBridge::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

QCoro::Task<std::optional<QString>> SaveFileBridge::choose(QString suggestedFileName, QString confirmText)
{
    emit answered();  // an earlier open question counts as dismissed
    m_answer.reset();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    emit requested(suggestedFileName, QUrl::fromLocalFile(folder), confirmText);
    co_await qCoro(this, &SaveFileBridge::answered);
    co_return std::exchange(m_answer, std::nullopt);
}

void SaveFileBridge::accept(const QUrl &file)
{
    if (file.isLocalFile())
        m_answer = file.toLocalFile();
    emit answered();
}

void SaveFileBridge::dismiss()
{
    m_answer.reset();
    emit answered();
}
