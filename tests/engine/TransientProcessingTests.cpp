#include "ParameterIds.h"
#include "ProcessorHelpers.h"
#include "ReferenceComparison.h"
#include "ReferenceShaper.h"
#include "StretchedMaterial.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <tuple>

using namespace ProcessorHelpers;

namespace
{
struct WorkedCase
{
    float punch;
    float speed;
    float out0;
    float out1;
};
} // namespace

// A freshly constructed processor (both envelopes at 0, nothing prepared, so parameter changes
// are taken at once) fed 0.5, 0.5, 0.5, 0 on one channel.
TEST (TransientProcessing, WorkedNumbersMono)
{
    for (const auto& c : {WorkedCase{0.0f, 0.0f, 0.91365826f, 0.91310382f},
                          WorkedCase{50.0f, 50.0f, 1.8849068f, 1.8815897f},
                          WorkedCase{100.0f, 0.0f, 8.384016f, 8.3620558f}})
    {
        MarloAudioProcessor processor;
        useChannels (processor, 1);
        setParameter (processor, punchId, c.punch);
        setParameter (processor, speedId, c.speed);

        auto buffer = makeBuffer ({{0.5f, 0.5f, 0.5f, 0.0f}});
        process (processor, buffer);

        EXPECT_EQ (buffer.getSample (0, 0), c.out0) << "punch " << c.punch;
        EXPECT_EQ (buffer.getSample (0, 1), c.out1) << "punch " << c.punch;
        EXPECT_EQ (buffer.getSample (0, 3), 0.0f);
    }
}

TEST (TransientProcessing, WorkedNumbersStereoShareOneGain)
{
    MarloAudioProcessor processor;
    setParameter (processor, punchId, 50.0f);
    setParameter (processor, speedId, 50.0f);

    auto buffer = makeBuffer ({{0.5f, -0.25f}, {0.3f, 0.25f}});
    process (processor, buffer);

    EXPECT_EQ (buffer.getSample (0, 0), 1.5043664f);
    EXPECT_EQ (buffer.getSample (0, 1), -0.74903506f);
    EXPECT_EQ (buffer.getSample (1, 0), 0.9026199f);
    EXPECT_EQ (buffer.getSample (1, 1), 0.74903506f);
}

TEST (TransientProcessing, OppositePhaseStereoPassesUnchanged)
{
    MarloAudioProcessor processor;
    auto buffer = makeBuffer ({{0.5f, 0.5f, -0.3f}, {-0.5f, -0.5f, 0.3f}});
    process (processor, buffer);

    EXPECT_EQ (buffer.getSample (0, 0), 0.5f);
    EXPECT_EQ (buffer.getSample (1, 1), -0.5f);
    EXPECT_EQ (buffer.getSample (0, 2), -0.3f);
}

TEST (TransientProcessing, SustainedLevelLosesItsBoost)
{
    const auto gainAfter = [] (float speed, int samples)
    {
        MarloAudioProcessor processor;
        useChannels (processor, 1);
        setParameter (processor, speedId, speed);
        setParameter (processor, punchId, speed > 0.0f ? 100.0f : 0.0f);

        juce::AudioBuffer<float> buffer (1, samples);
        for (int i = 0; i < samples; ++i)
            buffer.setSample (0, i, 0.5f);

        process (processor, buffer);
        return buffer.getSample (0, samples - 1) / 0.5f;
    };

    EXPECT_GT (gainAfter (100.0f, 600), 1.0f);
    EXPECT_EQ (gainAfter (100.0f, 620), 1.0f);
    EXPECT_NEAR (gainAfter (0.0f, 2000), 1.073f, 0.002f);
}

// The processor fuses the block's steps; the reference runs them one at a time on whole
// buffers. Long signals with every parameter ramping must come out identical to the bit. A row is
// the number of channels, the block size (0: a different random size, from 0 to 512, for every
// block) and the material: stretches of every kind, or bursts of noise with silent gaps.
using ReferenceRow = std::tuple<int, int, StretchedMaterial::Kinds>;

