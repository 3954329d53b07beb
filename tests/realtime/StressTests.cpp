#include "MarloAudioProcessor.h"
#include "MessageQueue.h"
#include "ParameterIds.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace ProcessorHelpers;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Each run lasts at least this long, and until every thread has done some rounds of its work:
// the time only bounds the run, nothing is measured.
constexpr auto minimumDuration = std::chrono::seconds (1);
constexpr int minimumRounds = 50;

const juce::String* const parameterIds[]{&punchId, &speedId, &releaseId, &inputId, &outputId};

// A normalised value, now and then a little outside 0 to 1 as a careless host might send.
float randomNormalisedValue (juce::Random& random)
{
    return random.nextFloat() * 1.2f - 0.1f;
}

// One engine driven from several threads at once, the way hosts drive it: blocks and host
// automation on the audio thread, parameter changes from two other threads, and state restores
// on the message thread (VST3) or on a thread of the host's own (AAX).
class StressTest : public testing::Test
{
protected:
    enum class Restores
    {
        onMessageThread,
        onOwnThread
    };

    void SetUp() override
    {
        juce::Random random (99);

        for (auto& state : savedStates)
        {
            for (const auto* id : parameterIds)
                processor.parameters.getParameter (*id)->setValueNotifyingHost (random.nextFloat());

            processor.getStateInformation (state);
        }

        useChannels (processor, 2);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        input.setSize (2, static_cast<int> (sampleRate));

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const auto decay = std::exp (-static_cast<float> (i % 4800) / 500.0f);
                input.setSample (channel, i, decay * (random.nextFloat() * 2.0f - 1.0f));
            }
    }

    void run (Restores restores)
    {
        std::vector<std::thread> threads;
        threads.emplace_back ([this] { processAudio (1); });
        threads.emplace_back ([this] { changeParameters (2, parameterRounds[0]); });
        threads.emplace_back ([this] { changeParameters (3, parameterRounds[1]); });

        if (restores == Restores::onOwnThread)
            threads.emplace_back ([this] { restoreStates (4); });

        // This thread is the message thread: it delivers the parameter tree's timer callbacks
        // and, in the VST3 case, plays the editor and the host's state handling as well.
        juce::Random random (5);
        const auto start = std::chrono::steady_clock::now();

        while (std::chrono::steady_clock::now() - start < minimumDuration || !enoughRounds())
        {
            dispatchPendingMessages();

            if (restores == Restores::onMessageThread)
            {
                editGainField (random);
                restoreOrSaveState (random);
            }
            else
            {
                std::this_thread::yield();
            }
        }

        stop = true;

        for (auto& thread : threads)
            thread.join();

        dispatchPendingMessages();
    }

    void processAudio (int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int offset = 0;

        while (!stop)
        {
            // VST3 hosts hand over automation on the audio thread, just before the block.
            if (random.nextInt (4) == 0)
                randomParameter (random).setValueNotifyingHost (randomNormalisedValue (random));

            // AAX hosts prepare again on the audio thread, between two blocks, while parameter
            // changes may be under way elsewhere.
            if (random.nextInt (500) == 0)
            {
                processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
                processor.prepareToPlay (sampleRate, blockSize);
            }

            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, input, channel, offset, blockSize);

            offset = (offset + blockSize) % (input.getNumSamples() - blockSize);
            processor.processBlock (block, midi);
            countNonFinite (block);
            ++audioRounds;
        }
    }

    void changeParameters (int seed, std::atomic<int>& rounds)
    {
        juce::Random random (seed);

        while (!stop)
        {
            randomParameter (random).setValueNotifyingHost (randomNormalisedValue (random));
            ++rounds;
        }
    }

    void restoreStates (int seed)
    {
        juce::Random random (seed);

        while (!stop)
            restoreOrSaveState (random);
    }

    // Mostly restores a state saved earlier; now and then saves the state in force and
    // restores that at once.
    void restoreOrSaveState (juce::Random& random)
    {
        if (random.nextInt (4) == 0)
        {
            juce::MemoryBlock current;
            processor.getStateInformation (current);
            processor.setStateInformation (current.getData(), static_cast<int> (current.getSize()));
        }
        else
        {
            const auto& state = savedStates[static_cast<size_t> (random.nextInt (numStates))];
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }

        ++restoreRounds;
    }

    // What a gain field of the editor does with a typed number (which may lie off the grid and
    // out of range). The parameter tree's state is a juce::ValueTree, which is not thread-safe:
    // this is only ever done on the message thread, and only where restores happen there too.
    void editGainField (juce::Random& random)
    {
        const auto& id = random.nextBool() ? inputId : outputId;
        const auto typed = random.nextDouble() * 60.0 - 30.0;
        processor.parameters.getParameterAsValue (id).setValue (typed);
    }

    juce::RangedAudioParameter& randomParameter (juce::Random& random)
    {
        return *processor.parameters.getParameter (*parameterIds[random.nextInt (5)]);
    }

    void countNonFinite (const juce::AudioBuffer<float>& block)
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (!std::isfinite (block.getSample (channel, i)))
                    ++nonFiniteSamples;
    }

    bool enoughRounds() const
    {
        return audioRounds >= minimumRounds && parameterRounds[0] >= minimumRounds &&
               parameterRounds[1] >= minimumRounds && restoreRounds >= minimumRounds;
    }

    void expectParametersInRangeAndOnTheirGrid()
    {
        for (const auto* id : parameterIds)
        {
            SCOPED_TRACE (id->toStdString());
            const auto& parameter = *processor.parameters.getParameter (*id);

            expectInRangeAndOnGrid (parameter, parameterValue (processor, *id));
            expectInRangeAndOnGrid (parameter, parameter.convertFrom0to1 (parameter.getValue()));
        }
    }

    static void expectInRangeAndOnGrid (const juce::RangedAudioParameter& parameter, float value)
    {
        const auto& range = parameter.getNormalisableRange();
        EXPECT_GE (value, range.start);
        EXPECT_LE (value, range.end);

        const auto steps = (static_cast<double> (value) - static_cast<double> (range.start)) /
                           static_cast<double> (range.interval);
        EXPECT_NEAR (steps, std::round (steps), 0.01) << value;
    }

    void expectFiniteOutputFromNowOn()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < 100; ++i)
        {
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, input, channel, i * blockSize, blockSize);

            processor.processBlock (block, midi);
            countNonFinite (block);
        }

        EXPECT_EQ (nonFiniteSamples, 0);
    }

    static constexpr int numStates = 4;

    MarloAudioProcessor processor;
    juce::AudioBuffer<float> input;
    std::array<juce::MemoryBlock, numStates> savedStates;

    std::atomic<bool> stop{false};
    std::atomic<int> audioRounds{0};
    std::array<std::atomic<int>, 2> parameterRounds{};
    std::atomic<int> restoreRounds{0};
    std::atomic<int> nonFiniteSamples{0};
};
} // namespace

TEST_F (StressTest, HostAutomationEditorAndRestoresOnTheMessageThread)
{
    run (Restores::onMessageThread);

    EXPECT_EQ (nonFiniteSamples, 0);
    expectParametersInRangeAndOnTheirGrid();
    expectFiniteOutputFromNowOn();
}

TEST_F (StressTest, HostAutomationAndRestoresOnAnotherThread)
{
    run (Restores::onOwnThread);

    EXPECT_EQ (nonFiniteSamples, 0);
    expectParametersInRangeAndOnTheirGrid();
    expectFiniteOutputFromNowOn();
}
