#pragma once

#include "data/dto/tv_channel.h"
#include "ui/components/screen_controller.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class Clock;
class LiveTvBackend;
class FullScreenWindow;

/// The live TV player's behaviour: which channel plays, the time-shift
/// offset or picked guide entry behind its stream address, pause, channel
/// switching, the guide, the controls' visibility with their hide timer,
/// window full screen and the key table. It reaches the clock, the window
/// and the data through seams; the screen only lays it out.
class LivePlayerController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY sharedChanged)
    /// Set by the screen while the focus is on one of its controls: arrows
    /// and OK then move and activate instead of seeking.
    Q_PROPERTY(bool overlayFocused MEMBER m_overlayFocused NOTIFY sharedChanged)

    Q_PROPERTY(QString viewUrl READ viewUrl NOTIFY changed)
    Q_PROPERTY(QString viewKey READ viewKey NOTIFY guideChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool statusLive READ statusLive NOTIFY changed)
    Q_PROPERTY(bool canRewind READ canRewind NOTIFY guideChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    /// The picture is to stand still: the view pauses its video.
    Q_PROPERTY(bool videoPaused READ videoPaused NOTIFY changed)
    /// A short note over the picture ("" when none), gone after kNoticeMs.
    Q_PROPERTY(QString notice READ notice NOTIFY uiChanged)
    Q_PROPERTY(QVariantList programs READ programsVariant NOTIFY programsChanged)
    Q_PROPERTY(int futureStartIndex READ _futureStartIndex NOTIFY guideChanged)
    Q_PROPERTY(int selectedProgramIndex READ _selectedProgramIndex NOTIFY changed)
    Q_PROPERTY(QVariantList channels READ channelsVariant NOTIFY guideChanged)
    Q_PROPERTY(int cursor READ cursor NOTIFY guideChanged)
    Q_PROPERTY(bool hasChannelList READ hasChannelList NOTIFY guideChanged)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY guideChanged)

    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY uiChanged)
    Q_PROPERTY(bool guideOpen READ guideOpen NOTIFY uiChanged)
    Q_PROPERTY(bool channelStripOpen READ channelStripOpen NOTIFY uiChanged)
    Q_PROPERTY(bool osFullscreen READ osFullscreen NOTIFY uiChanged)
    Q_PROPERTY(bool fsExitHintVisible READ fsExitHintVisible NOTIFY uiChanged)
    /// The switch overlay while it shows, else empty: number, name, logo,
    /// now/next titles with nowTime/nextTime, and refused (the refusal or "").
    Q_PROPERTY(QVariantMap osd READ osd NOTIFY osdChanged)
    /// The channel number being typed, "" when none.
    Q_PROPERTY(QString numberEntry READ numberEntry NOTIFY osdChanged)
    /// The refusal of the last switch, "" when it went through.
    Q_PROPERTY(QString refused READ refused NOTIFY osdChanged)
    /// The programme being played: start, end, position, live (Unix seconds)
    /// with startText and endText; empty without a guide.
    Q_PROPERTY(QVariantMap timeline READ timeline NOTIFY timelineChanged)
    Q_PROPERTY(qint64 channelId READ channelId NOTIFY guideChanged)
    /// "rewind" or "forward" while its symbol flashes, else "".
    Q_PROPERTY(QString flash READ flash NOTIFY uiChanged)

