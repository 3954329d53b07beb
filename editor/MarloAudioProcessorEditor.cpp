#include "MarloAudioProcessorEditor.h"

#include "BinaryData.h"
#include "ParameterIds.h"

#include <cmath>
#include <string>

namespace
{
// JUCE's number reader keeps an exponent in an int, which ten significant digits or more
// overflow. Such an exponent becomes nine nines, which read the same: as infinite or as zero.
juce::String withReadableExponents (const juce::String& text)
{
    auto bytes = text.toStdString();

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] != 'e' && bytes[i] != 'E')
            continue;

        auto first = i + 1;

        if (first < bytes.size() && (bytes[first] == '+' || bytes[first] == '-'))
            ++first;

        while (first < bytes.size() && bytes[first] == '0')
            ++first;

        auto end = first;

        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9')
            ++end;

        if (end - first > 9)
            bytes.replace (first, end - first, "999999999");
    }

    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}
} // namespace

MarloAudioProcessorEditor::MarloAudioProcessorEditor (MarloAudioProcessor& processorToUse,
                                                      juce::AudioProcessorValueTreeState& state)
    : AudioProcessorEditor (processorToUse)
    , valueTreeState (state)
    , audioProcessor (processorToUse)
{
    initializeControls();

    // These land on the shared default look-and-feel: the knobs keep only a white dot over the
    // knob art of the skin.
    getLookAndFeel().setColour (juce::Slider::thumbColourId, juce::Colours::white);
    getLookAndFeel().setColour (juce::Slider::rotarySliderOutlineColourId,
                                juce::Colours::transparentWhite);
    getLookAndFeel().setColour (juce::Slider::rotarySliderFillColourId,
                                juce::Colours::transparentWhite);

    setSize (800, 400);
}

MarloAudioProcessorEditor::~MarloAudioProcessorEditor() = default;

void MarloAudioProcessorEditor::initializeControls()
{
    initializeKnob (punchSlider, " %");
    punchAttachment = std::make_unique<SliderAttachment> (valueTreeState, "punch", punchSlider);

    initializeKnob (speedSlider, " %");
    speedAttachment = std::make_unique<SliderAttachment> (valueTreeState, "speed", speedSlider);

    initializeKnob (releaseSlider, " ms");
    releaseAttachment =
        std::make_unique<SliderAttachment> (valueTreeState, "release", releaseSlider);

    initializeGainField (inputLabel, inputId, [this] { commitGainField (inputLabel, inputId); });
    initializeGainField (outputLabel, outputId,
                         [this] { commitGainField (outputLabel, outputId); });
}

void MarloAudioProcessorEditor::initializeKnob (juce::Slider& knob, const juce::String& suffix)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxAbove, false, knob.getTextBoxWidth(),
                          knob.getTextBoxHeight());
    knob.setTextValueSuffix (suffix);
    addAndMakeVisible (knob);
}

void MarloAudioProcessorEditor::initializeGainField (juce::Label& field,
                                                     const juce::String& parameterId,
                                                     std::function<void()> onCommit)
{
    field.setEnabled (true);
    field.setEditable (true, false, false);
    field.setText (gainFieldText (parameterId), juce::dontSendNotification);
    field.onTextChange = std::move (onCommit);
    field.onEditorShow = [this, &field]
    { field.getCurrentTextEditor()->setInputFilter (&gainFieldInputFilter, false); };
    field.setJustificationType (juce::Justification::horizontallyCentred);
    field.setColour (juce::Label::textColourId, juce::Colours::white);
    field.setColour (juce::Label::outlineColourId, juce::Colours::white);
    addAndMakeVisible (field);
}

// The typed text goes into the parameter tree as text: the tree reads the leading number,
// snaps it to the grid and clamps it to the range. A text that reads as not-a-number would get
// through both, so it is not handed on; the field then shows the value in force again.
void MarloAudioProcessorEditor::commitGainField (juce::Label& field,
                                                 const juce::String& parameterId)
{
    const juce::var typed (withReadableExponents (field.getTextValue().getValue().toString()));

    if (!std::isnan (static_cast<double> (typed)))
    {
        auto value = audioProcessor.parameters.getParameterAsValue (parameterId);
        value.setValue (typed);
    }

    field.setText (gainFieldText (parameterId), juce::dontSendNotification);
}

juce::String MarloAudioProcessorEditor::gainFieldText (const juce::String& parameterId) const
{
    const auto decibels = audioProcessor.parameters.getRawParameterValue (parameterId)->load();
    return juce::String (static_cast<double> (decibels), 2) + " dB";
}

void MarloAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto skin = juce::ImageCache::getFromMemory (BinaryData::OSTREL_SKIN_png,
                                                       BinaryData::OSTREL_SKIN_pngSize);

    if (!skin.isValid())
        return;

    const auto bounds = getLocalBounds();
    const auto toFit = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                           .getTransformToFit (skin.getBounds().toFloat(), bounds.toFloat());

    // Filling the editor's rectangle with the stretched skin (rather than drawing the image
    // through a transformed outline) keeps the outermost column fully opaque in the software
    // renderer; every pixel is sampled from the skin exactly as a stretched image draw would.
    g.setFillType (juce::FillType (skin, toFit));
    g.fillRect (bounds);
}

void MarloAudioProcessorEditor::resized()
{
    punchSlider.setBounds (460, 146, 170, 170);
    speedSlider.setBounds (373, 241, 80, 80);
    releaseSlider.setBounds (637, 241, 80, 80);
    inputLabel.setBounds (716, 166, 65, 20);
    outputLabel.setBounds (716, 195, 65, 20);
}
