/*
 * Registers, for each of twelve configurations, one benchmark per runner kind timed on its own and
 * one benchmark that interleaves all three kinds. runAlone lets Google Benchmark time single
 * blocks and turns the iteration count into a per-frame counter. runInTurns times batches itself
 * and reports each kind's ratio to the fused loop.
 */
#include "ProcessingBenchmarks.h"

#include "BlockRunner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace
{
using Kind = BlockRunner::Kind;

void countFrames (benchmark::State& state, const BenchConfig& config)
{
    // The total frames processed: kIsRate divides this by the elapsed time, and kInvert flips the
    // result into seconds per frame, which the reporter scales to ns.
    const auto frames = static_cast<double> (state.iterations()) * config.blockSize;
    state.counters["ns_per_frame"] =
        benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runAlone (benchmark::State& state, Kind kind, BenchConfig config)
{
    // Construction and warm-up happen outside the timed loop.
    const auto runner = BlockRunner::create (kind, config);

    for (auto _ : state)
        runner->processNextBlock();

    countFrames (state, config);
}

// The fused loop, processBlock and the literal version take turns, a batch of blocks each, so
// that all three meet the machine in the same state; the counters are the ratios of the summed
// times (wall clock) to the fused loop's.
void runInTurns (benchmark::State& state, BenchConfig config)
{
    using Clock = std::chrono::steady_clock;

    const Kind kinds[]{Kind::fusedLoop, Kind::processBlock, Kind::literal};
    std::unique_ptr<BlockRunner> runners[3];
    Clock::duration spent[3]{};

    for (int k = 0; k < 3; ++k)
        runners[k] = BlockRunner::create (kinds[k], config);

    // About 4096 frames per turn: 64 blocks of 64, 8 of 512, or 1 of 4096.
    const auto blocksPerTurn = std::max (1, 4096 / config.blockSize);

    for (auto _ : state)
        for (int k = 0; k < 3; ++k)
        {
            const auto start = Clock::now();

            for (int b = 0; b < blocksPerTurn; ++b)
                runners[k]->processNextBlock();

            spent[k] += Clock::now() - start;
        }

    // Runner 0 is the fused loop, so its time is the denominator.
    const auto relative = [&] (int k)
    { return std::chrono::duration<double> (spent[k]) / std::chrono::duration<double> (spent[0]); };

    state.counters["processBlock_per_fused"] = relative (1);
    state.counters["literal_per_fused"] = relative (2);
}
} // namespace

void registerProcessingBenchmarks()
{
    for (const auto signal : {BenchConfig::Signal::drums, BenchConfig::Signal::noise})
        for (const auto channels : {1, 2})
            for (const auto blockSize : {64, 512, 4096})
            {
                const BenchConfig config{channels, blockSize, signal};

                for (const auto kind : {Kind::fusedLoop, Kind::processBlock, Kind::literal})
                    benchmark::RegisterBenchmark (
                        (std::string (BlockRunner::nameOf (kind)) + "/" + config.name()).c_str(),
                        runAlone, kind, config);

                benchmark::RegisterBenchmark (("inTurns/" + config.name()).c_str(), runInTurns,
                                              config);
            }
}
