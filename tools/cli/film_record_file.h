#pragma once

#include "cli_command.h"

#include "data/downloads/download_entry.h"
#include "data/dto/json_document.h"
#include "data/dto/movie_dto.h"

#include <QFile>

/// The film record in FILE (the JSON form MovieDto::fromJson reads); a
/// CliError names the file when it cannot be read or holds no record.
inline MovieDto readFilmRecordFile(const QString &command, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CliError(QStringLiteral("%1: cannot read %2: %3").arg(command, path, file.errorString()));
    const auto document = JsonDocument::parse(file.readAll());
    if (!document)
        throw CliError(QStringLiteral("%1: %2 is not JSON").arg(command, path));
    if (!document->root().isObject())
        throw CliError(QStringLiteral("%1: %2 holds no film record (a JSON object)").arg(command, path));
    const auto movie = MovieDto::tryFromJson(document->root());
    if (!movie)
        throw CliError(QStringLiteral("%1: %2: \"playerUrls\" is text that is not JSON").arg(command, path));
    return *movie;
}

/// The download registry in FILE, in its stored form.
inline QList<DownloadEntry> readRegistryFile(const QString &command, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CliError(QStringLiteral("%1: cannot read %2: %3").arg(command, path, file.errorString()));
    try {
        return DownloadEntry::decodeList(file.readAll());
    } catch (const std::exception &e) {
        throw CliError(QStringLiteral("%1: %2 is no download registry: %3").arg(command, path, QString::fromUtf8(e.what())));
    }
}
