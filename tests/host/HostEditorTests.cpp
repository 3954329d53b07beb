/*
 * Opens the hosted plug-in's editor and checks three things: its fixed size, that reopening it
 * changes no parameter and leaves no active editor, and that it really paints inside a top-level
 * window. The window test grabs the editor's screen area again and again while the message loop
 * runs. It accepts a picture only when the grab has more than one colour and matches the grab
 * before it. It then requires every pixel to be opaque and saves the picture as a PNG. The image
 * helpers walk every pixel, so their cost grows with the image area.
 */
#include "HostedOstrel.h"
#include "MessageLoop.h"
#include "ScreenGrab.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
constexpr int editorWidth = 800;
constexpr int editorHeight = 400;

// Counts distinct ARGB values. A grab showing only the black background gives 1, which is why the
// wait asks for more than one.
int countColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;

    for (auto y = 0; y < image.getHeight(); ++y)
        for (auto x = 0; x < image.getWidth(); ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());

    return (int) colours.size();
}

// An invalid image or different bounds count as not the same. The first grab is compared with an
// empty previous image, so it can never pass on its own.
bool isSamePicture (const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (auto y = 0; y < a.getHeight(); ++y)
        for (auto x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

bool isFullyOpaque (const juce::Image& image)
{
    for (auto y = 0; y < image.getHeight(); ++y)
        for (auto x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0xff)
                return false;

    return true;
}

// The old file is deleted first, so a failed write cannot leave an earlier picture behind that
// looks like this run's output.
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

class HostEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        instance = HostedOstrel::createInstance();
        ASSERT_NE (instance, nullptr);
    }

    std::unique_ptr<juce::AudioProcessorEditor> openEditor()
    {
        // Wrapping the returned editor deletes it at the end of the caller's scope. That lets each
        // later opening create a new editor and leaves getActiveEditor null.
        return std::unique_ptr<juce::AudioProcessorEditor> (instance->createEditorIfNeeded());
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_F (HostEditor, ViewOpensAtItsFixedSize)
{
    EXPECT_TRUE (instance->hasEditor());

    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getWidth(), editorWidth);
    EXPECT_EQ (editor->getHeight(), editorHeight);
    EXPECT_FALSE (editor->isResizable());
}

TEST_F (HostEditor, ReopenedViewHasTheSameSizeAndLeavesParametersAlone)
{
    auto& punch = HostedOstrel::getParameter (*instance, HostedOstrel::punch);
    punch.setValue (0.375f);

    for (auto opening = 0; opening < 2; ++opening)
    {
        auto editor = openEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getBounds().withZeroOrigin(),
                   juce::Rectangle<int> (editorWidth, editorHeight));
    }

    // Punch spans 0 to 100, so the normalised value 0.375 reads back as 37.50. This shows that
    // neither opening changed it.
    EXPECT_EQ (punch.getCurrentValueAsText(), "37.50");
    EXPECT_EQ (instance->getActiveEditor(), nullptr);
}

TEST_F (HostEditor, ViewShowsInATopLevelWindow)
{
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);

    auto window = std::make_unique<juce::DocumentWindow> ("Ostrel", juce::Colours::black, 0);
    window->setUsingNativeTitleBar (false);
    // The content is non-owned and resized to fit, so the window takes the editor's size while the
    // unique_ptr keeps ownership.
    window->setContentNonOwned (editor.get(), true);
    window->setTopLeftPosition (20, 20);
    window->setVisible (true);

    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);

    const auto editorArea = window->getLocalArea (editor.get(), editor->getLocalBounds());
    juce::Image grab, previousGrab;

    // The plug-in paints into its own child window once its view is attached and exposed; until
    // then the host's view shows only its black background. The picture counts once two grabs in
    // a row agree, so that no half-drawn frame is taken.
    const auto painted = runMessageLoopUntil (
        [&]
        {
            previousGrab = grab;
            grab = ScreenGrab::grab (*peer, editorArea);
            return grab.isValid() && countColours (grab) > 1 && isSamePicture (grab, previousGrab);
        });

    EXPECT_TRUE (painted);
    EXPECT_TRUE (editor->isShowing());
    EXPECT_EQ (editor->getWidth(), editorWidth);
    EXPECT_EQ (editor->getHeight(), editorHeight);

    ASSERT_TRUE (grab.isValid());
    EXPECT_EQ (grab.getWidth(), editorWidth);
    EXPECT_EQ (grab.getHeight(), editorHeight);
    EXPECT_TRUE (isFullyOpaque (grab));
    EXPECT_TRUE (
        writePng (grab, juce::File (OSTREL_HOST_TEST_ARTIFACTS).getChildFile ("editor.png")));

    // The window is destroyed first so it lets go of the editor before the editor itself is
    // deleted.
    window = nullptr;
    editor = nullptr;
}
