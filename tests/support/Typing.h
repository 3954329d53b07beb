#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Typing into a gain field the way a user does: the field opened, its text replaced by what is
// typed (through the field's input filter, as keys and pastes reach it), then Return to commit
// or Escape to throw it away.
namespace Typing
{
// Opens the field and replaces its text, leaving the editor open; nullptr if it did not open.
juce::TextEditor* startTyping (juce::Label& field, const juce::String& text);

// Types the text and presses the key; true when the field then closed its editor.
bool type (juce::Label& field, const juce::String& text,
           const juce::KeyPress& key = juce::KeyPress (juce::KeyPress::returnKey));
} // namespace Typing
