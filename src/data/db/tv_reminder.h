#pragma once

#include <QString>

/// A reminder for one programme of one channel; times in Unix seconds.
struct TvReminder {
    qint64 channelId = 0;
    QString channelName;
    QString title;
    qint64 start = 0;
    qint64 end = 0;

    bool operator==(const TvReminder &) const = default;
};
