/*
 * Declares the editor, which owns the three knobs, the two gain labels, the input filter their
 * text editors share, and the attachments that tie the knobs to the parameter tree.
 */
#pragma once

#include "GainFieldInputFilter.h"
#include "MarloAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The fixed 800 x 400 window: the skin, three knobs bound to punch, speed and release, and two
// editable fields for the input and output gains in dB.
class MarloAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    MarloAudioProcessorEditor (MarloAudioProcessor& processorToUse,
                               juce::AudioProcessorValueTreeState& state);
    ~MarloAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    void initializeControls();
    void initializeKnob (juce::Slider& knob, const juce::String& suffix);
    void initializeGainField (juce::Label& field, const juce::String& parameterId,
                              std::function<void()> onCommit);
    void commitGainField (juce::Label& field, const juce::String& parameterId);
    juce::String gainFieldText (const juce::String& parameterId) const;

    juce::Slider punchSlider;
    juce::Slider speedSlider;
    juce::Slider releaseSlider;
    juce::Label inputLabel;
    juce::Label outputLabel;
    // Lives as long as the editor. Each gain field's text editor is given a pointer to it and does
    // not take ownership.
    GainFieldInputFilter gainFieldInputFilter;

    // Declared after the sliders, so the attachments are destroyed before the sliders they refer
    // to.
    std::unique_ptr<SliderAttachment> punchAttachment;
    std::unique_ptr<SliderAttachment> speedAttachment;
    std::unique_ptr<SliderAttachment> releaseAttachment;

    juce::AudioProcessorValueTreeState& valueTreeState;
    // This is the processor whose parameters valueTreeState names; the gain fields read and write
    // their values through it.
    MarloAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarloAudioProcessorEditor)
};
