/*
 * Keeps the attack and release coefficients in step with the sample rate and the two times: each
 * setter stores its value and recomputes both coefficients.
 */
#include "AudioDevEffect.h"

#include "PortableMaths.h"

void AudioDevEffect::setSampleRate (float newSampleRate)
{
    sampleRate = newSampleRate;
    updateCoefficients();
}

void AudioDevEffect::setAttack (float milliseconds)
{
    attackMs = milliseconds;
    updateCoefficients();
}

void AudioDevEffect::setRelease (float milliseconds)
{
    releaseMs = milliseconds;
    updateCoefficients();
}

void AudioDevEffect::updateCoefficients()
{
    attackCoeff = coefficientFor (attackMs, sampleRate);
    releaseCoeff = coefficientFor (releaseMs, sampleRate);
}

// A time of n samples gives 1 − e^(−1/n). For 20 ms at 44100 Hz, n = 882 and the coefficient is
// about 0.00113. A time or rate of zero or less gives 1, so the envelope jumps straight to the
// input.
float AudioDevEffect::coefficientFor (float milliseconds, float rate)
{
    if (milliseconds <= 0.0f || rate <= 0.0f)
        return 1.0f;

    const auto samples = (milliseconds * 0.001f) * rate;
    // The C library's expf, as glibc computes it, on every platform.
    return 1.0f - PortableMaths::exp (-1.0f / samples);
}
