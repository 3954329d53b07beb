#pragma once

#include "FloatBits.h"
#include "ResultDigest.h"

#include <cstdint>
#include <thread>
#include <vector>

// Two float functions compared bit for bit (not-a-numbers' payloads included) over every
// argument of some ranges of bit patterns, the ranges laid end to end and cut into equal shares,
// one per worker thread. Needs no JUCE, as ResultDigest.h does not.
namespace BitSweep
{
using ResultDigest::BitRange;

struct Result
{
    std::uint64_t numChecked = 0, numMismatches = 0;
    std::uint32_t firstMismatch = 0; // the first argument's bits, in the ranges' order
};

// Each worker thread holds a ThreadGuard while it compares (for instance one that flushes
// denormals to zero).
template <typename ThreadGuard, typename Ours, typename Theirs>
Result compare (const std::vector<BitRange>& ranges, Ours ours, Theirs theirs)
{
    const std::uint64_t numShares = ResultDigest::numWorkerThreads();
    const auto total = ResultDigest::sizeOf (ranges);

    std::vector<Result> shares (numShares);
    std::vector<std::thread> workers;

    for (std::uint64_t share = 0; share < numShares; ++share)
    {
        workers.emplace_back (
            [&, share]
            {
                ThreadGuard guard;
                (void) guard;

                Result result;

                ResultDigest::forEachBitPattern (
                    ranges, total * share / numShares, total * (share + 1) / numShares,
                    [&] (std::uint32_t bits)
                    {
                        const auto x = fromBits (bits);
                        ++result.numChecked;

                        if (toBits (ours (x)) != toBits (theirs (x)) && result.numMismatches++ == 0)
                            result.firstMismatch = bits;
                    });

                shares[share] = result;
            });
    }

    for (auto& worker : workers)
        worker.join();

    // The shares in order: the first one with a mismatch holds the first mismatch of all.
    Result result;

    for (const auto& share : shares)
    {
        if (result.numMismatches == 0)
            result.firstMismatch = share.firstMismatch;

        result.numChecked += share.numChecked;
        result.numMismatches += share.numMismatches;
    }

    return result;
}
} // namespace BitSweep
