/*
 * Paints the editor's background artwork, everything except the live controls, into a Graphics in
 * editor coordinates. paint calls the private steps in a fixed order, each drawing over what came
 * before: first the brushed panel with its vignette, edges and screws, then the brand and
 * transient mark, then the raised control plate. Next come each knob's shadow, knurled skirt,
 * scale and caption, then the gain captions, and last the value-box wells and knob caps. The knob
 * and gain-field tables fix where these go; colours come from one palette and fonts from the two
 * typefaces given to the constructor.
 */
#include "SkinPainter.h"

namespace
{
namespace Palette
{
const juce::Colour panelTop{0xff2d3035};
const juce::Colour panelBottom{0xff1a1c1f};
const juce::Colour knobDisc{0xff25282c};
const juce::Colour ink{0xffdfe1e4};
const juce::Colour dimInk{0xff8b9199};
const juce::Colour faintInk{0xff5d636b};
const juce::Colour accent{0xffe3a545};
const juce::Colour well{0xff000000};
} // namespace Palette

// The framework's default rotary range: from seven o'clock clockwise to five o'clock.
constexpr float rotaryStart = juce::MathConstants<float>::pi * 1.2f;
// Together these give a sweep of 1.6 pi, or 288 degrees, which paintKnobScale divides into ten
// steps of 28.8 degrees.
constexpr float rotaryEnd = juce::MathConstants<float>::pi * 2.8f;

constexpr float captionTop = 330.0f;
constexpr float captionHeight = 14.0f;

constexpr float brandBaseline = 100.0f;
// The plate that holds the controls; its right edge at 790 also right-aligns the maker name in
// paintBrand.
const juce::Rectangle<float> controlPlate{362.0f, 118.0f, 428.0f, 252.0f};

float skirtWidth (const SkinPainter::Knob& knob)
{
    // Four percent of the diameter, but no less than 3.5: this gives 6.08 for the 152-pixel knob
    // and 3.5 for the 58-pixel ones.
    return juce::jmax (3.5f, knob.diameter * 0.04f);
}

juce::Rectangle<float> capArea (const SkinPainter::Knob& knob)
{
    return juce::Rectangle<float> (knob.diameter, knob.diameter).withCentre (knob.centre);
}

// Tracking also pads the last letter, which would pull centred and right-aligned text off its
// mark; the area moves to make up for it. Under the letters goes a faint shadow, as if engraved.
void drawEmbossedText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                       juce::Rectangle<float> area, juce::Justification justification,
                       juce::Colour colour)
{
    // For example, bold (10.5, 0.32) leaves 3.36 pixels of trailing space, so a centred caption
    // moves 1.68 pixels right.
    const auto trailing = font.getExtraKerningFactor() * font.getHeight();

    if (justification.testFlags (juce::Justification::horizontallyCentred))
        area.translate (trailing * 0.5f, 0.0f);
    else if (justification.testFlags (juce::Justification::right))
        area.translate (trailing, 0.0f);

    g.setFont (font);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawText (text, area.translated (0.0f, 0.5f), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}
} // namespace

// Each entry holds a centre, a diameter, a value box and a caption. Each value box ends where its
// cap begins: PUNCH's cap top is 242 - 76 = 166, and its box bottom is 146 + 20 = 166.
const SkinPainter::Knob SkinPainter::knobs[3] = {
    {{545.0f, 242.0f}, 152.0f, {505.0f, 146.0f, 80.0f, 20.0f}, "PUNCH"},
    {{413.0f, 291.0f}, 58.0f, {373.0f, 241.0f, 80.0f, 20.0f}, "SPEED"},
    {{677.0f, 291.0f}, 58.0f, {637.0f, 241.0f, 80.0f, 20.0f}, "RELEASE"},
};

const SkinPainter::GainField SkinPainter::gainFields[2] = {
    {{716.0f, 166.0f, 65.0f, 20.0f}, "INPUT"},
    {{716.0f, 195.0f, 65.0f, 20.0f}, "OUTPUT"},
};

SkinPainter::SkinPainter (juce::Typeface::Ptr regularTypefaceToUse,
                          juce::Typeface::Ptr boldTypefaceToUse)
    : regularTypeface (std::move (regularTypefaceToUse))
    , boldTypeface (std::move (boldTypefaceToUse))
{
}

