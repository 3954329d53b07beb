/*
 * Checks the parameters a host sees on the loaded plug-in: names, VST3 identifiers, automation,
 * the wrapper's bypass in sixth place, normalised defaults and the text shown for values. The
 * tables are indexed through HostedOstrel's enum, so each row reaches the parameter at that
 * position in the host's list. The fixture loads a new instance before each test.
 */
#include "HostedOstrel.h"

#include <gtest/gtest.h>

namespace
{
struct ParameterRow
{
    HostedOstrel::ParameterIndex index;
    const char* name;
    const char* vst3Id;
    float defaultValue;
};

// VST3 identifiers: the 31-multiplier hash of the identifier text, top bit cleared; the wrapper's
// bypass keeps the four-character code 'byps'.
const ParameterRow parameterRows[] = {
    {HostedOstrel::punch, "Punch", "107028782", 0.0f},
    {HostedOstrel::speed, "Speed", "109641799", 0.0f},
    {HostedOstrel::release, "Release", "1090594823", 0.0f},
    {HostedOstrel::input, "Input", "100358090", 0.5f},
    {HostedOstrel::output, "Output", "1141971201", 0.5f},
    {HostedOstrel::bypass, "Bypass", "1652125811", 0.0f},
};

struct TextRow
{
    HostedOstrel::ParameterIndex index;
    float normalised;
    const char* text;
};

const TextRow textRows[] = {
    {HostedOstrel::punch, 0.0f, "0.00"},    {HostedOstrel::punch, 0.375f, "37.50"},
    {HostedOstrel::punch, 1.0f, "100.00"},  {HostedOstrel::speed, 0.5f, "50.00"},
    {HostedOstrel::speed, 1.0f, "100.00"},  {HostedOstrel::release, 0.0f, "5"},
    {HostedOstrel::release, 0.5f, "153"},   {HostedOstrel::release, 145.0f / 295.0f, "150"},
    {HostedOstrel::release, 1.0f, "300"},   {HostedOstrel::input, 0.0f, "-24.00"},
    {HostedOstrel::input, 0.375f, "-6.00"}, {HostedOstrel::input, 0.5f, "0.00"},
    {HostedOstrel::output, 1.0f, "24.00"},
};

class HostParameters : public testing::Test
{
protected:
    void SetUp() override
    {
        instance = HostedOstrel::createInstance();
        ASSERT_NE (instance, nullptr);
    }

    juce::AudioProcessorParameter& parameter (HostedOstrel::ParameterIndex index)
    {
        return HostedOstrel::getParameter (*instance, index);
    }

    // Returns the identifier the VST3 wrapper reports, or an empty string for a parameter that is
    // not a hosted one, so the comparison fails rather than the cast.
    static juce::String vst3IdOf (juce::AudioProcessorParameter& p)
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&p);
        return hosted != nullptr ? hosted->getParameterID() : juce::String();
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_F (HostParameters, FiveOwnParametersThenTheWrappersBypass)
{
    // The five parameters of the plug-in plus the bypass at index 5.
    ASSERT_EQ (instance->getParameters().size(), 6);

    for (const auto& row : parameterRows)
    {
        auto& p = parameter (row.index);
        SCOPED_TRACE (row.name);

        EXPECT_EQ (p.getName (100), row.name);
        EXPECT_EQ (vst3IdOf (p), row.vst3Id);
        EXPECT_TRUE (p.isAutomatable());
    }

    EXPECT_EQ (instance->getBypassParameter(), &parameter (HostedOstrel::bypass));
}

TEST_F (HostParameters, DefaultsInNormalisedForm)
{
    for (const auto& row : parameterRows)
    {
        auto& p = parameter (row.index);
        SCOPED_TRACE (row.name);

        EXPECT_FLOAT_EQ (p.getDefaultValue(), row.defaultValue);
        EXPECT_FLOAT_EQ (p.getValue(), row.defaultValue);
    }

    // The release default shows as its lowest value, 5, and the input default of 0.5 shows as the
    // middle of its -24 to 24 range.
    EXPECT_EQ (parameter (HostedOstrel::release).getCurrentValueAsText(), "5");
    EXPECT_EQ (parameter (HostedOstrel::input).getCurrentValueAsText(), "0.00");
}

TEST_F (HostParameters, ValueTextHasTheFrameworksDecimalsAndNoUnit)
{
    for (const auto& row : textRows)
    {
        auto& p = parameter (row.index);
        SCOPED_TRACE (juce::String (p.getName (100)) + " at " + juce::String (row.normalised));

        EXPECT_EQ (p.getText (row.normalised, 1024), row.text);
        // An empty label means no unit is reported to the host separately from the value text.
        EXPECT_EQ (p.getLabel(), "");
    }
}

TEST_F (HostParameters, HostTextComesBackToTheSameValue)
{
    for (const auto& row : textRows)
    {
        auto& p = parameter (row.index);
        SCOPED_TRACE (juce::String (p.getName (100)) + " reading " + row.text);

        // Parsing the displayed text and showing it again must reproduce the same text, the
        // rounded 153 for release included.
        EXPECT_EQ (p.getText (p.getValueForText (row.text), 1024), row.text);
    }
}
