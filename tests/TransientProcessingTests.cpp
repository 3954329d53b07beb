#include "ParameterIds.h"
#include "ProcessorHelpers.h"
#include "ReferenceShaper.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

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

bool bitIdentical (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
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

// The processor fuses the block's steps into two passes; the reference runs them one at a time
// on whole buffers. Long noisy signals with every parameter ramping must come out identical.
class AgainstReference : public testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P (AgainstReference, RandomSignalsWithRampsAreBitIdentical)
{
    const auto [channels, blockSize] = GetParam();

    MarloAudioProcessor processor;
    useChannels (processor, channels);
    processor.prepareToPlay (48000.0, blockSize);

    ReferenceShaper reference;
    reference.prepare (48000.0);

    std::mt19937 random (1234u + (unsigned) (channels * 7919 + blockSize));
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    std::uniform_real_distribution<float> fraction (0.0f, 1.0f);

    ReferenceShaper::Settings settings;
    int mismatches = 0;

    for (int block = 0; block < 400; ++block)
    {
        if (block % 37 == 0)
        {
            settings = {std::round (fraction (random) * 10000.0f) / 100.0f,
                        std::round (fraction (random) * 10000.0f) / 100.0f,
                        std::round (5.0f + fraction (random) * 295.0f),
                        std::round (unit (random) * 2400.0f) / 100.0f,
                        std::round (unit (random) * 2400.0f) / 100.0f};

            setParameter (processor, punchId, settings.punch);
            setParameter (processor, speedId, settings.speed);
            setParameter (processor, releaseId, settings.release);
            setParameter (processor, inputId, settings.input);
            setParameter (processor, outputId, settings.output);

            settings.punch = parameterValue (processor, punchId);
            settings.speed = parameterValue (processor, speedId);
            settings.release = parameterValue (processor, releaseId);
            settings.input = parameterValue (processor, inputId);
            settings.output = parameterValue (processor, outputId);
            reference.setTargets (settings);
        }

        // Bursts of noise with silent gaps give the followers attacks and releases.
        const auto level = (block / 5) % 3 == 0 ? 0.0f : fraction (random);
        juce::AudioBuffer<float> buffer (channels, blockSize);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, unit (random) * level);

        juce::AudioBuffer<float> expected (buffer);
        process (processor, buffer);
        reference.process (expected, channels, channels);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                if (!bitIdentical (buffer.getSample (c, i), expected.getSample (c, i)))
                    ++mismatches;
    }

    EXPECT_EQ (mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereo, AgainstReference,
                          testing::Combine (testing::Values (1, 2), testing::Values (1, 64, 511)));

TEST (TransientProcessing, ZeroLengthAndClearedBlocksMatchTheReference)
{
    MarloAudioProcessor processor;
    processor.prepareToPlay (44100.0, 16);
    ReferenceShaper reference;
    reference.prepare (44100.0);

    setParameter (processor, releaseId, 100.0f);
    setParameter (processor, inputId, 6.0f);
    reference.setTargets ({0.0f, 0.0f, 100.0f, 6.0f, 0.0f});

    const auto run = [&] (juce::AudioBuffer<float> buffer)
    {
        auto expected = buffer;
        process (processor, buffer);
        reference.process (expected, 2, 2);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                EXPECT_TRUE (bitIdentical (buffer.getSample (c, i), expected.getSample (c, i)));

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

TEST (TransientProcessing, LoudSignalsAtFullPunchStayFinite)
{
    MarloAudioProcessor processor;
    useChannels (processor, 1);
    setParameter (processor, punchId, 100.0f);
    setParameter (processor, inputId, 24.0f);
    setParameter (processor, outputId, 24.0f);

    ReferenceShaper reference;
    reference.setTargets ({100.0f, 0.0f, 5.0f, 24.0f, 24.0f});

    // Silence, then a loud step (the exponent runs far past 128), then ordinary material again.
    std::vector<float> samples (64, 0.0f);
    for (int i = 8; i < 40; ++i)
        samples[(size_t) i] = (i % 2 == 0 ? 1.0f : -1.0f) * (i < 24 ? 40.0f : 3.0e37f);
    samples[40] = 0.0f;
    for (int i = 41; i < 64; ++i)
        samples[(size_t) i] = 0.01f;

    auto buffer = makeBuffer ({samples});
    auto expected = buffer;
    process (processor, buffer);
    reference.process (expected, 1, 1);

    int overflowed = 0;

    for (int i = 0; i < 64; ++i)
    {
        const auto out = buffer.getSample (0, i);
        const auto law = expected.getSample (0, i);
        ASSERT_TRUE (std::isfinite (out)) << "sample " << i;

        if (std::isfinite (law))
            EXPECT_TRUE (bitIdentical (out, law)) << "sample " << i;
        else
            ++overflowed;

        if (samples[(size_t) i] == 0.0f)
            EXPECT_EQ (out, 0.0f) << "sample " << i;
    }

    EXPECT_GT (overflowed, 0);

    // The envelopes did not stick at infinity: quiet material comes out finite and quiet.
    auto after = makeBuffer ({std::vector<float> (4096, 0.01f)});
    process (processor, after);
    EXPECT_TRUE (std::isfinite (after.getMagnitude (0, 4096)));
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
