#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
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
    std::uint64_t position = first, offset = 0;

    for (const auto& range : ranges)
    {
        const auto size = range.end - range.begin;

        for (; position < last && position < offset + size; ++position)
        {
            float argument;
            const auto bits = static_cast<std::uint32_t> (range.begin + position - offset);
            std::memcpy (&argument, &bits, sizeof (argument));

            const auto result = function (argument);
            std::uint32_t resultBits;
            std::memcpy (&resultBits, &result, sizeof (resultBits));

            auto& lane = lanes[(position - first) % 4];
            lane = mix (lane, resultBits);
        }

        offset += size;
    }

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

    std::uint64_t total = 0;

    for (const auto& range : ranges)
        total += range.end - range.begin;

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

    const auto numThreads = std::clamp (std::thread::hardware_concurrency(), 1u, 64u);
    std::vector<std::thread> workers;

    for (unsigned t = 0; t < numThreads; ++t)
        workers.emplace_back (work);

    for (auto& worker : workers)
        worker.join();

    auto digest = Detail::fnvOffset;

    for (const auto pieceDigest : pieceDigests)
        digest = Detail::mix (digest, pieceDigest);

    return digest;
}
} // namespace ResultDigest
