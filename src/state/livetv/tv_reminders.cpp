/*
 * Keeps a cached copy of the stored reminders and turns the due ones into notices, one at a time.
 * Every change is written to the database first and then read back, so the cache follows the
 * table. The timer runs a check each tick: it drops passed reminders, queues each newly due one
 * and calls the notifier. Answering the visible notice, by key or by call, brings up the next in
 * the queue.
 */
#include "state/livetv/tv_reminders.h"

#include "data/db/app_database.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimerEvent>

Q_LOGGING_CATEGORY(lcReminders, "vyx.reminders")

TvReminders::TvReminders(AppDatabase &database, QObject *parent)
    : QObject(parent), m_database(database), m_now([] { return QDateTime::currentSecsSinceEpoch(); })
{ }

TvReminders::~TvReminders() = default;

void TvReminders::setClock(std::function<qint64()> nowSeconds)
{
    m_now = std::move(nowSeconds);
}

void TvReminders::setNotifier(std::function<void(const TvReminder &)> notify)
{
    m_notify = std::move(notify);
}

qint64 TvReminders::now() const
{
    return m_now();
}

quint64 TvReminders::keyOf(qint64 channelId, qint64 start)
{
    // The multiplier is odd, so for one channel two different starts never give the same key.
    return qHash(channelId) ^ (quint64(start) * 0x9E3779B97F4A7C15ULL);
}

void TvReminders::start()
{
    reload();
    // Checked at once, so a reminder already due shows without waiting for the first tick. The
    // timer test below keeps a second start() from adding another timer.
    check();
    if (!m_timer)
        m_timer = startTimer(kTickMs);
}

void TvReminders::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer)
        check();
}

void TvReminders::reload()
{
    try {
        // When the read throws, the assignment does not happen and the previous list stays in use;
        // the revision still rises and the signal still goes out.
        m_list = m_database.reminders();
    } catch (const std::exception &e) {
        qCWarning(lcReminders).noquote() << QStringLiteral("TvReminders: read failed: ") + QString::fromUtf8(e.what());
    }
    ++m_revision;
    emit remindersChanged();
}

bool TvReminders::contains(qint64 channelId, qint64 start) const
{
    for (const TvReminder &r : m_list)
        if (r.channelId == channelId && r.start == start)
            return true;
    return false;
}

void TvReminders::add(const TvReminder &reminder)
{
    // An exception here leaves before reload() and reaches the caller. toggle() catches it; a
    // direct caller of add() or remove() has to do so itself.
    m_database.insertReminder(reminder);
    reload();
}

bool TvReminders::remove(qint64 channelId, qint64 start)
{
    const bool removed = m_database.removeReminder(channelId, start);
    reload();
    return removed;
}

bool TvReminders::toggle(qint64 channelId, const QString &channelName, const QString &title, qint64 start, qint64 end)
{
    try {
        if (contains(channelId, start)) {
            remove(channelId, start);
            return false;
        }
        add(TvReminder{channelId, channelName, title, start, end});
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcReminders).noquote() << QStringLiteral("TvReminders: write failed: ") + QString::fromUtf8(e.what());
        // The failed write never got to reload(), so the cached list still tells the state from
        // before the call.
        return contains(channelId, start);
    }
}

bool TvReminders::isDue(const TvReminder &reminder, qint64 now)
{
    // Both ends count: with a start of 1000 the notice is due from 940 to 1000, but not at 939 or
    // 1001.
    return now >= reminder.start - kLeadSeconds && now <= reminder.start;
}

QList<TvReminder> TvReminders::takeDue(AppDatabase &database, qint64 now)
{
    database.removeRemindersStartedBefore(now);
    QList<TvReminder> due;
    for (const TvReminder &r : database.reminders())
        if (isDue(r, now))
            due << r;
    return due;
}

void TvReminders::check()
{
    // Read once, so that the passed test and the due test below use the same second.
    const qint64 t = now();
    bool passed = false;
    // Strictly before: at its exact start second a reminder is still due and must not be removed
    // yet.
    for (const TvReminder &r : std::as_const(m_list))
        passed = passed || r.start < t;
    QList<TvReminder> due;
    try {
        // The database is touched only when something has passed; an ordinary tick works from the
        // cached list alone.
        due = passed ? takeDue(m_database, t) : QList<TvReminder>();
        if (!passed)
            for (const TvReminder &r : std::as_const(m_list))
                if (isDue(r, t))
                    due << r;
    } catch (const std::exception &e) {
        qCWarning(lcReminders).noquote() << QStringLiteral("TvReminders: check failed: ") + QString::fromUtf8(e.what());
        return;
    }
    if (passed)
        reload();
    for (const TvReminder &r : std::as_const(due)) {
        // A reminder stays due for about a minute of ticks; the remembered key makes it notify
        // once.
        const quint64 key = keyOf(r.channelId, r.start);
        if (m_noticed.contains(key))
            continue;
        m_noticed.insert(key);
        m_queue << r;
        if (m_notify)
            m_notify(r);
    }
    // A visible notice is never replaced here; the others wait in the queue until accept() or
    // dismiss() calls showNext().
    if (!m_notice)
        showNext();
}

void TvReminders::showNext()
{
    if (m_queue.isEmpty())
        return;
    // Overwrites the current notice, so callers make sure that none is showing. Focus returns to
    // the switch button.
    m_notice = m_queue.takeFirst();
    m_noticeFocus = 0;
    emit noticeChanged();
}

QString TvReminders::noticeText() const
{
    if (!m_notice)
        return {};
    const QString at = QDateTime::fromSecsSinceEpoch(m_notice->start).toString(QStringLiteral("HH:mm"));
    return QStringLiteral("В %1 на канале «%2»").arg(at, m_notice->channelName);
}

void TvReminders::setNoticeFocus(int index)
{
    // Clamped, not wrapped: 5 becomes 1 and -3 becomes 0, so Right on the close button stays
    // there.
    index = qBound(0, index, 1);
    if (index == m_noticeFocus)
        return;
    m_noticeFocus = index;
    emit noticeChanged();
}

void TvReminders::accept()
{
    if (!m_notice)
        return;
    // Copied because the reset destroys the notice while its channel is still needed. Listeners to
    // switchRequested() thus find it already closed.
    const TvReminder r = *m_notice;
    m_notice.reset();
    emit noticeChanged();
    emit switchRequested(r.channelId, r.channelName);
    showNext();
}

void TvReminders::dismiss()
{
    if (!m_notice)
        return;
    m_notice.reset();
    emit noticeChanged();
    showNext();
}

bool TvReminders::handleKey(int key)
{
    if (!m_notice)
        return false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Backtab:
        setNoticeFocus(0);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Tab:
        setNoticeFocus(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
    case Qt::Key_Space:
        if (m_noticeFocus == 0)
            accept();
        else
            dismiss();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Back:
    case Qt::Key_Backspace:
        dismiss();
        return true;
    default:
        return false;
    }
}
