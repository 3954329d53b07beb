/*
 * Checks, through a hosted instance, which single-bus channel layouts the plug-in accepts. A table
 * of input and output channel sets, each with its expected answer, drives both a query test and a
 * set test. A third test reads the layout a fresh instance starts with. A refused set is expected
 * to leave the instance on its stereo default.
 */
#include "HostedOstrel.h"

#include <gtest/gtest.h>

namespace
{
struct LayoutRow
{
    const char* name;
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    bool accepted;
};

// Only the two rows with the same mono or stereo set on both sides are expected to pass;
// mismatched pairs and wider matching sets are refused.
std::vector<LayoutRow> layoutRows()
{
    using Set = juce::AudioChannelSet;

    return {
        {"mono to mono", Set::mono(), Set::mono(), true},
        {"stereo to stereo", Set::stereo(), Set::stereo(), true},
        {"stereo to mono", Set::stereo(), Set::mono(), false},
        {"mono to stereo", Set::mono(), Set::stereo(), false},
        {"LCR to LCR", Set::createLCR(), Set::createLCR(), false},
        {"quadraphonic to quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false},
        {"5.1 to 5.1", Set::create5point1(), Set::create5point1(), false},
    };
}

juce::AudioProcessor::BusesLayout makeLayout (const LayoutRow& row)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (row.input);
    layout.outputBuses.add (row.output);
    return layout;
}
} // namespace

TEST (HostLayouts, OnlyMatchingMonoOrStereoIsSupported)
{
    auto instance = HostedOstrel::createInstance();
    ASSERT_NE (instance, nullptr);

    for (const auto& row : layoutRows())
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (instance->checkBusesLayoutSupported (makeLayout (row)), row.accepted);
    }
}

TEST (HostLayouts, SettingALayoutTakesOnlyTheSupportedOnes)
{
    for (const auto& row : layoutRows())
    {
        SCOPED_TRACE (row.name);

        // A fresh instance per row, so that a refused layout is measured against the default
        // rather than against the layout the previous row left behind.
        auto instance = HostedOstrel::createInstance();
        ASSERT_NE (instance, nullptr);

        EXPECT_EQ (instance->setBusesLayout (makeLayout (row)), row.accepted);

        // A refused row keeps the default two channels on both sides: for "stereo to mono" both
        // counts stay 2, while "mono to mono" gives 1 on each side.
        const auto expected = row.accepted ? row.output.size() : 2;
        EXPECT_EQ (instance->getMainBusNumInputChannels(), expected);
        EXPECT_EQ (instance->getMainBusNumOutputChannels(), expected);
    }
}

TEST (HostLayouts, DefaultLayoutIsStereoToStereo)
{
    auto instance = HostedOstrel::createInstance();
    ASSERT_NE (instance, nullptr);

    const auto layout = instance->getBusesLayout();

    ASSERT_EQ (layout.inputBuses.size(), 1);
    ASSERT_EQ (layout.outputBuses.size(), 1);
    EXPECT_EQ (layout.getMainInputChannelSet(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (layout.getMainOutputChannelSet(), juce::AudioChannelSet::stereo());
}
