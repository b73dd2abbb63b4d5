/*
 * Maps a guide entry; the times stay texts here and are parsed on each call of start() or stop().
 */
#include "data/dto/tv_program.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kTvProgramFields = std::tuple{
    field("title", &TvProgram::title),
    field("start", &TvProgram::startText),
    field("stop", &TvProgram::stopText),
    field("jumpto", &TvProgram::jumpto).omitNone(),
};

VYX_JSON_RECORD(TvProgram, kTvProgramFields)
