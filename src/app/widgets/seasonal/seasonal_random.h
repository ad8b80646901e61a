#pragma once

#include <cstdint>
#include <random>

// The seeded generator of the seasonal decorations: the same seed gives the same sequence on
// every run, so a decoration of a given size always looks the same.
class SeasonalRandom
{
public:
    explicit SeasonalRandom(std::uint64_t seed)
        : m_engine(seed)
    {}

    // The next uniform double in [0, 1).
    double u() { return static_cast<double>(m_engine() >> 11) * 0x1.0p-53; }
    // The next integer below 2.
    int coin() { return static_cast<int>(m_engine() >> 63); }

private:
    std::mt19937_64 m_engine;
};