void SkinPainter::paint (juce::Graphics& g) const
{
    paintPanel (g);
    paintBrand (g);
    paintPlate (g, controlPlate, 0x0c07);

    for (const auto& knob : knobs)
    {
        paintKnob (g, knob);
        paintKnobScale (g, knob);
        paintKnobCaption (g, knob);
    }

    paintGainCaptions (g);

    // The wells cover the tops of the scales and skirts; the caps go over the wells' bezels so
    // that every cap stays one flat colour, the ground for the editor's white dot.
    for (const auto& knob : knobs)
        paintWell (g, knob.valueBox);

    for (const auto& field : gainFields)
        paintWell (g, field.bounds);

    for (const auto& knob : knobs)
        paintKnobCap (g, knob);
}

juce::Font SkinPainter::regular (float height, float tracking) const
{
    // The tracking goes in as the kerning factor, a fraction of the height added after each
    // letter.
    return juce::Font (
        juce::FontOptions (regularTypeface).withHeight (height).withKerningFactor (tracking));
}

juce::Font SkinPainter::bold (float height, float tracking) const
{
    return juce::Font (
        juce::FontOptions (boldTypeface).withHeight (height).withKerningFactor (tracking));
}

void SkinPainter::paintPanel (juce::Graphics& g) const
{
    g.setGradientFill (juce::ColourGradient::vertical (Palette::panelTop, 0.0f,
                                                       Palette::panelBottom, (float) editorHeight));
    g.fillRect (0, 0, editorWidth, editorHeight);

    paintBrushing (g, {0.0f, 0.0f, editorWidth, editorHeight}, 0x05e1);
    paintPanelEdges (g);

    paintScrew (g, {14.0f, 14.0f}, 0.3f, 5.0f);
    paintScrew (g, {786.0f, 14.0f}, 1.1f, 5.0f);
    paintScrew (g, {14.0f, 386.0f}, 0.7f, 5.0f);
    paintScrew (g, {786.0f, 386.0f}, 0.1f, 5.0f);
}

void SkinPainter::paintBrushing (juce::Graphics& g, juce::Rectangle<float> area,
                                 juce::int64 seed) const
{
    // A fixed seed keeps the grain, and with it the file, identical on every run.
    juce::Random random (seed);
    // Half-pixel rows: at the painter tool's double scale, each row is one skin pixel.
    constexpr float row = 0.5f;

    for (float y = area.getY(); y < area.getBottom(); y += row)
    {
        // Every nextFloat call shifts all the ones after it, so adding, removing or reordering
        // draws changes the whole grain.
        const auto shade = random.nextFloat();
        const auto colour = shade < 0.5f ? juce::Colours::black : juce::Colours::white;
        // Shades near 0.5 are the faintest: alpha runs from 0.006 to 0.028, black below the
        // midpoint and white above it.
        g.setColour (colour.withAlpha (0.006f + 0.022f * std::abs (shade - 0.5f) * 2.0f));
        g.fillRect (area.getX(), y, area.getWidth(), row);
    }

    // About one streak per 355 square pixels, which gives 901 on the 800 x 400 panel and 304 on
    // the 428 x 252 plate.
    const auto streaks = juce::roundToInt (area.getWidth() * area.getHeight() / 355.0f);

    for (int streak = 0; streak < streaks; ++streak)
    {
        // Starting up to 60 pixels left of the area lets streaks run in from the left edge. y
        // snaps to the row grid, and getIntersection clips each streak to the area.
        const auto x = area.getX() - 60.0f + random.nextFloat() * (area.getWidth() + 60.0f);
        const auto y = area.getY() + std::floor (random.nextFloat() * area.getHeight() / row) * row;
        const auto length = 30.0f + random.nextFloat() * 260.0f;
        const auto streakArea = juce::Rectangle<float> (x, y, length, row).getIntersection (area);
        g.setColour (juce::Colours::white.withAlpha (0.01f + random.nextFloat() * 0.025f));
        g.fillRect (streakArea);
    }
}

void SkinPainter::paintPanelEdges (juce::Graphics& g) const
{
    {
        juce::Graphics::ScopedSaveState state (g);
        const juce::Point<float> centre ((float) editorWidth * 0.5f, (float) editorHeight * 0.5f);
        // Squashing the height by half about the centre turns the radial gradient's 470-pixel
        // circle into a 470 x 235 ellipse that suits the wide panel.
        g.addTransform (juce::AffineTransform::scale (1.0f, 0.5f, centre.x, centre.y));

        juce::ColourGradient vignette (juce::Colours::transparentBlack, centre,
                                       juce::Colours::black.withAlpha (0.45f),
                                       centre.translated (470.0f, 0.0f), true);
        // The vignette stays clear out to 0.55 of the radius, about 259 pixels, then darkens to 45
        // percent black at 470.
        vignette.addColour (0.55, juce::Colours::transparentBlack);
        g.setGradientFill (vignette);
        // The fill is three heights tall because of the squash: y from -400 to 800 maps to -100 to
        // 500, which still covers 0 to 400.
        g.fillRect (0.0f, -(float) editorHeight, (float) editorWidth, 3.0f * (float) editorHeight);
    }

    const auto bounds = juce::Rectangle<float> (0.0f, 0.0f, editorWidth, editorHeight);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.fillRect (bounds.withHeight (0.5f));
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (bounds.withWidth (0.5f));
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillRect (bounds.withTrimmedTop (bounds.getHeight() - 0.5f));
    g.fillRect (bounds.withTrimmedLeft (bounds.getWidth() - 0.5f));
}

