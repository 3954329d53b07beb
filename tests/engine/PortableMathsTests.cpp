#include "FloatBits.h"
#include "PortableMaths.h"
#include "ResultDigest.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

// Every check here is exhaustive: each float of a range, or every float there is, bit for bit,
// not-a-numbers' payloads included, the work spread over the hardware threads. Where the C
// library is glibc (the one the engine's references were made with) our results are compared
// with the library's directly; everywhere, they are checked against digests of glibc's.
namespace
{
using ResultDigest::BitRange;

const std::vector<BitRange> everyFloat{{0, 0x100000000u}};

// Every float there is, in two halves by sign (each a test of its own, a few seconds long):
// zeros, denormals, normals, infinities and not-a-numbers.
const std::vector<BitRange> everyPositiveFloat{{0, 0x80000000u}};
const std::vector<BitRange> everyNegativeFloat{{0x80000000u, 0x100000000u}};

// Every float from low to high, both included, zeros of both signs when the range holds 0.
std::vector<BitRange> floatsBetween (float low, float high)
{
    if (low >= 0.0f)
        return {{toBits (low), toBits (high) + 1ull}};

    if (high < 0.0f)
        return {{toBits (high), toBits (low) + 1ull}};

    return {{0x80000000u, toBits (low) + 1ull}, {0, toBits (high) + 1ull}};
}

// The inputs where denormals make a difference: denormal arguments, and arguments whose result
// is a denormal (or the smallest one, rounded up from below).
std::vector<BitRange> denormalArgumentsAnd (float low, float high)
{
    auto ranges = floatsBetween (low, high);
    ranges.push_back ({0x00000001u, 0x00800000u});
    ranges.push_back ({0x80000001u, 0x80800000u});
    return ranges;
}

enum class Denormals
{
    flushed, // as in the audio callback, under juce::ScopedNoDenormals
    kept
};

struct Sweep
{
    std::uint64_t numChecked = 0, numMismatches = 0;
    std::uint32_t firstMismatch = 0;
};

template <typename Ours, typename Theirs>
Sweep compareRange (std::uint64_t begin, std::uint64_t end, Denormals denormals, Ours ours,
                    Theirs theirs)
{
    Sweep sweep;
    sweep.numChecked = end - begin;

    const auto compare = [&]
    {
        for (auto bits = begin; bits < end; ++bits)
        {
            const auto x = fromBits (static_cast<std::uint32_t> (bits));

            if (toBits (ours (x)) != toBits (theirs (x)) && sweep.numMismatches++ == 0)
                sweep.firstMismatch = static_cast<std::uint32_t> (bits);
        }
    };

    if (denormals == Denormals::flushed)
    {
        juce::ScopedNoDenormals noDenormals;
        compare();
    }
    else
    {
        compare();
    }

    return sweep;
}

// The ranges laid end to end and cut into equal shares, one per thread.
template <typename Ours, typename Theirs>
Sweep compareAll (const std::vector<BitRange>& ranges, Denormals denormals, Ours ours,
                  Theirs theirs)
{
    const auto numShares =
        static_cast<std::uint64_t> (juce::jlimit (1u, 64u, std::thread::hardware_concurrency()));

    std::uint64_t total = 0;

    for (const auto& range : ranges)
        total += range.end - range.begin;

    std::vector<Sweep> sweeps (numShares);
    std::vector<std::thread> workers;

    for (std::uint64_t share = 0; share < numShares; ++share)
    {
        workers.emplace_back (
            [&, share]
            {
                const auto first = total * share / numShares;
                const auto last = total * (share + 1) / numShares;
                std::uint64_t offset = 0;

                for (const auto& range : ranges)
                {
                    const auto size = range.end - range.begin;
                    const auto begin = std::max (first, offset);
                    const auto end = std::min (last, offset + size);

                    if (begin < end)
                    {
                        const auto part =
                            compareRange (range.begin + begin - offset, range.begin + end - offset,
                                          denormals, ours, theirs);

                        if (sweeps[share].numMismatches == 0)
                            sweeps[share].firstMismatch = part.firstMismatch;

                        sweeps[share].numChecked += part.numChecked;
                        sweeps[share].numMismatches += part.numMismatches;
                    }

                    offset += size;
                }
            });
    }

    for (auto& worker : workers)
        worker.join();

    Sweep result;

    for (const auto& sweep : sweeps)
    {
        if (result.numMismatches == 0)
            result.firstMismatch = sweep.firstMismatch;

        result.numChecked += sweep.numChecked;
        result.numMismatches += sweep.numMismatches;
    }

    return result;
}

template <typename Ours, typename Theirs>
void expectIdentical (const std::vector<BitRange>& ranges, Denormals denormals, Ours ours,
                      Theirs theirs)
{
    std::uint64_t expectedCount = 0;

    for (const auto& range : ranges)
        expectedCount += range.end - range.begin;

    const auto sweep = compareAll (ranges, denormals, ours, theirs);

    EXPECT_EQ (sweep.numChecked, expectedCount);

    if (sweep.numMismatches != 0)
    {
        const auto x = fromBits (sweep.firstMismatch);
        std::ostringstream first;
        first << std::hexfloat << "first at " << x << " (0x" << std::hex << sweep.firstMismatch
              << "): ours " << std::hexfloat << ours (x) << ", library's " << theirs (x);
        ADD_FAILURE() << sweep.numMismatches << " mismatches; " << first.str();
    }
}

const auto exp2DenormalRanges = denormalArgumentsAnd (-151.0f, -125.0f);
const auto expDenormalRanges = denormalArgumentsAnd (-105.0f, -86.0f);
const auto powerOfTenDenormalRanges = denormalArgumentsAnd (-46.0f, -37.0f);

float ourExp2 (float x)
{
    return PortableMaths::exp2 (x);
}

float ourExp (float x)
{
    return PortableMaths::exp (x);
}

float ourPowerOfTen (float x)
{
    return PortableMaths::powerOfTen (x);
}

} // namespace

