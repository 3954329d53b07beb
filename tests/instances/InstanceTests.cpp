// A hundred engines with editors in one process, as a host holds them: created, shown, painted,
// processing and deleted in a shuffled order. All editors share the one decoded skin that the
// image cache holds, and nothing is left behind (the sanitizer build checks for leaks).

#include "BinaryData.h"
#include "MarloAudioProcessorEditor.h"
#include "MessageQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
juce::Image cachedSkin()
{
    return juce::ImageCache::getFromMemory (BinaryData::OSTREL_SKIN_png,
                                            BinaryData::OSTREL_SKIN_pngSize);
}

constexpr int blockSize = 256;

struct Instance
{
    Instance()
    {
        processor->prepareToPlay (48000.0, blockSize);
        editor.reset (processor->createEditor());
    }

    // Declared after the processor, so that the editor goes first, as hosts do it.
    std::unique_ptr<MarloAudioProcessor> processor = std::make_unique<MarloAudioProcessor>();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class ManyInstances : public testing::Test
{
protected:
    juce::Random random{0x0573e1};
    std::vector<std::unique_ptr<Instance>> live;
    int created = 0;
    size_t mostAlive = 0;
    int paints = 0;
    int blocks = 0;

    Instance& anyLive() { return *live[(size_t) random.nextInt ((int) live.size())]; }

    void create()
    {
        live.push_back (std::make_unique<Instance>());
        ++created;
        mostAlive = std::max (mostAlive, live.size());
    }

    void destroyAny()
    {
        const auto index = (size_t) random.nextInt ((int) live.size());
        live.erase (live.begin() + (std::ptrdiff_t) index);
    }

    void toggleEditor (Instance& instance)
    {
        if (instance.editor != nullptr)
            instance.editor.reset();
        else
            instance.editor.reset (instance.processor->createEditor());
    }

    // Paints the whole editor, knobs and fields included, as the window would show it.
    juce::Image paint (juce::AudioProcessorEditor& editor)
    {
        juce::Image canvas (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (canvas);
        editor.paintEntireComponent (g, false);
        ++paints;
        return canvas;
    }

    void process (Instance& instance)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

        juce::MidiBuffer midi;
        instance.processor->processBlock (buffer, midi);
        ++blocks;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    }
};
} // namespace

TEST_F (ManyInstances, HundredEnginesWithEditorsShareOneSkin)
{
    const auto skin = cachedSkin();
    ASSERT_TRUE (skin.isValid());
    const auto* const pixels = skin.getPixelData().get();
    ASSERT_NE (pixels, nullptr);

    // Points of the artwork that no control covers, as the first editor painted them.
    const juce::Point<int> uncovered[]{{10, 10}, {400, 20}, {100, 380}, {790, 390}};
    std::vector<juce::Colour> firstLook;

    while (created < 100 || !live.empty())
    {
        const auto choice = random.nextInt (20);

        if (live.empty() || (choice < 5 && created < 100))
        {
            create();
        }
        else if (choice < 8)
        {
            destroyAny();
        }
        else if (choice < 10)
        {
            toggleEditor (anyLive());
        }
        else if (choice < 16)
        {
            auto& instance = anyLive();

            if (instance.editor == nullptr)
                instance.editor.reset (instance.processor->createEditor());

            const auto canvas = paint (*instance.editor);
            ASSERT_EQ (cachedSkin().getPixelData().get(), pixels) << "after paint " << paints;

            for (size_t i = 0; i < std::size (uncovered); ++i)
            {
                const auto colour = canvas.getPixelAt (uncovered[i].x, uncovered[i].y);

                if (firstLook.size() < std::size (uncovered))
                    firstLook.push_back (colour);
                else
                    EXPECT_EQ (colour, firstLook[i]) << "paint " << paints;
            }
        }
        else
        {
            process (anyLive());
        }

        if (random.nextInt (8) == 0)
            dispatchPendingMessages();

        if (HasFatalFailure())
            return;
    }

    dispatchPendingMessages();

    EXPECT_EQ (created, 100);
    EXPECT_GE (mostAlive, 10u);
    EXPECT_GE (paints, 100);
    EXPECT_GE (blocks, 50);
    EXPECT_EQ (cachedSkin().getPixelData().get(), pixels);
}
