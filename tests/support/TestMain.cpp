/*
 * Marks that main was reached, then runs every test under one JUCE GUI initialiser.
 */
#include "MainReached.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    markMainReached();

    juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
