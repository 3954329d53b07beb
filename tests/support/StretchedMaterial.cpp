/*
 * Produces seeded test material in stretches. fill starts a new stretch whenever the current one
 * runs out, then asks next for one sample per channel. Each stretch draws its kind, level, sign of
 * zero and length from the one member generator, so a seed always gives the same material.
 * randomGridSettings draws shaper settings from a generator the caller supplies.
 */
#include "StretchedMaterial.h"

#include "FloatBits.h"

#include <cstdint>

void StretchedMaterial::fill (juce::AudioBuffer<float>& block)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        // The post-decrement and the -1 in startStretch make a drawn length r last exactly r
        // samples. For r = 3, remaining reads 2, 1 and then 0, which starts the next stretch.
        if (remaining-- <= 0)
            startStretch();

        for (int c = 0; c < block.getNumChannels(); ++c)
            block.setSample (c, i, next (c));
    }
}

void StretchedMaterial::startStretch()
{
    // With noiseAndSilence the draw only covers the first two kinds, noise and silence.
    const auto lastKind = kinds == Kinds::all ? Kind::oppositePhase : Kind::silence;
    kind = static_cast<Kind> (
        std::uniform_int_distribution<int> (0, static_cast<int> (lastKind)) (random));
    level = fraction (random);
    negativeZero = fraction (random) < 0.5f;

    // Some silences last long enough for short releases to run both envelopes down to where
    // their steps flush to zero.
    const auto longest = kind == Kind::silence && fraction (random) < 0.3f ? 40000 : 3000;
    // About 30 percent of silences draw lengths up to 40000 samples; every other stretch draws up
    // to 3000.
    remaining = std::uniform_int_distribution<int> (1, longest) (random) - 1;

    // Loud stretches replace the earlier level draw with one between 0.8 and 1, which next then
    // scales by loudest.
    if (kind == Kind::loud)
        level = 0.8f + 0.2f * fraction (random);
}

float StretchedMaterial::next (int channel)
{
    switch (kind)
    {
        case Kind::noise:
            return level * unit (random);
        case Kind::silence:
            return negativeZero ? -0.0f : 0.0f;
        case Kind::denormal:
            return denormal();
        case Kind::loud:
            return level * loudest * unit (random);
        case Kind::steady:
            return level;
        case Kind::oppositePhase:
            // Only channel 0 draws; the other channels reuse its sample negated. This depends on
            // fill asking for channel 0 first at each sample.
            if (channel == 0)
                lastSample = level * unit (random);
            return channel == 0 ? lastSample : -lastSample;
    }

    return 0.0f;
}

// Any denormal of either sign, now and then the smallest normal number or a zero.
float StretchedMaterial::denormal()
{
    const auto bits = static_cast<std::uint32_t> (random());
    // Bits 8 to 11 all zero, one draw in 16, give the smallest normal. Otherwise the low 23 bits
    // are used as the magnitude, and all zeros there give a zero.
    const auto magnitude = (bits >> 8) % 16 == 0 ? 0x00800000u : (bits & 0x007fffffu);
    const auto withSign = magnitude | (bits & 0x80000000u);
    return fromBits (withSign);
}

ReferenceShaper::Settings randomGridSettings (std::mt19937& random)
{
    std::uniform_real_distribution<float> fraction (0.0f, 1.0f);

    const auto pick = [&] (float start, float end, float interval)
    {
        const auto choice = fraction (random);

        if (choice < 0.25f)
            return start;

        if (choice < 0.5f)
            return end;

        // The grid case uses a second draw. For example, a draw of 0.5 on 0 to 100 in steps of
        // 0.01 rounds to 5000 steps, which is 50.
        return start + std::round (fraction (random) * (end - start) / interval) * interval;
    };

    // The values are given in the field order of Settings: punch, speed, release, input, output.
    return {pick (0.0f, 100.0f, 0.01f), pick (0.0f, 100.0f, 0.01f), pick (5.0f, 300.0f, 1.0f),
            pick (-24.0f, 24.0f, 0.01f), pick (-24.0f, 24.0f, 0.01f)};
}
