#pragma once

#include <juce_graphics/juce_graphics.h>

/** Paints Ostrel's editor skin in editor coordinates (800 x 400).

    The knob bodies, the black wells under the value boxes and gain fields and all captions sit
    exactly under the editor's controls; a caller scales the context to paint a larger picture.
*/
class SkinPainter
{
public:
    struct Knob
    {
        juce::Point<float> centre;
        float diameter;
        juce::Rectangle<float> valueBox;
        juce::String caption;
    };

    struct GainField
    {
        juce::Rectangle<float> bounds;
        juce::String caption;
    };

    static constexpr int editorWidth = 800;
    static constexpr int editorHeight = 400;

    static const Knob knobs[3];
    static const GainField gainFields[2];

    SkinPainter (juce::Typeface::Ptr regularTypeface, juce::Typeface::Ptr boldTypeface);

    void paint (juce::Graphics& g) const;

private:
    juce::Font regular (float height, float tracking) const;
    juce::Font bold (float height, float tracking) const;

    void paintPanel (juce::Graphics& g) const;
    void paintBrushing (juce::Graphics& g, juce::Rectangle<float> area, juce::int64 seed) const;
    void paintPanelEdges (juce::Graphics& g) const;
    void paintScrew (juce::Graphics& g, juce::Point<float> centre, float slotAngle,
                     float radius) const;
    void paintBrand (juce::Graphics& g) const;
    void paintPlate (juce::Graphics& g, juce::Rectangle<float> plate, juce::int64 seed) const;
    void paintTransientMark (juce::Graphics& g, juce::Rectangle<float> area) const;
    void paintKnob (juce::Graphics& g, const Knob& knob) const;
    void paintKnobCap (juce::Graphics& g, const Knob& knob) const;
    void paintKnobShadow (juce::Graphics& g, const Knob& knob) const;
    void paintKnobSkirt (juce::Graphics& g, const Knob& knob) const;
    void paintKnobScale (juce::Graphics& g, const Knob& knob) const;
    void paintKnobCaption (juce::Graphics& g, const Knob& knob) const;
    void paintGainCaptions (juce::Graphics& g) const;
    void paintWell (juce::Graphics& g, juce::Rectangle<float> box) const;

    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr boldTypeface;
};
