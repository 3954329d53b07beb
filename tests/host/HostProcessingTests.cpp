/*
 * Drives the loaded plug-in's processor with short hand-written blocks and compares the output
 * with worked numbers. It also checks that stereo channels get one gain, that bypass touches
 * neither audio nor envelope state, and that non-finite parameter values are ignored.
 * prepareInstance sets the layout and the punch and speed values before prepareToPlay. process
 * copies vectors into a JUCE buffer and back. print writes every output so the worked numbers can
 * be read from the test log.
 */
#include "HostedOstrel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
// Below 1 kHz the plug-in's parameter smoothing has no ramp, so the first block after prepareToPlay
// already runs at the values set through the host. The envelope followers run at their own fixed
// rate, so the outputs do not depend on the host's rate.
constexpr double rateWithoutRamp = 500.0;
constexpr int maximumBlockSize = 64;

using Channels = std::vector<std::vector<float>>;

// One mono channel: three samples of 0.5 then silence, the step the worked rows are computed for.
const Channels stepBlock{{0.5f, 0.5f, 0.5f, 0.0f}};

struct Settings
{
    float punch = 0.0f; // normalised
    float speed = 0.0f; // normalised
    double sampleRate = 44100.0;
};

// Returns nullptr when loading fails or the host refuses the layout. The same channel set goes on
// input and output, since only matching mono or stereo is accepted. Punch and speed are set before
// prepareToPlay, so the first block starts at them.
std::unique_ptr<juce::AudioPluginInstance> prepareInstance (const Settings& settings,
                                                            juce::AudioChannelSet channels)
{
    auto instance = HostedOstrel::createInstance();

    if (instance == nullptr)
        return nullptr;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);

    if (!instance->setBusesLayout (layout))
        return nullptr;

    HostedOstrel::getParameter (*instance, HostedOstrel::punch).setValue (settings.punch);
    HostedOstrel::getParameter (*instance, HostedOstrel::speed).setValue (settings.speed);
    instance->prepareToPlay (settings.sampleRate, maximumBlockSize);
    return instance;
}

// Sizes the buffer from the first channel, so the input needs at least one channel and every
// channel must have the first one's length.
juce::AudioBuffer<float> makeBuffer (const Channels& channels)
{
    juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels.front().size());

    for (size_t c = 0; c < channels.size(); ++c)
        for (size_t i = 0; i < channels[c].size(); ++i)
            buffer.setSample ((int) c, (int) i, channels[c][i]);

    return buffer;
}

Channels process (juce::AudioPluginInstance& instance, const Channels& input, bool bypassed = false)
{
    auto buffer = makeBuffer (input);
    juce::MidiBuffer midi;

    if (bypassed)
        instance.processBlockBypassed (buffer, midi);
    else
        instance.processBlock (buffer, midi);

    Channels output (input.size());

    for (size_t c = 0; c < input.size(); ++c)
        for (auto i = 0; i < buffer.getNumSamples(); ++i)
            output[c].push_back (buffer.getSample ((int) c, i));

    return output;
}

void print (const juce::String& title, const Channels& output)
{
    std::printf ("%s:", title.toRawUTF8());

    for (const auto& channel : output)
    {
        // Nine significant digits write any float so that it reads back to the same value, which
        // lets the worked numbers be copied from the log.
        for (auto sample : channel)
            std::printf (" %.9g", (double) sample);

        std::printf (" |");
    }

    std::printf ("\n");
}

// Zero must come out exactly; any other value must be within a relative 2e-6, so 8.384016 allows
// about ±1.7e-5 and 0.91365826 about ±1.8e-6.
void expectWorkedValue (float actual, float expected)
{
    if (juce::exactlyEqual (expected, 0.0f))
        EXPECT_EQ (actual, 0.0f);
    else
        EXPECT_NEAR (actual, expected, std::abs (expected) * 2.0e-6f);
}

