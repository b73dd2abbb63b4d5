#pragma once

#include "data/dto/tv_program.h"

/// One live TV channel with its guide.
struct TvChannel {
    qint64 id = 0;
    QString name;
    QString logo;
    QString url; ///< stream address template
    std::optional<QString> online;
    std::optional<QString> rawTvProgramString; ///< "tvg-id" of the secondary guide
    bool timeshift = false;
    QList<TvProgram> past;
    std::optional<TvProgram> current;
    QList<TvProgram> future;

    static TvChannel fromJson(JsonValue map);
    /// All ten keys; "current" is null when there is none.
    Json toJson() const;

    /// Only "true" and "append" (exactly) can be opened.
    bool isOnline() const;
    bool hasTvProgram() const;
    /// A copy with a new guide: past and future as given; current as given,
    /// kept when not given, none when clearCurrent; rawTvProgramString only
    /// replaced when given.
    TvChannel copyWithTvProgram(const QList<TvProgram> &past, const std::optional<TvProgram> &current,
                                const QList<TvProgram> &future, const std::optional<QString> &rawTvProgramString = std::nullopt,
                                bool clearCurrent = false) const;
    bool operator==(const TvChannel &) const = default;
};
