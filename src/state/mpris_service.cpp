/*
 * Publishes the current media session on the D-Bus session bus as an MPRIS player, and passes the
 * desktop's commands back to it. Two adaptors on one plain object answer for the two interfaces,
 * reading the session anew on each call. When the current session changes, the service takes or
 * drops its bus name, or presents a new track; when only the session's state changes, it sends the
 * new property values. A build without D-Bus gets the same class with empty bodies.
 */
#include "state/mpris_service.h"

#include "state/media_session.h"

#include <QLoggingCategory>

#if defined(VYX_HAVE_DBUS)
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>
#endif

Q_LOGGING_CATEGORY(lcMpris, "vyx.mpris")

#if defined(VYX_HAVE_DBUS)

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// The hub may be gone before the service; both that and a hub without a session come out as null.
MediaSession *currentOf(const QPointer<MediaSessions> &sessions)
{
    return sessions ? sessions->current() : nullptr;
}

} // namespace

// org.mpris.MediaPlayer2 on the object the service registers.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)
public:
    // Being a child of the registered object is what exports an adaptor, so object must be the one
    // given to registerObject().
    MprisRootAdaptor(QObject *object, MprisService *service) : QDBusAbstractAdaptor(object), m_service(service) { }
    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("VYX"); }
    QString desktopEntry() const { return QStringLiteral("vyx"); }
    QStringList none() const { return {}; }
public Q_SLOTS:
    void Raise() { Q_EMIT m_service->raiseRequested(); }
    // Empty to match CanQuit, which is false; the interface still requires the method.
    void Quit() { }

private:
    MprisService *m_service;
};

// org.mpris.MediaPlayer2.Player: the current media session's face.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(double Volume READ one)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ hasSession)
    Q_PROPERTY(bool CanPause READ hasSession)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)
public:
    MprisPlayerAdaptor(QObject *object, QPointer<MediaSessions> sessions)
        : QDBusAbstractAdaptor(object), m_sessions(std::move(sessions))
    { }
    QString playbackStatus() const
    {
        MediaSession *s = currentOf(m_sessions);
        if (!s)
            return QStringLiteral("Stopped");
        return s->mediaPlaying() ? QStringLiteral("Playing") : QStringLiteral("Paused");
    }
    // Rate and both its limits are 1.0, which tells the desktop that the speed is fixed.
    double one() const { return 1.0; }
    qlonglong position() const { return 0; }
    bool canGoNext() const { return currentOf(m_sessions) && currentOf(m_sessions)->mediaCanGoNext(); }
    bool canGoPrevious() const { return currentOf(m_sessions) && currentOf(m_sessions)->mediaCanGoPrevious(); }
    bool hasSession() const { return currentOf(m_sessions) != nullptr; }
    bool no() const { return false; }
    bool yes() const { return true; }
    QVariantMap metadata() const
    {
        MediaSession *s = currentOf(m_sessions);
        if (!s)
            return {};
        const MediaSession::Metadata m = s->mediaMetadata();
        QVariantMap out;
        // The interface wants an object path as the track id. m_track starts at 1 and follow()
        // raises it before registering, so the first path published ends in 2.
        out.insert(QStringLiteral("mpris:trackid"),
                   QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/vyx/track/%1").arg(m_track))));
        // Title "News" with subtitle "Weather" gives "News · Weather" and the album "Weather";
        // without a subtitle the title stands alone and no album is sent.
        out.insert(QStringLiteral("xesam:title"), m.subtitle.isEmpty() ? m.title : m.title + QStringLiteral(" · ") + m.subtitle);
        if (!m.subtitle.isEmpty())
            out.insert(QStringLiteral("xesam:album"), m.subtitle);
        if (!m.artUrl.isEmpty())
            out.insert(QStringLiteral("mpris:artUrl"), m.artUrl);
        // Zero means an unknown length, so the key is left out instead of announcing a track of no
        // duration.
        if (m.lengthUs > 0)
            out.insert(QStringLiteral("mpris:length"), m.lengthUs);
        return out;
    }
    void nextTrack() { ++m_track; }

public Q_SLOTS:
    void Next() { command(MediaSession::Command::next); }
    void Previous() { command(MediaSession::Command::previous); }
    void Pause() { command(MediaSession::Command::pause); }
    void PlayPause() { command(MediaSession::Command::playPause); }
    void Stop() { command(MediaSession::Command::stop); }
    void Play() { command(MediaSession::Command::play); }
    // Seeking and opening addresses are declared unsupported by CanSeek and the empty scheme list,
    // so these three do nothing.
    void Seek(qlonglong) { }
    void SetPosition(const QDBusObjectPath &, qlonglong) { }
    void OpenUri(const QString &) { }

private:
    void command(MediaSession::Command c)
    {
        // Looked up per command: one that arrives after the session was released is dropped.
        if (MediaSession *s = currentOf(m_sessions))
            s->mediaCommand(c);
    }
    QPointer<MediaSessions> m_sessions;
    quint64 m_track = 1;
};

