#include "BitSweep.h"
#include "FloatBits.h"
#include "PortableMaths.h"
#include "ResultDigest.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <tuple>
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

template <typename Ours, typename Theirs>
void expectIdentical (const std::vector<BitRange>& ranges, Denormals denormals, Ours ours,
                      Theirs theirs)
{
    const auto sweep = denormals == Denormals::flushed
                           ? BitSweep::compare<juce::ScopedNoDenormals> (ranges, ours, theirs)
                           : BitSweep::compare<ResultDigest::NoThreadGuard> (ranges, ours, theirs);

    const auto expectedCount = ResultDigest::sizeOf (ranges);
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
float (*volatile exp2fPointer) (float) = exp2f;
float (*volatile expfPointer) (float) = expf;
float (*volatile powfPointer) (float, float) = powf;

float libraryExp2 (float x)
{
    return exp2fPointer (x);
}

float libraryExp (float x)
{
    return expfPointer (x);
}

float libraryPowerOfTen (float x)
{
    return powfPointer (10.0f, x);
}

// The follower's coefficient, written as the follower writes it, with the exponential given.
template <typename Exponential>
float followerCoefficient (float milliseconds, float sampleRate, Exponential exponential)
{
    const auto samples = (milliseconds * 0.001f) * sampleRate;
    return 1.0f - exponential (-1.0f / samples);
}

// One of our functions and the library's, with the ranges where it matters for them whether
// denormals are kept.
struct LibraryFunction
{
    const char* name;
    float (*ours) (float);
    float (*library) (float);
    std::vector<BitRange> denormalRanges;
};

void PrintTo (const LibraryFunction& function, std::ostream* stream)
{
    *stream << function.name;
}

const LibraryFunction libraryFunctions[]{
    {"Exp2", ourExp2, libraryExp2, exp2DenormalRanges},
    {"Exp", ourExp, libraryExp, expDenormalRanges},
    {"PowerOfTen", ourPowerOfTen, libraryPowerOfTen, powerOfTenDenormalRanges},
};

// Each function is compared over every float (in two halves by sign) with denormals flushed,
// and over its denormal ranges with them kept.
enum class Sweep
{
    positiveFloats,
    negativeFloats,
    denormalRanges
};

const char* nameOf (Sweep sweep)
{
    switch (sweep)
    {
        case Sweep::positiveFloats:
            return "ForEveryPositiveFloat";
        case Sweep::negativeFloats:
            return "ForEveryNegativeFloat";
        case Sweep::denormalRanges:
            return "WhereDenormalsAreKept";
    }

    return "";
}

void PrintTo (Sweep sweep, std::ostream* stream)
{
    *stream << nameOf (sweep);
}

class MatchesTheLibrary : public testing::TestWithParam<std::tuple<LibraryFunction, Sweep>>
{
};
} // namespace

//==============================================================================
TEST_P (MatchesTheLibrary, BitForBit)
{
    const auto& [function, sweep] = GetParam();

    switch (sweep)
    {
        case Sweep::positiveFloats:
            expectIdentical (everyPositiveFloat, Denormals::flushed, function.ours,
                             function.library);
            break;
        case Sweep::negativeFloats:
            expectIdentical (everyNegativeFloat, Denormals::flushed, function.ours,
                             function.library);
            break;
        case Sweep::denormalRanges:
            expectIdentical (function.denormalRanges, Denormals::kept, function.ours,
                             function.library);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P (PortableMaths, MatchesTheLibrary,
                          testing::Combine (testing::ValuesIn (libraryFunctions),
                                            testing::Values (Sweep::positiveFloats,
                                                             Sweep::negativeFloats,
                                                             Sweep::denormalRanges)));

//==============================================================================
// Every argument the follower's coefficient can give at 44.1 kHz, from its fastest time (5 ms)
// to its slowest (300 ms), bounds worked out as the follower works them out.
TEST (PortableMaths, ExpMatchesTheLibraryOverTheFollowersArguments)
{
    const auto argumentFor = [] (float milliseconds)
    { return -1.0f / ((milliseconds * 0.001f) * 44100.0f); };

    expectIdentical (floatsBetween (argumentFor (5.0f), argumentFor (300.0f)), Denormals::flushed,
                     ourExp, libraryExp);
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
            [sampleRate] (float ms) { return followerCoefficient (ms, sampleRate, libraryExp); });
    }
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

// One of our functions, glibc's digests of the same function and its denormal ranges.
struct DigestedFunction
{
    const char* name;
    float (*ours) (float);
    GlibcDigests glibc;
    std::vector<BitRange> denormalRanges;
};

void PrintTo (const DigestedFunction& function, std::ostream* stream)
{
    *stream << function.name;
}

const DigestedFunction digestedFunctions[]{
    {"Exp2", ourExp2, {0x09aa24e1b980a81bull, 0x958129e00ebe9bb7ull}, exp2DenormalRanges},
    {"Exp", ourExp, {0x6b24a00a913ddcebull, 0x647d42a69fafac4dull}, expDenormalRanges},
    {"PowerOfTen",
     ourPowerOfTen,
     {0x37b11e429d334232ull, 0xc47799fe86c1d362ull},
     powerOfTenDenormalRanges},
};

class GivesGlibcsResults : public testing::TestWithParam<DigestedFunction>
{
};
} // namespace

TEST_P (GivesGlibcsResults, ForEveryFloat)
{
    const auto& function = GetParam();

    EXPECT_EQ (ResultDigest::digestOf<juce::ScopedNoDenormals> (everyFloat, function.ours),
               function.glibc.everyFloatFlushed);
    EXPECT_EQ (ResultDigest::digestOf<ResultDigest::NoThreadGuard> (function.denormalRanges,
                                                                    function.ours),
               function.glibc.denormalRangesKept);
}

INSTANTIATE_TEST_SUITE_P (PortableMaths, GivesGlibcsResults, testing::ValuesIn (digestedFunctions));
