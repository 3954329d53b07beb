/*
 * Tests how the processor ramps parameter changes: the ramp length at each host rate, the step
 * pattern of the gains and of release, immediate effect before preparation, and how re-preparing,
 * a zero rate or other changes affect a running ramp. Gains are read through probeGain, which
 * processes one block per call, so each call advances a ramp by one step whatever the block size.
 * A ramp takes rate / 1000 blocks, truncated, so 44 blocks at 44100 Hz, and at least one.
 */
#include "ParameterIds.h"
#include "ProcessorHelpers.h"
#include "ReferenceShaper.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProcessorHelpers;

namespace
{
// Two channels in opposite phase give a detection signal of 0, so the shaping gain is exactly 1
// and one block's output is 0.5 × input gain × output gain: a direct view of the gain ramps.
float probeGain (MarloAudioProcessor& processor)
{
    // One sample per channel, so each probe advances every ramp by exactly one block.
    auto buffer = makeBuffer ({{0.5f}, {-0.5f}});
    process (processor, buffer);
    // Dividing by 0.5 leaves input gain × output gain.
    return buffer.getSample (0, 0) / 0.5f;
}

float toGain (float decibels)
{
    return juce::Decibels::decibelsToGain (decibels);
}

// How many blocks it takes, this one included, until the probe shows the gain; gives up at 1000.
int blocksUntilGain (MarloAudioProcessor& processor, float gain)
{
    // Starts at 1 because the first probe counts as a block.
    int blocks = 1;
    // The exact comparison means the count is the block on which the ramp lands on its target. The
    // cap of 1000 stops a ramp that never lands from looping forever; that case then fails its
    // expectation.
    while (!juce::exactlyEqual (probeGain (processor), gain) && blocks < 1000)
        ++blocks;

    return blocks;
}
} // namespace

TEST (Smoothing, RampLengthFollowsTheHostRate)
{
    struct Case
    {
        double rate;
        int steps;
    };

    // steps is rate / 1000 truncated (22050 gives 22); at 999 Hz it is 0, and max (0, 1) expects
    // the change on the first block.
    for (const auto& c : {Case{22050.0, 22}, Case{44100.0, 44}, Case{48000.0, 48},
                          Case{96000.0, 96}, Case{192000.0, 192}, Case{999.0, 0}})
    {
        MarloAudioProcessor processor;
        // Block size 1 shows that the ramp counts blocks, not samples.
        processor.prepareToPlay (c.rate, 1);
        setParameter (processor, outputId, -6.0f);

        EXPECT_EQ (blocksUntilGain (processor, toGain (-6.0f)), std::max (c.steps, 1))
            << c.rate << " Hz";
    }
}

TEST (Smoothing, InputGainRampsOverFortyFourBlocksAt44100)
{
    MarloAudioProcessor processor;
    // Set before preparing: prepareToPlay then starts input from 0 dB, so the change ramps instead
    // of landing.
    setParameter (processor, inputId, 12.0f);
    processor.prepareToPlay (44100.0, 512);

    std::vector<float> decibels;
    for (int block = 0; block < 45; ++block)
        decibels.push_back (20.0f * std::log10 (probeGain (processor)));

    // The ramp is linear in decibels: the first step is 12 / 44 = 0.27273 dB, and block 42, the
    // 43rd step, is 12 × 43 / 44 = 11.727 dB.
    EXPECT_NEAR (decibels[0], 0.27273f, 1.0e-4f);
    EXPECT_NEAR (decibels[42], 11.727f, 1.0e-3f);
    EXPECT_EQ (probeGain (processor), toGain (12.0f));
    EXPECT_NEAR (decibels[43], 12.0f, 1.0e-5f);
}