class AgainstReference : public testing::TestWithParam<ReferenceRow>
{
};

TEST_P (AgainstReference, EverySampleIsBitIdentical)
{
    const auto [channels, fixedBlockSize, kinds] = GetParam();
    constexpr int largestRandomBlock = 512;
    const auto typicalBlock = fixedBlockSize > 0 ? fixedBlockSize : largestRandomBlock / 2;
    const auto totalSamples = std::max (1 << 18, 600 * typicalBlock);

    MarloAudioProcessor processor;
    useChannels (processor, channels);
    processor.prepareToPlay (48000.0, fixedBlockSize > 0 ? fixedBlockSize : largestRandomBlock);

    ReferenceShaper reference;
    reference.prepare (48000.0);

    const auto seed = 977u * (unsigned) channels + (unsigned) fixedBlockSize +
                      (kinds == StretchedMaterial::Kinds::all ? 0u : 31u);
    std::mt19937 random (seed);
    StretchedMaterial material (seed + 1u, kinds);
    ReferenceTally tally;
    int samplesDone = 0, nextChange = 0;

    while (samplesDone < totalSamples)
    {
        if (samplesDone >= nextChange)
        {
            const auto settings = applySettings (processor, randomGridSettings (random));
            reference.setTargets (settings);
            // Ramps last 48 blocks: with large blocks, most of them run to the end.
            nextChange =
                samplesDone + std::max (60 * typicalBlock,
                                        std::uniform_int_distribution<int> (2000, 30000) (random));

            // Until the next change the input gain ramps from where it is to its new target.
            const auto largestInputGain = juce::Decibels::decibelsToGain (
                std::max (reference.input.getCurrentValue(), settings.input));
            material.setLoudestSample (StretchedMaterial::loudestAfterInputGain / largestInputGain);
        }

        const auto blockSize =
            fixedBlockSize > 0
                ? fixedBlockSize
                : std::uniform_int_distribution<int> (0, largestRandomBlock) (random);

        juce::AudioBuffer<float> buffer (channels, blockSize);
        material.fill (buffer);
        tally.process (processor, reference, buffer);
        samplesDone += std::max (blockSize, 1);
    }

    EXPECT_EQ (tally.mismatches, 0);
    EXPECT_EQ (tally.lawNotFinite, 0);
    EXPECT_GE (tally.compared, totalSamples * channels);

    // Loud stretches took the exponent well up (see also ExponentsUpTo128MatchTheReference).
    if (kinds == StretchedMaterial::Kinds::all)
    {
        EXPECT_GT (tally.loudestLaw, 1.0e9f);
    }
}

INSTANTIATE_TEST_SUITE_P (StretchedMaterial, AgainstReference,
                          testing::Combine (testing::Values (1, 2),
                                            testing::Values (1, 3, 64, 511, 4096, 0),
                                            testing::Values (StretchedMaterial::Kinds::all)));

INSTANTIATE_TEST_SUITE_P (
    NoiseBursts, AgainstReference,
    testing::Combine (testing::Values (1, 2), testing::Values (1, 64, 511),
                      testing::Values (StretchedMaterial::Kinds::noiseAndSilence)));

// At full punch a step to the level L lifts the fast envelope to L at once and D to about
// 6.31 L; very quiet samples right after it keep the output finite while 2^D is enormous.
// Steps from 0 to 20.5 take D through the whole range up to 128, where 2^D overflows.
TEST (TransientProcessing, ExponentsUpTo128MatchTheReference)
{
    MarloAudioProcessor processor;
    useChannels (processor, 1);
    ReferenceShaper reference;
    reference.setTargets (applySettings (processor, {100.0f, 0.0f, 5.0f, 0.0f, 0.0f}));

    std::mt19937 random (2024u);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    ReferenceTally tally;

    for (int step = 0; step <= 4100; ++step)
    {
        std::vector<float> samples (64);
        samples[0] = static_cast<float> (step) * 0.005f;

        for (size_t i = 1; i < samples.size(); ++i)
            samples[i] = 1.0e-30f * unit (random);

        auto buffer = makeBuffer ({samples});
        tally.process (processor, reference, buffer);
    }

    EXPECT_EQ (tally.mismatches, 0);
    EXPECT_EQ (tally.outputNotFinite, 0);
    EXPECT_GT (tally.compared, 4000 * 60);
    EXPECT_GT (tally.lawNotFinite, 0);
}