// Expected outputs at the first, second and fourth samples of stepBlock. The first two rows agree:
// at 44100 Hz the values could ramp, but 0 for punch and speed is already their default, so
// nothing moves and the host rate changes nothing.
struct WorkedRow
{
    const char* name;
    Settings settings;
    float first, second, last;
};

// A step from silence to 0.5 on a fresh instance, release 5 ms, input and output 0 dB.
const WorkedRow workedRows[] = {
    {"punch 0 speed 0 at 44100 Hz", {0.0f, 0.0f, 44100.0}, 0.91365826f, 0.91310382f, 0.0f},
    {"punch 0 speed 0", {0.0f, 0.0f, rateWithoutRamp}, 0.91365826f, 0.91310382f, 0.0f},
    {"punch 50 speed 50", {0.5f, 0.5f, rateWithoutRamp}, 1.8849068f, 1.8815897f, 0.0f},
    {"punch 100 speed 0", {1.0f, 0.0f, rateWithoutRamp}, 8.384016f, 8.3620558f, 0.0f},
};
} // namespace

TEST (HostProcessing, MonoStepMatchesTheWorkedNumbers)
{
    for (const auto& row : workedRows)
    {
        SCOPED_TRACE (row.name);

        auto instance = prepareInstance (row.settings, juce::AudioChannelSet::mono());
        ASSERT_NE (instance, nullptr);

        const auto output = process (*instance, stepBlock);
        print (row.name, output);

        ASSERT_EQ (output.size(), 1u);
        expectWorkedValue (output[0][0], row.first);
        expectWorkedValue (output[0][1], row.second);
        // The fourth input sample is 0, and every row expects exactly 0 for it.
        expectWorkedValue (output[0][3], row.last);

        instance->releaseResources();
    }
}

TEST (HostProcessing, StereoChannelsShareOneGainCurve)
{
    auto instance =
        prepareInstance ({0.5f, 0.5f, rateWithoutRamp}, juce::AudioChannelSet::stereo());
    ASSERT_NE (instance, nullptr);

    // Two samples per channel with different levels. The expected outputs divide back to one gain
    // per sample: 1.5043664 / 0.5 and 0.9026199 / 0.3 are both about 3.0087, and -0.25 and 0.25
    // both become ±0.74903506.
    const auto output = process (*instance, {{0.5f, -0.25f}, {0.3f, 0.25f}});
    print ("stereo, punch 50 speed 50", output);

    ASSERT_EQ (output.size(), 2u);
    expectWorkedValue (output[0][0], 1.5043664f);
    expectWorkedValue (output[0][1], -0.74903506f);
    expectWorkedValue (output[1][0], 0.9026199f);
    expectWorkedValue (output[1][1], 0.74903506f);

    instance->releaseResources();
}

TEST (HostProcessing, OppositePhaseStereoPassesUnchanged)
{
    auto instance = prepareInstance ({}, juce::AudioChannelSet::stereo());
    ASSERT_NE (instance, nullptr);

    const Channels input{{0.5f, 0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, -0.5f, 0.0f}};

    // With default settings, equal and opposite channels come out bit for bit unchanged, although
    // the same 0.5 step in mono leaves at 0.91365826.
    EXPECT_EQ (process (*instance, input), input);
    instance->releaseResources();
}

