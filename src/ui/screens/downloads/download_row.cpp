/*
 * Derives what a downloads row displays from one DownloadEntry and its place in the queue.
 * fromEntry builds the whole row, taking its status text from statusLine and its error text from
 * DownloadErrorText; the keys and tooltips of the actions are looked up separately. Nothing is
 * cached, so a row is a snapshot and has to be built again when the entry or the queue changes.
 */
#include "ui/screens/downloads/download_row.h"

#include "ui/screens/downloads/download_error_text.h"

#include <QtMath>

namespace {

const QString kSeparator = QStringLiteral(" · ");

} // namespace

// The unit is chosen before rounding: 1536 gives "1.5 KB", and 1048575, one byte short of a
// megabyte, still counts as KB and prints "1024.0 KB". Sizes from 1 GB up get two decimals.
QString DownloadRow::_fmtBytes(qint64 n)
{
    constexpr qint64 kKb = 1024;
    constexpr qint64 kMb = kKb * 1024;
    constexpr qint64 kGb = kMb * 1024;
    if (n < kKb)
        return QString::number(n) + QStringLiteral(" B");
    if (n < kMb)
        return QString::number(double(n) / double(kKb), 'f', 1) + QStringLiteral(" KB");
    if (n < kGb)
        return QString::number(double(n) / double(kMb), 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(n) / double(kGb), 'f', 2) + QStringLiteral(" GB");
}

QString DownloadRow::_fmtSpeed(double bytesPerSecond)
{
    // Written as a negation so that NaN, which fails each comparison, gets the dash as well as
    // zero and negative speeds.
    if (!(bytesPerSecond > 0))
        return QStringLiteral("—");
    return _fmtBytes(qRound64(bytesPerSecond)) + QStringLiteral("/с");
}

// Joins up to three pieces with the separator: state, size, speed. A running entry at 50% with
// 1536 of 3072 bytes at 1024 bytes a second reads "Загрузка 50% · 1.5 KB / 3.0 KB · 1.0 KB/с".
QString DownloadRow::statusLine(const DownloadEntry &e, QueuePlace place)
{
    QStringList pieces;
    switch (e.status) {
    case DownloadStatus::downloading: {
        const auto percent = e.progressPercent();
        // Without a known percentage the text falls back to a plain "Загрузка…".
        pieces << (percent ? QStringLiteral("Загрузка %1%").arg(*percent) : QStringLiteral("Загрузка…"));
        break;
    }
    case DownloadStatus::completed:
        pieces << QStringLiteral("Готово");
        break;
    case DownloadStatus::failed:
        pieces << QStringLiteral("Ошибка");
        break;
    case DownloadStatus::canceled:
        pieces << QStringLiteral("Отменено");
        break;
    case DownloadStatus::queued:
        // Position 0 means the place is unknown, as with the default QueuePlace, so no numbers are
        // shown.
        pieces << (place.position > 0 ? QStringLiteral("В очереди: %1 из %2").arg(place.position).arg(place.length)
                                      : QStringLiteral("В очереди"));
        break;
    }
    // A total below 1 counts as unknown: then only the received bytes appear, and nothing at all
    // when there are none yet.
    if (e.totalBytes >= 1)
        pieces << _fmtBytes(e.bytesReceived) + QStringLiteral(" / ") + _fmtBytes(e.totalBytes);
    else if (e.bytesReceived > 0)
        pieces << _fmtBytes(e.bytesReceived);
    // Speed is left out for the other states, even if the entry still carries a value.
    if (e.status == DownloadStatus::downloading)
        pieces << _fmtSpeed(e.speedBps);
    return pieces.join(kSeparator);
}

