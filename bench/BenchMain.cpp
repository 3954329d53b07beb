/*
 * Sets up JUCE and lets Google Benchmark take its own flags. It then registers the four benchmark
 * groups and runs whichever benchmarks the filter selects through a RatioReporter, which follows
 * the usual console output with a summary table.
 */
#include "LifetimeBenchmarks.h"
#include "MathsBenchmarks.h"
#include "ProcessingBenchmarks.h"
#include "RatioReporter.h"
#include "StateRestoreBenchmarks.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>

#if JUCE_WINDOWS
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{
// Colours only on a terminal, so that a report piped into a file stays plain text.
benchmark::ConsoleReporter::OutputOptions consoleOptions()
{
#if JUCE_WINDOWS
    const auto onTerminal = _isatty (_fileno (stdout)) != 0;
#else
    const auto onTerminal = isatty (fileno (stdout)) != 0;
#endif

    return onTerminal ? benchmark::ConsoleReporter::OO_ColorTabular
                      : benchmark::ConsoleReporter::OO_Tabular;
}
} // namespace

int main (int argc, char** argv)
{
    // Lives until main returns, so JUCE stays initialised while every benchmark runs.
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);

    // Any flag that Initialize did not consume stops the program with exit code 1 before any
    // benchmark runs.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    registerProcessingBenchmarks();
    registerLifetimeBenchmarks();
    registerStateRestoreBenchmarks();
    registerMathsBenchmarks();

    RatioReporter reporter (consoleOptions());
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
