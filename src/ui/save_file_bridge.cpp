/*
 * Turns a save question from C++ into a signal for the view and waits for the reply. choose()
 * emits requested() and suspends; the view ends the wait through accept() or dismiss(), which
 * store or clear m_answer and then emit answered(). The remaining methods let a dialog check a
 * folder and name and build the URL it hands to accept().
 */
#include "ui/save_file_bridge.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QStandardPaths>

SaveFileBridge *SaveFileBridge::instance()
{
    static SaveFileBridge *bridge = new SaveFileBridge;
    return bridge;
}

SaveFileBridge *SaveFileBridge::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could take ownership of the shared instance and delete it while
    // C++ still uses it.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

QCoro::Task<std::optional<QString>> SaveFileBridge::choose(QString suggestedFileName, QString confirmText)
{
    emit answered(); // an earlier open question counts as dismissed
    m_answer.reset();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The standard downloads folder may not exist yet on a fresh account.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    emit requested(suggestedFileName, QUrl::fromLocalFile(folder), confirmText);
    co_await qCoro(this, &SaveFileBridge::answered);
    // Takes the answer out as well as returning it, so no path is left behind for the next
    // question.
    co_return std::exchange(m_answer, std::nullopt);
}

void SaveFileBridge::accept(const QUrl &file)
{
    // A URL that is not local leaves m_answer empty, so choose() returns the same as after a
    // dismissal.
    if (file.isLocalFile())
        m_answer = file.toLocalFile();
    emit answered();
}

void SaveFileBridge::dismiss()
{
    m_answer.reset();
    emit answered();
}

bool SaveFileBridge::usesPlatformDialog()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

QString SaveFileBridge::problemWith(const QString &folder, const QString &name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Введите имя файла");
    // A name is one file in the chosen folder, never a path of its own.
    if (trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\')) || trimmed == QLatin1String(".")
        || trimmed == QLatin1String(".."))
        return QStringLiteral("Имя файла не может содержать «/» и «\\»");
    const QFileInfo dir(folder.trimmed());
    if (folder.trimmed().isEmpty() || !dir.isAbsolute() || !dir.isDir())
        return QStringLiteral("Папка не найдена");
    if (!dir.isWritable())
        return QStringLiteral("В эту папку нельзя записывать");
    // Only a folder of that name is refused; an existing file passes and is reported by exists().
    if (QFileInfo(QDir(dir.filePath()).filePath(trimmed)).isDir())
        return QStringLiteral("Папка с таким именем уже есть");
    return {};
}

bool SaveFileBridge::exists(const QString &folder, const QString &name) const
{
    return QFileInfo::exists(QDir(folder.trimmed()).filePath(name.trimmed()));
}

// Trims both parts just as problemWith() does, so the path checked is the path returned.
QUrl SaveFileBridge::fileUrl(const QString &folder, const QString &name) const
{
    return QUrl::fromLocalFile(QDir(folder.trimmed()).filePath(name.trimmed()));
}
