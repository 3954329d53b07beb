#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Reaches the built Ostrel VST3 bundle on disk through JUCE's VST3 hosting, as a host would. */
class HostedOstrel
{
public:
    enum ParameterIndex
    {
        punch = 0,
        speed,
        release,
        input,
        output,
        bypass
    };

    static juce::File getBundle();

    /** The descriptions the VST3 format lists for the bundle. */
    static juce::OwnedArray<juce::PluginDescription> findTypes();

    /** A new plug-in instance loaded from the bundle, or nullptr when loading fails. */
    static std::unique_ptr<juce::AudioPluginInstance> createInstance();

    static juce::AudioProcessorParameter& getParameter (juce::AudioPluginInstance& instance,
                                                        ParameterIndex index);
};
