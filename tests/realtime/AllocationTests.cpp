/*
 * Checks first that the counter sees deliberate allocations and counts only the calling thread. It
 * then checks that MarloAudioProcessor::processBlock allocates nothing across many host
 * situations. The fixture is parameterised by channel count, run once as Mono and once as Stereo,
 * and prepares the engine at 48 kHz with 512-sample blocks. Input is refilled outside the count,
 * so each count covers only the processing itself, plus any parameter change made in the same
 * lambda. Every expectation compares against none, the all-zero counts.
 */
#include "AllocationCounter.h"
#include "MarloAudioProcessor.h"
#include "ParameterIds.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace ProcessorHelpers;

namespace
{
// The fixture prepares at 48 kHz with a maximum block of 512 samples.
constexpr double sampleRate = 48000.0;
constexpr int preparedSize = 512;
// A default AllocationCounts has both fields at 0, which is the result expected everywhere.
const AllocationCounts none;

// The order matches setParameters' array, and randomParameter picks among these five with
// nextInt(5).
const juce::String* const parameterIds[]{&punchId, &speedId, &releaseId, &inputId, &outputId};

// Deliberate allocations escape through here, so that the compiler cannot leave them out.
void* volatile escaped = nullptr;

// Drum-like input: noise bursts that start hard and die away, so that both followers work.
void fillWithHits (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // i % 300 restarts a burst every 300 samples, with decay exp(-i/60). That gives about
            // 0.37 at i = 60 and about 0.007 at i = 299, scaling noise in [-1, 1).
            const auto decay = std::exp (-static_cast<float> (i % 300) / 60.0f);
            buffer.setSample (channel, i, decay * (random.nextFloat() * 2.0f - 1.0f));
        }
}

// An engine prepared the way a host prepares it, with the shaping well away from neutral. The
// parameter is the number of channels.
class RealtimeAllocationTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // The bus layout is set before prepare(), so the engine is prepared for this channel
        // count.
        useChannels (processor, channels());
        setParameters ({40.0f, 25.0f, 60.0f, 6.0f, -3.0f});
        prepare (sampleRate, preparedSize);
    }

    int channels() const { return GetParam(); }

    void prepare (double rate, int maximumBlockSize)
    {
        // Rate and block size are set before prepareToPlay, in the order a host uses. The buffer
        // then gets the full prepared size.
        processor.setRateAndBufferSizeDetails (rate, maximumBlockSize);
        processor.prepareToPlay (rate, maximumBlockSize);
        buffer.setSize (channels(), maximumBlockSize);
    }

    // In host order: punch, speed, release, input, output.
    void setParameters (const std::array<float, 5>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            setParameter (processor, *parameterIds[i], values[i]);
    }

    juce::RangedAudioParameter& randomParameter()
    {
        // This draws from the fixture's seeded random, so the sequence of parameters repeats from
        // run to run.
        return *processor.parameters.getParameter (*parameterIds[random.nextInt (5)]);
    }

    // Fills the buffer with new input of the given length (outside the count), then counts
    // what processing it does; as many times as asked.
    AllocationCounts processBlocks (int numSamples, int numBlocks = 1)
    {
        // Sums the counts of every block; processBlocks(64, 3) counts three calls to processBlock.
        AllocationCounts counts;

        for (int block = 0; block < numBlocks; ++block)
        {
            refill (numSamples);
            counts += countAllocations ([this] { processor.processBlock (buffer, midi); });
        }

        return counts;
    }

    void refill (int numSamples)
    {
        // avoidReallocating (the last argument) keeps the existing storage when the block shrinks,
        // and keepExisting false lets fillWithHits overwrite everything.
        buffer.setSize (channels(), numSamples, false, false, true);
        fillWithHits (buffer, random);
    }

    MarloAudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::Random random{1234};
};
} // namespace

