#pragma once

#include <memory>
#include <string>

// One configuration of the processing benchmarks: channels, block size and material.
struct BenchConfig
{
    enum class Signal
    {
        drums,
        noise
    };

    int channels;
    int blockSize;
    Signal signal;

    // "stereo/512/drums"
    std::string name() const;
};

// One way of processing the benchmark material in place, block after block, with punch 50,
// speed 50, release 50 ms and both gains at 0 dB. Every runner copies each block from the
// material into its working buffer first, so that they all pay for the same copy. A new runner
// has already processed enough blocks for every parameter ramp to be over.
class BlockRunner
{
public:
    enum class Kind
    {
        fusedLoop,    // the plain fused loop over float arrays
        processBlock, // the real processor, prepared at 48 kHz
        literal       // the block's steps written out one at a time on JUCE buffers
    };

    virtual ~BlockRunner() = default;
    virtual void processNextBlock() = 0;

    // The channels of the block processed last, blockSize frames each.
    virtual const float* const* lastBlock() const = 0;

    static std::unique_ptr<BlockRunner> create (Kind kind, const BenchConfig& config);
    static const char* nameOf (Kind kind);
};
