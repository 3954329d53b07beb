// OstrelBlockTiming: the time per frame of MarloAudioProcessor::processBlock on the benchmark
// material, and a digest of its output, without Google Benchmark, so that the Windows build can
// be timed beside the Linux build (scripts/compare-timing.sh).
//
//     OstrelBlockTiming [--repetitions=15] [--frames=393216]
//
// Prints one line per configuration: its name, the median and the shortest time per frame in ns
// (wall clock) over the repetitions, and the digest of the output of one untimed pass of --frames
// frames.

#include "BlockRunner.h"
#include "OutputDigest.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr int largestBlock = 4096;

struct Options
{
    int repetitions = 15;
    int frames = 2 * 48 * largestBlock; // two passes over the material
};

struct Measurement
{
    BenchConfig config;
    std::unique_ptr<BlockRunner> runner;
    std::uint64_t digest = 0;
    std::vector<double> nsPerFrame;
};

bool readNumber (const char* argument, const char* prefix, int& number)
{
    const auto length = std::strlen (prefix);

    if (std::strncmp (argument, prefix, length) != 0)
        return false;

    number = std::atoi (argument + length);
    return true;
}

// False for an unknown argument, or for counts the runs cannot use: the frames must be a whole
// number of blocks of every size.
bool parseOptions (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
        if (!readNumber (argv[i], "--repetitions=", options.repetitions) &&
            !readNumber (argv[i], "--frames=", options.frames))
            return false;

    return options.repetitions > 0 && options.frames > 0 && options.frames % largestBlock == 0;
}

std::vector<Measurement> createMeasurements()
{
    std::vector<Measurement> measurements;

    for (const auto signal : {BenchConfig::Signal::drums, BenchConfig::Signal::noise})
        for (const auto channels : {1, 2})
            for (const auto blockSize : {64, 512, largestBlock})
            {
                const BenchConfig config{channels, blockSize, signal};
                auto runner = BlockRunner::create (BlockRunner::Kind::processBlock, config);
                measurements.push_back ({config, std::move (runner), 0, {}});
            }

    return measurements;
}

std::uint64_t digestOfOnePass (Measurement& m, int frames)
{
    OutputDigest digest;

    for (int done = 0; done < frames; done += m.config.blockSize)
    {
        m.runner->processNextBlock();
        digest.addBlock (m.runner->lastBlock(), m.config.channels, m.config.blockSize);
    }

    return digest.value();
}

double timeOnePass (Measurement& m, int frames)
{
    using Clock = std::chrono::steady_clock;
    const auto blocks = frames / m.config.blockSize;
    const auto start = Clock::now();

    for (int b = 0; b < blocks; ++b)
        m.runner->processNextBlock();

    const std::chrono::duration<double, std::nano> spent = Clock::now() - start;
    return spent.count() / frames;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

void printResults (const std::vector<Measurement>& measurements, const Options& options)
{
    std::printf ("# OstrelBlockTiming on %s: processBlock at 48 kHz, %d repetitions of "
                 "%d frames\n",
                 juce::SystemStats::getOperatingSystemName().toRawUTF8(), options.repetitions,
                 options.frames);
    std::printf ("# configuration median_ns_per_frame min_ns_per_frame digest\n");

    for (const auto& m : measurements)
        std::printf ("%s %.3f %.3f %016" PRIx64 "\n", m.config.name().c_str(),
                     median (m.nsPerFrame),
                     *std::min_element (m.nsPerFrame.begin(), m.nsPerFrame.end()), m.digest);
}
} // namespace

int main (int argc, char** argv)
{
    Options options;

    if (!parseOptions (argc, argv, options))
    {
        std::fprintf (stderr, "Usage: OstrelBlockTiming [--repetitions=N] [--frames=N], the "
                              "frames a multiple of 4096\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    auto measurements = createMeasurements();

    for (auto& m : measurements)
        m.digest = digestOfOnePass (m, options.frames);

    // The configurations take turns, one repetition each, so that a change in the machine's load
    // falls on all of them alike.
    for (int r = 0; r < options.repetitions; ++r)
        for (auto& m : measurements)
            m.nsPerFrame.push_back (timeOnePass (m, options.frames));

    printResults (measurements, options);
    return 0;
}