#if defined(__GLIBC__)
namespace
{
// Called through pointers, so that the compiler can neither evaluate them itself nor swap one
// for another: the library's own code is what gets compared.
float (*volatile libraryExp2) (float) = exp2f;
float (*volatile libraryExp) (float) = expf;
float (*volatile libraryPow) (float, float) = powf;

float libraryPowerOfTen (float x)
{
    return libraryPow (10.0f, x);
}

// The follower's coefficient, written as the follower writes it, with the exponential given.
template <typename Exponential>
float followerCoefficient (float milliseconds, float sampleRate, Exponential exponential)
{
    const auto samples = (milliseconds * 0.001f) * sampleRate;
    return 1.0f - exponential (-1.0f / samples);
}
} // namespace

//==============================================================================
TEST (PortableMaths, Exp2MatchesTheLibraryForEveryPositiveFloat)
{
    expectIdentical (everyPositiveFloat, Denormals::flushed, ourExp2,
                     [] (float x) { return libraryExp2 (x); });
}

TEST (PortableMaths, Exp2MatchesTheLibraryForEveryNegativeFloat)
{
    expectIdentical (everyNegativeFloat, Denormals::flushed, ourExp2,
                     [] (float x) { return libraryExp2 (x); });
}

TEST (PortableMaths, Exp2MatchesTheLibraryWhereDenormalsAreKept)
{
    expectIdentical (exp2DenormalRanges, Denormals::kept, ourExp2,
                     [] (float x) { return libraryExp2 (x); });
}

//==============================================================================
TEST (PortableMaths, ExpMatchesTheLibraryForEveryPositiveFloat)
{
    expectIdentical (everyPositiveFloat, Denormals::flushed, ourExp,
                     [] (float x) { return libraryExp (x); });
}

TEST (PortableMaths, ExpMatchesTheLibraryForEveryNegativeFloat)
{
    expectIdentical (everyNegativeFloat, Denormals::flushed, ourExp,
                     [] (float x) { return libraryExp (x); });
}

TEST (PortableMaths, ExpMatchesTheLibraryWhereDenormalsAreKept)
{
    expectIdentical (expDenormalRanges, Denormals::kept, ourExp,
                     [] (float x) { return libraryExp (x); });
}

// Every argument the follower's coefficient can give at 44.1 kHz, from its fastest time (5 ms)
// to its slowest (300 ms), bounds worked out as the follower works them out.
TEST (PortableMaths, ExpMatchesTheLibraryOverTheFollowersArguments)
{
    const auto argumentFor = [] (float milliseconds)
    { return -1.0f / ((milliseconds * 0.001f) * 44100.0f); };

    expectIdentical (floatsBetween (argumentFor (5.0f), argumentFor (300.0f)), Denormals::flushed,
                     ourExp, [] (float x) { return libraryExp (x); });
}

