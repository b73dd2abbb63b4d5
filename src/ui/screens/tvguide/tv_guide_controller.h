#pragma once

#include "ui/components/screen_controller.h"
#include "data/dto/tv_channel.h"
#include "data/dto/tv_channel_category.h"
#include "ui/screens/tvguide/tv_guide_grid.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class LiveTvBackend;
class TvReminders;

/// The programme guide grid: one row per channel of the chosen tab, the
/// programmes of a three-hour window as cells, the focused cell with the
/// time position it keeps across rows, rows loaded lazily (at most four
/// full-channel requests at a time, kept for the screen's life), and what
/// Enter does on a cell (play from the start, play live, set a reminder).
class TvGuideController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QStringList tabNames READ tabNames NOTIFY tabsChanged)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY tabsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList rows READ rowsVariant NOTIFY rowsChanged)
    Q_PROPERTY(qint64 now READ now NOTIFY windowChanged)
    Q_PROPERTY(qint64 windowStart READ windowStart NOTIFY windowChanged)
    Q_PROPERTY(qint64 windowSeconds READ windowSeconds CONSTANT)
    Q_PROPERTY(QVariantList timeMarks READ timeMarks NOTIFY windowChanged)
    Q_PROPERTY(int focusedRow READ focusedRow NOTIFY focusChanged)
    Q_PROPERTY(int focusedCell READ focusedCell NOTIFY focusChanged)

public:
    static constexpr int kMaxRequests = 4;
    static constexpr int kClockMs = 30000;
    static constexpr int kSnackMs = 4000;
    static inline const QString kFavorites = QStringLiteral("Избранное");
    static inline const QString kNoRecording = QStringLiteral("Запись недоступна");
    static inline const QString kNoProgram = QStringLiteral("Нет программы");

    explicit TvGuideController(QObject *parent = nullptr);
    TvGuideController(std::shared_ptr<LiveTvBackend> backend, TvReminders *reminders, QObject *parent = nullptr);
    ~TvGuideController() override;

    /// The clock seam (Unix seconds); set before start().
    void setClock(std::function<qint64()> nowSeconds);
    /// The tab to open with: a category id, or none for the favourites.
    Q_INVOKABLE void configure(const QVariantMap &params);
    void configure(std::optional<qint64> categoryId);
    Q_INVOKABLE void start();

    QStringList tabNames() const;
    int selectedTab() const;
    Q_INVOKABLE void selectTab(int index);
    bool loading() const { return m_loading; }
    QVariantList rowsVariant() const;
    qint64 now() const { return m_now; }
    qint64 windowStart() const { return m_windowStart; }
    qint64 windowSeconds() const { return m_windowSeconds; }
    QVariantList timeMarks() const;
    int focusedRow() const { return m_focusRow; }
    int focusedCell() const { return m_focusCell; }
    const QList<TvChannel> &channels() const { return m_channels; }
    /// The loaded full record of a channel, if any.
    std::optional<TvChannel> loadedChannel(qint64 id) const;
    int requestsInFlight() const { return m_inFlight; }
    int requestsMade() const { return m_requestsMade; }
    /// The programme (whole, not clipped) behind the focus, if any.
    std::optional<TvGuideCell> focusedProgramme() const;

    /// The rows the view shows now; their guides are requested.
    Q_INVOKABLE void setVisibleRows(int first, int last);
    /// Keys: Up/Down/Left/Right move, Enter acts; true when used.
    Q_INVOKABLE bool handleKey(int key);
    Q_INVOKABLE void moveRow(int delta);
    Q_INVOKABLE void moveCell(int delta);
    Q_INVOKABLE void focusCell(int row, int cell);
    /// Enter on the focused cell (a click focuses and activates).
    Q_INVOKABLE void activate();
    Q_INVOKABLE void activateAt(int row, int cell);
    /// The channel of the focused row (for the way back), -1 without one.
    Q_INVOKABLE qint64 focusedChannelId() const;
    /// Moves the window by seconds (shift+wheel), within the guides' bounds.
    Q_INVOKABLE void scrollTime(qint64 seconds);

    /// Opens a channel in the live player by id (from a reminder): finds it
    /// among the categories, then opens it as the channel list does.
    static QCoro::Task<void> openChannelById(std::shared_ptr<LiveTvBackend> backend, QPointer<QObject> router, qint64 channelId);

signals:
    void tabsChanged();
    void rowsChanged();
    void windowChanged();
    void focusChanged();
    void snackBar(const QString &text, int durationMs);
    void loginSuggested();
    /// The live player was asked for; programmeStart is 0 for live.
    void channelOpened(qint64 channelId, qint64 programmeStart);
    void reminderToggled(qint64 channelId, qint64 start, bool set);

protected:
    void remindersSet(TvReminders *previous) override;

private:
    void ensureBackend();

    QCoro::Task<void> loadCategories();
    QCoro::Task<void> loadTab(int selection);
    QCoro::Task<void> loadRow(qint64 channelId, int selection);
    void pump();
    QList<TvGuideCell> programmesOf(int row) const;
    qint64 categoryOf(qint64 channelId) const;
    bool hasFavorites() const;
    void placeFocusAt(qint64 time);
    void revealFocus();
    void setWindowStart(qint64 start);
    std::pair<qint64, qint64> guideBounds() const;
    QCoro::Task<void> open(TvChannel channel, qint64 categoryId, std::optional<qint64> programmeStart);
    void tick();

    std::shared_ptr<LiveTvBackend> m_backend;
    std::function<qint64()> m_clock;
    bool m_started = false;

    QList<TvChannelCategory> m_categories;
    std::optional<qint64> m_categoryId; ///< none: the favourites tab
    bool m_favoritesTab = false;
    QList<TvChannel> m_channels;
    QHash<qint64, qint64> m_categoryOf;
    QHash<qint64, TvChannel> m_loaded; ///< full records, for the screen's life
    QSet<qint64> m_pending;
    QList<qint64> m_queue;
    int m_inFlight = 0;
    int m_requestsMade = 0;
    int m_selection = 0;
    bool m_loading = true;

    qint64 m_now = 0;
    qint64 m_windowStart = 0;
    qint64 m_windowSeconds = TvGuideGrid::kDefaultHours * 3600;
    int m_focusRow = 0;
    int m_focusCell = -1;
    qint64 m_focusTime = 0;
    int m_clockTimer = 0;
    void timerEvent(QTimerEvent *event) override;
};
