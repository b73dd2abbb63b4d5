#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

class QQmlApplicationEngine;

/// The start-up sequence. Each step completes before the next begins; a
/// step whose failure stops start-up calls fail with a message and returns.
namespace Startup {
QCoro::Task<void> run(QQmlApplicationEngine &engine, std::function<void(const QString &)> fail);

/// Why the last run() stopped, for the user.
struct Failure {
    QString reason; ///< Russian, names the cause
    bool damagedDatabase = false; ///< "Начать с пустой базы" applies
    QString databaseFile;
};
Failure lastFailure();
} // namespace Startup