public:
    static constexpr int kClockMs = 1000;
    static constexpr int kRefreshMs = 20000;
    static constexpr int kHideMs = 5000;
    static constexpr int kFsHintMs = 3000;
    static constexpr int kFlashMs = 400;
    static constexpr int kKeyStep = 20;
    static constexpr int kTapStep = 10;
    static constexpr int kNoticeMs = 3000;
    static constexpr int kOsdMs = 3000;
    static constexpr int kNumberCommitMs = 2000;
    static constexpr int kNumberDigits = 4;
    static inline const QString kNoRewindNotice = QStringLiteral("Перемотка недоступна — продолжаем с эфира");
    // The channel list's refusals, shown in the switch overlay.
    static inline const QString kUnavailable = QStringLiteral("Данный канал временно недоступен");
    static inline const QString kUnresolved = QStringLiteral("Не удалось собрать ссылку на канал");

    explicit LivePlayerController(QObject *parent = nullptr);
    ~LivePlayerController() override;

    // Seams; set before start().
    void setBackend(std::shared_ptr<LiveTvBackend> backend);
    void setClock(std::shared_ptr<Clock> clock);
    void setPlayerWindow(std::shared_ptr<FullScreenWindow> window);

    /// The route's parameters: url, categoryId, channelId (integers or
    /// null) and channel (a TvChannel or null).
    Q_INVOKABLE void configure(const QVariantMap &params);
    void configure(const QString &url, std::optional<qint64> categoryId, std::optional<qint64> channelId,
                   std::optional<TvChannel> channel);
    /// Start at the guide entry of the given channel that begins then (Unix
    /// seconds) instead of live; set before start().
    void setProgrammeStart(std::optional<qint64> start) { m_programmeStart = start; }
    /// initState: timers, controls, bootstrap, first address.
    Q_INVOKABLE void start();

    // Actions
    Q_INVOKABLE void goLive() { _goLive(); }
    Q_INVOKABLE void rewind(int step) { _rewind(step); }
    Q_INVOKABLE void togglePause() { _togglePause(); }
    Q_INVOKABLE void pickProgram(int index);
    Q_INVOKABLE void nextChannel() { _nextChannel(); }
    Q_INVOKABLE void prevChannel() { _prevChannel(); }
    Q_INVOKABLE void chooseChannel(int index);
    /// Zapping: one channel up (+1) or down (-1) in the category, wrapping.
    Q_INVOKABLE void zap(int step);
    Q_INVOKABLE void previousChannel();
    /// Number entry: one digit; "0" alone is the previous channel.
    Q_INVOKABLE void typeDigit(int digit);
    Q_INVOKABLE void commitNumber();
    /// "С начала": the programme being played from its start.
    Q_INVOKABLE void startOver();
    /// The screen drew the switch overlay (timed by the zapping benchmark).
    Q_INVOKABLE void reportOsdDrawn();
    Q_INVOKABLE void showControls() { _showControls(); }
    Q_INVOKABLE void hideControls();
    Q_INVOKABLE void toggleGuide();
    Q_INVOKABLE void lockControls() { _lockControls(); }
    Q_INVOKABLE void unlockControls() { _unlockControls(); }
    Q_INVOKABLE void toggleChannelStrip();
    Q_INVOKABLE void openChannelStrip();
    Q_INVOKABLE void collapseChannelStrip();
    Q_INVOKABLE void doubleTapAt(qreal x, qreal width) { _onDoubleTapAt(x, width); }
    Q_INVOKABLE void toggleOsFullscreen() { _toggleOsFullscreen(); }
    Q_INVOKABLE void exitOsFullscreen() { _exitOsFullscreen(); }
    Q_INVOKABLE void showFsExitHint() { _showFsExitHint(); }
    Q_INVOKABLE void leave() { _leave(); }
    /// A message of the page (the browser view's webMessage feed).
    Q_INVOKABLE void handleWebMessage(const QJsonValue &message);
    /// The key table; true when the key was used.
    Q_INVOKABLE bool onHardwareKey(int key) { return _onHardwareKey(key); }
    /// The window entered or left full screen by other means.
    void windowEnteredFullscreen();
    void windowLeftFullscreen();
    /// A full-channel answer for the channel shown now: merged with the
    /// secondary guide and applied as the periodic refresh would.
    QCoro::Task<void> applyRefreshResult(TvChannel result);

    // State
    const std::optional<TvChannel> &channel() const { return _channel; }
    const QList<TvChannel> &channelList() const { return _channels; }
    int cursor() const { return _cursor; }
    qint64 offsetSeconds() const { return _offsetSeconds; }
    const std::optional<QString> &jumpto() const { return _jumpto; }
    bool paused() const { return _pausedAt.has_value(); }
    bool videoPaused() const { return _pausedAt.has_value(); }
    QString notice() const { return m_notice; }
    std::optional<qint64> pausedAtMs() const { return _pausedAt; }
    const std::optional<QString> &playbackUrl() const { return _playbackUrl; }
    QString viewUrl() const { return _playbackUrl.value_or(m_url); }
    QString viewKey() const;
    bool controlsVisible() const { return _controlsVisible; }
    bool guideOpen() const { return _guideOpen; }
    bool channelStripOpen() const { return _channelStripOpen; }
    bool osFullscreen() const { return _osFullscreen; }
    bool fsExitHintVisible() const { return _fsExitHintVisible; }
    int controlsLocks() const { return _controlsLocks; }
    bool canRewind() const { return _channel && _channel->timeshift; }
    bool overlayFocused() const { return m_overlayFocused; }
    bool hasChannelList() const { return m_categoryId.has_value() && !_channels.isEmpty(); }
    int channelCount() const { return int(_channels.size()); }
    QString flash() const;
    QVariantMap osd() const;
    bool osdVisible() const { return m_osdIndex >= 0 || m_osdNumber > 0; }
    QString numberEntry() const { return m_numberEntry; }
    QString refused() const { return m_refused; }
    QVariantMap timeline() const;
    qint64 channelId() const { return _channel ? _channel->id : 0; }
    /// The programme on air at the moment in the list, and the one after it (-1 for none).
    static std::pair<int, int> nowAndNext(const QList<TvProgram> &programs, qint64 momentMs);
    /// Why a channel cannot be switched to ("" when it can).
    QString refusalFor(const TvChannel &channel) const;
    bool hideTimerRunning() const { return _hideTimer != 0; }
    bool refreshTimerRunning() const { return _refreshTimer != 0; }

    // Derived values
    qint64 _playerMoment() const;
    QList<TvProgram> _programs() const;
    int _futureStartIndex() const;
    int _selectedProgramIndex() const;
    QString title() const;
    QString statusText() const;
    bool statusLive() const;
    QVariantList programsVariant() const { return m_shownPrograms; }
    QVariantList channelsVariant() const;

    /// "Пауза: HH:MM:SS" while paused, else the offset ("-01:15") or "Онлайн".
    static QString _statusText(bool paused, qint64 offsetSeconds, std::optional<qint64> pausedAtMs);
    static QString _fmtOffset(qint64 seconds);
    static QString _fmtHm(const QDateTime &t);
    static QString _fmtHms(const QDateTime &t);
    /// The row's time range: both times as hours and minutes, or the raw texts.
    static QString timeRange(const TvProgram &program);

