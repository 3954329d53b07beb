#pragma once

#include <cstdint>

// A 64-bit FNV-1a digest of the bit patterns of float samples, fed byte by byte from the least
// significant, so that the same samples give the same digest on every platform. Two outputs with
// equal digests are, but for a collision, bit for bit the same.
class OutputDigest
{
public:
    void addBlock (const float* const* channels, int numChannels, int numSamples);
    void addSamples (const float* samples, int numSamples);

    std::uint64_t value() const { return hash; }

private:
    void addBits (std::uint32_t bits);

    std::uint64_t hash = 14695981039346656037ull;
};
