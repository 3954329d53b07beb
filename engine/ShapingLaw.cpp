#include "ShapingLaw.h"

#include "PortableMaths.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
// A detection value is |x| or not-a-number; an infinite one (from infinite input, or a sum that
// overflows) becomes not-a-number too, which leaves both envelopes as they are.
float withoutInfinity (float detection)
{
    return detection <= FLT_MAX ? detection : std::numeric_limits<float>::quiet_NaN();
}

// Nothing bounds the exponent or the sample from above, and a loud sample under a high input
// gain becomes infinite. Results that overflow are held at the largest float of their sign. The
// law's gain is positive, so that sign is the sample's: an infinite sample, for which the
// arithmetic gives infinity minus infinity, comes out as the largest float of its own sign,
// while 0 × infinity (a silent sample under an overflowing factor) stays silent.
float keepFinite (float shaped, float dry)
{
    if (std::isnan (shaped))
        return std::isinf (dry) ? std::copysign (FLT_MAX, dry) : 0.0f;

    return std::min (std::max (shaped, -FLT_MAX), FLT_MAX);
}

// The gain law on one sample, 2^(D+1) - 1 written as (2^D x - x) 2 + x, then the output gain.
float shapeSample (float dry, float factor, float outputGain)
{
    const auto wet = (factor * dry - dry) * 2.0f;
    return keepFinite ((wet + dry) * outputGain, dry);
}

bool isZero (float x)
{
    return x >= 0.0f && x <= 0.0f;
}

// 2^D in place, with the same bits on every platform: PortableMaths::exp2 gives glibc's exp2f,
// which gives the very bits of powf (2, D) for every D the block can produce (any float from +0
// up, +infinity and not-a-number; the engine tests check all of them), in a fraction of the
// time. 2^±0 is exactly 1: stretches where D is 0 need no call at all.
void raiseTwoToExponents (float* values, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto exponent = values[i];
        values[i] = isZero (exponent) ? 1.0f : PortableMaths::exp2 (exponent);
    }
}

template <typename Path>
float exponentFor (float fastValue, float slowValue, float speedGain, float punchGain)
{
    return Path::raisedToZero (fastValue - slowValue * speedGain) * punchGain;
}

// D of every sample, from the detection signal that detect (i) gives for sample i, with the
// envelopes kept in registers for the whole block. A block whose detection signal is not finite
// somewhere (only non-finite input or an overflowing sum gives that) keeps nothing and returns
// false.
template <typename Path, typename Detect>
bool followInRegisters (Detect detect, EnvelopeShaper& fastEnvelope, EnvelopeShaper2& slowEnvelope,
                        float* exponents, int numSamples, float speedGain, float punchGain)
{
    typename Path::FollowerPair envelopes (fastEnvelope, slowEnvelope);
    bool sawNonFinite = false;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto detection = detect (i);
        sawNonFinite |= !(detection <= FLT_MAX);
        envelopes.step (detection);
        exponents[i] =
            exponentFor<Path> (envelopes.first(), envelopes.second(), speedGain, punchGain);
    }

    if (sawNonFinite)
        return false;

    envelopes.commit();
    return true;
}

// The same with the followers' own step, which leaves an envelope as it is for a not-a-number:
// after a detection value that is not finite, the output is back to normal at the next sample.
template <typename Path, typename Detect>
void followSampleBySample (Detect detect, EnvelopeShaper& fastEnvelope,
                           EnvelopeShaper2& slowEnvelope, float* exponents, int numSamples,
                           float speedGain, float punchGain)
{
    for (int i = 0; i < numSamples; ++i)
    {
        auto fastValue = withoutInfinity (detect (i));
        auto slowValue = fastValue;
        fastEnvelope.processSample (fastValue);
        slowEnvelope.processSample (slowValue);
        exponents[i] = exponentFor<Path> (fastValue, slowValue, speedGain, punchGain);
    }
}

template <typename Path, typename Detect>
void follow (Detect detect, EnvelopeShaper& fastEnvelope, EnvelopeShaper2& slowEnvelope,
             float* exponents, int numSamples, float speedGain, float punchGain)
{
    if (!followInRegisters<Path> (detect, fastEnvelope, slowEnvelope, exponents, numSamples,
                                  speedGain, punchGain))
        followSampleBySample<Path> (detect, fastEnvelope, slowEnvelope, exponents, numSamples,
                                    speedGain, punchGain);
}
} // namespace

template <typename Path>
void ShapingLaw<Path>::computeFactors (const float* first, const float* second, int numSamples,
                                       EnvelopeShaper& fastEnvelope, EnvelopeShaper2& slowEnvelope,
                                       float speedGain, float punchGain, float* factors)
{
    if (second != nullptr)
        follow<Path> ([first, second] (int i) { return std::abs ((second[i] + first[i]) * 0.5f); },
                      fastEnvelope, slowEnvelope, factors, numSamples, speedGain, punchGain);
    else
        follow<Path> ([first] (int i) { return std::abs (first[i]); }, fastEnvelope, slowEnvelope,
                      factors, numSamples, speedGain, punchGain);

    raiseTwoToExponents (factors, numSamples);
}

template <typename Path>
void ShapingLaw<Path>::applyFactors (float* samples, const float* factors, int numSamples,
                                     float outputGain)
{
    for (auto i = Path::applyFactorsInGroups (samples, factors, numSamples, outputGain);
         i < numSamples; ++i)
        samples[i] = shapeSample (samples[i], factors[i], outputGain);
}

template class ShapingLaw<PortablePath>;

#if OSTREL_HAS_SSE2
// shapeSample on four samples at once: the same operations in the same order, lane by lane.
int Sse2Path::applyFactorsInGroups (float* samples, const float* factors, int numSamples,
                                    float outputGain)
{
    const auto gain = _mm_set1_ps (outputGain);
    const auto signBit = _mm_set1_ps (-0.0f);
    const auto largest = _mm_set1_ps (FLT_MAX);
    const auto infinity = _mm_set1_ps (std::numeric_limits<float>::infinity());
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto dry = _mm_loadu_ps (samples + i);
        const auto wet = _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (_mm_loadu_ps (factors + i), dry), dry),
                                     _mm_set1_ps (2.0f));
        const auto shaped = _mm_mul_ps (_mm_add_ps (wet, dry), gain);

        // keepFinite, lane by lane: max and min pass their second operand for a not-a-number,
        // whose lanes then take the largest float with the sign of an infinite sample, or 0.
        const auto limited =
            _mm_min_ps (_mm_max_ps (shaped, _mm_xor_ps (largest, signBit)), largest);
        const auto dryIsInfinite = _mm_cmpeq_ps (_mm_andnot_ps (signBit, dry), infinity);
        const auto held =
            _mm_and_ps (dryIsInfinite, _mm_or_ps (_mm_and_ps (signBit, dry), largest));
        const auto ordered = _mm_cmpord_ps (shaped, shaped);
        _mm_storeu_ps (samples + i,
                       _mm_or_ps (_mm_and_ps (ordered, limited), _mm_andnot_ps (ordered, held)));
    }

    return i;
}

template class ShapingLaw<Sse2Path>;
#endif
