#include "state/instance/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <algorithm>

namespace {

constexpr int kWaitMs = 2000;

} // namespace

SingleInstance::SingleInstance(QString key, QObject *parent) : QObject(parent), m_key(std::move(key)) { }

SingleInstance::~SingleInstance()
{
    // Stop listening before giving up the claim: a start after this must not
    // find a socket nobody answers.
    delete m_server;
    m_server = nullptr;
}

QString SingleInstance::keyFor(const QString &dataDirectory)
{
    const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(dataDirectory).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("vyx-") + QString::fromLatin1(hash.toHex().left(24));
}

bool SingleInstance::claim(const QStringList &arguments)
{
    // Two starts at the same moment must not both listen (the second would
    // take the first one's socket name away).
    QLockFile lock(QDir::temp().filePath(m_key + QStringLiteral(".lock")));
    lock.tryLock(kWaitMs);

    m_holder = std::make_unique<QLockFile>(QDir::temp().filePath(m_key + QStringLiteral(".instance.lock")));
    // Stale only when its process died, however long the first client runs.
    m_holder->setStaleLockTime(0);
    if (!m_holder->tryLock(0)) {
        m_holder.reset();
        // The first client lives: hand over, waiting out a busy moment; its
        // socket stays whatever happens.
        if (handOver(arguments))
            return false;
        m_busy = true;
        m_error = QStringLiteral("the running VYX did not answer within %1 s").arg(answerMs / 1000);
        return false;
    }
    // Nobody holds the claim: a socket left by a process that died is in the way.
    QLocalServer::removeServer(m_key);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_key)) {
        m_error = m_server->errorString();
        return true; // run alone rather than not at all
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::receive);
    return true;
}

bool SingleInstance::handOver(const QStringList &arguments)
{
    const QDeadlineTimer deadline(answerMs);
    QLocalSocket socket;
    // The first client may be between taking its claim and listening.
    for (;;) {
        socket.connectToServer(m_key);
        if (socket.waitForConnected(std::min<qint64>(kWaitMs, deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        socket.abort();
        QThread::msleep(100);
    }
    const QByteArray message = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1))))
        return false;
    // The running instance confirms once its event loop turns; one busy
    // moment is waited out on this one connection.
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

void SingleInstance::receive()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 64 * 1024)
                    socket->abort();
                return;
            }
            const QJsonArray array = QJsonDocument::fromJson(socket->readLine()).array();
            QStringList arguments;
            for (const auto &value : array)
                arguments.append(value.toString());
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            Q_EMIT activated(arguments);
        });
    }
}
