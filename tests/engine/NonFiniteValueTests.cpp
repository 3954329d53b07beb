// Values that are not finite, from a damaged automation lane, a faulty plug-in upstream or a
// host that hands on what it got: none may silence the engine, leave a follower stuck or show.

#include "ParameterIds.h"
#include "ProcessorHelpers.h"
#include "ReferenceComparison.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

using namespace ProcessorHelpers;

namespace
{
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();

const juce::String* const ids[]{&punchId, &speedId, &releaseId, &inputId, &outputId};
const float settings[]{60.0f, 35.0f, 80.0f, 4.5f, -3.0f};
const float laterSettings[]{20.0f, 70.0f, 150.0f, -6.0f, 2.0f};

juce::AudioBuffer<float> noise (int channels, int numSamples, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (-0.8f, 0.8f);
    juce::AudioBuffer<float> buffer (channels, numSamples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, unit (random));

    return buffer;
}

// A processor prepared as a host prepares it, with every parameter away from its default, and a
// twin that never sees the bad value: the two must keep sounding the same.
class TwinProcessors
{
public:
    TwinProcessors()
    {
        for (auto* processor : {&damaged, &intact})
        {
            processor->prepareToPlay (48000.0, 256);

            for (size_t i = 0; i < std::size (ids); ++i)
                setParameter (*processor, *ids[i], settings[i]);

            for (const auto* id : ids)
                processor->parameters.addParameterListener (*id, &listener);
        }
    }

    ~TwinProcessors()
    {
        for (auto* processor : {&damaged, &intact})
            for (const auto* id : ids)
                processor->parameters.removeParameterListener (*id, &listener);
    }

    // Processes the same blocks in both; true when every output sample is the same.
    bool soundTheSame (int numBlocks, unsigned seed)
    {
        for (int block = 0; block < numBlocks; ++block)
        {
            auto a = noise (2, 256, seed + (unsigned) block);
            auto b = a;
            process (damaged, a);
            process (intact, b);

            if (!sameBits (a, b))
                return false;
        }

        return true;
    }

    MarloAudioProcessor damaged, intact;
    NonFiniteValueCounter listener;
};
} // namespace

// Every route into a parameter ends in setValueNotifyingHost, with a normalised value: the
// host's automation and its edit controller in the VST3 wrapper, the editor's knobs and the
// parameter tree.
TEST (NonFiniteValues, ParametersKeepTheValueInForce)
{
    for (size_t p = 0; p < std::size (ids); ++p)
    {
        for (const auto bad : {notANumber, infinity, -infinity})
        {
            const auto description = *ids[p] + " handed " + juce::String (bad);
            TwinProcessors twins;
            auto* parameter = twins.damaged.parameters.getParameter (*ids[p]);

            ASSERT_TRUE (twins.soundTheSame (4, 1u)) << description;
            parameter->setValueNotifyingHost (bad);

            EXPECT_EQ (parameterValue (twins.damaged, *ids[p]), settings[p]) << description;
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << description;
            EXPECT_TRUE (twins.soundTheSame (60, 2u)) << description;

            // The next finite value takes effect as usual.
            setParameter (twins.damaged, *ids[p], laterSettings[p]);
            setParameter (twins.intact, *ids[p], laterSettings[p]);
            EXPECT_EQ (parameterValue (twins.damaged, *ids[p]), laterSettings[p]) << description;
            EXPECT_TRUE (twins.soundTheSame (60, 3u)) << description;
            EXPECT_EQ (twins.listener.notFinite, 0) << description;
        }
    }
}

