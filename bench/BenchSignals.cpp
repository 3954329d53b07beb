/*
 * Builds repeatable test buffers from a seeded generator: a drum loop laid on a grid of
 * sixteenth-note steps, and white noise. makeDrumLoop walks the steps and sums kick, snare and hat
 * hits into the buffer where the bar pattern calls for them, then normalises the whole buffer. The
 * snare and hat draw from one shared generator, so the order of the calls fixes which noise each
 * hit gets.
 */
#include "BenchSignals.h"

#include <cmath>
#include <cstdint>

namespace
{
// A small linear congruential generator: unlike the standard distributions, its output is the
// same with every standard library.
class NoiseSource
{
public:
    explicit NoiseSource (std::uint32_t seed)
        : state (seed)
    {
    }

    // Uniform in [-1, 1).
    float next()
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of state, 0 to 16777215, divided by 2^23 give [0, 2); subtracting one
        // shifts that to [-1, 1).
        return static_cast<float> (static_cast<double> (state >> 8) / 8388608.0 - 1.0);
    }

private:
    std::uint32_t state;
};

constexpr int framesPerStep = 6000; // a sixteenth note at 120 bpm and 48 kHz
constexpr int stepsPerBar = 16;
constexpr double twoPi = 6.283185307179586;

bool isKickStep (int step)
{
    return step == 0 || step == 3 || step == 8 || step == 10;
}

bool isSnareStep (int step)
{
    return step == 4 || step == 12;
}

void addKick (juce::AudioBuffer<float>& buffer, int start)
{
    double phase = 0.0;

    // A hit lasts at most four steps (24000 frames, 0.5 s) and stops at the buffer's end, so a hit
    // near the end is cut short rather than written past it.
    for (int i = 0; start + i < buffer.getNumSamples() && i < 4 * framesPerStep; ++i)
    {
        const auto t = i / BenchSignals::sampleRate;
        // The phase is accumulated rather than computed from t because the frequency falls over
        // time, from 140 Hz toward 50 Hz with a 30 ms time constant.
        phase += twoPi * (50.0 + 90.0 * std::exp (-t / 0.03)) / BenchSignals::sampleRate;
        const auto sample = static_cast<float> (std::sin (phase) * std::exp (-t / 0.25));

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.addSample (c, start + i, sample);
    }
}

void addSnare (juce::AudioBuffer<float>& buffer, int start, NoiseSource& noise)
{
    for (int i = 0; start + i < buffer.getNumSamples() && i < 4 * framesPerStep; ++i)
    {
        const auto t = i / BenchSignals::sampleRate;
        const auto tone = 0.5 * std::sin (twoPi * 190.0 * t) * std::exp (-t / 0.06);
        const auto rattle = 0.5 * noise.next() * std::exp (-t / 0.1);
        const auto sample = static_cast<float> (tone + rattle);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.addSample (c, start + i, sample);
    }
}

// Differentiated noise (bright), a little louder on the left than on the right.
void addHat (juce::AudioBuffer<float>& buffer, int start, NoiseSource& noise, float level)
{
    const float pan[]{0.8f, 0.5f};

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        // previous restarts at zero for each channel, and each channel draws fresh noise, so the
        // two channels carry different hats.
        auto previous = 0.0f;

        for (int i = 0; start + i < buffer.getNumSamples() && i < framesPerStep; ++i)
        {
            const auto white = noise.next();
            const auto decay = std::exp (-(i / BenchSignals::sampleRate) / 0.025);
            buffer.addSample (c, start + i,
                              level * pan[c % 2] * (white - previous) * static_cast<float> (decay));
            previous = white;
        }
    }
}
} // namespace

juce::AudioBuffer<float> BenchSignals::makeDrumLoop (int numChannels, int numFrames)
{
    juce::AudioBuffer<float> buffer (numChannels, numFrames);
    buffer.clear();
    NoiseSource noise (20240611u);

    // With 6000 frames per step, 196608 frames give steps 0 to 32; the last step starts at 192000
    // and is cut short.
    for (int step = 0; step * framesPerStep < numFrames; ++step)
    {
        const auto start = step * framesPerStep;
        const auto inBar = step % stepsPerBar;

        if (isKickStep (inBar))
            addKick (buffer, start);

        if (isSnareStep (inBar))
            addSnare (buffer, start, noise);

        // Even steps get the louder hat.
        addHat (buffer, start, noise, inBar % 2 == 0 ? 0.35f : 0.2f);
    }

    const auto peak = buffer.getMagnitude (0, numFrames);
    buffer.applyGain (0.9f / peak);
    return buffer;
}

juce::AudioBuffer<float> BenchSignals::makeWhiteNoise (int numChannels, int numFrames)
{
    juce::AudioBuffer<float> buffer (numChannels, numFrames);
    NoiseSource noise (77003u);
    const auto peak = juce::Decibels::decibelsToGain (-12.0f);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numFrames; ++i)
            buffer.setSample (c, i, peak * noise.next());

    return buffer;
}
