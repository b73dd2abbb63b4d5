#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// splitmix64: the same sequence on every platform and compiler, unlike the
// standard distributions, so the sample catalogue never changes between runs.
class SampleRng {
public:
    explicit SampleRng(std::uint64_t seed) : m_state(seed) { }

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int range(int lo, int hi) { return lo + int(next() % std::uint64_t(hi - lo + 1)); }
    double real(double lo, double hi) { return lo + (hi - lo) * double(next() % 1000000) / 1000000.0; }
    bool chance(int percent) { return range(1, 100) <= percent; }
    template <typename T>
    const T &pick(const QList<T> &list)
    {
        return list.at(range(0, int(list.size()) - 1));
    }

private:
    std::uint64_t m_state;
};
