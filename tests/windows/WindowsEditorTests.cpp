// The editor of the Windows build, in process under Wine: on the desktop in a window of its own
// and closed again (the window's display-refresh thread must stop when the window goes), and
// painted into images, both JUCE's native Windows image and the software one, kept as pictures.

#include "MarloAudioProcessor.h"
#include "MessageQueue.h"

#include <gtest/gtest.h>

#include <set>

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

TEST (WindowsEditor, PaintsInProcessWithBothRenderers)
{
    MarloAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);

    const auto native = paintEditor (*editor, juce::NativeImageType());
    const auto software = paintEditor (*editor, juce::SoftwareImageType());

    for (const auto* image : {&native, &software})
    {
        EXPECT_EQ (image->getWidth(), 800);
        EXPECT_EQ (image->getHeight(), 400);
        EXPECT_EQ (countTransparentPixels (*image), 0);
        // The skin, three knobs and two fields: far from a flat fill.
        EXPECT_GT (countDistinctColours (*image), 100);
    }

    EXPECT_TRUE (writePng (native, artifactFile ("windows-editor-native.png")));
    EXPECT_TRUE (writePng (software, artifactFile ("windows-editor-software.png")));
}
