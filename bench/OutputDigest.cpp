/*
 * Folds samples into one running FNV-1a hash, one whole channel after another within each block,
 * so for two channels the digest also depends on the block size.
 */
#include "OutputDigest.h"

#include "FloatBits.h"

void OutputDigest::addBlock (const float* const* channels, int numChannels, int numSamples)
{
    for (int c = 0; c < numChannels; ++c)
        addSamples (channels[c], numSamples);
}

void OutputDigest::addSamples (const float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        addBits (toBits (samples[i]));
}

void OutputDigest::addBits (std::uint32_t bits)
{
    constexpr std::uint64_t prime = 1099511628211ull;

    for (int shift = 0; shift < 32; shift += 8)
    {
        hash ^= (bits >> shift) & 0xffu;
        hash *= prime;
    }
}
