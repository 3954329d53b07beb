#pragma once

#include "ReferenceShaper.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <random>

// Test material made of stretches of random kinds and lengths, so that their edges fall
// anywhere in a block: noise, exact silence (both signed zeros), denormal-level noise, loud
// noise, steady levels (with any speed above 0 the raised slow envelope overtakes the fast one
// and D settles at 0) and, in stereo, channels in opposite phase (a detection signal of 0 under
// a sounding signal).
class StretchedMaterial
{
public:
    // The largest sample after the input gain that keeps the law finite whatever the settings:
    // the fast envelope stays below it, so D < 6.31 x 18, about 114, and with the output gain
    // at its maximum no output reaches 2^123.
    static constexpr float loudestAfterInputGain = 18.0f;

    // Which kinds of stretch the material is made of: all of them, or only noise at levels up
    // to full scale and exact silence (bursts of noise with silent gaps).
    enum class Kinds
    {
        all,
        noiseAndSilence
    };

    explicit StretchedMaterial (unsigned seed, Kinds kindsToUse = Kinds::all)
        : random (seed)
        , kinds (kindsToUse)
    {
    }

    // Loud stretches reach up to the given level (the other kinds stay within ±1).
    void setLoudestSample (float newLoudest) { loudest = newLoudest; }

    void fill (juce::AudioBuffer<float>& block);

private:
    enum class Kind
    {
        noise,
        silence,
        denormal,
        loud,
        steady,
        oppositePhase
    };

    void startStretch();
    float next (int channel);
    float denormal();

    std::mt19937 random;
    std::uniform_real_distribution<float> unit{-1.0f, 1.0f};
    std::uniform_real_distribution<float> fraction{0.0f, 1.0f};
    Kind kind = Kind::noise;
    int remaining = 0;
    float level = 0.0f;
    float lastSample = 0.0f;
    float loudest = 1.0f;
    bool negativeZero = false;
    Kinds kinds;
};

// Settings on the parameters' grids; each value is at an end of its range half of the time.
ReferenceShaper::Settings randomGridSettings (std::mt19937& random);