TEST (HostBypass, BypassedBlockLeavesTheInputAndTheEnvelopesAlone)
{
    struct Row
    {
        const char* name;
        bool throughParameter;
    };

    for (const auto& row :
         {Row{"Bypass parameter on", true}, Row{"host calls the bypassed callback", false}})
    {
        SCOPED_TRACE (row.name);

        auto instance = prepareInstance ({}, juce::AudioChannelSet::mono());
        ASSERT_NE (instance, nullptr);

        auto& bypass = HostedOstrel::getParameter (*instance, HostedOstrel::bypass);

        // The first row turns bypass on through the parameter and calls processBlock; the second
        // leaves the parameter off and calls processBlockBypassed instead.
        if (row.throughParameter)
            bypass.setValue (1.0f);

        EXPECT_EQ (process (*instance, stepBlock, !row.throughParameter), stepBlock);
        // In both rows the parameter must read 1 afterwards, so the bypassed callback is expected
        // to switch it on as well.
        EXPECT_EQ (bypass.getValue(), 1.0f);

        // The followers did not run while bypassed: the next block is shaped as on a fresh
        // instance.
        bypass.setValue (0.0f);
        const auto output = process (*instance, stepBlock);
        print (juce::String ("after bypass, ") + row.name, output);

        // The same numbers as the "punch 0 speed 0" worked rows.
        expectWorkedValue (output[0][0], 0.91365826f);
        expectWorkedValue (output[0][1], 0.91310382f);
        expectWorkedValue (output[0][3], 0.0f);

        instance->releaseResources();
    }
}

// A damaged automation point, a value that is not finite on any of the five parameters, as a host
// hands it to the plug-in's edit controller and, at the next block, to its processor: the
// instance goes on sounding exactly as one that never got it, keeps the value in force in its
// saved state, and takes the next finite value as usual.
TEST (HostProcessing, NonFiniteAutomationChangesNothing)
{
    const Settings settings{0.6f, 0.3f, 48000.0};
    const float finiteValues[]{0.25f, 0.7f, 0.4f, 0.3f, 0.8f};
    // A fixed seed makes the noise repeat between runs. The lambda draws from it by reference, so
    // each call yields a new block in [-0.8, 0.8).
    juce::Random random (17);

    const auto noise = [&random]
    {
        Channels block (2, std::vector<float> (maximumBlockSize));

        for (auto& channel : block)
            for (auto& sample : channel)
                sample = random.nextFloat() * 1.6f - 0.8f;

        return block;
    };

    const auto saved = [] (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock block;
        instance.getStateInformation (block);
        return block;
    };

    for (const auto bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE (bad);
        auto damaged = prepareInstance (settings, juce::AudioChannelSet::stereo());
        auto intact = prepareInstance (settings, juce::AudioChannelSet::stereo());
        ASSERT_NE (damaged, nullptr);
        ASSERT_NE (intact, nullptr);

        // Covers punch through output, the plug-in's own five parameters; bypass is left alone.
        for (int index = HostedOstrel::punch; index <= HostedOstrel::output; ++index)
            HostedOstrel::getParameter (*damaged, (HostedOstrel::ParameterIndex) index)
                .setValue (bad);

        // Both instances get the same input in every block, so any effect of the bad value shows
        // up as a difference in output.
        for (int block = 0; block < 60; ++block)
        {
            const auto input = noise();
            const auto output = process (*damaged, input);

            for (const auto& channel : output)
                for (auto sample : channel)
                    ASSERT_TRUE (std::isfinite (sample)) << "block " << block;

            ASSERT_EQ (output, process (*intact, input)) << "block " << block;
        }

        EXPECT_EQ (saved (*damaged), saved (*intact));

        // finiteValues is indexed by the enum value: 0 for punch through 4 for output.
        for (auto* instance : {damaged.get(), intact.get()})
            for (int index = HostedOstrel::punch; index <= HostedOstrel::output; ++index)
                HostedOstrel::getParameter (*instance, (HostedOstrel::ParameterIndex) index)
                    .setValue (finiteValues[index]);

        for (int block = 0; block < 60; ++block)
        {
            const auto input = noise();
            ASSERT_EQ (process (*damaged, input), process (*intact, input)) << "block " << block;
        }

        EXPECT_EQ (saved (*damaged), saved (*intact));
        // The state must differ from a freshly prepared one, showing that the finite values were
        // taken in rather than ignored like the bad ones.
        EXPECT_NE (saved (*damaged),
                   saved (*prepareInstance (settings, juce::AudioChannelSet::stereo())));

        damaged->releaseResources();
        intact->releaseResources();
    }
}
