#include "FloatBits.h"
#include "PortableMaths.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
namespace
{
// Called through a pointer, so that no compiler can turn powf (2, x) into a call of exp2f
// (or anything else) and the library's own powf is what gets compared.
float (*volatile libraryPowf) (float, float) = powf;

struct Mismatches
{
    std::atomic<std::uint64_t> count{0};
    std::atomic<std::uint32_t> firstExponentBits{0};
};

// Compares the two for every bit pattern in [begin, end) in the thread's own float mode,
// which the denormal guard sets as the block does around its powers.
void compareRange (std::uint64_t begin, std::uint64_t end, Mismatches& mismatches)
{
    juce::ScopedNoDenormals noDenormals;
    const auto power = libraryPowf;
    std::uint64_t count = 0;

    for (auto bits = begin; bits < end; ++bits)
    {
        const auto exponent = fromBits (static_cast<std::uint32_t> (bits));

        if (toBits (PortableMaths::exp2 (exponent)) != toBits (power (2.0f, exponent)))
        {
            if (count++ == 0)
                mismatches.firstExponentBits.store (static_cast<std::uint32_t> (bits));
        }
    }

    mismatches.count += count;
}

// The exponents that can occur: any float from +0 up to +infinity and every not-a-number of
// that sign, -0 (a tiny negative difference flushed to zero) and the not-a-numbers with the
// sign bit set (the one that an invalid operation produces on x86 among them).
struct BitRange
{
    std::uint64_t begin, end;
};

constexpr BitRange possibleExponents[]{
    {0x00000000u, 0x80000000u}, {0x80000000u, 0x80000001u}, {0xff800001u, 0x100000000u}};

// Spreads the ranges, one after the other, over numThreads equal shares.
void compareShare (std::uint64_t share, std::uint64_t numShares, Mismatches& mismatches)
{
    std::uint64_t total = 0;

    for (const auto& range : possibleExponents)
        total += range.end - range.begin;

    const auto first = total * share / numShares, last = total * (share + 1) / numShares;
    std::uint64_t offset = 0;

    for (const auto& range : possibleExponents)
    {
        const auto size = range.end - range.begin;
        const auto begin = std::max (first, offset), end = std::min (last, offset + size);

        if (begin < end)
            compareRange (range.begin + begin - offset, range.begin + end - offset, mismatches);

        offset += size;
    }
}
} // namespace

// The engine raises 2 to the exponent D with PortableMaths::exp2, the gain law is written with
// powf (2, D): where the C library is glibc, both must give the same bits for every exponent that
// can occur, about 2^31 of them, spread over the hardware threads. (Elsewhere the PortableMaths
// tests compare with glibc's recorded results.)
TEST (PowerOfTwo, Exp2MatchesPowfForEveryPossibleExponent)
{
    const auto numThreads =
        static_cast<std::uint64_t> (juce::jlimit (1u, 64u, std::thread::hardware_concurrency()));

    Mismatches mismatches;
    std::vector<std::thread> workers;

    for (std::uint64_t t = 0; t < numThreads; ++t)
        workers.emplace_back (compareShare, t, numThreads, std::ref (mismatches));

    for (auto& worker : workers)
        worker.join();

    EXPECT_EQ (mismatches.count.load(), 0u)
        << "first at exponent " << fromBits (mismatches.firstExponentBits.load()) << " (bits 0x"
        << std::hex << mismatches.firstExponentBits.load() << ")";
}
#endif
