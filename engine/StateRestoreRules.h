#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a parameter tree read from a saved state needs before the parameter tree takes it over,
// and what a tree about to be saved needs, so that restoring moves a parameter only to a value a
// save could have written, and saving right after restoring writes what any other save writes.
class StateRestoreRules
{
public:
    // Applied to the tree read from a state, before it replaces the parameter tree's state:
    // - an attribute given twice counts once, from its first occurrence (as JUCE's XML reader
    //   reads it), so that the next save writes what the restore read;
    // - an entry whose value reads as not-a-number gets the parameter's current value;
    // - a parameter that no entry names keeps its current value, through an entry that stands
    //   where a fresh save puts it (entries ordered by identifier).
    static void applyToRestored (juce::ValueTree& restored,
                                 const juce::AudioProcessorValueTreeState& parameters);

    // Applied to a copy of the parameter tree about to be saved: an entry whose value reads as
    // not-a-number (text written into the tree directly) is saved with the value in force.
    static void applyToSaved (juce::ValueTree& saved,
                              const juce::AudioProcessorValueTreeState& parameters);

    // A tree of the same type holding only the parameters' entries with their values in force,
    // in identifier order: what a save writes when the whole tree would make a block that
    // restoring refuses (a restored state at the edge of the bounds, grown by the entries the
    // restore added).
    static juce::ValueTree
    withParameterEntriesOnly (const juce::ValueTree& tree,
                              const juce::AudioProcessorValueTreeState& parameters);

private:
    static void keepFirstOccurrences (juce::ValueTree& tree);
    static void replaceValuesThatAreNoNumber (juce::ValueTree& tree,
                                              const juce::AudioProcessorValueTreeState& parameters);
    static void
    addEntriesForUnnamedParameters (juce::ValueTree& tree,
                                    const juce::AudioProcessorValueTreeState& parameters);
};
