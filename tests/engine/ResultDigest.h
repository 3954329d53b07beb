#pragma once

#include "FloatBits.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// A 64-bit digest of a float function's results, in order, over every argument of some ranges
// of bit patterns. It lets a build without the reference C library check a function against
// that library's results for every float, from a number recorded where the library is.
// Needs no JUCE, so that a bare program for another platform can use it as well.
namespace ResultDigest
{
struct BitRange
{
    std::uint64_t begin, end; // bit patterns [begin, end)
};

struct NoThreadGuard
{
};

// The number of bit patterns in the ranges.
inline std::uint64_t sizeOf (const std::vector<BitRange>& ranges)
{
    std::uint64_t total = 0;

    for (const auto& range : ranges)
        total += range.end - range.begin;

    return total;
}

// How many threads go through the ranges: one per hardware thread, at most 64.
inline unsigned numWorkerThreads()
{
    return std::clamp (std::thread::hardware_concurrency(), 1u, 64u);
}

// Calls visit (bits) for the bit pattern at each of the positions [first, last) of the ranges
// laid end to end, in order.
template <typename Visit>
void forEachBitPattern (const std::vector<BitRange>& ranges, std::uint64_t first,
                        std::uint64_t last, Visit&& visit)
{
    std::uint64_t offset = 0;

    for (const auto& range : ranges)
    {
        const auto size = range.end - range.begin;
        const auto begin = std::max (first, offset), end = std::min (last, offset + size);

        for (auto position = begin; position < end; ++position)
            visit (static_cast<std::uint32_t> (range.begin + position - offset));

        offset += size;
    }
}

namespace Detail
{
constexpr std::uint64_t fnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t fnvPrime = 0x100000001b3ull;

inline std::uint64_t mix (std::uint64_t digest, std::uint64_t word)
{
    return (digest ^ word) * fnvPrime;
}

// Digests the results over the positions [first, last) of the ranges laid end to end: four
// interleaved lanes (argument i to lane i % 4), so that the digest does not hold back the
// function's own work, then the lanes in order.
template <typename Function>
std::uint64_t digestPiece (const std::vector<BitRange>& ranges, std::uint64_t first,
                           std::uint64_t last, Function& function)
{
    std::uint64_t lanes[4]{fnvOffset, fnvOffset, fnvOffset, fnvOffset};
    std::uint64_t index = 0;

    forEachBitPattern (ranges, first, last,
                       [&] (std::uint32_t bits)
                       {
                           auto& lane = lanes[index++ % 4];
                           lane = mix (lane, toBits (function (fromBits (bits))));
                       });

    auto digest = fnvOffset;

    for (const auto lane : lanes)
        digest = mix (digest, lane);

    return digest;
}
} // namespace Detail

// The arguments are cut into a fixed number of pieces, each digested on its own and the
// pieces' digests digested in order, so the result does not depend on the number of threads.
// Each worker thread holds a ThreadGuard while it works (for instance one that flushes
// denormals to zero).
template <typename ThreadGuard, typename Function>
std::uint64_t digestOf (const std::vector<BitRange>& ranges, Function function)
{
    constexpr std::uint64_t numPieces = 256;

    const auto total = sizeOf (ranges);
    std::vector<std::uint64_t> pieceDigests (numPieces);
    std::atomic<std::uint64_t> nextPiece{0};

    const auto work = [&]
    {
        ThreadGuard guard;
        (void) guard;

        for (auto piece = nextPiece++; piece < numPieces; piece = nextPiece++)
            pieceDigests[piece] = Detail::digestPiece (ranges, total * piece / numPieces,
                                                       total * (piece + 1) / numPieces, function);
    };

    std::vector<std::thread> workers;

    for (auto t = numWorkerThreads(); t > 0; --t)
        workers.emplace_back (work);

    for (auto& worker : workers)
        worker.join();

    auto digest = Detail::fnvOffset;

    for (const auto pieceDigest : pieceDigests)
        digest = Detail::mix (digest, pieceDigest);

    return digest;
}
} // namespace ResultDigest