DownloadRow DownloadRow::fromEntry(const DownloadEntry &e, QueuePlace place)
{
    DownloadRow row;
    row.status = statusLine(e, place);
    row.subtitle = e.displaySubtitle();
    const bool running = e.status == DownloadStatus::downloading;
    const bool waiting = e.status == DownloadStatus::queued;
    // An entry that runs or waits may still hold an error; it stays hidden until the entry is in
    // another state.
    if (e.error && !running && !waiting) {
        if (const QString shown = DownloadErrorText::forUser(*e.error); !shown.isEmpty())
            row.error = shown;
    }
    // The bar exists only while running. An entry that gives no progress value gets the
    // indeterminate bar, and row.progress stays 0.
    if (running) {
        if (const auto p = e.progress()) {
            row.bar = Bar::Value;
            row.progress = *p;
        } else {
            row.bar = Bar::Indeterminate;
        }
    }
    // The order of these appends is the order of the buttons.
    row.actions << Action::OpenMovie;
    if (e.status == DownloadStatus::completed)
        row.actions << Action::Watch;
    if (e.status == DownloadStatus::failed || e.status == DownloadStatus::canceled)
        row.actions << Action::Retry;
    // The first in the queue cannot move up and the last cannot move down. In a queue of 3, place
    // 1 offers only MoveDown, place 2 both and place 3 only MoveUp; place 0 offers neither.
    if (waiting && place.position > 1)
        row.actions << Action::MoveUp;
    if (waiting && place.position > 0 && place.position < place.length)
        row.actions << Action::MoveDown;
    // The last button depends on the state: an entry that runs or waits can be canceled, a
    // finished, failed or canceled one deleted.
    row.actions << Action::Reveal << (running || waiting ? Action::Cancel : Action::Delete);
    return row;
}

// These strings are the ones DownloadsViewModel::trigger compares with, so a key changed in one
// place must change in the other; trigger ignores a key it doesn't know.
QString DownloadRow::actionKey(Action action)
{
    switch (action) {
    case Action::OpenMovie:
        return QStringLiteral("open");
    case Action::Watch:
        return QStringLiteral("watch");
    case Action::MoveUp:
        return QStringLiteral("up");
    case Action::MoveDown:
        return QStringLiteral("down");
    case Action::Reveal:
        return QStringLiteral("reveal");
    case Action::Retry:
        return QStringLiteral("retry");
    case Action::Cancel:
        return QStringLiteral("cancel");
    case Action::Delete:
        return QStringLiteral("delete");
    }
    return {};
}

QString DownloadRow::actionTooltip(Action action)
{
    // With no default case, the compiler can warn when a new Action has no text here.
    switch (action) {
    case Action::OpenMovie:
        return QStringLiteral("Открыть фильм");
    case Action::Watch:
        return QStringLiteral("Смотреть");
    case Action::MoveUp:
        return QStringLiteral("Раньше в очереди");
    case Action::MoveDown:
        return QStringLiteral("Позже в очереди");
    case Action::Reveal:
        return QStringLiteral("Показать в папке");
    case Action::Retry:
        return QStringLiteral("Повторить");
    case Action::Cancel:
        return QStringLiteral("Отменить");
    case Action::Delete:
        return QStringLiteral("Удалить");
    }
    return {};
}

QStringList DownloadRow::actionTooltips() const
{
    QStringList out;
    for (Action a : actions)
        out << actionTooltip(a);
    return out;
}

// ordered_json keeps the keys in the order they are assigned here.
nlohmann::ordered_json DownloadRow::toJson() const
{
    nlohmann::ordered_json out;
    out["status"] = status.toStdString();
    out["subtitle"] = subtitle.toStdString();
    out["error"] = error ? nlohmann::ordered_json(error->toStdString()) : nlohmann::ordered_json(nullptr);
    // "progress" has three possible types: null without a bar, a number for a known value, and the
    // string "indeterminate".
    switch (bar) {
    case Bar::None:
        out["progress"] = nullptr;
        break;
    case Bar::Value:
        out["progress"] = progress;
        break;
    case Bar::Indeterminate:
        out["progress"] = "indeterminate";
        break;
    }
    auto list = nlohmann::ordered_json::array();
    for (const QString &t : actionTooltips())
        list.push_back(t.toStdString());
    out["actions"] = list;
    return out;
}
