// The processor's output on fixed material, as a digest of every sample's bits. The number below
// was recorded from the Linux build, whose output the reference tests prove to be the law's to
// the bit: every platform the engine is built for must render the very same bits.

#include "FloatBits.h"
#include "ProcessorHelpers.h"
#include "ResultDigest.h"
#include "StretchedMaterial.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

using namespace ProcessorHelpers;

namespace
{
// Stretches of every kind with every setting changing now and then, blocks of any size, and now
// and then a sample that is not finite; the whole material depends on the seed alone.
std::uint64_t digestOfOutput (int channels, unsigned seed)
{
    MarloAudioProcessor processor;
    useChannels (processor, channels);
    processor.prepareToPlay (48000.0, 512);

    std::mt19937 random (seed);
    StretchedMaterial material (seed + 1u);
    auto digest = ResultDigest::Detail::fnvOffset;

    for (int block = 0; block < 1200; ++block)
    {
        if (block % 100 == 0)
            applySettings (processor, randomGridSettings (random));

        juce::AudioBuffer<float> buffer (channels, static_cast<int> (random() % 513u));
        material.fill (buffer);

        if (block % 37 == 5 && buffer.getNumSamples() > 0)
        {
            const float special[]{std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 3.0e38f};
            // One draw after the other: the order in which a call's arguments are worked out
            // differs from compiler to compiler.
            const auto value = special[random() % 4u];
            const auto sample = static_cast<int> (random() % (unsigned) buffer.getNumSamples());
            const auto channel = static_cast<int> (random() % (unsigned) channels);
            buffer.setSample (channel, sample, value);
        }

        process (processor, buffer);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                digest = ResultDigest::Detail::mix (digest, toBits (buffer.getSample (c, i)));
    }

    return digest;
}
} // namespace

TEST (OutputDigest, EveryPlatformRendersTheLinuxBuildsBits)
{
    EXPECT_EQ (digestOfOutput (1, 4242u), 0xf1d38965015eec7bull);
    EXPECT_EQ (digestOfOutput (2, 4343u), 0x6ad46d2ea7a70f03ull);
}
