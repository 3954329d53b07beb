#pragma once

#include "EnvelopeShaper.h"
#include "EnvelopeShaper2.h"
#include "FollowerPairs.h"

// The per-sample arithmetic of one block, on plain float arrays: both followers stepped over the
// rectified mono detection signal, the exponent D = max (F - S × speed gain, 0) × punch gain,
// the factor 2^D, and the gain law x ← ((2^D x - x) × 2 + x) × output gain with its guard
// against results that are not finite.
//
// One interface, two paths that give the same bits for every input: PortablePath in plain C++,
// and Sse2Path, which steps the two followers in two lanes of one register and applies the gain
// law to four samples at a time. BlockShapingLaw is the one the processor uses.
template <typename Path> class ShapingLaw
{
public:
    // Steps the followers over the detection signal, |x| of one channel or |(second + first)
    // × 0.5| of two (second is nullptr for one), and writes each sample's factor 2^D.
    static void computeFactors (const float* first, const float* second, int numSamples,
                                EnvelopeShaper& fastEnvelope, EnvelopeShaper2& slowEnvelope,
                                float speedGain, float punchGain, float* factors);

    // The gain law and the output gain on one channel, in place.
    static void applyFactors (float* samples, const float* factors, int numSamples,
                              float outputGain);
};

struct PortablePath
{
    using FollowerPair = AudioDevEffect::PortablePair;

    // 0 > x ? 0 : x: only values below 0 are replaced; -0 and a not-a-number pass.
    static float raisedToZero (float x) { return x < 0.0f ? 0.0f : x; }

    // The gain law on whole groups of samples at the start of a channel; returns how many
    // samples it did. This path does them all one at a time.
    static int applyFactorsInGroups (float*, const float*, int, float) { return 0; }
};

#if OSTREL_HAS_SSE2
struct Sse2Path
{
    using FollowerPair = AudioDevEffect::Sse2Pair;

    static float raisedToZero (float x)
    {
        return _mm_cvtss_f32 (_mm_max_ss (_mm_setzero_ps(), _mm_set_ss (x)));
    }

    static int applyFactorsInGroups (float* samples, const float* factors, int numSamples,
                                     float outputGain);
};

using BlockShapingLaw = ShapingLaw<Sse2Path>;
#else
using BlockShapingLaw = ShapingLaw<PortablePath>;
#endif
