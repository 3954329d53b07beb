#pragma once

#include "MarloAudioProcessor.h"
#include "ReferenceShaper.h"

bool sameBits (float a, float b);
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// Blocks run through the processor and through the step-by-step reference, compared sample by
// sample. The processor must give the law's very bits wherever the law's output is finite; where
// it is not (overflow, or input that is not finite), the processor's output is still finite.
struct ReferenceTally
{
    int compared = 0;        // samples whose output by the law is finite
    int mismatches = 0;      // of those, the ones where the processor differs in any bit
    int lawNotFinite = 0;    // samples the law gives as infinite or not-a-number
    int outputNotFinite = 0; // samples the processor gives as infinite or not-a-number
    float loudestLaw = 0.0f; // the largest finite magnitude the law gave

    // Processes the block in place in the processor and a copy of it in the reference (with as
    // many inputs and outputs as the block has channels), counts, and returns the law's output.
    juce::AudioBuffer<float> process (MarloAudioProcessor& processor, ReferenceShaper& reference,
                                      juce::AudioBuffer<float>& block);
};
