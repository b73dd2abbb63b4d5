/*
 * Turns a request path into PNG bytes, drawing the picture the first time and answering later
 * requests from a cache. The path names a kind and a name; the matching drawing method looks up
 * its film, person or channel, paints a QImage and encodes it through png(). Colours and shapes
 * are seeded from ids or, for the QR picture, from the code's hash, so no image assets are needed.
 * An empty result means the path or the id named nothing.
 */
#include "sample_images.h"

#include "live_tv.h"
#include "sample_catalogue.h"
#include "sample_rng.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {

// The QBuffer writes straight into bytes, so encoding needs no temporary file.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The remainder is taken before the cast, which keeps the hue within the 0 to 359 that fromHsv
// accepts however large the seed is: seed 382 gives hue 22.
QColor hueColour(std::uint64_t seed, int saturation, int value)
{
    return QColor::fromHsv(int(seed % 360), saturation, value);
}

} // namespace

// Both objects are kept by reference and must outlive this one.
SampleImages::SampleImages(const SampleCatalogue &catalogue, const LiveTv &tv) : m_catalogue(catalogue), m_tv(tv) { }

QByteArray SampleImages::image(const QString &path)
{
    if (const auto it = m_cache.constFind(path); it != m_cache.cend())
        return *it;
    // The name part takes only word characters and hyphens, so a slash or a dot inside it makes
    // the path fail to match.
    static const QRegularExpression re(QStringLiteral("^/img/(poster|person|logo|snap|qr)/([\\w-]+)\\.png$"));
    const auto m = re.match(path);
    if (!m.hasMatch())
        return {};
    const QString kind = m.captured(1);
    const QString name = m.captured(2);
    QByteArray bytes;
    // toInt() gives 0 for a name that is not a number, so such a name is looked up as id 0.
    if (kind == QLatin1String("poster"))
        bytes = poster(name.toInt());
    else if (kind == QLatin1String("person"))
        bytes = person(name.toInt());
    else if (kind == QLatin1String("logo"))
        bytes = logo(name.toInt());
    else if (kind == QLatin1String("qr"))
        bytes = qr(name);
    else {
        // A still is named film_season_episode: "12_1_3" is film 12, season 1, episode 3. Any
        // other number of parts leaves bytes empty.
        const QStringList parts = name.split(QLatin1Char('_'));
        if (parts.size() == 3)
            bytes = snap(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    }
    // Empty results are not stored, so an unknown path is tried afresh on each request. Nothing is
    // evicted: once 4000 pictures are held, further ones are still drawn and returned, but drawn
    // again each time.
    if (!bytes.isEmpty() && m_cache.size() < 4000)
        m_cache.insert(path, bytes);
    return bytes;
}

QByteArray SampleImages::poster(int filmId) const
{
    const SampleFilm *film = m_catalogue.film(filmId);
    if (!film)
        return {};
    // All random values below come from this one generator in sequence, so adding or moving a draw
    // changes everything painted after it.
    SampleRng rng(std::uint64_t(filmId) * 7919ULL);
    QImage img(300, 450, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 450);
    g.setColorAt(0, hueColour(rng.next(), 160, 200));
    g.setColorAt(1, hueColour(rng.next(), 200, 60));
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 6; ++i) {
        // The low alpha lets overlapping circles add up to lighter patches over the gradient.
        // Circles may reach past the edge, where the painter clips them.
        p.setBrush(QColor(255, 255, 255, rng.range(20, 60)));
        p.setPen(Qt::NoPen);
        const int r = rng.range(30, 140);
        p.drawEllipse(QPoint(rng.range(0, 300), rng.range(0, 450)), r, r);
    }
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"), 22, QFont::Bold);
    p.setFont(f);
    // The title sits low, over the year: the client lays its badges over the top half.
    p.drawText(QRect(16, 215, 268, 140), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, film->title);
    // The painter holds its own copy of the font, so the changes to f take effect only with the
    // next setFont().
    f.setPointSize(13);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(16, 360, 268, 30), Qt::AlignHCenter, QString::number(film->year));
    p.drawText(QRect(16, 392, 268, 30), Qt::AlignHCenter, film->genres.join(QStringLiteral(", ")));
    p.end();
    return png(img);
}

