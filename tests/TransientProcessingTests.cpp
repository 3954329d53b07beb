#include "ParameterIds.h"
#include "ProcessorHelpers.h"
#include "ReferenceShaper.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

namespace
{
// Test material made of stretches of random kinds and lengths, so that their edges fall
// anywhere in a block: noise, exact silence (both signed zeros), denormal-level noise, loud
// noise, steady levels (with any speed above 0 the raised slow envelope overtakes the fast one
// and D settles at 0) and, in stereo, channels in opposite phase (a detection signal of 0 under
// a sounding signal).
class StretchedMaterial
{
public:
    // The largest sample after the input gain that keeps the law finite whatever the settings:
    // the fast envelope stays below it, so D < 6.31 x 18, about 114, and with the output gain
    // at its maximum no output reaches 2^123.
    static constexpr float loudestAfterInputGain = 18.0f;

    explicit StretchedMaterial (unsigned seed)
        : random (seed)
    {
    }

    // Loud stretches reach up to the given level (the other kinds stay within ±1).
    void setLoudestSample (float newLoudest) { loudest = newLoudest; }

    void fill (juce::AudioBuffer<float>& block)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            if (remaining-- <= 0)
                startStretch();

            for (int c = 0; c < block.getNumChannels(); ++c)
                block.setSample (c, i, next (c));
        }
    }

private:
    enum class Kind
    {
        noise,
        silence,
        denormal,
        loud,
        steady,
        oppositePhase
    };

    void startStretch()
    {
        kind = static_cast<Kind> (std::uniform_int_distribution<int> (0, 5) (random));
        level = fraction (random);
        negativeZero = fraction (random) < 0.5f;

        // Some silences last long enough for short releases to run both envelopes down to where
        // their steps flush to zero.
        const auto longest = kind == Kind::silence && fraction (random) < 0.3f ? 40000 : 3000;
        remaining = std::uniform_int_distribution<int> (1, longest) (random) - 1;

        if (kind == Kind::loud)
            level = 0.8f + 0.2f * fraction (random);
    }

    float next (int channel)
    {
        switch (kind)
        {
            case Kind::noise:
                return level * unit (random);
            case Kind::silence:
                return negativeZero ? -0.0f : 0.0f;
            case Kind::denormal:
                return denormal();
            case Kind::loud:
                return level * loudest * unit (random);
            case Kind::steady:
                return level;
            case Kind::oppositePhase:
                if (channel == 0)
                    lastSample = level * unit (random);
                return channel == 0 ? lastSample : -lastSample;
        }

        return 0.0f;
    }

    // Any denormal of either sign, now and then the smallest normal number or a zero.
    float denormal()
    {
        const auto bits = static_cast<std::uint32_t> (random());
        const auto magnitude = (bits >> 8) % 16 == 0 ? 0x00800000u : (bits & 0x007fffffu);
        const auto withSign = magnitude | (bits & 0x80000000u);
        float value;
        std::memcpy (&value, &withSign, sizeof (value));
        return value;
    }

    std::mt19937 random;
    std::uniform_real_distribution<float> unit{-1.0f, 1.0f};
    std::uniform_real_distribution<float> fraction{0.0f, 1.0f};
    Kind kind = Kind::noise;
    int remaining = 0;
    float level = 0.0f;
    float lastSample = 0.0f;
    float loudest = 1.0f;
    bool negativeZero = false;
};

// Settings on the parameters' grids; each value is at an end of its range half of the time.
ReferenceShaper::Settings randomSettings (std::mt19937& random)
{
    std::uniform_real_distribution<float> fraction (0.0f, 1.0f);

    const auto pick = [&] (float start, float end, float interval)
    {
        const auto choice = fraction (random);

        if (choice < 0.25f)
            return start;

        if (choice < 0.5f)
            return end;

        return start + std::round (fraction (random) * (end - start) / interval) * interval;
    };

    return {pick (0.0f, 100.0f, 0.01f), pick (0.0f, 100.0f, 0.01f), pick (5.0f, 300.0f, 1.0f),
            pick (-24.0f, 24.0f, 0.01f), pick (-24.0f, 24.0f, 0.01f)};
}

