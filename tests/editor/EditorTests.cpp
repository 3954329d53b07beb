/*
 * Tests the plugin editor that MarloAudioProcessor::createEditor builds. They cover its fixed
 * layout, the knobs and gain fields, how they follow parameters, how typed gain text is read and
 * saved, and how it paints the skin image through the image cache. Each test gets a fresh
 * processor and editor from the EditorTest fixture. The gain fields are driven through
 * Typing::type the way a user types into them. The helpers reach children by index, so every test
 * depends on the child order: three knobs at 0 to 2, then the input label at 3 and the output
 * label at 4.
 */
#include "BinaryData.h"
#include "MarloAudioProcessorEditor.h"
#include "MessageQueue.h"
#include "ParameterIds.h"
#include "ProcessorHelpers.h"
#include "Typing.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using namespace ProcessorHelpers;

namespace
{
// The accessors dereference a dynamic_cast, so they assume that each index holds a child of the
// named type.
class EditorTest : public testing::Test
{
protected:
    MarloAudioProcessor processor;
    // The editor is declared after the processor, so it is built after it and destroyed before it,
    // while the processor it refers to still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor{processor.createEditor()};

    juce::Component* child (int index) const { return editor->getChildComponent (index); }
    juce::Slider& knob (int index) const { return *dynamic_cast<juce::Slider*> (child (index)); }
    juce::Label& field (int index) const { return *dynamic_cast<juce::Label*> (child (index)); }
    juce::Label& inputField() const { return field (3); }
    juce::Label& outputField() const { return field (4); }

    // ASSERT_TRUE inside a void helper ends only this helper on failure, and the calling test goes
    // on. The Return key is the default, so the text is committed unless another key is given.
    static void type (juce::Label& label, const juce::String& text,
                      const juce::KeyPress& key = juce::KeyPress (juce::KeyPress::returnKey))
    {
        ASSERT_TRUE (Typing::type (label, text, key));
    }
};

// Counts the parameter changes the processor reports to its listeners, which is what a host would
// be told about. Structural change reports are ignored.
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    int count = 0;
};
} // namespace

TEST_F (EditorTest, FixedSizeAndLayout)
{
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 800, 400));
    EXPECT_FALSE (editor->isResizable());
    ASSERT_EQ (editor->getNumChildComponents(), 5);

    // One rectangle per child index: the large knob, two 80 by 80 knobs, then the input and output
    // fields at 65 by 20.
    const juce::Rectangle<int> expected[]{{460, 146, 170, 170},
                                          {373, 241, 80, 80},
                                          {637, 241, 80, 80},
                                          {716, 166, 65, 20},
                                          {716, 195, 65, 20}};

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (child (i)->getBounds(), expected[i]) << i;
        EXPECT_TRUE (child (i)->isVisible());
    }

    // Calling resized again must leave every bound where it was, so the layout does not depend on
    // how often it runs.
    editor->resized();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (child (i)->getBounds(), expected[i]) << i;
}

TEST_F (EditorTest, KnobsAndFieldsFromBottomToTop)
{
    // Knobs 0 and 1 show percent and knob 2 shows milliseconds, matching the punch, speed and
    // release ranges.
    const char* suffixes[]{" %", " %", " ms"};

    for (int i = 0; i < 3; ++i)
    {
        auto& slider = knob (i);
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxAbove);
        EXPECT_TRUE (slider.isTextBoxEditable());
        EXPECT_EQ (slider.getTextBoxWidth(), 80);
        EXPECT_EQ (slider.getTextBoxHeight(), 20);
        EXPECT_EQ (slider.getTextValueSuffix(), suffixes[i]);
    }

    for (auto* label : {&inputField(), &outputField()})
    {
        EXPECT_TRUE (label->isEditableOnSingleClick());
        EXPECT_FALSE (label->isEditableOnDoubleClick());
        // Losing focus keeps the typed text, which LosingFocusCommitsTheTypedText relies on to
        // commit it.
        EXPECT_FALSE (label->doesLossOfFocusDiscardChanges());
        EXPECT_EQ (label->getJustificationType().getFlags(),
                   juce::Justification::horizontallyCentred);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::white);
        EXPECT_EQ (label->findColour (juce::Label::outlineColourId), juce::Colours::white);
    }
}

TEST_F (EditorTest, FirstTexts)
{
    EXPECT_EQ (knob (0).getTextFromValue (knob (0).getValue()), "0.00 %");
    EXPECT_EQ (knob (1).getTextFromValue (knob (1).getValue()), "0.00 %");
    // Release starts at its minimum of 5 and shows whole milliseconds, while the percent knobs
    // show two decimals.
    EXPECT_EQ (knob (2).getTextFromValue (knob (2).getValue()), "5 ms");
    EXPECT_EQ (inputField().getText(), "0.00 dB");
    EXPECT_EQ (outputField().getText(), "0.00 dB");

    // The editor is destroyed before the parameters change, so the new editor can only show -6.00
    // and 24.00 by reading the parameters when it is constructed.
    editor.reset();
    setParameter (processor, inputId, -6.0f);
    setParameter (processor, outputId, 24.0f);
    editor.reset (processor.createEditor());
    EXPECT_EQ (inputField().getText(), "-6.00 dB");
    EXPECT_EQ (outputField().getText(), "24.00 dB");
}