void SkinPainter::paintScrew (juce::Graphics& g, juce::Point<float> centre, float slotAngle,
                              float radius) const
{
    const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // A dark halo, one pixel wider and half a pixel lower, seats the head in the panel.
    g.fillEllipse (head.expanded (1.0f).translated (0.0f, 0.5f));

    // Light comes from the upper left: the lighter colour sits at a point above and left of the
    // centre, the darker one towards the lower right.
    juce::ColourGradient metal (
        juce::Colour (0xffb4b9c0), centre.translated (-0.4f * radius, -0.5f * radius),
        juce::Colour (0xff3b3f45), centre.translated (radius, radius), true);
    g.setGradientFill (metal);
    g.fillEllipse (head);

    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawEllipse (head.reduced (0.25f), 0.5f);

    const auto slot = juce::AffineTransform::rotation (slotAngle, centre.x, centre.y);
    // Two bars, one at slotAngle and one a quarter turn further, form a cross slot. Each gets a
    // faint light copy half a pixel lower before the dark bar is drawn.
    for (const auto quarter : {0.0f, juce::MathConstants<float>::halfPi})
    {
        const auto turn = slot.rotated (quarter, centre.x, centre.y);
        juce::Path line;
        line.addRoundedRectangle (centre.x - radius * 0.68f, centre.y - radius * 0.12f,
                                  radius * 1.36f, radius * 0.24f, radius * 0.08f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillPath (line, turn.translated (0.0f, 0.5f));
        g.setColour (juce::Colour (0xff17191c));
        g.fillPath (line, turn);
    }
}

void SkinPainter::paintBrand (juce::Graphics& g) const
{
    constexpr float left = 40.0f;

    const auto wordmark = bold (62.0f, 0.06f);
    // The top is set to the baseline minus the ascent, so that under top-left justification the
    // wordmark's baseline sits at brandBaseline.
    const auto wordmarkArea = juce::Rectangle<float> (
        left - 2.0f, brandBaseline - wordmark.getAscent(), 320.0f, wordmark.getHeight());
    g.setFont (wordmark);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawText ("OSTREL", wordmarkArea.translated (0.0f, 1.0f), juce::Justification::topLeft,
                false);
    // The fill runs from the lighter colour 46 pixels above the baseline to the darker one at it,
    // so the letters darken downwards.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xfff4f3ef),
                                                       brandBaseline - 46.0f,
                                                       juce::Colour (0xffaeb2b8), brandBaseline));
    g.drawText ("OSTREL", wordmarkArea, juce::Justification::topLeft, false);

    g.setColour (Palette::accent);
    // A 1.5-pixel accent rule centred at y 125, the middle of the subtitle's box from 118 to 132.
    g.fillRect (left + 1.0f, 124.25f, 26.0f, 1.5f);

    drawEmbossedText (g, "TRANSIENT SHAPER", regular (11.0f, 0.38f),
                      {left + 38.0f, 118.0f, 260.0f, 14.0f}, juce::Justification::centredLeft,
                      Palette::dimInk);

    paintTransientMark (g, {left + 1.0f, 198.0f, 270.0f, 96.0f});

    const auto maker = bold (12.0f, 0.55f);
    drawEmbossedText (g, "TAMBERLYN", maker,
                      {controlPlate.getRight() - 200.0f, brandBaseline - maker.getAscent(), 200.0f,
                       maker.getHeight()},
                      juce::Justification::topRight, Palette::accent);
}

