/*
 * JUCE's plugin wrappers call this to create a processor, which they own.
 */
#include "MarloAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MarloAudioProcessor();
}
