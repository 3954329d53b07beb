/*
 * Implements the three ways of processing the benchmark material in place, and the factory that
 * builds them. Each runner owns a BlockFeeder that copies the next block of shared material into
 * its working channels. The runner then processes those channels and passes the first one to
 * keepBlock, so the work is not dropped. create runs warm-up blocks before handing the runner
 * back, so timing starts in the settled state.
 */
#include "BlockRunner.h"

#include "BenchSignals.h"
#include "FusedLoop.h"
#include "KeepBlock.h"
#include "ParameterIds.h"
#include "ProcessorHelpers.h"
#include "ReferenceShaper.h"

#include <algorithm>
#include <vector>

namespace
{
// 48 * 4096 = 196608 divides exactly by 64, 512 and 4096, so BlockFeeder's wrap always lands on
// position 0 and no block runs past the end.
constexpr int signalFrames = 48 * 4096; // about 4.1 s, a whole number of blocks of every size
// At the smallest block size, 64 blocks of 64 are 4096 frames, far past a 48-step ramp.
constexpr int warmUpBlocks = 64;        // every parameter ramp (48 steps at 48 kHz) is over

const FusedLoop::Settings settings{50.0f, 50.0f, 50.0f, 0.0f, 0.0f};

const juce::AudioBuffer<float>& materialFor (const BenchConfig& config)
{
    static const juce::AudioBuffer<float> material[]{
        BenchSignals::makeDrumLoop (1, signalFrames),
        BenchSignals::makeWhiteNoise (1, signalFrames),
        BenchSignals::makeDrumLoop (2, signalFrames),
        BenchSignals::makeWhiteNoise (2, signalFrames)};

    const auto isNoise = config.signal == BenchConfig::Signal::noise;
    // The buffers are built once, on the first call. channels must be 1 or 2: stereo noise, for
    // example, picks (2 - 1) * 2 + 1 = 3.
    return material[(config.channels - 1) * 2 + (isNoise ? 1 : 0)];
}

// Copies the material block after block into the channels that are processed in place,
// wrapping round at the end.
class BlockFeeder
{
public:
    explicit BlockFeeder (const BenchConfig& config)
        : material (materialFor (config))
        , blockSize (config.blockSize)
    {
    }

    void copyNextInto (float* const* channels)
    {
        // The material's channel count drives this loop, so channels must point to at least that
        // many writable arrays of blockSize floats.
        for (int c = 0; c < material.getNumChannels(); ++c)
        {
            const auto* from = material.getReadPointer (c, position);
            std::copy (from, from + blockSize, channels[c]);
        }

        position = (position + blockSize) % material.getNumSamples();
    }

private:
    // A reference into the static material, which outlives every feeder.
    const juce::AudioBuffer<float>& material;
    int blockSize;
    int position = 0;
};

class FusedLoopRunner final : public BlockRunner
{
public:
    explicit FusedLoopRunner (const BenchConfig& c)
        : storage ((size_t) c.channels, std::vector<float> ((size_t) c.blockSize))
        , feeder (c)
        , blockSize (c.blockSize)
    {
        loop.setSettings (settings);

        // storage is fully sized before any pointer is taken; resizing it afterwards would leave
        // the pointers in channels dangling.
        for (auto& channel : storage)
            channels.push_back (channel.data());
    }

    void processNextBlock() override
    {
        feeder.copyNextInto (channels.data());
        loop.process (channels.data(), static_cast<int> (channels.size()), blockSize);
        keepBlock (channels[0]);
    }

    const float* const* lastBlock() const override { return channels.data(); }

private:
    FusedLoop loop;
    std::vector<std::vector<float>> storage;
    std::vector<float*> channels;
    BlockFeeder feeder;
    int blockSize;
};

class ProcessBlockRunner final : public BlockRunner
{
public:
    explicit ProcessBlockRunner (const BenchConfig& c)
        : buffer (c.channels, c.blockSize)
        , feeder (c)
    {
        using namespace ProcessorHelpers;

        useChannels (processor, c.channels);
        processor.prepareToPlay (BenchSignals::sampleRate, c.blockSize);
        // The processor gets the same settings as the fused loop and the literal runner, so their
        // outputs and times are comparable.
        setParameter (processor, punchId, settings.punch);
        setParameter (processor, speedId, settings.speed);
        setParameter (processor, releaseId, settings.release);
        setParameter (processor, inputId, settings.input);
        setParameter (processor, outputId, settings.output);
    }

    void processNextBlock() override
    {
        feeder.copyNextInto (buffer.getArrayOfWritePointers());
        processor.processBlock (buffer, midi);
        keepBlock (buffer.getReadPointer (0));
    }

    const float* const* lastBlock() const override { return buffer.getArrayOfReadPointers(); }

private:
    MarloAudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    BlockFeeder feeder;
};

class LiteralRunner final : public BlockRunner
{
public:
    explicit LiteralRunner (const BenchConfig& c)
        : buffer (c.channels, c.blockSize)
        , feeder (c)
        , channels (c.channels)
    {
        reference.prepare (BenchSignals::sampleRate);
        reference.setTargets (
            {settings.punch, settings.speed, settings.release, settings.input, settings.output});
    }

    void processNextBlock() override
    {
        feeder.copyNextInto (buffer.getArrayOfWritePointers());
        reference.process (buffer, channels, channels);
        keepBlock (buffer.getReadPointer (0));
    }

    const float* const* lastBlock() const override { return buffer.getArrayOfReadPointers(); }

private:
    ReferenceShaper reference;
    juce::AudioBuffer<float> buffer;
    BlockFeeder feeder;
    int channels;
};
} // namespace

std::string BenchConfig::name() const
{
    return std::string (channels == 1 ? "mono" : "stereo") + "/" + std::to_string (blockSize) +
           "/" + (signal == Signal::drums ? "drums" : "noise");
}

std::unique_ptr<BlockRunner> BlockRunner::create (Kind kind, const BenchConfig& config)
{
    std::unique_ptr<BlockRunner> runner;

    switch (kind)
    {
        case Kind::fusedLoop:
            runner = std::make_unique<FusedLoopRunner> (config);
            break;
        case Kind::processBlock:
            runner = std::make_unique<ProcessBlockRunner> (config);
            break;
        case Kind::literal:
            runner = std::make_unique<LiteralRunner> (config);
            break;
    }

    // Warm-up blocks also advance the feeder, so timing starts at frame 64 * blockSize of the
    // material rather than at frame 0.
    for (int i = 0; i < warmUpBlocks; ++i)
        runner->processNextBlock();

    return runner;
}

const char* BlockRunner::nameOf (Kind kind)
{
    switch (kind)
    {
        case Kind::fusedLoop:
            return "fused";
        case Kind::processBlock:
            return "processBlock";
        case Kind::literal:
            return "literal";
    }

    // Reached only for a value outside the enum.
    return "";
}
