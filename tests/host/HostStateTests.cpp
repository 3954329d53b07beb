/*
 * Checks the state a host saves from the loaded plug-in, and that a second instance restores
 * parameters and bypass from it. ComponentState splits the saved state into a leading text block
 * and the wrapper's trailer. The settings table gives normalised values with their displayed text,
 * and applySettings sets them through the host. The tests compare the stored plain values, the
 * restored normalised values and the raw bytes.
 */
#include "ComponentState.h"
#include "HostedOstrel.h"

#include <gtest/gtest.h>

namespace
{
// The defaults are stored in plain units: release 5, and input and output 0, matching normalised
// defaults of 0 and 0.5.
const char* const defaultText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>"
    "<PARAM id=\"input\" value=\"0.0\"/><PARAM id=\"output\" value=\"0.0\"/>"
    "<PARAM id=\"punch\" value=\"0.0\"/><PARAM id=\"release\" value=\"5.0\"/>"
    "<PARAM id=\"speed\" value=\"0.0\"/></PARAMETERS>";

struct Setting
{
    HostedOstrel::ParameterIndex index;
    float normalised;
    const char* text;
};

// Punch 37.5 %, release 150 ms, input -6 dB.
const Setting settings[] = {
    {HostedOstrel::punch, 0.375f, "37.50"},
    {HostedOstrel::release, 145.0f / 295.0f, "150"},
    {HostedOstrel::input, 0.375f, "-6.00"},
};

void applySettings (juce::AudioPluginInstance& instance)
{
    for (const auto& setting : settings)
        HostedOstrel::getParameter (instance, setting.index).setValue (setting.normalised);
}

// Returns a marker text instead of an empty string when the entry or its value is absent, so a
// failed comparison shows which one is missing.
juce::String savedValueOf (const juce::XmlElement& root, const juce::String& id)
{
    if (auto* entry = root.getChildByAttribute ("id", id))
        return entry->getStringAttribute ("value", "(no value)");

    return "(no entry)";
}

// Uses EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
// returning void; callers still ASSERT on the result.
std::unique_ptr<juce::AudioPluginInstance> createInstance()
{
    auto instance = HostedOstrel::createInstance();
    EXPECT_NE (instance, nullptr);
    return instance;
}
} // namespace

TEST (HostState, FreshInstanceSavesTheDefaultBlockFollowedByTheWrapperTrailer)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const ComponentState state (*instance);

    EXPECT_TRUE (state.startsWithMagic());
    // The text must be 222 characters long, equal defaultText and be followed directly by a zero
    // byte.
    EXPECT_EQ (state.getTextLength(), 222u);
    EXPECT_EQ (state.getText(), defaultText);
    EXPECT_EQ (state.getByteAfterText(), 0);
    EXPECT_GT (state.getBytes().getSize(), (size_t) 231 + 15);
    EXPECT_TRUE (state.endsWith ("JUCEPrivateData"));
}

TEST (HostState, SavedBlockHoldsTheValuesSetThroughTheHost)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    applySettings (*instance);
    const ComponentState state (*instance);

    ASSERT_TRUE (state.startsWithMagic());
    EXPECT_EQ (state.getByteAfterText(), 0);
    EXPECT_TRUE (state.endsWith ("JUCEPrivateData"));

    const auto root = state.parseText();
    ASSERT_NE (root, nullptr) << state.getText();
    EXPECT_TRUE (root->hasTagName ("PARAMETERS"));
    EXPECT_EQ (root->getNumChildElements(), 5);
    EXPECT_EQ (savedValueOf (*root, "punch"), "37.5");
    EXPECT_EQ (savedValueOf (*root, "speed"), "0.0");
    // Values are stored in plain units: normalised 0.375 is stored as 37.5 and 145/295 as 150.0.
    EXPECT_EQ (savedValueOf (*root, "release"), "150.0");
    EXPECT_EQ (savedValueOf (*root, "input"), "-6.0");
    EXPECT_EQ (savedValueOf (*root, "output"), "0.0");
}

TEST (HostState, NewInstanceRestoresParametersAndBypass)
{
    auto original = createInstance();
    ASSERT_NE (original, nullptr);

    applySettings (*original);
    HostedOstrel::getParameter (*original, HostedOstrel::bypass).setValue (1.0f);

    juce::MemoryBlock saved;
    original->getStateInformation (saved);

    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    for (const auto& setting : settings)
    {
        auto& p = HostedOstrel::getParameter (*restored, setting.index);
        SCOPED_TRACE (p.getName (100));

        // Normalised values pass through the stored plain values, so a small tolerance allows for
        // float rounding on the way.
        EXPECT_NEAR (p.getValue(), setting.normalised, 1.0e-6f);
        EXPECT_EQ (p.getCurrentValueAsText(), setting.text);
    }

    // Parameters not in the table keep their defaults, and the bypass set on the original comes
    // back on.
    EXPECT_FLOAT_EQ (HostedOstrel::getParameter (*restored, HostedOstrel::speed).getValue(), 0.0f);
    EXPECT_FLOAT_EQ (HostedOstrel::getParameter (*restored, HostedOstrel::output).getValue(), 0.5f);
    EXPECT_FLOAT_EQ (HostedOstrel::getParameter (*restored, HostedOstrel::bypass).getValue(), 1.0f);

    // Saving the restored instance must give the original's exact bytes.
    EXPECT_EQ (ComponentState (*restored).getBytes(), ComponentState (*original).getBytes());
}
