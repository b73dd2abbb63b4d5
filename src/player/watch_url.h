#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

/// An http(s) address with a host and without user information; throws
/// StateError("Некорректная ссылка на плеер") otherwise, and
/// std::invalid_argument when the text is no address at all.
QUrl httpUri(const QString &text);

/// The watch page address ("/video.watch.php?conclusion=...") for a player
/// address. Throws StateError with the user-facing message on refusal.
QString createWatchUrl(const std::optional<QString> &mainDomain, const QString &playerUrl, const std::optional<QString> &voice,
                       const std::optional<QString> &watchLink);

/// Form encoding of one query key or value (space as "+", unreserved kept).
QString formEncodeComponent(const QString &text);
/// Form decoding ("+" as space, percent escapes as UTF-8); throws
/// std::invalid_argument on a broken escape.
QString formDecodeComponent(const QString &text);
