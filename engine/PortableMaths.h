#pragma once

#include <cstdint>
#include <cstring>

// Single-precision 2^x, e^x and 10^x that return the very bits of glibc 2.36's exp2f, expf and
// powf (10, x) on x86-64 (the library the engine's references were made with), with the same
// code on every platform, so that a build against another C library renders identical audio.
//
// The method, the table of 2^(i/32) and the polynomial coefficients come from glibc
// (sysdeps/ieee754/flt-32: e_exp2f.c, e_expf.c, e_powf.c and their data files): the result is
// worked out in double precision and rounded to float once. glibc's x86-64 build picks a variant
// compiled with fused multiply-adds on processors that have them. Here every step is a plain
// IEEE double operation (e^x forms one product exactly, as the fused build does in effect), and
// the tests check exhaustively that this gives the fused variant's bits, with and without
// denormals flushed. Double arithmetic must not carry excess precision (SSE2, never x87). The
// results came out the same with gcc and clang, and with fused multiply-adds allowed
// (-march=native -ffp-contract=fast), but the build keeps -ffp-contract=off.
namespace PortableMaths
{
// 2^x as exp2f: every float, infinities and not-a-numbers included.
inline float exp2 (float x) noexcept;

// e^x as expf: every float.
float exp (float x) noexcept;

// 10^x as powf (10, x): every float.
float powerOfTen (float x) noexcept;

namespace Detail
{
inline std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

inline std::uint64_t bitsOf (double value) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

inline double doubleFromBits (std::uint64_t bits) noexcept
{
    double value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

constexpr int tableBits = 5;
constexpr int tableSize = 1 << tableBits;

// Bit patterns of 2^(i/32), each less i << 47, so that adding k << 47 to entry k % 32 gives
// 2^(k/32) for any whole k with |k| < 150 * 32 (glibc's __exp2f_data.tab).
inline constexpr std::uint64_t powersOfTwoOver32[tableSize]{
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540};

// 2^r ~= 1 + c1 r + c2 r^2 + c3 r^3 for |r| <= 1/64 (glibc's __exp2f_data.poly).
constexpr double cubicTerm = 0x1.c6af84b912394p-5;
constexpr double quadraticTerm = 0x1.ebfce50fac4f3p-3;
constexpr double linearTerm = 0x1.62e42ff0c52d6p-1;

// Added to a double of magnitude below 2^46, it leaves the nearest multiple of 1/32 (ties to
// even) in the low bits of the sum's bit pattern: 32 times that multiple, as a whole number.
constexpr double roundingShift = 0x1.8p+52 / tableSize;

inline double cubic (double r, double c3, double c2, double c1) noexcept
{
    const auto upper = c3 * r + c2;
    const auto lower = c1 * r + 1.0;
    return upper * (r * r) + lower;
}

// 2^(k/32), k taken from the low bits of a shifted sum's bit pattern.
inline double powerOfTwoOver32 (std::uint64_t k) noexcept
{
    return doubleFromBits (powersOfTwoOver32[k % tableSize] + (k << (52 - tableBits)));
}

// 2^x for -150 < x < 128, rounded once to float.
inline float powerOfTwo (double x) noexcept
{
    const auto shifted = x + roundingShift;
    const auto nearestMultiple = shifted - roundingShift;
    const auto r = x - nearestMultiple;

    return static_cast<float> (cubic (r, cubicTerm, quadraticTerm, linearTerm) *
                               powerOfTwoOver32 (bitsOf (shifted)));
}

// Bits 20 to 30 of a float: its exponent and the top three bits of its fraction.
inline std::uint32_t exponentAndTopOfFraction (float x) noexcept
{
    return (bitsOf (x) >> 20) & 0x7ff;
}

float exp2OfLargeMagnitude (float x) noexcept;
} // namespace Detail

inline float exp2 (float x) noexcept
{
    // |x| >= 128 and not-a-numbers, set aside by glibc's own test.
    if (Detail::exponentAndTopOfFraction (x) >= 0x430)
        return Detail::exp2OfLargeMagnitude (x);

    return Detail::powerOfTwo (static_cast<double> (x));
}
} // namespace PortableMaths
