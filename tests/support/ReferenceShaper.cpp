/*
 * Runs the reference shaper's block algorithm one step at a time. The input gain is applied first.
 * A detection signal is then made from the absolute value of the first two channels' mean. The
 * fast follower's level minus the boosted slow follower's level, floored at 0, is scaled by punch
 * into D. Each sample x becomes x + 2(2^D - 1)x, and the output gain comes last. Each parameter's
 * getNextValue advances its smoother one step per call. Release is read twice, so the two
 * followers get successive release values.
 */
#include "ReferenceShaper.h"

#include "PortableMaths.h"

#include <cmath>

namespace
{
// The law is written with the C library's powf. The engine reproduces glibc's results on every
// platform; where the C library is another, glibc's results stand in for its own.
#if defined(__GLIBC__)
float toGain (float decibels)
{
    return juce::Decibels::decibelsToGain (decibels);
}

float powerOfTwo (float exponent)
{
    return powf (2.0f, exponent);
}
#else
float toGain (float decibels)
{
    // This matches decibelsToGain's default floor: at or below -100 dB the gain is 0.
    return decibels > -100.0f ? PortableMaths::powerOfTen (decibels * 0.05f) : 0.0f;
}

float powerOfTwo (float exponent)
{
    return PortableMaths::exp2 (exponent);
}
#endif
} // namespace

void ReferenceShaper::prepare (double sampleRate)
{
    const auto rate = static_cast<float> (sampleRate);

    // A rate of zero or less returns before anything is reset.
    if (rate <= 0.0f)
        return;

    // Setting the targets before reset makes reset jump each smoother straight to these defaults
    // with no ramp. At 48000 Hz the 1 ms ramp later takes 48 steps.
    punch.setTargetValue (0.0f);
    speed.setTargetValue (0.0f);
    release.setTargetValue (5.0f);
    input.setTargetValue (0.0f);
    output.setTargetValue (0.0f);

    for (auto* value : {&punch, &speed, &release, &input, &output})
        value->reset (static_cast<double> (rate), static_cast<double> (0.001f));
}

void ReferenceShaper::setTargets (const Settings& settings)
{
    punch.setTargetValue (settings.punch);
    speed.setTargetValue (settings.speed);
    release.setTargetValue (settings.release);
    input.setTargetValue (settings.input);
    output.setTargetValue (settings.output);
}

void ReferenceShaper::process (juce::AudioBuffer<float>& b, int numInputs, int numOutputs)
{
    const auto n = b.getNumSamples();

    b.applyGain (toGain (input.getNextValue()));
    // This is set after the input gain, so that gain runs in the caller's denormal mode and every
    // step after it runs with denormals flushed.
    juce::ScopedNoDenormals noDenormals;

    for (int ch = numInputs; ch < numOutputs; ++ch)
        b.clear (ch, 0, n);

    // The scratch buffers are resized only when the block's shape changes.
    if (dryBuffer.getNumChannels() != numInputs || dryBuffer.getNumSamples() != n)
        dryBuffer.setSize (numInputs, n, false, false, false);
    if (wetBuffer.getNumChannels() != numInputs || wetBuffer.getNumSamples() != n)
        wetBuffer.setSize (numInputs, n, false, false, false);

    detectionBuffer.makeCopyOf (b);

    slowEnvelope.setAttack (20.0f);
    slowEnvelope.setRelease (release.getNextValue());
    fastEnvelope.setAttack (0.0f);
    fastEnvelope.setRelease (release.getNextValue());

    auto* m = detectionBuffer.getWritePointer (0);

    // With two or more inputs, channel 0 becomes the mean of channels 0 and 1, and any further
    // channels are ignored. With one input, channel 0 is used as it is.
    if (numInputs > 1)
        for (int i = 0; i < n; ++i)
            m[i] = (b.getReadPointer (1)[i] + m[i]) * 0.5f;

    for (int i = 0; i < n; ++i)
        m[i] = std::abs (m[i]);

    // This keeps channel 0's contents and drops the others, leaving a single detection channel.
    detectionBuffer.setSize (1, n, true, true, true);
    slowEnvelopeBuffer.makeCopyOf (detectionBuffer);

    m = detectionBuffer.getWritePointer (0);
    auto* s = slowEnvelopeBuffer.getWritePointer (0);

    for (int i = 0; i < n; ++i)
    {
        fastEnvelope.processSample (m[i]);
        slowEnvelope.processSample (s[i]);
    }

    // Speed from 0 to 100 raises the slow envelope by 0 to 6 dB; for example, speed 50 gives 3 dB,
    // a gain of about 1.41.
    slowEnvelopeBuffer.applyGain (toGain ((speed.getNextValue() / 100.0f) * 6.0f));

    for (int i = 0; i < n; ++i)
    {
        m[i] = m[i] - s[i];

        // Where the raised slow envelope is above the fast one, D is 0.
        if (m[i] < 0.0f)
            m[i] = 0.0f;
    }

    // Punch from 0 to 100 maps to 0 to 16 dB; punch 100 scales D by about 6.31.
    detectionBuffer.applyGain (toGain ((punch.getNextValue() / 100.0f) * 16.0f));

    for (int c = 0; c < numInputs; ++c)
    {
        const auto* x = b.getReadPointer (c);
        auto* wet = wetBuffer.getWritePointer (c);
        auto* dry = dryBuffer.getWritePointer (c);

        for (int i = 0; i < n; ++i)
        {
            // With D = 0 the wet part is 0 and the output is x. With D = 1 the wet part is 2x and
            // the output is 3x.
            wet[i] = (powerOfTwo (m[i]) * x[i] - x[i]) * 2.0f;
            dry[i] = x[i];
        }
    }

    for (int c = 0; c < numInputs; ++c)
    {
        auto* out = b.getWritePointer (c);

        for (int i = 0; i < n; ++i)
            out[i] = wetBuffer.getReadPointer (c)[i] + dryBuffer.getReadPointer (c)[i];
    }

    b.applyGain (toGain (output.getNextValue()));
}
