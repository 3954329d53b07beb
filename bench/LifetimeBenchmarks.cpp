#include "LifetimeBenchmarks.h"

#include "BinaryData.h"
#include "MarloAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
bool skinIsCached()
{
    const auto hashCode = static_cast<juce::int64> (
        reinterpret_cast<juce::pointer_sized_int> (BinaryData::OSTREL_SKIN_png));
    return juce::ImageCache::getFromHashCode (hashCode).isValid();
}

void paintInto (juce::Image& image, juce::Component& editor)
{
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
}

// Any timer object keeps the framework's shared timer thread alive, as in a host where other
// instances, editors or the host's own timers use it.
struct IdleTimer final : juce::Timer
{
    void timerCallback() override {}
};

void constructAndDestroyEngine (benchmark::State& state)
{
    IdleTimer keepsTimerThread;

    for (auto _ : state)
    {
        auto processor = std::make_unique<MarloAudioProcessor>();
        benchmark::DoNotOptimize (processor.get());
        processor.reset();
    }
}

void constructEditorAndPaintFirst (benchmark::State& state)
{
    MarloAudioProcessor processor;
    juce::Image image (juce::Image::ARGB, 800, 400, true);
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    for (auto _ : state)
    {
        // Untimed: the previous editor goes, and with it the last use of the skin, so that the
        // cache drops the decoded picture and the paint below decodes it again.
        state.PauseTiming();
        editor.reset();
        juce::ImageCache::releaseUnusedImages();

        if (skinIsCached())
        {
            state.SkipWithError ("the skin is still cached");
            break;
        }

        state.ResumeTiming();

        editor.reset (processor.createEditor());
        paintInto (image, *editor);
    }

    editor.reset();
}

void paintWithCachedSkin (benchmark::State& state)
{
    MarloAudioProcessor processor;
    juce::Image image (juce::Image::ARGB, 800, 400, true);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    paintInto (image, *editor);

    for (auto _ : state)
        paintInto (image, *editor);

    editor.reset();
}
} // namespace

void registerLifetimeBenchmarks()
{
    benchmark::RegisterBenchmark ("engine/construct+destroy", constructAndDestroyEngine)
        ->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("editor/construct+first paint", constructEditorAndPaintFirst)
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("editor/later paint", paintWithCachedSkin)
        ->Unit (benchmark::kMillisecond);
}