void SkinPainter::paintPlate (juce::Graphics& g, juce::Rectangle<float> plate,
                              juce::int64 seed) const
{
    constexpr float corner = 5.0f;

    // The shadow is drawn before clipping, so it falls outside the plate.
    juce::DropShadow (juce::Colours::black.withAlpha (0.65f), 12, {0, 4})
        .drawForRectangle (g, plate.toNearestInt());

    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path outline;
        outline.addRoundedRectangle (plate, corner);
        // Clipping to the rounded outline keeps the gradient and brushing inside the corners; the
        // save state restores the clip before the rim lines are drawn.
        g.reduceClipRegion (outline);

        g.setGradientFill (juce::ColourGradient::vertical (
            juce::Colour (0xff34373d), plate.getY(), juce::Colour (0xff212327), plate.getBottom()));
        g.fillRect (plate);
        paintBrushing (g, plate, seed);
    }

    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (plate.reduced (0.25f), corner, 0.5f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (plate.expanded (0.25f), corner, 0.5f);

    const auto inset = plate.reduced (9.0f);
    paintScrew (g, inset.getTopLeft(), 0.9f, 3.5f);
    paintScrew (g, inset.getTopRight(), 0.2f, 3.5f);
    paintScrew (g, inset.getBottomLeft(), 1.3f, 3.5f);
    paintScrew (g, inset.getBottomRight(), 0.5f, 3.5f);
}

void SkinPainter::paintTransientMark (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // A drum hit drawn as a bar envelope: a steep attack, then an exponential tail.
    constexpr int bars = 44;
    // Across 270 pixels, each of the 44 bars gets about 6.14 pixels, of which 3.19 are filled.
    const auto pitch = area.getWidth() / (float) bars;
    const auto barWidth = pitch * 0.52f;
    const auto middle = area.getCentreY();
    const auto halfHeight = area.getHeight() * 0.5f;

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (area.getX(), middle, area.getWidth(), 0.5f);

    for (int i = 0; i < bars; ++i)
    {
        // Attack is 0.25 at bar 0 and reaches 1 at bar 3, where decay starts; by bar 20 decay is
        // exp(-2), about 0.135. Ripple stays between 0.82 and 1, and no bar drops below 5 percent
        // of the full height.
        const auto attack = juce::jmin (1.0f, (float) (i + 1) / 4.0f);
        const auto decay = std::exp (-(float) juce::jmax (0, i - 3) / 8.5f);
        const auto ripple = 0.82f + 0.18f * std::abs (std::sin ((float) i * 1.7f));
        const auto level = juce::jmax (0.05f, attack * decay * ripple);

        const auto colour = Palette::accent.interpolatedWith (
            Palette::faintInk, juce::jlimit (0.0f, 1.0f, (float) (i - 3) / 9.0f));
        const auto bar = juce::Rectangle<float> (barWidth, 2.0f * halfHeight * level)
                             .withCentre ({area.getX() + pitch * ((float) i + 0.5f), middle});
        g.setColour (colour);
        g.fillRoundedRectangle (bar, barWidth * 0.5f);
    }
}

void SkinPainter::paintKnob (juce::Graphics& g, const Knob& knob) const
{
    paintKnobShadow (g, knob);
    paintKnobSkirt (g, knob);

    g.setColour (juce::Colour (0xff0b0c0e));
    // A dark ring 0.75 pixels wide around the place of the cap; the cap itself is painted last, in
    // paintKnobCap.
    g.fillEllipse (capArea (knob).expanded (0.75f));
}

void SkinPainter::paintKnobCap (juce::Graphics& g, const Knob& knob) const
{
    g.setColour (Palette::knobDisc);
    g.fillEllipse (capArea (knob));
}

void SkinPainter::paintKnobShadow (juce::Graphics& g, const Knob& knob) const
{
    const auto radius = knob.diameter * 0.5f;
    const auto outer = radius + skirtWidth (knob);
    // For the large knob, outer is 82.08 and reach is 82.08 + 4 + 12.16 = 98.24, so the 60 percent
    // stop at the skirt's edge falls at 0.836 of the radius.
    const auto reach = outer + 4.0f + radius * 0.16f;
    const auto centre = knob.centre.translated (0.0f, 1.0f + radius * 0.05f);

    juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.75f), centre,
                                 juce::Colours::transparentBlack, centre.translated (reach, 0.0f),
                                 true);
    shadow.addColour (outer / reach, juce::Colours::black.withAlpha (0.6f));
    g.setGradientFill (shadow);
    g.fillEllipse (juce::Rectangle<float> (reach * 2.0f, reach * 2.0f).withCentre (centre));
}