TEST (Smoothing, ReleaseAdvancesTwicePerBlock)
{
    ReferenceShaper reference;
    reference.prepare (44100.0);
    // Only release moves, from its default 5.0 to 100, in steps of 95 / 44: 5 + 95 / 44 = 7.1591,
    // then 9.3182.
    reference.setTargets ({0.0f, 0.0f, 100.0f, 0.0f, 0.0f});

    EXPECT_NEAR (reference.release.getNextValue(), 7.1591f, 1.0e-4f);
    EXPECT_NEAR (reference.release.getNextValue(), 9.3182f, 1.0e-4f);

    // Advances 3 to 43 make 43 in total, so the 44th lands exactly on 100.
    for (int advance = 3; advance < 44; ++advance)
        reference.release.getNextValue();
    EXPECT_EQ (reference.release.getNextValue(), 100.0f);

    // The processor ramps release exactly like the step-by-step version of the block.
    MarloAudioProcessor processor;
    // One channel with 32-sample blocks; four loud samples, then silence, make the release side of
    // the envelope shape the output.
    useChannels (processor, 1);
    processor.prepareToPlay (44100.0, 32);
    setParameter (processor, releaseId, 100.0f);

    ReferenceShaper expected;
    expected.prepare (44100.0);
    expected.setTargets ({0.0f, 0.0f, 100.0f, 0.0f, 0.0f});

    for (int block = 0; block < 30; ++block)
    {
        juce::AudioBuffer<float> buffer (1, 32);
        for (int i = 0; i < 32; ++i)
            buffer.setSample (0, i, i < 4 ? 0.9f : 0.0f);

        auto reference2 = buffer;
        process (processor, buffer);
        expected.process (reference2, 1, 1);

        // Exact equality: the processor's release ramp must match the reference bit for bit.
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ (buffer.getSample (0, i), reference2.getSample (0, i)) << block << ":" << i;
    }
}

TEST (Smoothing, ChangesBeforePreparationTakeEffectAtOnce)
{
    MarloAudioProcessor processor;
    setParameter (processor, outputId, -6.0f);
    // Without prepareToPlay there is no ramp, so the first block already shows -6 dB.
    EXPECT_EQ (probeGain (processor), toGain (-6.0f));
}

TEST (Smoothing, PreparingAgainRestartsFromTheDefaults)
{
    MarloAudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    setParameter (processor, outputId, -6.0f);

    // Fifty blocks are more than the 44 a ramp takes, so the gain has landed.
    for (int block = 0; block < 50; ++block)
        probeGain (processor);
    EXPECT_EQ (probeGain (processor), toGain (-6.0f));

    // releaseResources keeps the current gain.
    processor.releaseResources();
    EXPECT_EQ (probeGain (processor), toGain (-6.0f));

    processor.prepareToPlay (44100.0, 64);
    // Preparing again restarts from 0 dB, so the first step is -6 / 44 dB.
    EXPECT_EQ (probeGain (processor), toGain (-6.0f / 44.0f));
}

TEST (Smoothing, NonPositiveRateKeepsTheRampsButRetargets)
{
    MarloAudioProcessor ramped, reprepared;

    for (auto* processor : {&ramped, &reprepared})
    {
        processor->prepareToPlay (44100.0, 64);
        setParameter (*processor, outputId, -6.0f);

        for (int block = 0; block < 10; ++block)
            probeGain (*processor);
    }

    // A rate of 0 keeps the running ramp, so both processors stay equal through the remaining 34
    // steps and beyond.
    reprepared.prepareToPlay (0.0, 64);

    for (int block = 0; block < 40; ++block)
        EXPECT_EQ (probeGain (reprepared), probeGain (ramped)) << block;
}

TEST (Smoothing, OtherChangesLeaveARunningRampAlone)
{
    MarloAudioProcessor processor, untouched;

    for (auto* p : {&processor, &untouched})
    {
        p->prepareToPlay (44100.0, 64);
        setParameter (*p, inputId, 12.0f);
    }

    for (int block = 0; block < 44; ++block)
    {
        // A punch change mid-ramp must not restart the input gain's ramp.
        if (block == 10)
            setParameter (processor, punchId, 80.0f);
        if (block == 20)
        {
            // A target within float tolerance of the present one (the parameter's grid keeps
            // such values from the parameter itself), handed over by the next re-targeting: the
            // ramp must run on as if nothing had happened.
            processor.parameters.getRawParameterValue (inputId)->store (
                std::nextafter (12.0f, 13.0f));
            // The speed change causes the re-targeting that hands over the nearby input value.
            setParameter (processor, speedId, 30.0f);
        }

        EXPECT_EQ (probeGain (processor), probeGain (untouched)) << block;
    }
}

TEST (Smoothing, ANewTargetMidRampTakesTheFullLengthFromWhereItIs)
{
    MarloAudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    setParameter (processor, outputId, -12.0f);

    float reached = 0.0f;
    // Twenty-two of 44 blocks toward -12 dB on a decibel-linear ramp reach -6 dB.
    for (int block = 0; block < 22; ++block)
        reached = 20.0f * std::log10 (probeGain (processor));

    setParameter (processor, outputId, 0.0f);

    EXPECT_NEAR (reached, -6.0f, 1.0e-4f);
    // The new target takes a full 44 blocks from -6 dB, not the 22 that were left.
    EXPECT_EQ (blocksUntilGain (processor, 1.0f), 44);
}
