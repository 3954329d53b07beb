#pragma once

#include "AudioDevEffect.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define OSTREL_HAS_SSE2 1
#include <emmintrin.h>
#else
#define OSTREL_HAS_SSE2 0
#endif

// Two followers stepped side by side through a block, both fed the same input, with their
// envelopes held in locals (so that they can stay in registers) until commit() hands them back.
// For every input but a not-a-number, a step gives exactly what processSample gives each
// follower, with the same operations in the same order, but it chooses between attack and
// release by a select instead of a branch: on noisy material the direction changes unpredictably
// from one sample to the next. A not-a-number input leaves the pair's envelopes meaningless: a
// caller that may meet one checks for it and then does not commit.
class AudioDevEffect::PortablePair
{
public:
    PortablePair (AudioDevEffect& firstToStep, AudioDevEffect& secondToStep) noexcept
        : followers{&firstToStep, &secondToStep}
        , envelopes{firstToStep.envelope, secondToStep.envelope}
        , attacks{firstToStep.attackCoeff, secondToStep.attackCoeff}
        , releases{firstToStep.releaseCoeff, secondToStep.releaseCoeff}
    {
    }

    void step (float input) noexcept
    {
        for (int i = 0; i < 2; ++i)
        {
            const auto distance = input - envelopes[i];
            const auto coefficient = envelopes[i] < input ? attacks[i] : releases[i];
            envelopes[i] = envelopes[i] + distance * coefficient;
        }
    }

    float first() const noexcept { return envelopes[0]; }
    float second() const noexcept { return envelopes[1]; }

    void commit() const noexcept
    {
        followers[0]->envelope = envelopes[0];
        followers[1]->envelope = envelopes[1];
    }

private:
    AudioDevEffect* followers[2];
    float envelopes[2], attacks[2], releases[2];
};

#if OSTREL_HAS_SSE2
// The same pair in the two low lanes of one SSE2 register; the two upper lanes stay at 0.
class AudioDevEffect::Sse2Pair
{
public:
    Sse2Pair (AudioDevEffect& firstToStep, AudioDevEffect& secondToStep) noexcept
        : firstFollower (firstToStep)
        , secondFollower (secondToStep)
        , envelopes (_mm_setr_ps (firstToStep.envelope, secondToStep.envelope, 0.0f, 0.0f))
        , attacks (_mm_setr_ps (firstToStep.attackCoeff, secondToStep.attackCoeff, 0.0f, 0.0f))
        , releases (_mm_setr_ps (firstToStep.releaseCoeff, secondToStep.releaseCoeff, 0.0f, 0.0f))
    {
    }

    void step (float input) noexcept
    {
        // Both products are formed and the direction picks one, so that the comparison runs
        // alongside the arithmetic rather than ahead of it.
        const auto x = _mm_set1_ps (input);
        const auto rising = _mm_cmplt_ps (envelopes, x);
        const auto distance = _mm_sub_ps (x, envelopes);
        const auto change = _mm_or_ps (_mm_and_ps (rising, _mm_mul_ps (distance, attacks)),
                                       _mm_andnot_ps (rising, _mm_mul_ps (distance, releases)));

        envelopes = _mm_add_ps (envelopes, change);
    }

    float first() const noexcept { return _mm_cvtss_f32 (envelopes); }

    float second() const noexcept
    {
        return _mm_cvtss_f32 (_mm_shuffle_ps (envelopes, envelopes, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    void commit() const noexcept
    {
        firstFollower.envelope = first();
        secondFollower.envelope = second();
    }

private:
    AudioDevEffect& firstFollower;
    AudioDevEffect& secondFollower;
    __m128 envelopes, attacks, releases;
};
#endif