void SkinPainter::paintKnobSkirt (juce::Graphics& g, const Knob& knob) const
{
    // Knurled metal: one wedge per ridge, lit from the upper left with a turned-metal sheen.
    const auto radius = knob.diameter * 0.5f;
    const auto outer = radius + skirtWidth (knob);
    const auto area = juce::Rectangle<float> (outer * 2.0f, outer * 2.0f).withCentre (knob.centre);
    // Ridges fall about 1.5 pixels apart along the outer edge. The count is rounded to an even
    // number so the alternating grooves close up: 344 on the large knob and 136 on the small ones.
    const auto ridges = 2 * juce::roundToInt (juce::MathConstants<float>::pi * outer / 1.5f);
    const auto step = juce::MathConstants<float>::twoPi / (float) ridges;

    for (int i = 0; i < ridges; ++i)
    {
        const auto angle = step * (float) i;
        // JUCE's angles run clockwise from twelve o'clock, so the light peaks at -0.6 rad, up and
        // to the left.
        const auto light = 0.5f + 0.5f * std::cos (angle + 0.6f);
        const auto sheen = std::pow (std::abs (std::cos (angle + 0.35f)), 6.0f);
        const auto groove = (i % 2 == 0) ? 1.0f : 0.84f;
        const auto level =
            juce::jlimit (0.0f, 1.0f, (0.13f + 0.42f * light + 0.25f * sheen) * groove);

        juce::Path wedge;
        // Each wedge reaches 0.1 step into the next so that no seam is left; radius / outer
        // hollows it into a ring that the cap covers.
        wedge.addPieSegment (area, angle - step * 0.5f, angle + step * 0.6f, radius / outer);
        g.setColour (juce::Colour::greyLevel (level));
        g.fillPath (wedge);
    }

    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.drawEllipse (area.reduced (0.25f), 0.5f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (area.expanded (0.25f), 0.5f);
}

void SkinPainter::paintKnobScale (juce::Graphics& g, const Knob& knob) const
{
    constexpr int steps = 10;
    // Ticks start 3 pixels beyond the skirt: 85.08 from the centre on the large knob and 35.5 on
    // the small ones.
    const auto inner = knob.diameter * 0.5f + skirtWidth (knob) + 3.0f;
    const auto isLarge = knob.diameter > 100.0f;

    for (int i = 0; i <= steps; ++i)
    {
        const auto isMajor = i == 0 || i == steps || (isLarge && i == steps / 2);
        const auto length = isMajor ? (isLarge ? 7.0f : 5.0f) : (isLarge ? 4.0f : 3.0f);
        const auto angle = rotaryStart + (rotaryEnd - rotaryStart) * (float) i / (float) steps;
        const juce::Line<float> tick (knob.centre.getPointOnCircumference (inner, angle),
                                      knob.centre.getPointOnCircumference (inner + length, angle));

        // Ticks that would run into the value box, with 3 pixels of margin, are left out; on the
        // small knobs this drops the three top ticks, 4 to 6.
        if (knob.valueBox.expanded (3.0f).intersects (tick))
            continue;

        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawLine (
            {tick.getStart().translated (0.0f, 0.5f), tick.getEnd().translated (0.0f, 0.5f)},
            isMajor ? 1.0f : 0.7f);
        g.setColour (isMajor ? Palette::ink : Palette::dimInk);
        g.drawLine (tick, isMajor ? 1.0f : 0.7f);
    }
}

void SkinPainter::paintKnobCaption (juce::Graphics& g, const Knob& knob) const
{
    const auto area =
        juce::Rectangle<float> (120.0f, captionHeight).withCentre ({knob.centre.x, 0.0f});
    drawEmbossedText (g, knob.caption, bold (10.5f, 0.32f), area.withY (captionTop),
                      juce::Justification::centred, Palette::ink);
}

void SkinPainter::paintGainCaptions (juce::Graphics& g) const
{
    for (const auto& field : gainFields)
    {
        // A 76-pixel box ending 8 pixels left of the field; for INPUT at x 716 it runs from 632 to
        // 708.
        const auto area = field.bounds.withX (field.bounds.getX() - 84.0f).withWidth (76.0f);
        drawEmbossedText (g, field.caption, bold (9.5f, 0.3f), area,
                          juce::Justification::centredRight, Palette::ink);
    }
}

void SkinPainter::paintWell (juce::Graphics& g, juce::Rectangle<float> box) const
{
    const auto bezel = box.expanded (1.5f);
    // The 1.5-pixel bezel shades from dark at the top to light at the bottom, so the black box
    // looks sunk into the panel.
    g.setGradientFill (
        juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.7f), bezel.getY(),
                                        juce::Colours::white.withAlpha (0.16f), bezel.getBottom()));
    g.fillRect (bezel);

    g.setColour (Palette::well);
    g.fillRect (box);
}
