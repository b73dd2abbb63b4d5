/*
 * Stores lists of records as JSON array text and reads them back; the encoders share writeList,
 * and the decoders share decodeList, where JSON that is not an array also ends as an empty list.
 */
#include "data/dto/list_codecs.h"

using namespace lenient;

namespace {

template <typename T>
QList<T> decodeList(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    const auto doc = JsonDocument::parse(text->toUtf8());
    if (!doc)
        return {};
    // T::fromJson gets views into doc, so the records must be read before doc ends with this call.
    return readList<T>(doc->root());
}

} // namespace

QString encodeCastList(const QList<CastBaseDto> &list)
{
    return jsonText(writeList(list));
}
QString encodeSequelList(const QList<SequelDto> &list)
{
    return jsonText(writeList(list));
}
QString encodeSeasonList(const QList<MovieSeason> &list)
{
    return jsonText(writeList(list));
}

QList<CastBaseDto> decodeCastList(const std::optional<QString> &text)
{
    return decodeList<CastBaseDto>(text);
}
QList<SequelDto> decodeSequelList(const std::optional<QString> &text)
{
    return decodeList<SequelDto>(text);
}
QList<MovieSeason> decodeSeasonList(const std::optional<QString> &text)
{
    return decodeList<MovieSeason>(text);
}
