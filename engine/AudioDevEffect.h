#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define OSTREL_USE_SSE2 1
#include <emmintrin.h>
#else
#define OSTREL_USE_SSE2 0
#endif

// One-pole envelope follower with separate attack and release times, stepped one sample at a
// time. Both follower classes share this body; they exist as distinct types so that the fast
// and the slow follower can never be mixed up.
class AudioDevEffect
{
public:
    virtual void setSampleRate (float newSampleRate);
    virtual void processSample (float& sample);

    void setAttack (float milliseconds);
    void setRelease (float milliseconds);
    void updateCoefficients();

    float getEnvelope() const noexcept { return envelope; }
    float getAttackCoefficient() const noexcept { return attackCoeff; }
    float getReleaseCoefficient() const noexcept { return releaseCoeff; }

    class PairStepper;

protected:
    // Followers live by value inside the processor and are never deleted through this base.
    ~AudioDevEffect() = default;

private:
    static float coefficientFor (float milliseconds, float rate);

    float envelope = 0.0f;
    float sampleRate = 44100.0f;
    float attackMs = 0.0f;
    float releaseMs = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
};

// Steps two followers side by side through a block, both fed the same input, with their
// envelopes held in locals (so that they can stay in registers, with SSE2 as two lanes of one
// register) until commit() hands them back. For every input but a not-a-number, a step gives
// exactly what processSample gives each follower, with the same operations in the same order,
// but it chooses between attack and release by a select instead of a branch: on noisy material
// the direction changes unpredictably from one sample to the next. A not-a-number input leaves
// the stepper's envelopes meaningless: a caller that may meet one checks for it and then does
// not commit.
class AudioDevEffect::PairStepper
{
public:
    PairStepper (AudioDevEffect& firstToStep, AudioDevEffect& secondToStep) noexcept;

    void step (float input) noexcept;
    float first() const noexcept;
    float second() const noexcept;
    void commit() const noexcept;

private:
    AudioDevEffect& firstFollower;
    AudioDevEffect& secondFollower;

#if OSTREL_USE_SSE2
    __m128 envelopes, attacks, releases;
#else
    float envelopes[2], attacks[2], releases[2];
#endif
};

#if OSTREL_USE_SSE2
inline AudioDevEffect::PairStepper::PairStepper (AudioDevEffect& firstToStep,
                                                 AudioDevEffect& secondToStep) noexcept
    : firstFollower (firstToStep)
    , secondFollower (secondToStep)
    , envelopes (_mm_setr_ps (firstToStep.envelope, secondToStep.envelope, 0.0f, 0.0f))
    , attacks (_mm_setr_ps (firstToStep.attackCoeff, secondToStep.attackCoeff, 0.0f, 0.0f))
    , releases (_mm_setr_ps (firstToStep.releaseCoeff, secondToStep.releaseCoeff, 0.0f, 0.0f))
{
}

inline void AudioDevEffect::PairStepper::step (float input) noexcept
{
    // Both products are formed and the direction picks one, so that the comparison runs
    // alongside the arithmetic rather than ahead of it. The two unused lanes stay at 0.
    const auto x = _mm_set1_ps (input);
    const auto rising = _mm_cmplt_ps (envelopes, x);
    const auto distance = _mm_sub_ps (x, envelopes);
    const auto change = _mm_or_ps (_mm_and_ps (rising, _mm_mul_ps (distance, attacks)),
                                   _mm_andnot_ps (rising, _mm_mul_ps (distance, releases)));

    envelopes = _mm_add_ps (envelopes, change);
}

inline float AudioDevEffect::PairStepper::first() const noexcept
{
    return _mm_cvtss_f32 (envelopes);
}

inline float AudioDevEffect::PairStepper::second() const noexcept
{
    return _mm_cvtss_f32 (_mm_shuffle_ps (envelopes, envelopes, _MM_SHUFFLE (1, 1, 1, 1)));
}
#else
inline AudioDevEffect::PairStepper::PairStepper (AudioDevEffect& firstToStep,
                                                 AudioDevEffect& secondToStep) noexcept
    : firstFollower (firstToStep)
    , secondFollower (secondToStep)
    , envelopes{firstToStep.envelope, secondToStep.envelope}
    , attacks{firstToStep.attackCoeff, secondToStep.attackCoeff}
    , releases{firstToStep.releaseCoeff, secondToStep.releaseCoeff}
{
}

inline void AudioDevEffect::PairStepper::step (float input) noexcept
{
    for (int i = 0; i < 2; ++i)
    {
        auto& envelope = envelopes[i];

        if (input > envelope)
            envelope = envelope + (input - envelope) * attacks[i];
        else
            envelope = envelope + (input - envelope) * releases[i];
    }
}

inline float AudioDevEffect::PairStepper::first() const noexcept
{
    return envelopes[0];
}

inline float AudioDevEffect::PairStepper::second() const noexcept
{
    return envelopes[1];
}
#endif

inline void AudioDevEffect::PairStepper::commit() const noexcept
{
    firstFollower.envelope = first();
    secondFollower.envelope = second();
}

inline void AudioDevEffect::processSample (float& sample)
{
    const auto input = sample;

    if (input > envelope)
        envelope = envelope + (input - envelope) * attackCoeff;
    else if (envelope >= input)
        envelope = envelope + (input - envelope) * releaseCoeff;

    // A not-a-number input (or envelope) takes neither branch: the envelope stays as it was.
    sample = envelope;
}
