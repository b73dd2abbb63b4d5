#pragma once

#include "demo_config.h"
#include "http_request.h"
#include "http_response.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

class SampleAccounts;

struct SampleChannel {
    int id = 0;
    int category = 1;
    QString name;
    QString online; // "" = key absent
    QString tvgId; // "" = key absent
    nlohmann::json timeshift; // written as given: bool, number or text
    bool timeshiftOn = false;
    int pastCount = 3; // own guide: programmes before the current one
    int futureCount = 4;
    bool fullDay = false; // own guide: the past 24 hours instead of pastCount entries
    bool ownGuide = true;
    bool dropCurrent = false; // own guide without a current programme
    int timeFormat = 0; // 0 local "date time", 1 offset +03:00, 2 UTC "Z"
    QString urlTemplate;
    bool hasVideo = false;
    bool hasLogo = true;
    int videoOf = 0; // plays another channel's segments (0 = its own)
};

// Live channels: records with guides, HLS playlists over looping generated
// segments, catch-up windows, and the secondary guide service's answers.
class LiveTv {
public:
    LiveTv(const DemoConfig &config, SampleAccounts &accounts, QString hlsDir);

    static constexpr int kSegmentSeconds = 4;
    static constexpr int kLoopSegments = 6;

    const QList<SampleChannel> &channels() const { return m_channels; }
    const SampleChannel *channel(int id) const;

    nlohmann::json categories() const;
    nlohmann::json channelList(int category) const; // null when unknown
    nlohmann::json channelRecord(const SampleChannel &channel, bool withGuide) const;

    // "/play/<id>/<tv token>/<user key>/video.m3u8[?utc=]" and its segments.
    HttpResponse play(const HttpRequest &request) const;
    // "/channels/api/data/channels/<tvg-id>.json"
    HttpResponse secondaryGuide(const QString &tvgId) const;

    QString segmentFile(const SampleChannel &channel, int index) const;

private:
    struct Programme {
        QDateTime start;
        QDateTime stop;
        QString title;
    };
    QList<Programme> schedule(int channelId, const QDateTime &from, const QDateTime &to) const;
    QString timeText(const QDateTime &t, int format) const;
    nlohmann::json programmeJson(const SampleChannel &c, const Programme &p, const QString &jumpto) const;
    QByteArray playlist(qint64 first, qint64 last, bool event) const;

    DemoConfig m_config;
    SampleAccounts &m_accounts;
    QString m_hlsDir;
    QList<SampleChannel> m_channels;
};
