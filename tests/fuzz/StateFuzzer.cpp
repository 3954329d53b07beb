// libFuzzer target: arbitrary bytes handed to setStateInformation, as a host hands back a stored
// project. Whatever the bytes, every parameter must afterwards hold a finite value inside its
// range and on its grid, and the block the processor then saves must read back as XML with the
// parameter tree's root and restore, in a new processor, the same five values.

#include "MarloAudioProcessor.h"
#include "ParameterIds.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
struct ExpectedParameter
{
    const juce::String* id;
    float start;
    float end;
    float interval;
};

// The five parameters in host order, with the ranges and steps they must keep.
const std::array<ExpectedParameter, 5> expectedParameters{{{&punchId, 0.0f, 100.0f, 0.01f},
                                                           {&speedId, 0.0f, 100.0f, 0.01f},
                                                           {&releaseId, 5.0f, 300.0f, 1.0f},
                                                           {&inputId, -24.0f, 24.0f, 0.01f},
                                                           {&outputId, -24.0f, 24.0f, 0.01f}}};

using Values = std::array<float, expectedParameters.size()>;

// A failed check ends the run with a signal that libFuzzer reports as a crash, input attached.
void require (bool condition, const char* what)
{
    if (condition)
        return;

    std::fprintf (stderr, "OstrelStateFuzzer: %s\n", what);
    std::abort();
}

const juce::NormalisableRange<float>& rangeOf (MarloAudioProcessor& processor,
                                               const ExpectedParameter& expected)
{
    auto* parameter = processor.parameters.getParameter (*expected.id);
    require (parameter != nullptr, "a parameter is missing");
    return parameter->getNormalisableRange();
}

void requireLegal (MarloAudioProcessor& processor, const ExpectedParameter& expected, float value)
{
    const auto& range = rangeOf (processor, expected);

    require (std::isfinite (value), "a parameter is not finite");
    require (expected.start <= value && value <= expected.end, "a parameter is out of range");
    require (juce::exactlyEqual (range.snapToLegalValue (value), value),
             "a parameter is off its grid");

    if (juce::exactlyEqual (expected.interval, 1.0f))
        require (juce::exactlyEqual (std::floor (value), value), "release is not a whole number");

    const auto* parameter = processor.parameters.getParameter (*expected.id);
    require (juce::exactlyEqual (parameter->convertFrom0to1 (parameter->getValue()), value),
             "a parameter object disagrees with the raw value the engine reads");
}

Values legalValuesOf (MarloAudioProcessor& processor)
{
    Values values{};

    for (size_t i = 0; i < expectedParameters.size(); ++i)
    {
        values[i] = processor.parameters.getRawParameterValue (*expectedParameters[i].id)->load();
        requireLegal (processor, expectedParameters[i], values[i]);
    }

    return values;
}

void requireExpectedLayout (MarloAudioProcessor& processor)
{
    for (const auto& expected : expectedParameters)
    {
        const auto& range = rangeOf (processor, expected);
        require (juce::exactlyEqual (range.start, expected.start) &&
                     juce::exactlyEqual (range.end, expected.end) &&
                     juce::exactlyEqual (range.interval, expected.interval),
                 "a parameter has another range than the fuzzer checks against");
    }
}

void requireSavedStateRestoresTheSameValues (MarloAudioProcessor& processor, const Values& values)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    require (xml != nullptr, "the saved state does not parse");
    require (xml->getTagName().equalsIgnoreCase ("PARAMETERS"),
             "the saved state has another root element");

    MarloAudioProcessor fresh;
    fresh.setStateInformation (saved.getData(), (int) saved.getSize());
    const auto restored = legalValuesOf (fresh);

    if (restored != values)
    {
        std::fprintf (stderr, "saved: %s\n", xml->toString().toRawUTF8());

        for (size_t i = 0; i < values.size(); ++i)
            std::fprintf (stderr, "%s: %.9g restored as %.9g\n",
                          expectedParameters[i].id->toRawUTF8(), (double) values[i],
                          (double) restored[i]);
    }

    require (restored == values, "the saved state restores other values");
}

// The audio thread may read a parameter's raw value at any moment, also while a restore is
// still going through the entries, so every value a parameter takes on the way must be legal too.
struct ValuesOnTheWay : juce::AudioProcessorValueTreeState::Listener
{
    explicit ValuesOnTheWay (MarloAudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        for (const auto& expected : expectedParameters)
            processor.parameters.addParameterListener (*expected.id, this);
    }

    ~ValuesOnTheWay() override
    {
        for (const auto& expected : expectedParameters)
            processor.parameters.removeParameterListener (*expected.id, this);
    }

    void parameterChanged (const juce::String& parameterId, float newValue) override
    {
        for (const auto& expected : expectedParameters)
            if (*expected.id == parameterId)
                requireLegal (processor, expected, newValue);
    }

    MarloAudioProcessor& processor;
};

struct Harness
{
    Harness() { requireExpectedLayout (processor); }

    juce::ScopedJuceInitialiser_GUI juce;
    MarloAudioProcessor processor;
    ValuesOnTheWay valuesOnTheWay{processor};
};

// One processor for the whole run, so that each input lands on whatever earlier inputs left.
Harness& harness()
{
    static Harness instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return 0;

    auto& processor = harness().processor;
    processor.setStateInformation (data, static_cast<int> (size));
    requireSavedStateRestoresTheSameValues (processor, legalValuesOf (processor));
    return 0;
}
