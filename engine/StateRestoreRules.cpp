#include "StateRestoreRules.h"

#include <cmath>

namespace
{
const juce::Identifier entryType{"PARAM"};
const juce::Identifier idProperty{"id"};
const juce::Identifier valueProperty{"value"};

juce::StringArray
parameterIdsInIdentifierOrder (const juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray ids;

    for (const auto* parameter : parameters.processor.getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            ids.add (ranged->getParameterID());

    ids.sort (false);
    return ids;
}

float currentValue (const juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    return parameters.getRawParameterValue (id)->load();
}
} // namespace

void StateRestoreRules::applyToRestored (juce::ValueTree& restored,
                                         const juce::AudioProcessorValueTreeState& parameters)
{
    keepFirstOccurrences (restored);

    for (auto child : restored)
        keepFirstOccurrences (child);

    replaceValuesThatAreNoNumber (restored, parameters);
    addEntriesForUnnamedParameters (restored, parameters);
}

void StateRestoreRules::applyToSaved (juce::ValueTree& saved,
                                      const juce::AudioProcessorValueTreeState& parameters)
{
    replaceValuesThatAreNoNumber (saved, parameters);
}

juce::ValueTree
StateRestoreRules::withParameterEntriesOnly (const juce::ValueTree& tree,
                                             const juce::AudioProcessorValueTreeState& parameters)
{
    juce::ValueTree entriesOnly{tree.getType()};
    addEntriesForUnnamedParameters (entriesOnly, parameters);
    return entriesOnly;
}

// A tree read from XML keeps every occurrence of a repeated attribute as a property of its own;
// the tree and the parameter tree read the first, a save writes the last. One pass rebuilds the
// properties from their first occurrences, in their order.
void StateRestoreRules::keepFirstOccurrences (juce::ValueTree& tree)
{
    juce::NamedValueSet firstOccurrences;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);

        if (!firstOccurrences.contains (name))
            firstOccurrences.set (name, tree.getProperty (name));
    }

    if (firstOccurrences.size() == tree.getNumProperties())
        return;

    tree.removeAllProperties (nullptr);

    for (int i = 0; i < firstOccurrences.size(); ++i)
        tree.setProperty (firstOccurrences.getName (i), firstOccurrences.getValueAt (i), nullptr);
}

// The parameter tree would hand a value that is no number straight to the parameter; every
// entry that names a parameter is read, the last one winning, and the audio thread may read the
// parameter in between, so no entry may hold one even for a moment.
void StateRestoreRules::replaceValuesThatAreNoNumber (
    juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
    {
        const auto id = child.getProperty (idProperty).toString();

        if (parameters.getParameter (id) != nullptr && child.hasProperty (valueProperty) &&
            std::isnan (static_cast<double> (child.getProperty (valueProperty))))
            child.setProperty (valueProperty, currentValue (parameters, id), nullptr);
    }
}

// A parameter that no entry names keeps its current value, and the parameter tree would append
// its entry at the end. The entry is made here instead, with that value, before the first entry
// with a later identifier, so that the entries stand in identifier order, as in a tree that was
// never restored.
void StateRestoreRules::addEntriesForUnnamedParameters (
    juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    for (const auto& id : parameterIdsInIdentifierOrder (parameters))
    {
        if (tree.getChildWithProperty (idProperty, id).isValid())
            continue;

        auto position = 0;

        while (position < tree.getNumChildren() &&
               tree.getChild (position).getProperty (idProperty).toString().compare (id) <= 0)
            ++position;

        juce::ValueTree entry{entryType};
        entry.setProperty (idProperty, id, nullptr);
        entry.setProperty (valueProperty, currentValue (parameters, id), nullptr);
        tree.addChild (entry, position, nullptr);
    }
}
