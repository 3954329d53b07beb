/*
 * Builds saved-state texts of about 1 MiB and registers one benchmark per text that restores it
 * into a processor, plus one that times JUCE's XML parser alone on the plain text. Each text
 * becomes a binary block once, before the timed loop starts. Each registered lambda holds its own
 * copy of the text, so the texts outlive the local array they came from. Results are shown in
 * milliseconds, and the restore benchmarks also report bytes processed.
 */
#include "StateRestoreBenchmarks.h"

#include "MarloAudioProcessor.h"
#include "StateBlocks.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr size_t targetSize = 1 << 20;

const auto& declaration = stateDeclaration;
const std::string fiveEntries =
    "<PARAM id=\"input\" value=\"1.5\"/><PARAM id=\"output\" value=\"-2.0\"/>"
    "<PARAM id=\"punch\" value=\"60.0\"/><PARAM id=\"release\" value=\"120.0\"/>"
    "<PARAM id=\"speed\" value=\"50.0\"/>";

// The piece repeated until the text is about 1 MiB long.
std::string filled (const std::string& before, const std::string& piece, const std::string& after)
{
    auto text = before;

    // The loop stops before one more piece would push the total past targetSize, so the result
    // stays within 1 MiB. If before and after alone already exceed it, no piece is added.
    while (text.size() + piece.size() + after.size() <= targetSize)
        text += piece;

    return text + after;
}

// A thousand entries that name no parameter, each with a long attribute: as plain as a state of
// this size gets.
std::string plainState()
{
    std::string entries;

    // Each attribute value is targetSize / 1000 − 40 = 1048 − 40 = 1008 'x' characters, so each
    // entry, with its markup, comes to a little over 1 KiB.
    for (int i = 0; i < 1000; ++i)
        entries += "<PARAM id=\"note" + std::to_string (i) + "\" value=\"" +
                   std::string (targetSize / 1000 - 40, 'x') + "\"/>";

    return declaration + "<PARAMETERS>" + fiveEntries + entries + "</PARAMETERS>";
}

void restore (benchmark::State& state, const std::string& text)
{
    const auto block = stateBlock (text);
    MarloAudioProcessor processor;

    // Only setStateInformation is timed, and the same processor takes every restore.
    for (auto _ : state)
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) *
                             static_cast<int64_t> (block.getSize()));
}

void parseWithJuce (benchmark::State& state)
{
    const auto text = juce::String::fromUTF8 (plainState().c_str());

    for (auto _ : state)
        benchmark::DoNotOptimize (juce::parseXML (text));
}
} // namespace

void registerStateRestoreBenchmarks()
{
    const auto root = declaration + "<PARAMETERS>" + fiveEntries;
    const auto end = std::string ("</PARAMETERS>");

    const std::pair<const char*, std::string> states[]{
        {"state/restore plain 1 MiB", plainState()},
        {"state/restore deep nesting", filled (root, "<a>", end)},
        {"state/restore repeated attribute",
         filled (root + "<PARAM id=\"punch\"", " value=\"1.0\"", "/>" + end)},
        {"state/restore long text", filled (root, "some text ", end)},
        {"state/restore many elements", filled (root, "<a/>", end)},
        {"state/restore invalid UTF-8 at the end", plainState() + "\xff"},
    };

    benchmark::RegisterBenchmark ("state/JUCE parse of plain 1 MiB", parseWithJuce)
        ->Unit (benchmark::kMillisecond);

    for (const auto& [name, text] : states)
        benchmark::RegisterBenchmark (name,
                                      [text = text] (benchmark::State& s) { restore (s, text); })
            ->Unit (benchmark::kMillisecond);
}
