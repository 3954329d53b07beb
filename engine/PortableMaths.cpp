#include "PortableMaths.h"

#include <cfloat>
#include <limits>

static_assert (FLT_EVAL_METHOD == 0, "PortableMaths needs double arithmetic without excess "
                                     "precision (SSE2 rather than x87)");

namespace PortableMaths
{
namespace
{
using Detail::bitsOf;

constexpr std::uint32_t negativeInfinityBits = 0xff800000;
constexpr std::uint32_t infinityExponentAndTop = 0x7f8;

float infinity() noexcept
{
    return std::numeric_limits<float>::infinity();
}

// Where the true result lies between 2^-150 and the smallest denormal, glibc returns
// 0x1.4p-75f squared. The product is formed at run time, as there, so that it is the smallest
// denormal normally and 0 on a thread that flushes denormals to zero.
float smallestDenormalOrZero() noexcept
{
    volatile float tiny = 0x1.4p-75f;
    return tiny * tiny;
}

//==============================================================================
// e^x = 2^(k/32) * 2^(r/32) with k the whole number nearest to x * 32 / ln 2. glibc's fused build
// rounds x * 32 / ln 2 only once, in the sum that finds k and again in the difference that
// leaves r; both are reproduced here from the exact product. (glibc's build without fused
// multiply-adds rounds the product first, and differs from the fused one for two floats,
// 0x1.04845ep+5 and -0x1.f8cbb2p+5, both far outside the follower's arguments.)
constexpr double thirtyTwoOverLn2 = 0x1.71547652b82fep+0 * Detail::tableSize;

// Split so that each half times any float is exact (Veltkamp: 26 significant bits each).
constexpr double splitFactor = 0x1p27 + 1.0;
constexpr double thirtyTwoOverLn2High =
    splitFactor * thirtyTwoOverLn2 - (splitFactor * thirtyTwoOverLn2 - thirtyTwoOverLn2);
constexpr double thirtyTwoOverLn2Low = thirtyTwoOverLn2 - thirtyTwoOverLn2High;

constexpr double wholeNumberShift = 0x1.8p+52;

struct ExactProduct
{
    double rounded, error;
};

// x * 32 / ln 2 as a rounded double plus the exact rounding error (Dekker's product).
ExactProduct scaleExactly (float x) noexcept
{
    const auto value = static_cast<double> (x);
    const auto rounded = thirtyTwoOverLn2 * value;
    const auto error = (thirtyTwoOverLn2High * value - rounded) + thirtyTwoOverLn2Low * value;
    return {rounded, error};
}

// The whole number nearest to rounded + error, ties to even, as one fused rounding gives it.
// Rounding `rounded` alone can only be wrong when it lies exactly halfway; the distance is never
// more than a half, so reaching a half means lying on it.
double nearestWholeNumber (ExactProduct product) noexcept
{
    const auto nearest = (product.rounded + wholeNumberShift) - wholeNumberShift;
    const auto distance = product.rounded - nearest;

    if (distance >= 0.5 && product.error > 0.0)
        return nearest + 1.0;

    if (distance <= -0.5 && product.error < 0.0)
        return nearest - 1.0;

    return nearest;
}

// 2^(r/32) ~= 1 + c1 r + c2 r^2 + c3 r^3 for |r| <= 1/2: the exp2 terms scaled by 1/32 per power.
constexpr double scaledCubicTerm = Detail::cubicTerm / 32.0 / 32.0 / 32.0;
constexpr double scaledQuadraticTerm = Detail::quadraticTerm / 32.0 / 32.0;
constexpr double scaledLinearTerm = Detail::linearTerm / 32.0;

//==============================================================================
// log2 (10) as glibc's powf works it out for x = 10 (its log2 table entry for 10 / 8 and its
// quintic): a few units in the last place away from the true log2 (10), and those units show
// in its results, so it is this value that is used.
constexpr double glibcLog2OfTen = 0x1.a934f0979b22dp+1;

// Products above this give infinity (glibc: |10^x| > 0x1.ffffffp127). glibc's other test near
// the top only matters when rounding away from zero; code here always rounds to nearest.
constexpr double largestFiniteExponent = 0x1.fffffffd1d571p+6;
} // namespace

//==============================================================================
float Detail::exp2OfLargeMagnitude (float x) noexcept
{
    if (bitsOf (x) == negativeInfinityBits)
        return 0.0f;

    if (exponentAndTopOfFraction (x) >= infinityExponentAndTop)
        return x + x;

    if (x > 0.0f)
        return infinity();

    if (x <= -150.0f)
        return 0.0f;

    if (x < -149.0f)
        return smallestDenormalOrZero();

    return powerOfTwo (static_cast<double> (x));
}

float exp (float x) noexcept
{
    // |x| >= 88 and not-a-numbers
    if (Detail::exponentAndTopOfFraction (x) >= 0x42b)
    {
        if (bitsOf (x) == negativeInfinityBits)
            return 0.0f;

        if (Detail::exponentAndTopOfFraction (x) >= infinityExponentAndTop)
            return x + x;

        if (x > 0x1.62e42ep6f) // ln (2^128)
            return infinity();

        if (x < -0x1.9fe368p6f) // ln (2^-150)
            return 0.0f;

        if (x < -0x1.9d1d9ep6f) // ln (2^-149)
            return smallestDenormalOrZero();
    }

    const auto product = scaleExactly (x);
    const auto k = nearestWholeNumber (product);
    const auto r = (product.rounded - k) + product.error;

    const auto polynomial =
        Detail::cubic (r, scaledCubicTerm, scaledQuadraticTerm, scaledLinearTerm);
    const auto scale = Detail::powerOfTwoOver32 (bitsOf (k + wholeNumberShift));
    return static_cast<float> (polynomial * scale);
}

float powerOfTen (float x) noexcept
{
    const auto magnitudeBits = bitsOf (x) & 0x7fffffffu;

    if (magnitudeBits == 0)
        return 1.0f;

    if (magnitudeBits >= 0x7f800000u)
    {
        if (magnitudeBits > 0x7f800000u)
            return 10.0f + x;

        return x > 0.0f ? infinity() : 0.0f;
    }

    const auto exponent = static_cast<double> (x) * glibcLog2OfTen;

    if (exponent >= 126.0 || exponent <= -126.0)
    {
        if (exponent > largestFiniteExponent)
            return infinity();

        if (exponent <= -150.0)
            return 0.0f;

        if (exponent < -149.0)
            return smallestDenormalOrZero();
    }

    return Detail::powerOfTwo (exponent);
}
} // namespace PortableMaths
