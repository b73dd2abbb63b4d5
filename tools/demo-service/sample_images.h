#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class SampleCatalogue;
class LiveTv;

// PNG pictures drawn on request and kept in memory: posters, person photos,
// episode stills, channel logos and the registration QR picture.
class SampleImages {
public:
    SampleImages(const SampleCatalogue &catalogue, const LiveTv &tv);

    // "/img/poster/<id>.png" and friends; empty when the path names nothing.
    QByteArray image(const QString &path);

private:
    QByteArray poster(int filmId) const;
    QByteArray person(int personId) const;
    QByteArray snap(int filmId, int season, int episode) const;
    QByteArray logo(int channelId) const;
    QByteArray qr(const QString &code) const;

    const SampleCatalogue &m_catalogue;
    const LiveTv &m_tv;
    QHash<QString, QByteArray> m_cache;
};
