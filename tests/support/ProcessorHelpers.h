#pragma once

#include "MarloAudioProcessor.h"
#include "ParameterIds.h"
#include "ReferenceShaper.h"

#include <cmath>
#include <vector>

// Small conveniences for driving a processor the way a host does.
namespace ProcessorHelpers
{
inline void setParameter (MarloAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float parameterValue (MarloAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

// Sets all five parameters and returns the values they hold afterwards (snapped to their grids),
// which is what a reference given the same settings must use.
inline ReferenceShaper::Settings applySettings (MarloAudioProcessor& processor,
                                                const ReferenceShaper::Settings& settings)
{
    setParameter (processor, punchId, settings.punch);
    setParameter (processor, speedId, settings.speed);
    setParameter (processor, releaseId, settings.release);
    setParameter (processor, inputId, settings.input);
    setParameter (processor, outputId, settings.output);

    return {parameterValue (processor, punchId), parameterValue (processor, speedId),
            parameterValue (processor, releaseId), parameterValue (processor, inputId),
            parameterValue (processor, outputId)};
}

// Counts the values that the parameter tree hands to its listeners that are not finite.
struct NonFiniteValueCounter : juce::AudioProcessorValueTreeState::Listener
{
    void parameterChanged (const juce::String&, float newValue) override
    {
        notFinite += std::isfinite (newValue) ? 0 : 1;
    }

    int notFinite = 0;
};

inline void useChannels (MarloAudioProcessor& processor, int channels)
{
    const auto set =
        channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
}

inline juce::AudioBuffer<float> makeBuffer (const std::vector<std::vector<float>>& channels)
{
    juce::AudioBuffer<float> buffer (static_cast<int> (channels.size()),
                                     static_cast<int> (channels.front().size()));

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, channels[(size_t) c][(size_t) i]);

    return buffer;
}

inline void process (MarloAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}
} // namespace ProcessorHelpers