ReferenceShaper::Settings applySettings (MarloAudioProcessor& processor,
                                         const ReferenceShaper::Settings& settings)
{
    setParameter (processor, punchId, settings.punch);
    setParameter (processor, speedId, settings.speed);
    setParameter (processor, releaseId, settings.release);
    setParameter (processor, inputId, settings.input);
    setParameter (processor, outputId, settings.output);

    // The reference gets the values exactly as the parameters hold them.
    return {parameterValue (processor, punchId), parameterValue (processor, speedId),
            parameterValue (processor, releaseId), parameterValue (processor, inputId),
            parameterValue (processor, outputId)};
}
} // namespace

// Channels, and the block size (0: a different random size, from 0 to 512, for every block).
class AgainstReferenceOnStretchedMaterial : public testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P (AgainstReferenceOnStretchedMaterial, EverySampleIsBitIdentical)
{
    const auto [channels, fixedBlockSize] = GetParam();
    constexpr int largestRandomBlock = 512;
    const auto typicalBlock = fixedBlockSize > 0 ? fixedBlockSize : largestRandomBlock / 2;
    const auto totalSamples = std::max (1 << 18, 600 * typicalBlock);

    MarloAudioProcessor processor;
    useChannels (processor, channels);
    processor.prepareToPlay (48000.0, fixedBlockSize > 0 ? fixedBlockSize : largestRandomBlock);

    ReferenceShaper reference;
    reference.prepare (48000.0);

    const auto seed = 977u * (unsigned) channels + (unsigned) fixedBlockSize;
    std::mt19937 random (seed);
    StretchedMaterial material (seed + 1u);

    ReferenceShaper::Settings settings;
    int samplesDone = 0, nextChange = 0, mismatches = 0, nonFinite = 0;
    float loudestOutput = 0.0f;

    while (samplesDone < totalSamples)
    {
        if (samplesDone >= nextChange)
        {
            settings = applySettings (processor, randomSettings (random));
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
        auto expected = buffer;

        process (processor, buffer);
        reference.process (expected, channels, channels);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto law = expected.getSample (c, i);
                mismatches += bitIdentical (buffer.getSample (c, i), law) ? 0 : 1;
                nonFinite += std::isfinite (law) ? 0 : 1;
                loudestOutput = std::max (loudestOutput, std::abs (law));
            }

        samplesDone += std::max (blockSize, 1);
    }

    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (nonFinite, 0);

    // Loud stretches took the exponent well up (see also ExponentsUpTo128MatchTheReference).
    EXPECT_GT (loudestOutput, 1.0e9f);
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereo, AgainstReferenceOnStretchedMaterial,
                          testing::Combine (testing::Values (1, 2),
                                            testing::Values (1, 3, 64, 511, 4096, 0)));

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
    int compared = 0, mismatches = 0, overflowed = 0;

    for (int step = 0; step <= 4100; ++step)
    {
        const auto level = static_cast<float> (step) * 0.005f;
        std::vector<float> samples (64);
        samples[0] = level;

        for (size_t i = 1; i < samples.size(); ++i)
            samples[i] = 1.0e-30f * unit (random);

        auto buffer = makeBuffer ({samples});
        auto expected = buffer;
        process (processor, buffer);
        reference.process (expected, 1, 1);

        for (int i = 0; i < 64; ++i)
        {
            const auto law = expected.getSample (0, i);

            if (std::isfinite (law))
            {
                ++compared;
                mismatches += bitIdentical (buffer.getSample (0, i), law) ? 0 : 1;
            }
            else
            {
                ++overflowed;
            }
        }
    }

    EXPECT_EQ (mismatches, 0);
    EXPECT_GT (compared, 4000 * 60);
    EXPECT_GT (overflowed, 0);
}

// A not-a-number in the detection signal leaves both envelopes where they were. Such blocks
// take a separate way through the processor; the samples that the law keeps finite, and every
// later block, must still match.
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
        int compared = 0, mismatches = 0;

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

            auto expected = buffer;
            process (processor, buffer);
            reference.process (expected, channels, channels);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 256; ++i)
                {
                    const auto law = expected.getSample (c, i);
                    const auto out = buffer.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (out));

                    if (std::isfinite (law))
                    {
                        ++compared;
                        mismatches += bitIdentical (out, law) ? 0 : 1;
                    }
                    else
                    {
                        EXPECT_EQ (out, 0.0f);
                    }
                }
        }

        EXPECT_EQ (mismatches, 0) << channels << " channels";
        EXPECT_GT (compared, 80 * 256 * channels * 9 / 10);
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

        if (juce::exactlyEqual (samples[(size_t) i], 0.0f))
        {
            EXPECT_EQ (out, 0.0f) << "sample " << i;
        }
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