TEST_F (EditorTest, LookAndFeelColoursOutliveTheEditor)
{
    editor.reset();
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();

    // These are read from the default LookAndFeel after the editor is gone. The thumb is opaque
    // white, and the outline and fill keep white RGB with zero alpha, so they draw nothing.
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::thumbColourId).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::rotarySliderOutlineColourId).getARGB(),
               0x00FFFFFFu);
    EXPECT_EQ (lookAndFeel.findColour (juce::Slider::rotarySliderFillColourId).getARGB(),
               0x00FFFFFFu);
}

TEST_F (EditorTest, KnobsFollowTheirParameters)
{
    setParameter (processor, punchId, 37.5f);
    setParameter (processor, releaseId, 150.0f);
    setParameter (processor, inputId, -3.0f);

    EXPECT_EQ (knob (0).getValue(), 37.5);
    EXPECT_EQ (knob (0).getTextFromValue (knob (0).getValue()), "37.50 %");
    EXPECT_EQ (knob (2).getTextFromValue (knob (2).getValue()), "150 ms");
    EXPECT_EQ (inputField().getText(), "0.00 dB"); // the gain fields show only what was typed

    // The value is parsed with its suffix stripped and sent synchronously, so knob 1 writes speed
    // straight away.
    knob (1).setValue (knob (1).getValueFromText ("50 %"), juce::sendNotificationSync);
    EXPECT_EQ (parameterValue (processor, speedId), 50.0f);
}

// A value that is not finite, from a host or from the parameter tree, leaves every parameter at
// the value in force, so neither a knob nor a gain field ever shows one.
TEST_F (EditorTest, KnobsAndFieldsNeverShowNotANumber)
{
    const juce::String ids[]{punchId, speedId, releaseId};
    const float values[]{37.5f, 80.0f, 150.0f};

    for (int k = 0; k < 3; ++k)
        setParameter (processor, ids[k], values[k]);

    // Queued updates are flushed so the knobs hold these grid values before the bad values arrive.
    dispatchPendingMessages();
    const juce::String shownBefore[]{"37.50 %", "80.00 %", "150 ms"};

    for (const auto bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()})
    {
        for (int k = 0; k < 3; ++k)
        {
            processor.parameters.getParameter (ids[k])->setValueNotifyingHost (bad);
            // The same write is made from another thread and joined at once, so the path where a
            // change arrives off the message thread is covered too.
            std::thread (
                [&] { processor.parameters.getParameter (ids[k])->setValueNotifyingHost (bad); })
                .join();
        }

        // The gains are written through the tree's Value rather than the parameter, which is a
        // second route for a bad value.
        for (const auto& id : {inputId, outputId})
            processor.parameters.getParameterAsValue (id).setValue (
                std::numeric_limits<float>::quiet_NaN());

        dispatchPendingMessages();

        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ (knob (k).getValue(), values[k]) << ids[k];
            EXPECT_EQ (knob (k).getTextFromValue (knob (k).getValue()), shownBefore[k]) << ids[k];
        }
    }

    // A new editor reads the gains at construction, so 0.00 dB shows that both stayed at their
    // default.
    const std::unique_ptr<juce::AudioProcessorEditor> reopened{processor.createEditor()};
    EXPECT_EQ (dynamic_cast<juce::Label*> (reopened->getChildComponent (3))->getText(), "0.00 dB");
    EXPECT_EQ (dynamic_cast<juce::Label*> (reopened->getChildComponent (4))->getText(), "0.00 dB");
}

