#include "Typing.h"

#include "MessageQueue.h"

namespace Typing
{
juce::TextEditor* startTyping (juce::Label& field, const juce::String& text)
{
    field.showEditor();
    auto* textEditor = field.getCurrentTextEditor();

    // The text goes through the field's input filter as typed keys and pastes do. It is set
    // without a change message: a field without keyboard focus (none has it here, off screen)
    // takes a change message for the loss of focus and commits at once.
    if (textEditor != nullptr)
    {
        auto* filter = textEditor->getInputFilter();
        textEditor->setText (filter != nullptr ? filter->filterNewText (*textEditor, text) : text,
                             false);
    }

    return textEditor;
}

bool type (juce::Label& field, const juce::String& text, const juce::KeyPress& key)
{
    auto* textEditor = startTyping (field, text);

    if (textEditor == nullptr)
        return false;

    textEditor->keyPressed (key);
    dispatchPendingMessages();
    return field.getCurrentTextEditor() == nullptr;
}
} // namespace Typing
