/*
 * Compares the processor with the reference law sample by sample. The comparison is bitwise, so +0
 * and -0 count as different, and a NaN matches only a NaN with the same bits.
 * ReferenceTally::process gives both paths the same input block and adds what it finds to its
 * running counts across calls.
 */
#include "ReferenceComparison.h"

#include "FloatBits.h"
#include "ProcessorHelpers.h"

#include <cmath>
#include <cstring>

bool sameBits (float a, float b)
{
    return toBits (a) == toBits (b);
}

bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of different shape never match; otherwise each channel's samples are compared byte
    // for byte.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c),
                         sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

juce::AudioBuffer<float> ReferenceTally::process (MarloAudioProcessor& processor,
                                                  ReferenceShaper& reference,
                                                  juce::AudioBuffer<float>& block)
{
    // The copy has to be taken before the processor overwrites the block in place, so that the
    // reference sees the same input.
    auto law = block;
    ProcessorHelpers::process (processor, block);
    // Passing the channel count as both inputs and outputs means the reference clears no channel.
    reference.process (law, law.getNumChannels(), law.getNumChannels());

    for (int c = 0; c < block.getNumChannels(); ++c)
    {
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto expected = law.getSample (c, i);
            const auto output = block.getSample (c, i);
            // This is counted for every sample, including those the law gives as not finite.
            outputNotFinite += std::isfinite (output) ? 0 : 1;

            // Samples the law leaves not finite are left out of the mismatch count and the
            // loudest-value tracking.
            if (!std::isfinite (expected))
            {
                ++lawNotFinite;
                continue;
            }

            ++compared;
            mismatches += sameBits (output, expected) ? 0 : 1;
            loudestLaw = std::max (loudestLaw, std::abs (expected));
        }
    }

    return law;
}