// A not-a-number in the detection signal leaves both envelopes where they were. Such blocks
// take a separate way through the processor; the samples that the law keeps finite, and every
// later block, must still match, and a not-a-number sample comes out silent.
TEST (TransientProcessing, NotANumberInputKeepsMatchingTheReference)
{
    for (const auto channels : {1, 2})
    {
        MarloAudioProcessor processor;
        useChannels (processor, channels);
        processor.prepareToPlay (48000.0, 256);
        ReferenceShaper reference;
        reference.prepare (48000.0);
        reference.setTargets (applySettings (processor, {70.0f, 30.0f, 40.0f, 3.0f, -2.0f}));

        std::mt19937 random (55u + (unsigned) channels);
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        const auto nan = std::numeric_limits<float>::quiet_NaN();
        ReferenceTally tally;

        for (int block = 0; block < 80; ++block)
        {
            juce::AudioBuffer<float> buffer (channels, 256);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.5f * unit (random));

            // Now and then a not-a-number, in the last channel only.
            if (block % 3 == 1)
                for (int i = block % 7; i < 256; i += 29)
                    buffer.setSample (channels - 1, i, nan);

            const auto law = tally.process (processor, reference, buffer);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 256; ++i)
                    if (!std::isfinite (law.getSample (c, i)))
                    {
                        EXPECT_EQ (buffer.getSample (c, i), 0.0f);
                    }
        }

        EXPECT_EQ (tally.mismatches, 0) << channels << " channels";
        EXPECT_EQ (tally.outputNotFinite, 0) << channels << " channels";
        EXPECT_GT (tally.compared, 80 * 256 * channels * 9 / 10);
    }
}

TEST (TransientProcessing, ZeroLengthAndClearedBlocksMatchTheReference)
{
    MarloAudioProcessor processor;
    processor.prepareToPlay (44100.0, 16);
    ReferenceShaper reference;
    reference.prepare (44100.0);

    setParameter (processor, releaseId, 100.0f);
    setParameter (processor, inputId, 6.0f);
    reference.setTargets ({0.0f, 0.0f, 100.0f, 6.0f, 0.0f});
    ReferenceTally tally;

    const auto run = [&] (juce::AudioBuffer<float> buffer)
    {
        tally.process (processor, reference, buffer);
        return buffer;
    };

    run (makeBuffer ({std::vector<float> (16, 0.8f), std::vector<float> (16, 0.6f)}));

    const auto envelopeBefore = reference.fastEnvelope.getEnvelope();
    run (juce::AudioBuffer<float> (2, 0));
    EXPECT_EQ (reference.fastEnvelope.getEnvelope(), envelopeBefore);

    juce::AudioBuffer<float> cleared (2, 16);
    cleared.clear();
    const auto out = run (cleared);
    EXPECT_FALSE (out.hasBeenCleared());
    EXPECT_EQ (out.getMagnitude (0, 16), 0.0f);
    EXPECT_LT (reference.fastEnvelope.getEnvelope(), envelopeBefore);

    run (makeBuffer ({std::vector<float> (16, 0.3f), std::vector<float> (16, -0.1f)}));

    EXPECT_EQ (tally.compared, 3 * 2 * 16);
    EXPECT_EQ (tally.mismatches, 0);
}

