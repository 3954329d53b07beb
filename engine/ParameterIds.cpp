/*
 * Defines each declared name once, pairing a lowercase identifier with a capitalised display name;
 * renaming an identifier stops older saved states matching.
 */
#include "ParameterIds.h"

const juce::String punchId{"punch"};
const juce::String punchName{"Punch"};
const juce::String speedId{"speed"};
const juce::String speedName{"Speed"};
const juce::String releaseId{"release"};
const juce::String releaseName{"Release"};
const juce::String inputId{"input"};
const juce::String inputName{"Input"};
const juce::String outputId{"output"};
const juce::String outputName{"Output"};
