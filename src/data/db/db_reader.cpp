/*
 * Runs submitted jobs one after another on a private thread, through a worker object that lives
 * there. The connection is opened by the first job rather than the constructor, because a Qt SQL
 * connection may only be used in the thread that created it. The destructor closes it on that same
 * thread before stopping it.
 */
#include "data/db/db_reader.h"

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

Q_DECLARE_LOGGING_CATEGORY(lcAppDatabase)

namespace {
// Gives each reader its own connection name, as Qt's connection registry is shared by the whole
// process.
QAtomicInt g_readerCounter;
}

DbReader::DbReader(QString filePath, QObject *parent)
    : QObject(parent), m_filePath(std::move(filePath)),
      m_connectionName(QStringLiteral("vyx-db-reader-%1").arg(g_readerCounter.fetchAndAddRelaxed(1)))
{
    m_thread.setObjectName(QStringLiteral("DbReader"));
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

DbReader::~DbReader()
{
    // The connection belongs to the reader thread: close it there.
    const QString name = m_connectionName;
    // Blocks until the jobs queued earlier have run, so it must not be called from the reader
    // thread itself.
    QMetaObject::invokeMethod(
        m_worker,
        [name] {
            if (QSqlDatabase::contains(name)) {
                {
                    // The inner scope destroys this handle before removeDatabase, which expects no
                    // handle to be in use.
                    QSqlDatabase db = QSqlDatabase::database(name, false);
                    db.close();
                }
                QSqlDatabase::removeDatabase(name);
            }
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

void DbReader::submit(std::function<void(QSqlDatabase &)> job)
{
    const QString name = m_connectionName;
    const QString path = m_filePath;
    QMetaObject::invokeMethod(m_worker, [name, path, job = std::move(job)] {
        if (!QSqlDatabase::contains(name)) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        }
        // Passing false keeps database() from opening the connection itself, so a failure is
        // logged here.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // A failed open is retried by the next job; the job's query then fails on its own.
        if (!db.isOpen() && !db.open())
            qCWarning(lcAppDatabase).noquote() << "AppDatabase reader: cannot open " + path + ": " + db.lastError().text();
        job(db);
    });
}

void DbReader::drop(std::any values)
{
    QMetaObject::invokeMethod(m_worker, [values = std::move(values)]() mutable { values.reset(); });
}
