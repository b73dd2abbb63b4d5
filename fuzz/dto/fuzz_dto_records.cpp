// Any bytes through the service readers: the film, configuration and TV
// channel records must decode (or refuse) without crashing, and what they
// write must decode again to the same record.
#include "data/dto/models.h"

#include <cstdint>
#include <cstdlib>

namespace {

template <typename T>
void roundTrip(const Json &v)
{
    const T first = T::fromJson(lenient::_map(v));
    const auto again = parseJson(jsonBytes(first.toJson()));
    if (!again)
        std::abort();
    const T second = T::fromJson(*again);
    if (!(second.toJson() == first.toJson()))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto v = parseJson(bytes);
    if (!v)
        return 0;
    try {
        roundTrip<MovieDto>(*v);
    } catch (const JsonDecodeError &) {
        // the one refusal a film record has: "playerUrls" text that is not JSON
    }
    roundTrip<PlayerInfo>(*v);
    roundTrip<TvChannel>(*v);
    (void)PlayerInfo::fromJson(lenient::_map(*v)).videoBlockedDomains(true);
    (void)lenient::_str(*v);
    (void)lenient::_int(*v);
    (void)lenient::_bool(*v);
    return 0;
}
