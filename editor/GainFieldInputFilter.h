#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What is typed or pasted into a gain field reaches the field's text layout only as ASCII: every
// other character becomes a '?', which shows where a character was not taken. A gain is written
// with ASCII alone (digits, sign, point, exponent, blanks, "dB", "inf"), while JUCE 8.0.6 lays
// out some mixes of other scripts, signs and invisible characters out of bounds as they are typed.
class GainFieldInputFilter final : public juce::TextEditor::InputFilter
{
public:
    juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;
};
