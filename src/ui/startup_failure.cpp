#include "ui/startup_failure.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

StartupFailure::StartupFailure(QString reason, QString dataDirectory, QString logFile, bool canStartEmpty, QObject *parent)
    : QObject(parent), m_reason(std::move(reason)), m_dataDirectory(std::move(dataDirectory)), m_logFile(std::move(logFile)),
      m_canStartEmpty(canStartEmpty)
{ }

void StartupFailure::startEmpty()
{
    if (m_canStartEmpty)
        emit startEmptyRequested();
}

void StartupFailure::openLog() const
{
    if (QFileInfo::exists(m_logFile))
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_logFile));
}
