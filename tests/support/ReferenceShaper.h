#pragma once

#include "EnvelopeShaper.h"
#include "EnvelopeShaper2.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The block algorithm written out step by step on JUCE buffers, with its own smoothed values
// and followers: the yardstick the processor's fused implementation must match bit for bit.
class ReferenceShaper
{
public:
    struct Settings
    {
        float punch = 0.0f;
        float speed = 0.0f;
        float release = 5.0f;
        float input = 0.0f;
        float output = 0.0f;
    };

    void prepare (double sampleRate);
    void setTargets (const Settings& settings);
    void process (juce::AudioBuffer<float>& buffer, int numInputs, int numOutputs);

    juce::SmoothedValue<float> punch{0.0f};
    juce::SmoothedValue<float> speed{0.0f};
    juce::SmoothedValue<float> release{5.0f};
    juce::SmoothedValue<float> input{0.0f};
    juce::SmoothedValue<float> output{0.0f};

    EnvelopeShaper fastEnvelope;
    EnvelopeShaper2 slowEnvelope;

private:
    juce::AudioBuffer<float> wetBuffer, dryBuffer, detectionBuffer, slowEnvelopeBuffer;
};
