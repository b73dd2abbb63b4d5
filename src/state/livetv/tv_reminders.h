#pragma once

#include "data/db/tv_reminder.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <functional>

class AppDatabase;

/// The programme reminders of the whole run: kept in the database, checked
/// every second, and told one minute before the start by the in-app notice
/// ("Переключить" / "Закрыть") and a desktop notification. The notice has
/// its own focus (0 the switch button, 1 the close button) so that it can be
/// answered by keys over any screen, the live player included.
class TvReminders : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY remindersChanged)
    Q_PROPERTY(bool noticeVisible READ noticeVisible NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeChannelName READ noticeChannelName NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(int noticeFocus READ noticeFocus WRITE setNoticeFocus NOTIFY noticeChanged)

public:
    static constexpr qint64 kLeadSeconds = 60;
    static constexpr int kTickMs = 1000;

    explicit TvReminders(AppDatabase &database, QObject *parent = nullptr);
    ~TvReminders() override;

    /// Seams: the clock (Unix seconds) and the desktop notification.
    void setClock(std::function<qint64()> nowSeconds);
    void setNotifier(std::function<void(const TvReminder &)> notify);
    /// Reads the stored reminders and starts the one-second check.
    void start();

    Q_INVOKABLE bool contains(qint64 channelId, qint64 start) const;
    /// Sets the reminder, or clears it when set; true when it is set now.
    Q_INVOKABLE bool toggle(qint64 channelId, const QString &channelName, const QString &title, qint64 start, qint64 end);
    void add(const TvReminder &reminder);
    bool remove(qint64 channelId, qint64 start);
    const QList<TvReminder> &list() const { return m_list; }
    int revision() const { return m_revision; }

    /// The notice is due from one minute before the start until the start.
    static bool isDue(const TvReminder &reminder, qint64 now);
    /// Removes the reminders whose programme has started before now, then
    /// gives those whose notice is due (start order).
    static QList<TvReminder> takeDue(AppDatabase &database, qint64 now);

    /// One check at the clock's time: passed reminders go, a due one shows.
    Q_INVOKABLE void check();

    bool noticeVisible() const { return m_notice.has_value(); }
    QString noticeTitle() const { return m_notice ? m_notice->title : QString(); }
    QString noticeChannelName() const { return m_notice ? m_notice->channelName : QString(); }
    /// "Через минуту на <channel>" with the start time.
    QString noticeText() const;
    std::optional<TvReminder> notice() const { return m_notice; }
    int noticeFocus() const { return m_noticeFocus; }
    void setNoticeFocus(int index);
    /// "Переключить": close the notice and ask for the channel.
    Q_INVOKABLE void accept();
    /// "Закрыть".
    Q_INVOKABLE void dismiss();
    /// The notice's keys while it shows: Left/Right/Tab move between the
    /// buttons, Enter/Select/Space press the focused one, Back closes.
    /// True when the key was used; nothing is used while it is hidden.
    bool handleKey(int key);

signals:
    void remindersChanged();
    void noticeChanged();
    /// Open the live player on that channel.
    void switchRequested(qint64 channelId, const QString &channelName);

private:
    void reload();
    void showNext();
    qint64 now() const;
    static quint64 keyOf(qint64 channelId, qint64 start);

    AppDatabase &m_database;
    std::function<qint64()> m_now;
    std::function<void(const TvReminder &)> m_notify;
    QList<TvReminder> m_list;
    QList<TvReminder> m_queue;
    QSet<quint64> m_noticed;
    std::optional<TvReminder> m_notice;
    int m_noticeFocus = 0;
    int m_revision = 0;
    int m_timer = 0;
    void timerEvent(QTimerEvent *event) override;
};
