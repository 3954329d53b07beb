// The block's arithmetic has a portable path and an SSE2 path behind one interface. Both are
// compiled here, and on the same material they must give the same bits: the factors, the
// followers' envelopes after every block and the shaped samples.

#include "ReferenceComparison.h"
#include "ShapingLaw.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cfloat>
#include <limits>
#include <random>
#include <vector>

#if OSTREL_HAS_SSE2
namespace
{
// Noise at a level that changes from block to block, with silences, denormals, loud samples
// and now and then a value that is not finite.
class Material
{
public:
    explicit Material (unsigned seed)
        : random (seed)
    {
    }

    std::vector<float> block (int numSamples)
    {
        const float levels[]{0.0f, 1.0e-40f, 0.01f, 0.5f, 1.0f, 40.0f, 1.0e30f, 3.0e38f};
        const auto level = levels[std::uniform_int_distribution<int> (0, 7) (random)];
        std::vector<float> samples ((size_t) numSamples);

        for (auto& sample : samples)
        {
            sample = unit (random) * level;

            if (std::uniform_int_distribution<int> (0, 400) (random) == 0)
            {
                const float special[]{std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(), FLT_MAX, -0.0f};
                sample = special[std::uniform_int_distribution<int> (0, 4) (random)];
            }
        }

        return samples;
    }

    float setting (float low, float high)
    {
        return std::uniform_real_distribution<float> (low, high) (random);
    }

private:
    std::mt19937 random;
    std::uniform_real_distribution<float> unit{-1.0f, 1.0f};
};

struct Followers
{
    EnvelopeShaper fast;
    EnvelopeShaper2 slow;
};

// Runs many blocks through both paths; returns the number of samples, factors and envelopes
// that differ.
int differencesOnMaterial (int channels, int blockSize, unsigned seed)
{
    Material material (seed);
    Followers portable, sse2;
    int differences = 0;

    for (int block = 0; block < 300; ++block)
    {
        const auto numSamples = blockSize > 0 ? blockSize : (int) material.setting (0.0f, 300.0f);
        const auto release = material.setting (5.0f, 300.0f);
        const auto speedGain = material.setting (1.0f, 1.9952624f);
        const auto punchGain = material.setting (1.0f, 6.3095737f);
        const auto outputGain = material.setting (0.06f, 15.9f);

        for (auto* followers : {&portable, &sse2})
        {
            followers->slow.setAttack (20.0f);
            followers->slow.setRelease (release);
            followers->fast.setAttack (0.0f);
            followers->fast.setRelease (release);
        }

        std::vector<std::vector<float>> input;

        for (int c = 0; c < channels; ++c)
            input.push_back (material.block (numSamples));

        auto portableOutput = input;
        auto sse2Output = input;
        std::vector<float> portableFactors ((size_t) numSamples), sse2Factors ((size_t) numSamples);
        const auto* second = channels > 1 ? input[1].data() : nullptr;

        ShapingLaw<PortablePath>::computeFactors (input[0].data(), second, numSamples,
                                                  portable.fast, portable.slow, speedGain,
                                                  punchGain, portableFactors.data());
        ShapingLaw<Sse2Path>::computeFactors (input[0].data(), second, numSamples, sse2.fast,
                                              sse2.slow, speedGain, punchGain, sse2Factors.data());

        for (int c = 0; c < channels; ++c)
        {
            ShapingLaw<PortablePath>::applyFactors (portableOutput[(size_t) c].data(),
                                                    portableFactors.data(), numSamples, outputGain);
            ShapingLaw<Sse2Path>::applyFactors (sse2Output[(size_t) c].data(), sse2Factors.data(),
                                                numSamples, outputGain);
        }

        for (size_t i = 0; i < (size_t) numSamples; ++i)
        {
            differences += sameBits (portableFactors[i], sse2Factors[i]) ? 0 : 1;

            for (size_t c = 0; c < (size_t) channels; ++c)
                differences += sameBits (portableOutput[c][i], sse2Output[c][i]) ? 0 : 1;
        }

        differences += sameBits (portable.fast.getEnvelope(), sse2.fast.getEnvelope()) ? 0 : 1;
        differences += sameBits (portable.slow.getEnvelope(), sse2.slow.getEnvelope()) ? 0 : 1;
    }

    return differences;
}
} // namespace

// Channels, and the block size (0: a different random size for every block).
class ShapingLawPaths : public testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P (ShapingLawPaths, PortableAndSse2GiveTheSameBits)
{
    const auto [channels, blockSize] = GetParam();

    EXPECT_EQ (differencesOnMaterial (channels, blockSize, 101u), 0);

    // And in the float mode the block runs in.
    juce::ScopedNoDenormals noDenormals;
    EXPECT_EQ (differencesOnMaterial (channels, blockSize, 202u), 0);
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereo, ShapingLawPaths,
                          testing::Combine (testing::Values (1, 2),
                                            testing::Values (1, 3, 4, 5, 64, 511, 0)));
#endif
