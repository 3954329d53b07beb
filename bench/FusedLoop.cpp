/*
 * Computes the per-sample transient shaping on plain float arrays. setSettings converts
 * percentages and decibels into gains and follower coefficients once. process then runs both
 * envelope followers across each block, and the envelopes carry over from one call to the next.
 */
#include "FusedLoop.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace
{
float gainFromDecibels (float decibels)
{
    return juce::Decibels::decibelsToGain (decibels);
}

// The followers' coefficient law at their fixed rate of 44100 Hz.
float coefficientFor (float milliseconds)
{
    // Zero or less gives a coefficient of 1, so the fast follower's attack jumps straight to the
    // input.
    if (milliseconds <= 0.0f)
        return 1.0f;

    // For 50 ms: 0.05 * 44100 = 2205 samples, and 1 - exp(-1 / 2205) ≈ 0.000453 per sample.
    return 1.0f - std::exp (-1.0f / ((milliseconds * 0.001f) * 44100.0f));
}

void follow (float& envelope, float input, float attack, float release)
{
    if (input > envelope)
        envelope = envelope + (input - envelope) * attack;
    else if (envelope >= input)
        envelope = envelope + (input - envelope) * release;
}
} // namespace

void FusedLoop::setSettings (const Settings& settings)
{
    inputGain = gainFromDecibels (settings.input);
    outputGain = gainFromDecibels (settings.output);
    // At speed 50, speedGain is 3 dB (about 1.413); at punch 50, punchGain is 8 dB (about 2.512).
    speedGain = gainFromDecibels ((settings.speed / 100.0f) * 6.0f);
    punchGain = gainFromDecibels ((settings.punch / 100.0f) * 16.0f);

    fastAttack = coefficientFor (0.0f);
    fastRelease = coefficientFor (settings.release);
    slowAttack = coefficientFor (20.0f);
    slowRelease = coefficientFor (settings.release);
}

void FusedLoop::process (float* const* channels, int numChannels, int numSamples)
{
    juce::ScopedNoDenormals noDenormals;

    auto* left = channels[0];
    auto* right = numChannels > 1 ? channels[1] : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x0 = left[i] * inputGain;
        const auto x1 = right != nullptr ? right[i] * inputGain : 0.0f;
        const auto detection = right != nullptr ? std::abs ((x1 + x0) * 0.5f) : std::abs (x0);

        follow (fastEnvelope, detection, fastAttack, fastRelease);
        follow (slowEnvelope, detection, slowAttack, slowRelease);

        auto difference = fastEnvelope - slowEnvelope * speedGain;

        // Clamped at zero, a difference of 0 gives a factor of 1, so the sample passes with only
        // the input and output gains applied.
        if (difference < 0.0f)
            difference = 0.0f;

        const auto factor = std::pow (2.0f, difference * punchGain);

        // Equal to x0 * (2 * factor - 1) * outputGain.
        left[i] = ((factor * x0 - x0) * 2.0f + x0) * outputGain;

        if (right != nullptr)
            right[i] = ((factor * x1 - x1) * 2.0f + x1) * outputGain;
    }
}
