/*
 * Replaces each character of new input at or above 0x80 with '?', so the count of characters stays
 * the same.
 */
#include "GainFieldInputFilter.h"

juce::String GainFieldInputFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    juce::String filtered;
    filtered.preallocateBytes (newInput.getNumBytesAsUTF8());

    for (auto character : newInput)
        filtered += character < 0x80 ? character : static_cast<juce::juce_wchar> ('?');

    return filtered;
}
