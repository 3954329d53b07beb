/*
 * Checks what a host sees of MarloAudioProcessor. That covers the five float parameters in order,
 * with their ids, ranges, grids and defaults, and their value texts. It also covers the fixed
 * answers about programs, MIDI, tail and latency, the bus layouts it accepts, and editor creation.
 */
#include "ParameterIds.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

using namespace ProcessorHelpers;

TEST (HostFacing, FiveParametersInHostOrder)
{
    struct Expected
    {
        const char* id;
        const char* name;
        float start, end, interval, defaultValue, normalisedDefault;
    };

    // The normalised default is (default - start) / (end - start). A gain of 0 in -24 to 24 gives
    // 0.5, and a release of 5 in 5 to 300 gives 0.
    const Expected expected[]{{"punch", "Punch", 0.0f, 100.0f, 0.01f, 0.0f, 0.0f},
                              {"speed", "Speed", 0.0f, 100.0f, 0.01f, 0.0f, 0.0f},
                              {"release", "Release", 5.0f, 300.0f, 1.0f, 5.0f, 0.0f},
                              {"input", "Input", -24.0f, 24.0f, 0.01f, 0.0f, 0.5f},
                              {"output", "Output", -24.0f, 24.0f, 0.01f, 0.0f, 0.5f}};

    MarloAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        const auto& e = expected[i];
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), e.id);
        // A limit of 100 characters lets getName return the full name.
        EXPECT_EQ (parameter->getName (100), e.name);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->range.start, e.start);
        EXPECT_EQ (parameter->range.end, e.end);
        EXPECT_EQ (parameter->range.interval, e.interval);
        EXPECT_EQ (parameter->range.skew, 1.0f);
        EXPECT_EQ (parameter->get(), e.defaultValue);
        // Through the base class, getDefaultValue and getValue are the normalised 0 to 1 values a
        // host reads.
        auto* asHostSeesIt = static_cast<juce::AudioProcessorParameter*> (parameter);
        EXPECT_EQ (asHostSeesIt->getDefaultValue(), e.normalisedDefault);
        EXPECT_EQ (asHostSeesIt->getValue(), e.normalisedDefault);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getLabel(), "");
    }
}

TEST (HostFacing, ValueTextsAndGrid)
{
    MarloAudioProcessor processor;
    auto* punch = processor.parameters.getParameter (punchId);
    auto* release = processor.parameters.getParameter (releaseId);
    auto* input = processor.parameters.getParameter (inputId);

    // getText takes a normalised value: 0.375 of 0 to 100 shows as 37.50, with two decimals for
    // the 0.01 grid. Release shows whole milliseconds.
    EXPECT_EQ (punch->getText (0.375f, 0), "37.50");
    EXPECT_EQ (punch->getText (1.0f, 0), "100.00");
    EXPECT_EQ (release->getText (release->convertTo0to1 (150.0f), 0), "150");
    EXPECT_EQ (release->getText (0.0f, 0), "5");
    EXPECT_EQ (input->getText (input->convertTo0to1 (-6.0f), 0), "-6.00");
    EXPECT_EQ (input->getText (0.0f, 0), "-24.00");
    EXPECT_EQ (input->getText (1.0f, 0), "24.00");

    // 0.5 normalised is 5 + 0.5 * 295 = 152.5, halfway between two grid points, and the grid is
    // expected to settle it at 153.
    release->setValueNotifyingHost (0.5f);
    EXPECT_EQ (parameterValue (processor, releaseId), 153.0f);
    punch->setValueNotifyingHost (0.5f);
    EXPECT_EQ (parameterValue (processor, punchId), 50.0f);
    // Text is parsed in plain units: 12.5 of 0 to 100 gives 0.125.
    EXPECT_EQ (punch->getValueForText ("12.5"), 0.125f);
}

TEST (HostFacing, FixedAnswers)
{
    MarloAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Ostrel");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    // No bypass parameter is offered, and the parameter tree's root type is PARAMETERS.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.parameters.state.getType().toString(), "PARAMETERS");

    // Program calls have no effect: the current program stays 0, and every name is empty,
    // including those at out-of-range indices.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Bright");
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    for (const auto index : {0, 5, -1})
        EXPECT_EQ (processor.getProgramName (index), "");
}

TEST (HostFacing, StartsWithStereoBuses)
{
    MarloAudioProcessor processor;

    // A fresh processor has one input bus and one output bus, both stereo.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (HostFacing, BusLayouts)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set input;
        Set output;
        bool accepted;
    };

    // Only mono to mono and stereo to stereo are accepted. discreteChannels (2) is refused even
    // though it has two channels, because it is not the stereo set.
    const Case cases[]{
        {Set::mono(), Set::mono(), true},
        {Set::stereo(), Set::stereo(), true},
        {Set::stereo(), Set::mono(), false},
        {Set::mono(), Set::stereo(), false},
        {Set::disabled(), Set::mono(), false},
        {Set::disabled(), Set::stereo(), false},
        {Set::stereo(), Set::disabled(), false},
        {Set::createLCR(), Set::createLCR(), false},
        {Set::quadraphonic(), Set::quadraphonic(), false},
        {Set::create5point1(), Set::create5point1(), false},
        {Set::discreteChannels (2), Set::discreteChannels (2), false},
    };

    MarloAudioProcessor processor;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    // A layout with no buses at all is refused too.
    EXPECT_FALSE (processor.checkBusesLayoutSupported ({}));
}

TEST (HostFacing, EachCreateEditorCallMakesANewEditorBoundToTheProcessor)
{
    MarloAudioProcessor processor;
    // Two editors can exist at once for one processor. Each is distinct, and each refers back to
    // that processor.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());

    EXPECT_NE (first.get(), second.get());
    EXPECT_EQ (&first->processor, &processor);
    EXPECT_EQ (&second->processor, &processor);

    // The editors are destroyed newest first. After releaseResources the processor still reports
    // that it has an editor.
    second.reset();
    first.reset();
    processor.releaseResources();
    EXPECT_TRUE (processor.hasEditor());
}
