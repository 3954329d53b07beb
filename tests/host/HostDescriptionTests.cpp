/*
 * Loads the built VST3 bundle through the host helper and checks how it presents itself. It looks
 * at the description found by scanning the bundle, the description of a live instance, and the
 * fixed answers an instance gives about channels, MIDI, latency and tail.
 */
#include "HostedOstrel.h"

#include <gtest/gtest.h>

namespace
{
// Identity checks shared by the scanned description and the instance description. The file must
// lie under the bundle the helper points at, so a matching plug-in loaded from somewhere else
// fails.
void expectOstrelIdentity (const juce::PluginDescription& description)
{
    EXPECT_EQ (description.name, "Ostrel");
    EXPECT_EQ (description.manufacturerName, "Tamberlyn");
    EXPECT_EQ (description.version, "1.3.0");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_TRUE (
        description.fileOrIdentifier.startsWith (HostedOstrel::getBundle().getFullPathName()))
        << description.fileOrIdentifier;
}
} // namespace

TEST (HostDescription, BundleListsOneEffectNamedOstrel)
{
    ASSERT_TRUE (HostedOstrel::getBundle().isDirectory())
        << HostedOstrel::getBundle().getFullPathName();

    const auto types = HostedOstrel::findTypes();

    // Exactly one type is allowed, so a bundle that exposes a second plug-in fails here before any
    // identity check runs.
    ASSERT_EQ (types.size(), 1);
    expectOstrelIdentity (*types.getFirst());
    EXPECT_EQ (types.getFirst()->category, "Fx");
}

TEST (HostDescription, LoadedInstanceDescribesAStereoEffect)
{
    auto instance = HostedOstrel::createInstance();
    ASSERT_NE (instance, nullptr);

    const auto description = instance->getPluginDescription();

    expectOstrelIdentity (description);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (HostDescription, InstanceAnswersTheHostsFixedQuestions)
{
    auto instance = HostedOstrel::createInstance();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Ostrel");
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());

    // Latency and tail are read only after prepareToPlay, and resources are released again so the
    // instance is left unprepared.
    instance->prepareToPlay (44100.0, 512);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    instance->releaseResources();
}