MprisService::MprisService(MediaSessions *sessions, QObject *parent) : QObject(parent), m_sessions(sessions)
{
    // A separate object carries the adaptors, so only they are exported; as a child it is deleted
    // with the service.
    m_root = new QObject(this);
    new MprisRootAdaptor(m_root, this);
    m_player = new MprisPlayerAdaptor(m_root, m_sessions);
    if (m_sessions) {
        connect(m_sessions, &MediaSessions::currentChanged, this, &MprisService::follow);
        connect(m_sessions, &MediaSessions::stateChanged, this, &MprisService::announce);
    }
    // A session claimed before this service existed sends no further signal, so it is picked up
    // here.
    follow();
}

MprisService::~MprisService()
{
    // Only a service that holds the name gives it back; the connection itself is shared by the
    // process and stays open.
    if (m_registered) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(QString::fromLatin1(kServiceName));
        bus.unregisterObject(kObjectPath);
    }
}

void MprisService::follow()
{
    // Without a session bus nothing changes, and the next change of session tries again.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const bool wanted = currentOf(m_sessions) != nullptr;
    if (wanted && !m_registered) {
        static_cast<MprisPlayerAdaptor *>(m_player)->nextTrack();
        // The object is registered before the name, so a client that sees the name appear finds
        // the object behind it.
        if (!bus.registerObject(kObjectPath, m_root, QDBusConnection::ExportAdaptors)
            || !bus.registerService(QString::fromLatin1(kServiceName))) {
            qCWarning(lcMpris).noquote() << "MprisService: cannot take the bus name:" << bus.lastError().message();
            // Frees the path after a failed name request; otherwise the next attempt could not
            // register the object there. m_registered stays false, so that attempt does happen.
            bus.unregisterObject(kObjectPath);
            return;
        }
        m_registered = true;
    } else if (!wanted && m_registered) {
        // The reverse of taking it: the name goes first, so the object is there for as long as the
        // name is.
        bus.unregisterService(QString::fromLatin1(kServiceName));
        bus.unregisterObject(kObjectPath);
        m_registered = false;
    } else if (wanted) {
        // Another player took over: a new track for the desktop.
        static_cast<MprisPlayerAdaptor *>(m_player)->nextTrack();
        // Sent after the track number was raised, so that the metadata carries the new id.
        announce();
    }
}

void MprisService::announce()
{
    if (!m_registered)
        return;
    auto *player = static_cast<MprisPlayerAdaptor *>(m_player);
    // CanPlay and CanPause are not listed: they are true while there is a session, and without one
    // follow() gives up the name.
    const QVariantMap changed{{QStringLiteral("PlaybackStatus"), player->playbackStatus()},
                              {QStringLiteral("Metadata"), player->metadata()},
                              {QStringLiteral("CanGoNext"), player->canGoNext()},
                              {QStringLiteral("CanGoPrevious"), player->canGoPrevious()}};
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // Qt does not send this signal for adaptor properties by itself. Its arguments are the
    // interface, the changed values and the names of invalidated properties, none here since the
    // values go along.
    signal << kPlayerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

#include "mpris_service.moc"

#else

// Nothing is connected in this build, so session changes have no effect, while callers can create
// the service all the same.
MprisService::MprisService(MediaSessions *sessions, QObject *parent) : QObject(parent), m_sessions(sessions) { }
MprisService::~MprisService() = default;
void MprisService::follow() { }
void MprisService::announce() { }

#endif
