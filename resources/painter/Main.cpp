// OstrelSkinPainter <skin.png> [--preview <preview.png>]
//
// Paints the editor skin at twice the editor's size and writes it as PNG. With --preview it
// also writes an 800 x 400 mock-up of the open editor: the skin scaled as the editor draws it,
// with value boxes, white dots and gain field frames where the framework puts them.

#include "SkinPainter.h"

#include <iostream>

namespace
{
// The skin is painted at twice the editor's size. paintSkin scales the Graphics so that
// SkinPainter still draws in editor coordinates, and paintPreview stretches the result back down.
constexpr int skinScale = 2;
const char* const fontDirectory = "/usr/share/fonts/truetype/dejavu/";

// Reads one DejaVu file from the fixed directory and returns nullptr when it cannot be read, which
// main reports as a failure.
juce::Typeface::Ptr loadTypeface (const char* fileName)
{
    juce::MemoryBlock data;

    if (!juce::File (juce::String (fontDirectory) + fileName).loadFileAsData (data))
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

juce::Image paintSkin (const SkinPainter& painter)
{
    juce::Image skin (juce::Image::ARGB, SkinPainter::editorWidth * skinScale,
                      SkinPainter::editorHeight * skinScale, true, juce::SoftwareImageType());
    juce::Graphics g (skin);
    // Starts from opaque black, so the painter's translucent layers blend onto a solid ground.
    g.fillAll (juce::Colours::black);
    g.addTransform (juce::AffineTransform::scale ((float) skinScale));
    painter.paint (g);
    return skin;
}

bool isFullyOpaque (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0xff)
                return false;

    return true;
}

bool writePng (const juce::Image& image, const juce::File& target)
{
    // The PNG is written to a temporary file beside the target, which replaces the target only
    // once the PNG is complete, so a failed write leaves any existing file as it was.
    juce::TemporaryFile temporary (target);

    {
        // The stream lives in its own block, so it is closed before the temporary file is moved
        // over the target.
        juce::FileOutputStream out (temporary.getFile());

        if (out.failedToOpen() || !juce::PNGImageFormat().writeImageToStream (image, out))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

// The framework's rotary knob with a value box above: the box is centred at the top, the dial
// fills the rest, and the LookAndFeel_V4 dot runs on a circle inside the dial less 10 pixels.
void paintPreviewKnob (juce::Graphics& g, juce::Rectangle<int> bounds, float proportion,
                       const juce::String& text, const juce::Font& font)
{
    // An 80 x 20 box centred above the knob. For bounds {460, 146, 170, 170} it lands at x = (170
    // - 80) / 2 + 460 = 505, the position of the PUNCH value box in the skin.
    const auto box =
        juce::Rectangle<int> ((bounds.getWidth() - 80) / 2 + bounds.getX(), bounds.getY(), 80, 20);
    g.setColour (juce::Colour (0xff8e989b));
    g.drawRect (box);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred, false);

    // For the 170-pixel knob the dial is {470, 176, 150, 130}, with radius 65 and line width 8, so
    // the dot runs on radius 61 around (545, 241).
    const auto dial = bounds.withTrimmedTop (20).toFloat().reduced (10.0f);
    const auto radius = juce::jmin (dial.getWidth(), dial.getHeight()) / 2.0f;
    const auto lineWidth = juce::jmin (8.0f, radius * 0.5f);
    // Proportion 0 gives 1.2 pi and 1 gives 2.8 pi, the same sweep the skin's scale uses; 0.375
    // lands at 1.8 pi.
    const auto angle = juce::MathConstants<float>::pi * (1.2f + 1.6f * proportion);
    const auto dot = dial.getCentre().getPointOnCircumference (radius - lineWidth * 0.5f, angle);
    g.fillEllipse (juce::Rectangle<float> (lineWidth * 2.0f, lineWidth * 2.0f).withCentre (dot));
}

void paintPreviewField (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& text,
                        const juce::Font& font)
{
    g.setColour (juce::Colours::white);
    g.drawRect (bounds);
    g.setFont (font);
    g.drawFittedText (text, bounds.reduced (5, 1), juce::Justification::horizontallyCentred, 1);
}

juce::Image paintPreview (const juce::Image& skin, juce::Typeface::Ptr typeface)
{
    juce::Image preview (juce::Image::ARGB, SkinPainter::editorWidth, SkinPainter::editorHeight,
                         true, juce::SoftwareImageType());
    juce::Graphics g (preview);
    g.drawImage (skin, preview.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    const juce::Font font (juce::FontOptions (typeface).withHeight (15.0f));
    // Sample settings, placed where the framework lays out the three knobs and two gain fields.
    paintPreviewKnob (g, {460, 146, 170, 170}, 0.375f, "37.50 %", font);
    paintPreviewKnob (g, {373, 241, 80, 80}, 0.0f, "0.00 %", font);
    paintPreviewKnob (g, {637, 241, 80, 80}, 1.0f, "300 ms", font);
    paintPreviewField (g, {716, 166, 65, 20}, "-6.00 dB", font);
    paintPreviewField (g, {716, 195, 65, 20}, "24.00 dB", font);
    return preview;
}

int fail (const juce::String& message)
{
    std::cerr << "OstrelSkinPainter: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char* argv[])
{
    // Accepts either one argument (the skin) or exactly three with --preview second; anything else
    // prints the usage and exits with 1.
    const auto usesPreview = argc == 4 && juce::String (argv[2]) == "--preview";

    if (argc != 2 && !usesPreview)
        return fail ("usage: OstrelSkinPainter <skin.png> [--preview <preview.png>]");

    const auto regular = loadTypeface ("DejaVuSans.ttf");
    const auto bold = loadTypeface ("DejaVuSans-Bold.ttf");

    if (regular == nullptr || bold == nullptr)
        return fail ("cannot load DejaVu Sans from " + juce::String (fontDirectory));

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto skin = paintSkin (SkinPainter (regular, bold));

    if (!isFullyOpaque (skin))
        return fail ("the painted skin has transparent pixels");

    // Paths are resolved against the current working directory.
    if (!writePng (skin, cwd.getChildFile (argv[1])))
        return fail ("cannot write " + juce::String (argv[1]));

    // The preview is drawn from the skin just painted, so the skin file is already written even
    // when the preview fails.
    if (usesPreview && !writePng (paintPreview (skin, regular), cwd.getChildFile (argv[3])))
        return fail ("cannot write " + juce::String (argv[3]));

    return 0;
}