TEST (AllocationCounter, SeesDeliberateAllocations)
{
    const auto counts = countAllocations (
        []
        {
            // Stored in the volatile pointer before deletion, so the new and delete[] pair cannot
            // be optimised away; it counts one allocation and one release.
            auto* array = new char[64];
            escaped = array;
            delete[] array;

            // HeapBlock goes through the C heap, so it is counted only where seesHeapCalls() is
            // true. It is freed at the end of the lambda, still inside the count.
            juce::HeapBlock<float> block (64);
            escaped = block.get();
        });

    // This is 2 when both the C++ operators and the C heap are counted, and 1 when only new and
    // delete[] are seen.
    const auto expected = AllocationCounter::seesHeapCalls() ? 2 : 1;
    EXPECT_EQ (counts.allocations, expected);
    EXPECT_EQ (counts.releases, expected);
}

TEST (AllocationCounter, CountsOnlyTheCallingThread)
{
    std::atomic<bool> go{false};
    std::atomic<bool> done{false};
    AllocationCounts otherThread;

    // The thread is created before this thread starts counting, so creating it is not counted.
    std::thread other (
        [&]
        {
            while (!go.load())
                std::this_thread::yield();

            otherThread = countAllocations (
                []
                {
                    std::vector<float> samples (1000);
                    escaped = samples.data();
                });
            done = true;
        });

    const auto thisThread = countAllocations (
        [&]
        {
            // Set from inside the counted lambda, so the other thread allocates while this thread
            // is counting. This thread's result must still be zero.
            go = true;

            while (!done.load())
                std::this_thread::yield();
        });
    other.join();

    EXPECT_EQ (thisThread, none);
    // The vector of 1000 floats makes one allocation and frees it when the lambda ends.
    EXPECT_EQ (otherThread.allocations, 1);
    EXPECT_EQ (otherThread.releases, 1);
}

TEST_P (RealtimeAllocationTest, FirstBlockAfterPrepare)
{
    EXPECT_EQ (processBlocks (preparedSize), none);

    // Preparing again at another rate and a smaller block must leave the next block
    // allocation-free too.
    prepare (44100.0, 128);
    EXPECT_EQ (processBlocks (128), none);
}

TEST_P (RealtimeAllocationTest, BlocksOfAnySizeUpToThePreparedSize)
{
    // The sizes cover one sample, odd sizes, both sides of 256 and the prepared size at both ends,
    // with four blocks each.
    for (const auto size : {preparedSize, 1, 2, 3, 31, 64, 100, 255, 256, 257, 511, preparedSize})
    {
        SCOPED_TRACE (size);
        EXPECT_EQ (processBlocks (size, 4), none);
    }
}

TEST_P (RealtimeAllocationTest, AfterParameterChangesThroughTheTree)
{
    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE (round);

        for (const auto* id : parameterIds)
            processor.parameters.getParameter (*id)->setValueNotifyingHost (random.nextFloat());

        // The changes are made outside the count, so this checks the blocks that react to them,
        // three blocks of 256 each round.
        EXPECT_EQ (processBlocks (preparedSize / 2, 3), none);
    }
}

TEST_P (RealtimeAllocationTest, ParameterChangeWhileARampRuns)
{
    setParameter (processor, inputId, 12.0f);
    EXPECT_EQ (processBlocks (64, 3), none);

    // 48 blocks make a ramp at this rate: the input ramp is only a few blocks in.
    setParameter (processor, inputId, -12.0f);
    setParameter (processor, punchId, 90.0f);
    // 60 blocks of 64 samples are 3840 samples, so the ramps run to their end and 12 more blocks
    // follow, all inside the count.
    EXPECT_EQ (processBlocks (64, 60), none);
}

// Hosts deliver automation on the audio thread, just before the block, so the change and the
// engine's reaction to it are counted together.
TEST_P (RealtimeAllocationTest, ParameterChangesOnTheAudioThread)
{
    AllocationCounts counts;

    for (int round = 0; round < 32; ++round)
    {
        auto& parameter = randomParameter();
        const auto value = random.nextFloat();
        refill (preparedSize);

        counts += countAllocations (
            [&]
            {
                // The change and the block are counted together, as a host delivers them on one
                // thread.
                parameter.setValueNotifyingHost (value);
                processor.processBlock (buffer, midi);
            });
    }

    EXPECT_EQ (counts, none);
}

