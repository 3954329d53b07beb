// The editor of the Windows build, in process under Wine: on the desktop in a window of its own
// and closed again (the window's display-refresh thread must stop when the window goes), and
// painted into images, both JUCE's native Windows image and the software one, kept as pictures:
// the skin, the knobs, and the texts of the five boxes, which follow the values.

#include "MarloAudioProcessor.h"
#include "MessageQueue.h"
#include "ParameterIds.h"
#include "ProcessorHelpers.h"
#include "Typing.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
void dispatchMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        dispatchPendingMessages();
        juce::Thread::sleep (5);
    }
}

juce::File artifactFile (const juce::String& name)
{
    const juce::File folder (OSTREL_WINDOWS_TEST_ARTIFACTS);
    folder.createDirectory();
    return folder.getChildFile (name);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

int countTransparentPixels (const juce::Image& image)
{
    int transparent = 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 255)
                ++transparent;

    return transparent;
}

int countDistinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
            colours.insert (pixels.getPixelColour (x, y).getARGB());

    return (int) colours.size();
}

juce::Image paintEditor (juce::Component& editor, juce::ImageType const& type)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, type);
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
    return image;
}

int countDifferingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int differing = 0;
    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixelsA.getPixelColour (x, y) != pixelsB.getPixelColour (x, y))
                ++differing;

    return differing;
}

// A text drawn in one of the boxes changes far more pixels than this (here "5 ms", the shortest,
// changes 118 with the native renderer and 147 with the software one); a text not drawn, none.
constexpr int fewestGlyphPixels = 40;

struct Renderer
{
    const char* name;
    const juce::ImageType& type;
};

const juce::NativeImageType nativeImage;
const juce::SoftwareImageType softwareImage;
const Renderer renderers[]{{"native", nativeImage}, {"software", softwareImage}};

class WindowsEditorPaint : public testing::Test
{
protected:
    MarloAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor{processor.createEditor()};

    // The five boxes with text: the value boxes of the punch, speed and release knobs, then the
    // input and output gain fields.
    std::vector<juce::Label*> textBoxes() const
    {
        std::vector<juce::Label*> boxes;

        for (auto* child : editor->getChildren())
            if (auto* knob = dynamic_cast<juce::Slider*> (child))
                for (auto* part : knob->getChildren())
                    if (auto* box = dynamic_cast<juce::Label*> (part))
                        boxes.push_back (box);

        for (auto* child : editor->getChildren())
            if (auto* field = dynamic_cast<juce::Label*> (child))
                boxes.push_back (field);

        return boxes;
    }

    juce::Rectangle<int> areaOf (juce::Component& box) const
    {
        return editor->getLocalArea (&box, box.getLocalBounds());
    }

    // The editor painted with the boxes' texts taken away: where a picture of the editor differs
    // from it inside a box, the box's text was drawn.
    juce::Image paintWithoutTexts (const juce::ImageType& type) const
    {
        const auto boxes = textBoxes();
        std::vector<juce::String> texts;

        for (auto* box : boxes)
        {
            texts.push_back (box->getText());
            box->setText ({}, juce::dontSendNotification);
        }

        const auto image = paintEditor (*editor, type);

        for (size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->setText (texts[i], juce::dontSendNotification);

        return image;
    }
};
} // namespace

TEST (WindowsEditor, OpensOnTheDesktopAndClosesAgain)
{
    MarloAudioProcessor processor;
    ASSERT_EQ (juce::ComponentPeer::getNumPeers(), 0);

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (editor, nullptr);
        editor->setOpaque (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        dispatchMessagesFor (300);

        ASSERT_NE (editor->getPeer(), nullptr) << round;
        EXPECT_EQ (juce::ComponentPeer::getNumPeers(), 1) << round;
        EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), 800) << round;

        // Closing it must return: CTest's time limit turns a hang into a failure.
        editor.reset();
        dispatchMessagesFor (50);
        EXPECT_EQ (juce::ComponentPeer::getNumPeers(), 0) << round;
    }
}

TEST_F (WindowsEditorPaint, EveryBoxShowsItsTextWithBothRenderers)
{
    const auto boxes = textBoxes();
    ASSERT_EQ (boxes.size(), 5u);

    for (const auto& renderer : renderers)
    {
        SCOPED_TRACE (renderer.name);
        const auto image = paintEditor (*editor, renderer.type);

        EXPECT_EQ (image.getWidth(), 800);
        EXPECT_EQ (image.getHeight(), 400);
        EXPECT_EQ (countTransparentPixels (image), 0);
        // The skin, three knobs and two fields: far from a flat fill.
        EXPECT_GT (countDistinctColours (image), 100);

        const auto withoutTexts = paintWithoutTexts (renderer.type);

        for (auto* box : boxes)
            EXPECT_GE (countDifferingPixels (image, withoutTexts, areaOf (*box)), fewestGlyphPixels)
                << box->getText();

        EXPECT_TRUE (writePng (
            image, artifactFile (juce::String ("windows-editor-") + renderer.name + ".png")));
    }
}

TEST_F (WindowsEditorPaint, TheBoxesShowNewValues)
{
    const auto boxes = textBoxes();
    ASSERT_EQ (boxes.size(), 5u);
    auto& punchBox = *boxes[0];
    auto& inputField = *boxes[3];

    std::vector<juce::Image> before;
    for (const auto& renderer : renderers)
        before.push_back (paintEditor (*editor, renderer.type));

    ProcessorHelpers::setParameter (processor, punchId, 37.5f);
    dispatchPendingMessages();
    ASSERT_EQ (punchBox.getText(), "37.50 %");
    ASSERT_TRUE (Typing::type (inputField, "-6.5"));
    ASSERT_EQ (inputField.getText(), "-6.50 dB");

    for (size_t i = 0; i < std::size (renderers); ++i)
    {
        SCOPED_TRACE (renderers[i].name);
        const auto after = paintEditor (*editor, renderers[i].type);
        const auto withoutTexts = paintWithoutTexts (renderers[i].type);

        for (auto* box : {&punchBox, &inputField})
        {
            EXPECT_GE (countDifferingPixels (before[i], after, areaOf (*box)), fewestGlyphPixels)
                << box->getText();
            EXPECT_GE (countDifferingPixels (after, withoutTexts, areaOf (*box)), fewestGlyphPixels)
                << box->getText();
        }
    }
}