signals:
    /// Address, offset, pause or the clock changed (title, status, selected programme).
    void changed();
    /// The timeline moved: with everything in changed(), and each second
    /// while the controls show it.
    void timelineChanged();
    /// The channel, its guide, the channel list or the cursor changed.
    void guideChanged();
    /// The guide's rows changed (not merely the channel list or the cursor).
    void programsChanged();
    /// Controls, strips, full screen or a flash changed.
    void uiChanged();
    /// Go back in the router.
    void leaveRequested();
    /// The switch overlay, the number being typed or the refusal changed.
    void osdChanged();
    /// Give the focus back to the screen after this frame.
    void reclaimFocusRequested();
    /// Put the focus on the controls (the remote's way in).
    void focusControlsRequested();
    /// The page decoded the first picture of its stream.
    void firstFrameShown();

protected:
    void remindersSet(TvReminders *previous) override;

private:
    QVariantList programRows() const;
    void updateProgramRows();
    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    void ensureBackend();
    bool eventFilter(QObject *watched, QEvent *event) override;

    void tick();
    QCoro::Task<void> _bootstrap();
    QCoro::Task<void> _loadChannelAtCursor(bool reset);
    QCoro::Task<void> _refreshFullChannel();
    QCoro::Task<void> _applyEpg(TvChannel channel);
    void finishRefresh(const TvChannel &result, qint64 requestedId, const QString &previousUrl);
    /// Opens the guide once after the player opens or the channel changes;
    /// later guides only update the rows.
    void openGuideForEntries();
    void showNotice(const QString &text);
    /// Tells the screen only about a real change: a rebuilt guide list would lose its focus.
    void setChannel(const std::optional<TvChannel> &channel);
    void _refreshPlaybackUrl();
    void _goLive();
    void _rewind(int step);
    void _togglePause();
    void _setOffsetToProgram(const TvProgram &program);
    /// The given programme start: its guide entry when there is one, else the offset to it.
    void openAtProgrammeStart(qint64 start);
    void _nextChannel();
    void _prevChannel();
    /// The one way to another channel: refused ones keep the picture.
    bool switchTo(int index);
    void showOsd(int index, int number);
    void cancelNumber();
    int playedProgramIndex() const;
    void _showControls();
    void _lockControls();
    void _unlockControls();
    void _toggleOsFullscreen();
    void _exitOsFullscreen();
    void _showFsExitHint();
    void _reclaimFocus();
    void _leave();
    bool _onHardwareKey(int key);
    void _onDoubleTapAt(qreal x, qreal width);
    void _syncFullscreenFlag();
    void stopTimer(int &id);
    qint64 nowMs() const;

    QPointer<QWindow> m_window;
    bool m_overlayFocused = false;
    std::shared_ptr<LiveTvBackend> m_backend;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<FullScreenWindow> m_playerWindow;
    bool m_started = false;

    // Route parameters
    QString m_url;
    std::optional<qint64> m_categoryId;
    std::optional<qint64> m_channelId;
    std::optional<TvChannel> m_givenChannel;
    std::optional<qint64> m_programmeStart;

    std::optional<TvChannel> _channel;
    QList<TvChannel> _channels;
    QVariantList m_shownPrograms;
    int _cursor = 0;
    qint64 _offsetSeconds = 0;
    std::optional<QString> _jumpto;
    std::optional<qint64> _pausedAt;
    bool _controlsVisible = true;
    bool _channelStripOpen = false;
    bool _guideOpen = false;
    int _controlsLocks = 0;
    bool _osFullscreen = false;
    std::optional<QString> _playbackUrl;
    qint64 _now = 0;
    qint64 _rewindFlashUntil = 0;
    qint64 _forwardFlashUntil = 0;
    bool _fsExitHintVisible = false;
    int _refreshTimer = 0;
    int _hideTimer = 0;
    int _clockTimer = 0;
    int _fsHintTimer = 0;
    int m_flashTimer = 0;
    int m_noticeTimer = 0;
    QString m_notice;
    bool m_guideOpenPending = true;
    // Zapping
    int m_zapIndex = -1;
    int m_previousIndex = -1;
    int m_osdIndex = -1;
    int m_osdNumber = 0;
    int m_osdTimer = 0;
    int m_numberTimer = 0;
    QString m_numberEntry;
    QString m_refused;
};