// What is written into the parameter tree is a value in the parameter's own units: a
// not-a-number leaves the value in force, an infinity is the end of the range (as "inf" typed
// into a gain field is). The next save writes the value in force, not the text.
TEST (NonFiniteValues, ParameterTreeTakesNoNotANumber)
{
    for (size_t p = 0; p < std::size (ids); ++p)
    {
        TwinProcessors twins;
        auto value = twins.damaged.parameters.getParameterAsValue (*ids[p]);

        value.setValue (notANumber);
        EXPECT_EQ (parameterValue (twins.damaged, *ids[p]), settings[p]) << *ids[p];
        EXPECT_TRUE (twins.soundTheSame (60, 4u)) << *ids[p];

        juce::MemoryBlock saved;
        twins.damaged.getStateInformation (saved);
        MarloAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (parameterValue (restored, *ids[p]), settings[p]) << *ids[p];

        const auto& range = twins.damaged.parameters.getParameter (*ids[p])->getNormalisableRange();
        value.setValue ("inf");
        EXPECT_EQ (parameterValue (twins.damaged, *ids[p]), range.end) << *ids[p];
        value.setValue ("-inf");
        EXPECT_EQ (parameterValue (twins.damaged, *ids[p]), range.start) << *ids[p];
        EXPECT_EQ (twins.listener.notFinite, 0) << *ids[p];
    }
}

// A rate that is not finite, or one whose ramp length would not fit an int, is taken like a
// rate of 0: the smoothed values keep their positions, targets and ramp length.
TEST (NonFiniteValues, PreparingAtAnUnusableRateIsLikePreparingAtZero)
{
    for (const auto rate :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), 1.0e300, 3.0e12, static_cast<double> (FLT_MAX)})
    {
        TwinProcessors twins;
        ASSERT_TRUE (twins.soundTheSame (3, 5u));

        // Halfway through new ramps.
        for (auto* processor : {&twins.damaged, &twins.intact})
            setParameter (*processor, inputId, 12.0f);

        ASSERT_TRUE (twins.soundTheSame (20, 6u));

        twins.damaged.prepareToPlay (rate, 256);
        twins.intact.prepareToPlay (0.0, 256);
        EXPECT_TRUE (twins.soundTheSame (60, 7u)) << "rate " << rate;
    }
}

// An infinite input sample is taken like a not-a-number by both followers: they stay where they
// are, so from the next sample on the output is exactly what it would have been. The sample
// itself comes out as the largest float with its own sign.
TEST (NonFiniteValues, InfiniteInputLeavesTheFollowersAlone)
{
    for (const auto channels : {1, 2})
    {
        for (const auto bad : {infinity, -infinity})
        {
            const auto description = juce::String (channels) + " channels, " + juce::String (bad);
            TwinProcessors twins;
            useChannels (twins.damaged, channels);
            useChannels (twins.intact, channels);

            auto damagedBlock = noise (channels, 256, 8u);
            auto intactBlock = damagedBlock;
            damagedBlock.setSample (0, 100, bad);
            intactBlock.setSample (0, 100, notANumber);
            process (twins.damaged, damagedBlock);
            process (twins.intact, intactBlock);

            EXPECT_EQ (damagedBlock.getSample (0, 100), std::copysign (FLT_MAX, bad))
                << description;
            EXPECT_EQ (intactBlock.getSample (0, 100), 0.0f) << description;

            intactBlock.setSample (0, 100, damagedBlock.getSample (0, 100));
            EXPECT_TRUE (sameBits (damagedBlock, intactBlock)) << description;
            EXPECT_TRUE (twins.soundTheSame (60, 9u)) << description;
        }
    }
}

// A finite sample that the input gain makes infinite: the law's gain is positive, so the output
// is the largest float with the sample's sign, and the followers carry on as after a
// not-a-number.
TEST (NonFiniteValues, LoudFiniteInputComesOutAsTheLargestFloatOfItsSign)
{
    MarloAudioProcessor loud, skipped;

    for (auto* processor : {&loud, &skipped})
    {
        useChannels (*processor, 1);
        setParameter (*processor, inputId, 24.0f);
    }

    auto buffer = makeBuffer ({{0.25f, 3.0e38f, -3.0e38f, 0.25f}});
    auto expected = makeBuffer ({{0.25f, notANumber, notANumber, 0.25f}});
    process (loud, buffer);
    process (skipped, expected);

    EXPECT_EQ (buffer.getSample (0, 1), FLT_MAX);
    EXPECT_EQ (buffer.getSample (0, 2), -FLT_MAX);
    EXPECT_EQ (buffer.getSample (0, 0), expected.getSample (0, 0));
    EXPECT_EQ (buffer.getSample (0, 3), expected.getSample (0, 3));
    EXPECT_TRUE (std::isfinite (buffer.getSample (0, 3)));
}
