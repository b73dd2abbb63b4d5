/*
 * Derives the display texts of a watch-link row from its type and optional fields, and gives the
 * fixed names of row types and download states.
 */
#include "ui/screens/details/movie_url_item.h"

QString MovieUrlItem::label() const
{
    switch (type) {
    case Type::season:
        return QStringLiteral("Сезон №") + season.value_or(QString());
    case Type::episode: {
        QString text = QStringLiteral("Эпизод №") + episode.value_or(QString());
        if (title && !title->isEmpty())
            text += QStringLiteral(": ") + *title;
        return text;
    }
    case Type::voice:
        // Only a missing voice gets the substitute text; an empty but present one is shown as it
        // is.
        return voice ? *voice : QStringLiteral("Выбрать в процессе");
    case Type::torrent:
        return name && !name->isEmpty() ? *name : QStringLiteral("Без имени");
    case Type::trailer: {
        const QString n = name.value_or(QString());
        // Season "2" turns "Тизер" into "Тизер. (Сезон 2)"; an empty but present season would
        // still add the brackets, so the builder stores none instead.
        return season ? n + QStringLiteral(". (Сезон ") + *season + QLatin1Char(')') : n;
    }
    }
    // Reached only for a value outside the enumerators. The switch has no default, so compilers
    // can warn when a new type lacks a case.
    return {};
}

QStringList MovieUrlItem::lines() const
{
    QStringList out;
    if (type != Type::torrent)
        return out;
    // The array holds pointers to the members, so no text is copied until it is added; its order
    // is the display order.
    for (const auto *part : {&format, &video, &audio, &size})
        if (*part && !(*part)->isEmpty())
            out << **part;
    return out;
}

QString MovieUrlItem::typeName(Type type)
{
    switch (type) {
    case Type::season:
        return QStringLiteral("season");
    case Type::episode:
        return QStringLiteral("episode");
    case Type::voice:
        return QStringLiteral("voice");
    case Type::torrent:
        return QStringLiteral("torrent");
    case Type::trailer:
        return QStringLiteral("trailer");
    }
    return {};
}

// The names repeat the enumerators' spelling; a new state needs its own case or it comes out as a
// null string.
QString MovieUrlItem::downloadStateName(DownloadVoiceState state)
{
    switch (state) {
    case DownloadVoiceState::unavailable:
        return QStringLiteral("unavailable");
    case DownloadVoiceState::available:
        return QStringLiteral("available");
    case DownloadVoiceState::inProgress:
        return QStringLiteral("inProgress");
    case DownloadVoiceState::downloaded:
        return QStringLiteral("downloaded");
    }
    return {};
}
