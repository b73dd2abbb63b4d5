/*
 * Ties the five texts of an episode to their JSON keys in one table that serves reading and
 * writing.
 */
#include "data/dto/movie_episode.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kMovieEpisodeFields = std::tuple{
    field("episode", &MovieEpisode::episode), field("snap", &MovieEpisode::snap), field("title", &MovieEpisode::title),
    field("descr", &MovieEpisode::descr),     field("date", &MovieEpisode::date),
};

VYX_JSON_RECORD(MovieEpisode, kMovieEpisodeFields)
