#pragma once

#include <cstdint>
#include <cstring>

// A float and its bit pattern, for tests that go through every float or compare bit for bit.
inline float fromBits (std::uint32_t bits)
{
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

inline std::uint32_t toBits (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}
