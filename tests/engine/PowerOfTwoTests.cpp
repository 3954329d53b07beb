#include "BitSweep.h"
#include "FloatBits.h"
#include "PortableMaths.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

#if defined(__GLIBC__)
namespace
{
// Called through a pointer, so that no compiler can turn powf (2, x) into a call of exp2f
// (or anything else) and the library's own powf is what gets compared.
float (*volatile libraryPowf) (float, float) = powf;

// The exponents that can occur: any float from +0 up to +infinity and every not-a-number of
// that sign, -0 (a tiny negative difference flushed to zero) and the not-a-numbers with the
// sign bit set (the one that an invalid operation produces on x86 among them).
const std::vector<ResultDigest::BitRange> possibleExponents{
    {0x00000000u, 0x80000000u}, {0x80000000u, 0x80000001u}, {0xff800001u, 0x100000000u}};
} // namespace

// The engine raises 2 to the exponent D with PortableMaths::exp2, the gain law is written with
// powf (2, D): where the C library is glibc, both must give the same bits for every exponent that
// can occur, about 2^31 of them, spread over the hardware threads, each in the thread's own float
// mode, which the denormal guard sets as the block does around its powers. (Elsewhere the
// PortableMaths tests compare with glibc's recorded results.)
TEST (PowerOfTwo, Exp2MatchesPowfForEveryPossibleExponent)
{
    const auto power = libraryPowf;

    const auto mismatches = BitSweep::compare<juce::ScopedNoDenormals> (
        possibleExponents, [] (float exponent) { return PortableMaths::exp2 (exponent); },
        [power] (float exponent) { return power (2.0f, exponent); });

    EXPECT_EQ (mismatches.numMismatches, 0u)
        << "first at exponent " << fromBits (mismatches.firstMismatch) << " (bits 0x" << std::hex
        << mismatches.firstMismatch << ")";
}
#endif