// A damaged automation point (a value that is not finite) is ignored without a trace.
TEST_P (RealtimeAllocationTest, NonFiniteAutomationOnTheAudioThread)
{
    AllocationCounts counts;

    for (const auto* id : parameterIds)
    {
        // Two bad values for each of the five parameters make ten counted rounds.
        for (const auto bad :
             {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        {
            refill (preparedSize);
            auto* parameter = processor.parameters.getParameter (*id);

            counts += countAllocations (
                [&]
                {
                    parameter->setValueNotifyingHost (bad);
                    processor.processBlock (buffer, midi);
                });
        }
    }

    EXPECT_EQ (counts, none);
}

// The very first automation of each parameter, on an engine that no parameter change has
// reached since it was built.
TEST_P (RealtimeAllocationTest, FirstAutomationOfEveryParameter)
{
    // Built and prepared outside the count, so only the first automation of each parameter and its
    // block are counted.
    MarloAudioProcessor fresh;
    useChannels (fresh, channels());
    fresh.setRateAndBufferSizeDetails (sampleRate, preparedSize);
    fresh.prepareToPlay (sampleRate, preparedSize);
    AllocationCounts counts;

    for (const auto* id : parameterIds)
    {
        refill (preparedSize);
        auto* parameter = fresh.parameters.getParameter (*id);

        counts += countAllocations (
            [&]
            {
                // 0.75 is a normalised value, applied once per parameter.
                parameter->setValueNotifyingHost (0.75f);
                fresh.processBlock (buffer, midi);
            });
    }

    EXPECT_EQ (counts, none);
}

TEST_P (RealtimeAllocationTest, AfterAStateRestore)
{
    juce::MemoryBlock saved;
    {
        MarloAudioProcessor other;
        setParameter (other, punchId, 90.0f);
        setParameter (other, releaseId, 200.0f);
        setParameter (other, outputId, 12.0f);
        other.getStateInformation (saved);
    }

    // The saved state comes from another processor with punch 90, release 200 and output 12, so
    // the restore changes parameters before the counted blocks.
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (processBlocks (preparedSize, 4), none);

    processor.getStateInformation (saved);
    // Moving every parameter away before restoring the saved state makes the second restore change
    // all five again.
    setParameters ({0.0f, 100.0f, 5.0f, -24.0f, 24.0f});
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (processBlocks (preparedSize, 4), none);
}

TEST_P (RealtimeAllocationTest, EmptyBlocks)
{
    juce::AudioBuffer<float> noSamples (channels(), 0);
    juce::AudioBuffer<float> noChannels;

    const auto counts = countAllocations (
        [&]
        {
            // A buffer with no samples and one with no channels are both processed inside the
            // count.
            processor.processBlock (noSamples, midi);
            processor.processBlock (noChannels, midi);
        });

    EXPECT_EQ (counts, none);
    // A normal block right after the empty ones must not allocate either.
    EXPECT_EQ (processBlocks (preparedSize), none);
}

TEST_P (RealtimeAllocationTest, ClearedBuffer)
{
    refill (preparedSize);
    // clear() sets the buffer's cleared flag, so the processor is handed a buffer marked silent.
    buffer.clear();
    ASSERT_TRUE (buffer.hasBeenCleared());

    EXPECT_EQ (countAllocations ([this] { processor.processBlock (buffer, midi); }), none);
}

TEST_P (RealtimeAllocationTest, LargerBlockThanPreparedGrowsOnceThenNotAgain)
{
    constexpr auto larger = 4 * preparedSize;
    // 2048 samples are four times the prepared size, so the engine may need more storage, at most
    // one allocation.
    const auto growing = processBlocks (larger);

    EXPECT_LE (growing.allocations, 1) << growing;

    // Once grown, every size up to 2048 runs without allocating, including a return to 2048.
    for (const auto size : {larger, preparedSize, 1, larger - 1, larger})
    {
        SCOPED_TRACE (size);
        EXPECT_EQ (processBlocks (size, 2), none);
    }
}

// Each test runs with 1 and 2 channels, named Mono and Stereo.
INSTANTIATE_TEST_SUITE_P (MonoAndStereo, RealtimeAllocationTest, testing::Values (1, 2),
                          [] (const testing::TestParamInfo<int>& test)
                          { return test.param == 1 ? "Mono" : "Stereo"; });
