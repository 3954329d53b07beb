#pragma once

#include <juce_core/juce_core.h>

// Identifiers and display names of the five parameters, one instance each for the whole
// library. The identifiers are what hosts and saved states know the parameters by.
extern const juce::String punchId;
extern const juce::String punchName;
extern const juce::String speedId;
extern const juce::String speedName;
extern const juce::String releaseId;
extern const juce::String releaseName;
extern const juce::String inputId;
extern const juce::String inputName;
extern const juce::String outputId;
extern const juce::String outputName;
