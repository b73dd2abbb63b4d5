/*
 * Maps a torrent offer to and from JSON and takes the info-hash out of a magnet link.
 */
#include "data/dto/torrent_url.h"

#include "data/dto/json_fields.h"

#include <QRegularExpression>

using namespace jsonfields;

constexpr auto kTorrentUrlFields = std::tuple{
    field({"link", "Link"}, &TorrentUrl::link),       field({"name", "Name"}, &TorrentUrl::name),
    field({"format", "Format"}, &TorrentUrl::format), field({"video", "Video"}, &TorrentUrl::video),
    field({"audio", "Audio"}, &TorrentUrl::audio),    field({"size", "Size"}, &TorrentUrl::size),
    field({"parser", "Parser"}, &TorrentUrl::parser),
};

VYX_JSON_RECORD(TorrentUrl, kTorrentUrlFields)

std::optional<QString> TorrentUrl::hashFromMagnetLink(const QString &link)
{
    // Static, so the pattern is built once. The match ends at the first character that is not a
    // hexadecimal digit: "btih:AB12&dn=x" captures "AB12".
    static const QRegularExpression re(QStringLiteral("btih:([a-fA-F0-9]+)"));
    const auto m = re.match(link);
    if (!m.hasMatch())
        return std::nullopt;
    // One letter case lets equal hashes compare as equal texts.
    return m.captured(1).toLower();
}
