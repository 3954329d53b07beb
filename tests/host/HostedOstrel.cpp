/*
 * Loads the built bundle through JUCE's VST3 hosting, the path a host takes, and hands out its
 * parameters by position.
 */
#include "HostedOstrel.h"

juce::File HostedOstrel::getBundle()
{
    return juce::File (OSTREL_HOST_TEST_BUNDLE);
}

juce::OwnedArray<juce::PluginDescription> HostedOstrel::findTypes()
{
    juce::OwnedArray<juce::PluginDescription> types;
    juce::VST3PluginFormat format;
    format.findAllTypesForFile (types, getBundle().getFullPathName());
    return types;
}

std::unique_ptr<juce::AudioPluginInstance> HostedOstrel::createInstance()
{
    const auto types = findTypes();

    // Zero descriptions or several count as a failed load, so callers see nullptr.
    if (types.size() != 1)
        return nullptr;

    juce::AudioPluginFormatManager manager;
    manager.addFormat (new juce::VST3PluginFormat());

    juce::String error;
    return manager.createPluginInstance (*types.getFirst(), 44100.0, 512, error);
}

juce::AudioProcessorParameter& HostedOstrel::getParameter (juce::AudioPluginInstance& instance,
                                                           ParameterIndex index)
{
    // The enum order must match the host's parameter list, with the wrapper's bypass at index 5.
    return *instance.getParameters()[(int) index];
}