QByteArray SampleImages::person(int personId) const
{
    const SamplePerson *person = m_catalogue.person(personId);
    if (!person)
        return {};
    SampleRng rng(std::uint64_t(personId) * 104729ULL);
    QImage img(200, 260, QImage::Format_RGB32);
    img.fill(hueColour(rng.next(), 60, 90));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hueColour(rng.next(), 80, 220));
    p.drawEllipse(QPoint(100, 95), 50, 58);
    // The shoulders run down to y 285 on a picture 260 high, so the bottom edge cuts them off as
    // in a portrait.
    p.drawRoundedRect(QRect(35, 165, 130, 120), 50, 50);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    p.drawText(QRect(0, 230, 200, 26), Qt::AlignCenter, person->name);
    p.end();
    return png(img);
}

QByteArray SampleImages::snap(int filmId, int season, int episode) const
{
    const SampleFilm *film = m_catalogue.film(filmId);
    // Season and episode need only be 1 or more; they are not compared with the film's own counts.
    if (!film || season < 1 || episode < 1)
        return {};
    QImage img(320, 180, QImage::Format_RGB32);
    // Neighbouring episodes differ by one degree of hue. Film 12, season 1, episode 3 gives 372 +
    // 7 + 3 = 382, hue 22; episode 4 gives 23.
    img.fill(hueColour(std::uint64_t(filmId * 31 + season * 7 + episode), 120, 140));
    QPainter p(&img);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 16, QFont::Bold));
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("S%1 E%2").arg(season).arg(episode));
    p.end();
    return png(img);
}

QByteArray SampleImages::logo(int channelId) const
{
    const SampleChannel *c = m_tv.channel(channelId);
    if (!c)
        return {};
    QImage img(128, 128, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so this fill is what makes the area outside the rounded
    // square transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // 53 shares no factor with 360, so 360 consecutive ids get distinct hues: 1 gives 53, 2 gives
    // 106, 7 gives 371, which wraps to 11.
    p.setBrush(hueColour(std::uint64_t(channelId) * 53ULL, 180, 200));
    p.drawRoundedRect(QRect(4, 4, 120, 120), 24, 24);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 28, QFont::Bold));
    p.drawText(img.rect(), Qt::AlignCenter, c->name.left(2).toUpper());
    p.end();
    return png(img);
}

QByteArray SampleImages::qr(const QString &code) const
{
    // A QR-like picture: three finder squares and a seeded module pattern.
    // It is not decodable; the link beside it is what registration uses.
    const int modules = 29;
    const int scale = 8;
    // The extra 8 modules are a white margin of 4 on each side, hence the + 4 in the drawing
    // offsets. The side is (29 + 8) * 8 = 296 pixels.
    QImage img((modules + 8) * scale, (modules + 8) * scale, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    SampleRng rng(qHash(code));
    // Takes the top left corner in modules and paints nested 7, 5 and 3 module squares, which
    // leaves a black ring around a black core.
    auto finder = [&](int mx, int my) {
        p.fillRect(QRect((mx + 4) * scale, (my + 4) * scale, 7 * scale, 7 * scale), Qt::black);
        p.fillRect(QRect((mx + 5) * scale, (my + 5) * scale, 5 * scale, 5 * scale), Qt::white);
        p.fillRect(QRect((mx + 6) * scale, (my + 6) * scale, 3 * scale, 3 * scale), Qt::black);
    };
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x) {
            // Reserves 8 modules per corner, one more than a finder square covers, so a white
            // strip separates it from the pattern.
            const bool inFinder = (x < 8 && y < 8) || (x >= modules - 8 && y < 8) || (x < 8 && y >= modules - 8);
            if (!inFinder && rng.chance(50))
                p.fillRect(QRect((x + 4) * scale, (y + 4) * scale, scale, scale), Qt::black);
        }
    finder(0, 0);
    finder(modules - 7, 0);
    finder(0, modules - 7);
    p.end();
    return png(img);
}
