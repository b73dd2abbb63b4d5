#pragma once

#include <QObject>
#include <QPointer>

class MediaSessions;

/// The desktop's media controls and media keys (MPRIS 2): owns the bus name
/// "org.mpris.MediaPlayer2.vyx" while a player holds the current media
/// session and gives it up when playback stops. Linux only; elsewhere it
/// does nothing.
class MprisService : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kServiceName = "org.mpris.MediaPlayer2.vyx";

    explicit MprisService(MediaSessions *sessions, QObject *parent = nullptr);
    ~MprisService() override;

    /// True while the bus name is ours.
    bool registered() const { return m_registered; }

Q_SIGNALS:
    /// The desktop asked to bring the window forward.
    void raiseRequested();

private:
    void follow();
    void announce();

    QPointer<MediaSessions> m_sessions;
    QObject *m_root = nullptr;
    QObject *m_player = nullptr;
    bool m_registered = false;
};