// The whole coefficient, for every time in milliseconds from 5 to 300 and at the usual rates.
TEST (PortableMaths, FollowerCoefficientMatchesForEveryTime)
{
    for (const auto sampleRate : {44100.0f, 48000.0f, 96000.0f})
    {
        SCOPED_TRACE (sampleRate);

        expectIdentical (
            floatsBetween (5.0f, 300.0f), Denormals::kept,
            [sampleRate] (float ms) { return followerCoefficient (ms, sampleRate, ourExp); },
            [sampleRate] (float ms) {
                return followerCoefficient (ms, sampleRate,
                                            [] (float x) { return libraryExp (x); });
            });
    }
}

//==============================================================================
TEST (PortableMaths, PowerOfTenMatchesTheLibraryForEveryPositiveFloat)
{
    expectIdentical (everyPositiveFloat, Denormals::flushed, ourPowerOfTen, libraryPowerOfTen);
}

TEST (PortableMaths, PowerOfTenMatchesTheLibraryForEveryNegativeFloat)
{
    expectIdentical (everyNegativeFloat, Denormals::flushed, ourPowerOfTen, libraryPowerOfTen);
}

TEST (PortableMaths, PowerOfTenMatchesTheLibraryWhereDenormalsAreKept)
{
    expectIdentical (powerOfTenDenormalRanges, Denormals::kept, ourPowerOfTen, libraryPowerOfTen);
}

// JUCE's decibel conversion is 10^(dB / 20) above -100 dB, written as powf (10, dB * 0.05f):
// every gain in decibels the engine converts (input and output gain, the speed and punch
// levels) lies within +-24 dB.
TEST (PortableMaths, DecibelsToGainMatchesJuceFromMinus24To24Decibels)
{
    expectIdentical (
        floatsBetween (-24.0f, 24.0f), Denormals::flushed,
        [] (float decibels) { return PortableMaths::powerOfTen (decibels * 0.05f); },
        [] (float decibels) { return juce::Decibels::decibelsToGain (decibels); });
}

#endif

//==============================================================================
// Digests (ResultDigest.h) of glibc 2.36's exp2f, expf and powf (10, x) on x86-64: over every
// float with denormals flushed, and over the ranges above where denormals matter with them kept.
// On glibc the comparisons above show our results equal to the library's, so these hold there
// too; a build on another C library (MinGW-w64) checks our every result against glibc's with
// them (a MinGW-w64 build of ResultDigest and PortableMaths, run under Wine, gave these six).
namespace
{
struct GlibcDigests
{
    std::uint64_t everyFloatFlushed, denormalRangesKept;
};

constexpr GlibcDigests glibcExp2{0x09aa24e1b980a81bull, 0x958129e00ebe9bb7ull};
constexpr GlibcDigests glibcExp{0x6b24a00a913ddcebull, 0x647d42a69fafac4dull};
constexpr GlibcDigests glibcPowerOfTen{0x37b11e429d334232ull, 0xc47799fe86c1d362ull};

template <typename Function>
void expectGlibcDigests (const GlibcDigests& expected, const std::vector<BitRange>& denormalRanges,
                         Function function)
{
    EXPECT_EQ (ResultDigest::digestOf<juce::ScopedNoDenormals> (everyFloat, function),
               expected.everyFloatFlushed);
    EXPECT_EQ (ResultDigest::digestOf<ResultDigest::NoThreadGuard> (denormalRanges, function),
               expected.denormalRangesKept);
}
} // namespace

TEST (PortableMaths, Exp2GivesGlibcsResultsForEveryFloat)
{
    expectGlibcDigests (glibcExp2, exp2DenormalRanges, ourExp2);
}

TEST (PortableMaths, ExpGivesGlibcsResultsForEveryFloat)
{
    expectGlibcDigests (glibcExp, expDenormalRanges, ourExp);
}

TEST (PortableMaths, PowerOfTenGivesGlibcsResultsForEveryFloat)
{
    expectGlibcDigests (glibcPowerOfTen, powerOfTenDenormalRanges, ourPowerOfTen);
}
