#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

/// What a player shows the desktop's media controls: what plays, whether
/// it plays, and the commands it takes (the same actions as its keys).
/// Players implement it and report to MediaSessions.
class MediaSession {
public:
    struct Metadata {
        QString title; ///< film, or channel
        QString subtitle; ///< "С1 Э3", or the programme on air
        QString artUrl; ///< poster or logo
        qint64 lengthUs = 0; ///< 0 when unknown
    };
    enum class Command { play, pause, playPause, stop, next, previous };

    virtual ~MediaSession() = default;
    virtual Metadata mediaMetadata() const = 0;
    virtual bool mediaPlaying() const = 0;
    virtual bool mediaCanGoNext() const { return false; }
    virtual bool mediaCanGoPrevious() const { return false; }
    virtual void mediaCommand(Command command) = 0;
};

/// The one player the desktop controls: the last to claim while playing.
/// The application installs one; players find it through instance().
class MediaSessions : public QObject {
    Q_OBJECT
public:
    explicit MediaSessions(QObject *parent = nullptr);
    ~MediaSessions() override;

    /// The installed hub, or null (tests, and platforms without one).
    static MediaSessions *instance();
    static void install(MediaSessions *hub);

    /// The session starts playing: it becomes the current one.
    void claim(MediaSession *session);
    /// The session stopped; the current one is gone when it was this one.
    void release(MediaSession *session);
    /// The session's metadata or playback state changed.
    void update(MediaSession *session);
    MediaSession *current() const { return m_current; }

Q_SIGNALS:
    /// A session was claimed or released.
    void currentChanged();
    /// The current session's metadata or playback state changed.
    void stateChanged();

private:
    MediaSession *m_current = nullptr;
};

/// A player's session that claims the hub while its player is active and
/// releases it when the player goes; subclasses say when that is.
class ClaimedMediaSession : public QObject, public MediaSession {
    Q_OBJECT
public:
    /// hub: where the session is claimed; MediaSessions::instance() when null.
    explicit ClaimedMediaSession(QObject *player, MediaSessions *hub = nullptr);
    ~ClaimedMediaSession() override;

protected:
    /// Claims on the first true, releases on false, else tells the hub of a change.
    void setActive(bool active);
    void release() { setActive(false); }
    bool claimed() const { return m_claimed; }
    /// Called once when the session is claimed.
    virtual void onClaimed() { }
    MediaSessions *hub() const;

private:
    QPointer<MediaSessions> m_hub;
    bool m_claimed = false;
};