TEST_F (EditorTest, GainFieldEntry)
{
    struct Case
    {
        const char* typed;
        float startsAt;
        float endsAt;
        const char* shown;
        int hostNotifications;
    };

    // Worked cases: "3,5" is read up to the comma as 3. "3.456" snaps to the 0.01 grid as 3.46.
    // "30" and "inf" clamp to 24. "abc" and "" change nothing and notify no one. Retyping 3 over 3
    // notifies no one, yet "3.001" over 3 and "0.004" over 0 each notify once even though they
    // snap to the value already held.
    const Case cases[]{
        {"3", 0.0f, 3.0f, "3.00 dB", 1},     {"3 dB", 0.0f, 3.0f, "3.00 dB", 1},
        {"-6", 0.0f, -6.0f, "-6.00 dB", 1},  {"  12.5", 0.0f, 12.5f, "12.50 dB", 1},
        {"3,5", 0.0f, 3.0f, "3.00 dB", 1},   {"3.456", 0.0f, 3.46f, "3.46 dB", 1},
        {"1e1", 0.0f, 10.0f, "10.00 dB", 1}, {"0.004", 0.0f, 0.0f, "0.00 dB", 1},
        {"30", 0.0f, 24.0f, "24.00 dB", 1},  {"-100", 0.0f, -24.0f, "-24.00 dB", 1},
        {"inf", 0.0f, 24.0f, "24.00 dB", 1}, {"-inf", 0.0f, -24.0f, "-24.00 dB", 1},
        {"abc", 0.0f, 0.0f, "0.00 dB", 0},   {"", 0.0f, 0.0f, "0.00 dB", 0},
        {"3", 3.0f, 3.0f, "3.00 dB", 0},     {"3.001", 3.0f, 3.0f, "3.00 dB", 1},
        {"nan", 5.0f, 5.0f, "5.00 dB", 0},   {"-NaN dB", 5.0f, 5.0f, "5.00 dB", 0},
    };

    for (const auto& c : cases)
    {
        for (const auto* id : {&inputId, &outputId})
        {
            // A fresh processor for every case and field keeps earlier cases from leaking in, and
            // lets the untouched gain be checked against 0.
            MarloAudioProcessor p;
            setParameter (p, *id, c.startsAt);
            std::unique_ptr<juce::AudioProcessorEditor> e (p.createEditor());
            auto& label =
                *dynamic_cast<juce::Label*> (e->getChildComponent (*id == inputId ? 3 : 4));
            const auto& other = *id == inputId ? outputId : inputId;

            HostNotifications notifications;
            // The listener is attached only while typing, so the count covers just what the typed
            // text caused.
            p.addListener (&notifications);
            type (label, c.typed);
            p.removeListener (&notifications);

            // A tolerance is used because values such as 3.46 have no exact float.
            EXPECT_NEAR (parameterValue (p, *id), c.endsAt, 1.0e-5f) << *id << " typed " << c.typed;
            EXPECT_EQ (parameterValue (p, other), 0.0f) << *id << " typed " << c.typed;
            EXPECT_EQ (label.getText(), c.shown) << *id << " typed " << c.typed;
            EXPECT_EQ (notifications.count, c.hostNotifications) << *id << " typed " << c.typed;
        }
    }
}

TEST_F (EditorTest, EscapeAndUnchangedTextCallNoHandler)
{
    HostNotifications notifications;
    processor.addListener (&notifications);

    // Escape abandons the edit. Typing the exact text already shown then counts as no change, so
    // neither step notifies or moves the parameter.
    type (inputField(), "12", juce::KeyPress (juce::KeyPress::escapeKey));
    type (inputField(), "0.00 dB");

    processor.removeListener (&notifications);
    EXPECT_EQ (notifications.count, 0);
    EXPECT_EQ (parameterValue (processor, inputId), 0.0f);
    EXPECT_EQ (inputField().getText(), "0.00 dB");
}

TEST_F (EditorTest, LosingFocusCommitsTheTypedText)
{
    inputField().showEditor();
    inputField().getCurrentTextEditor()->setText ("7", false);
    // The label's editor is driven directly instead of through Typing, and hideEditor with false
    // keeps the text rather than discarding it.
    inputField().hideEditor (false); // what the label does when its editor loses focus

    EXPECT_EQ (parameterValue (processor, inputId), 7.0f);
    EXPECT_EQ (inputField().getText(), "7.00 dB");
}

TEST_F (EditorTest, TypedTextIsSavedAndRestored)
{
    type (inputField(), "3");
    juce::MemoryBlock state;
    const auto savedText = [&]
    {
        processor.getStateInformation (state);
        // The saved block is read as an 8-byte header, then UTF-8 XML text, then one final byte,
        // which is dropped.
        return juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8,
                                       (int) state.getSize() - 9);
    };

    EXPECT_TRUE (savedText().contains ("<PARAM id=\"input\" value=\"3\"/>"));

    type (outputField(), "30");
    // The typed 30 is clamped before it is stored, so the state holds 24.0 and not the text as
    // typed.
    EXPECT_TRUE (savedText().contains ("<PARAM id=\"output\" value=\"24.0\"/>"));

    MarloAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (parameterValue (restored, inputId), 3.0f);
    EXPECT_EQ (parameterValue (restored, outputId), 24.0f);

    std::unique_ptr<juce::AudioProcessorEditor> reopened (restored.createEditor());
    // The reopened editor reads the restored parameter, so the typed value survives a save and
    // restore round trip.
    EXPECT_EQ (dynamic_cast<juce::Label*> (reopened->getChildComponent (3))->getText(), "3.00 dB");
}

