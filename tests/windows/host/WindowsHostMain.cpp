#include "MainReached.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    markMainReached();

    // One JUCE initialiser for the whole program: the calling thread becomes JUCE's message
    // thread, on which JUCE's VST3 hosting expects plug-in creation, activation, state and editors.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
