#include "data/dto/torrent_url.h"

#include <QRegularExpression>

using namespace lenient;

TorrentUrl TorrentUrl::fromJson(JsonValue map)
{
    TorrentUrl t;
    t.link = _strOr(_pick(map, {"link", "Link"}), QStringLiteral("???"));
    t.name = _str(_pick(map, {"name", "Name"}));
    t.format = _str(_pick(map, {"format", "Format"}));
    t.video = _str(_pick(map, {"video", "Video"}));
    t.audio = _str(_pick(map, {"audio", "Audio"}));
    t.size = _str(_pick(map, {"size", "Size"}));
    t.parser = _str(_pick(map, {"parser", "Parser"}));
    return t;
}

Json TorrentUrl::toJson() const
{
    return Json{{"link", toJsonValue(link)},    {"name", toJsonValue(name)},   {"format", toJsonValue(format)},
                {"video", toJsonValue(video)},  {"audio", toJsonValue(audio)}, {"size", toJsonValue(size)},
                {"parser", toJsonValue(parser)}};
}

std::optional<QString> TorrentUrl::hashFromMagnetLink(const QString &link)
{
    static const QRegularExpression re(QStringLiteral("btih:([a-fA-F0-9]+)"));
    const auto m = re.match(link);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLower();
}
