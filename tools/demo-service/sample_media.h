#pragma once

#include <QList>
#include <QString>

struct SampleChannel;

// Video made once with ffmpeg into the data folder and reused: a short
// H.264/AAC film and, per live channel, a loop of HLS segments with the
// channel's name and a running clock burned in.
class SampleMedia {
public:
    // mediaDir may be shared by several processes; generation takes a lock.
    explicit SampleMedia(QString mediaDir);

    // Generates whatever is missing; false (with a message) when ffmpeg fails.
    bool ensure(const QList<SampleChannel> &channels, int segmentSeconds, int loopSegments, QString *error);

    QString filmFile() const;
    QString hlsDir() const;

private:
    bool run(const QStringList &arguments, QString *error) const;

    QString m_mediaDir;
};