TEST_F (EditorTest, PaintCoversEveryPixelFromTheSkin)
{
    const auto skin = juce::ImageCache::getFromMemory (BinaryData::OSTREL_SKIN_png,
                                                       BinaryData::OSTREL_SKIN_pngSize);
    // The skin is exactly twice the editor's 800 by 400 size, so painting draws it at half scale.
    ASSERT_EQ (skin.getWidth(), 1600);
    ASSERT_EQ (skin.getHeight(), 800);

    juce::Image canvas (juce::Image::ARGB, 800, 400, true);
    {
        juce::Graphics g (canvas);
        editor->paint (g);
    }

    int transparent = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
            if (canvas.getPixelAt (x, y).getAlpha() != 255)
                ++transparent;
    // No pixel may be left less than fully opaque, so paint must cover the whole canvas.
    EXPECT_EQ (transparent, 0);

    // Inside the outermost column and row, exactly what a plain stretched draw of the skin gives.
    juce::Image stretched (juce::Image::ARGB, 800, 400, true);
    {
        juce::Graphics g (stretched);
        g.drawImage (skin, {0.0f, 0.0f, 800.0f, 400.0f}, juce::RectanglePlacement::stretchToFit);
    }

    int different = 0;
    // The bounds 399 and 799 leave out the last row and column.
    for (int y = 0; y < 399; ++y)
        for (int x = 0; x < 799; ++x)
            if (canvas.getPixelAt (x, y) != stretched.getPixelAt (x, y))
                ++different;
    EXPECT_EQ (different, 0);

    // Flat areas of the artwork come through unchanged at half scale: the middle of each knob
    // body and of each black box.
    for (const auto& point :
         {juce::Point<int> (545, 242), juce::Point<int> (413, 291), juce::Point<int> (677, 291),
          juce::Point<int> (748, 176), juce::Point<int> (748, 205)})
    {
        const auto painted = canvas.getPixelAt (point.x, point.y);
        // Editor pixel (x, y) maps to skin pixel (2x, 2y), and a tolerance of 2 per channel allows
        // for rounding in resampling. The last two points sit 32 by 10 inside each field's box.
        const auto source = skin.getPixelAt (point.x * 2, point.y * 2);
        EXPECT_NEAR (painted.getRed(), source.getRed(), 2) << point.toString();
        EXPECT_NEAR (painted.getGreen(), source.getGreen(), 2) << point.toString();
        EXPECT_NEAR (painted.getBlue(), source.getBlue(), 2) << point.toString();
    }
}

TEST_F (EditorTest, PartialPaintDrawsOnlyInsideTheClip)
{
    juce::Image canvas (juce::Image::ARGB, 800, 400, true);
    {
        juce::Graphics g (canvas);
        g.reduceClipRegion (100, 100, 50, 50);
        editor->paint (g);
    }

    // Painting is clipped to x and y from 100 to 149, so (120, 120) is painted while (99, 120) and
    // (160, 160) stay transparent.
    EXPECT_EQ (canvas.getPixelAt (120, 120).getAlpha(), 255);
    EXPECT_EQ (canvas.getPixelAt (99, 120).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (160, 160).getAlpha(), 0);
}

// The editors do not keep the decoded skin: painting takes it from the image cache, which keeps it
// for the next paint and the next editor.
TEST_F (EditorTest, PaintTakesTheSkinFromTheCache)
{
    // This is the key the cache uses for an image decoded from memory: the address of the data.
    const auto hashCode = static_cast<juce::int64> (
        reinterpret_cast<juce::pointer_sized_int> (BinaryData::OSTREL_SKIN_png));
    juce::ImageCache::releaseUnusedImages();
    // Releasing unused images must empty this slot, which holds only if nothing else, such as the
    // editor, keeps a reference to the image.
    ASSERT_FALSE (juce::ImageCache::getFromHashCode (hashCode).isValid());

    juce::Image canvas (juce::Image::ARGB, 800, 400, true);
    {
        juce::Graphics g (canvas);
        editor->paint (g);
    }

    const auto cached = juce::ImageCache::getFromHashCode (hashCode);
    ASSERT_TRUE (cached.isValid());

    MarloAudioProcessor other;
    std::unique_ptr<juce::AudioProcessorEditor> second (other.createEditor());
    juce::Image secondCanvas (juce::Image::ARGB, 800, 400, true);
    {
        juce::Graphics g (secondCanvas);
        second->paint (g);
    }

    // The second editor gets the same pixel data from the cache instead of decoding the skin
    // again.
    EXPECT_EQ (juce::ImageCache::getFromHashCode (hashCode).getPixelData(), cached.getPixelData());
    EXPECT_TRUE (canvas.getPixelAt (400, 200) == secondCanvas.getPixelAt (400, 200));
}