TEST (TransientProcessing, BufferWithoutInputChannelIsLeftAlone)
{
    MarloAudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    setParameter (processor, outputId, -6.0f);

    juce::AudioBuffer<float> empty (0, 64);
    process (processor, empty);

    // The ramp did not advance: the next real block is its first step.
    auto probe = makeBuffer ({{0.5f}, {-0.5f}});
    process (processor, probe);
    EXPECT_EQ (probe.getSample (0, 0), 0.5f * juce::Decibels::decibelsToGain (-6.0f / 44.0f));
}

// Loud material at full punch and the highest gains. Where the law's output overflows, the
// processor gives the largest float of the law's sign (and silent samples stay silent); everywhere
// else it gives the law's own bits, before, during and after the loud step.
TEST (TransientProcessing, LoudSignalsAtFullPunchStayFinite)
{
    MarloAudioProcessor processor;
    useChannels (processor, 1);
    ReferenceShaper reference;
    reference.setTargets (applySettings (processor, {100.0f, 0.0f, 5.0f, 24.0f, 24.0f}));

    // Returns how many samples the law overflows.
    const auto expectLargestFloatsWhereTheLawOverflows =
        [] (const juce::AudioBuffer<float>& law, const juce::AudioBuffer<float>& output)
    {
        int overflows = 0;

        for (int i = 0; i < law.getNumSamples(); ++i)
            if (std::isinf (law.getSample (0, i)))
            {
                ++overflows;
                EXPECT_EQ (output.getSample (0, i), std::copysign (FLT_MAX, law.getSample (0, i)))
                    << "sample " << i;
            }

        return overflows;
    };

    // Silence, then a loud step (the exponent runs far past 128), then ordinary material again.
    std::vector<float> samples (64, 0.0f);
    for (int i = 8; i < 40; ++i)
        samples[(size_t) i] = (i % 2 == 0 ? 1.0f : -1.0f) * (i < 24 ? 40.0f : 1.0e6f);
    samples[40] = 0.0f;
    for (int i = 41; i < 64; ++i)
        samples[(size_t) i] = 0.01f;

    auto buffer = makeBuffer ({samples});
    ReferenceTally tally;
    const auto law = tally.process (processor, reference, buffer);

    EXPECT_EQ (tally.mismatches, 0);
    EXPECT_EQ (tally.outputNotFinite, 0);
    EXPECT_GT (tally.lawNotFinite, 0);
    expectLargestFloatsWhereTheLawOverflows (law, buffer);

    for (int i = 0; i < 64; ++i)
        if (juce::exactlyEqual (samples[(size_t) i], 0.0f))
        {
            EXPECT_EQ (buffer.getSample (0, i), 0.0f) << "sample " << i;
        }

    // The envelopes decay from the loud step as the law's do: its output overflows for a while,
    // then is finite again, and the processor follows it all the way.
    auto after = makeBuffer ({std::vector<float> (4096, 0.01f)});
    ReferenceTally afterTally;
    const auto lawAfter = afterTally.process (processor, reference, after);

    EXPECT_EQ (afterTally.mismatches, 0);
    EXPECT_EQ (afterTally.outputNotFinite, 0);
    EXPECT_GT (afterTally.lawNotFinite, 0);
    EXPECT_GT (afterTally.compared, 0);
    EXPECT_EQ (expectLargestFloatsWhereTheLawOverflows (lawAfter, after), afterTally.lawNotFinite);
    EXPECT_TRUE (std::isfinite (lawAfter.getSample (0, 4095)));
}

TEST (TransientProcessing, TwoProcessorsAreIndependent)
{
    MarloAudioProcessor first, second;
    setParameter (first, punchId, 100.0f);

    auto a = makeBuffer ({{0.5f, 0.5f}, {0.5f, 0.5f}});
    auto b = a;
    process (first, a);
    process (second, b);

    EXPECT_EQ (b.getSample (0, 0), 0.91365826f);
    EXPECT_EQ (a.getSample (0, 0), 8.384016f);
}
