/*
 * Implements a mono or stereo effect in which five float parameters, smoothed from block to block,
 * drive a fast and a slow envelope follower. The followers yield one shaping factor per sample,
 * and that factor scales every input channel. Parameter listeners only raise a flag, and
 * processBlock picks up the new targets at its start. It then applies the input gain, computes the
 * factors into detectionBuffer from the first one or two channels, and applies them together with
 * the output gain. prepareToPlay sets the ramp length and resets the smoothers. Saving and
 * restoring pass through shared rules and a text gate.
 */
#include "MarloAudioProcessor.h"

#include "MarloAudioProcessorEditor.h"
#include "ParameterIds.h"
#include "PortableMaths.h"
#include "ShapingLaw.h"
#include "StateRestoreRules.h"
#include "StateTextGate.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
// Listeners are added and removed over this one list, so both loops cover the same five IDs.
const juce::String* const parameterIdsInHostOrder[]{&punchId, &speedId, &releaseId, &inputId,
                                                    &outputId};

// juce::Decibels::decibelsToGain, 10^(dB × 0.05) above -100 dB and 0 below, with the power as
// glibc's powf computes it, on every platform.
float decibelsToGain (float decibels)
{
    // At −100 dB and below the gain is exactly 0. For example, 6 dB gives 10^0.3 ≈ 1.995.
    return decibels > -100.0f ? PortableMaths::powerOfTen (decibels * 0.05f) : 0.0f;
}
} // namespace

MarloAudioProcessor::MarloAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), createParameterLayout())
    , punchValue (parameters.getRawParameterValue (punchId))
    , speedValue (parameters.getRawParameterValue (speedId))
    , releaseValue (parameters.getRawParameterValue (releaseId))
    , inputValue (parameters.getRawParameterValue (inputId))
    , outputValue (parameters.getRawParameterValue (outputId))
{
    for (const auto* id : parameterIdsInHostOrder)
        parameters.addParameterListener (*id, this);

    // The framework's listener lists make room for their first notification when it happens.
    // One notification of every parameter, here on the constructing thread, leaves nothing for
    // the first automation on the audio thread to allocate.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

MarloAudioProcessor::~MarloAudioProcessor()
{
    for (const auto* id : parameterIdsInHostOrder)
        parameters.removeParameterListener (*id, this);
}

// Every range has skew 1, so each is linear and snaps to its interval. Punch and speed run from 0
// to 100 in steps of 0.01, release from 5 to 300 in steps of 1, and both gains from −24 to 24 in
// steps of 0.01.
juce::AudioProcessorValueTreeState::ParameterLayout MarloAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> layout;

    const auto add = [&layout] (const juce::String& id, const juce::String& name, float start,
                                float end, float interval, float defaultValue)
    {
        layout.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{id, 1}, name,
            juce::NormalisableRange<float>{start, end, interval, 1.0f}, defaultValue));
    };

    add (punchId, punchName, 0.0f, 100.0f, 0.01f, 0.0f);
    add (speedId, speedName, 0.0f, 100.0f, 0.01f, 0.0f);
    add (releaseId, releaseName, 5.0f, 300.0f, 1.0f, 5.0f);
    add (inputId, inputName, -24.0f, 24.0f, 0.01f, 0.0f);
    add (outputId, outputName, -24.0f, 24.0f, 0.01f, 0.0f);

    return {layout.begin(), layout.end()};
}

//==============================================================================
const juce::String MarloAudioProcessor::getName() const
{
    return JucePlugin_Name;
}

double MarloAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool MarloAudioProcessor::acceptsMidi() const
{
    return false;
}

bool MarloAudioProcessor::producesMidi() const
{
    return false;
}

bool MarloAudioProcessor::isMidiEffect() const
{
    return false;
}

int MarloAudioProcessor::getNumPrograms()
{
    return 1;
}

int MarloAudioProcessor::getCurrentProgram()
{
    return 0;
}

void MarloAudioProcessor::setCurrentProgram (int) {}

const juce::String MarloAudioProcessor::getProgramName (int)
{
    return {};
}

void MarloAudioProcessor::changeProgramName (int, const juce::String&) {}

// Only a matching mono-to-mono or stereo-to-stereo layout is accepted; mono in with stereo out, or
// any other set, is refused.
bool MarloAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessorEditor* MarloAudioProcessor::createEditor()
{
    return new MarloAudioProcessorEditor (*this, parameters);
}

bool MarloAudioProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
void MarloAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = static_cast<float> (sampleRate);

    // With an unusable rate the smoothers keep their earlier ramp length, but their targets are
    // still updated below.
    if (hasUsableRampLength (currentSampleRate))
    {
        // Setting the defaults as targets before reset makes reset jump each smoother to its
        // default. Each new preparation therefore starts from the defaults and ramps toward the
        // current values set in updateSmoothedTargets.
        punchSmoothed.setTargetValue (0.0f);
        speedSmoothed.setTargetValue (0.0f);
        releaseSmoothed.setTargetValue (5.0f);
        inputGainSmoothed.setTargetValue (0.0f);
        outputGainSmoothed.setTargetValue (0.0f);

        // This is the same float 0.001 widened to double that hasUsableRampLength uses. At 48000
        // Hz the ramp is floor(48000 × 0.001) = 48 steps.
        const auto rampSeconds = static_cast<double> (0.001f);

        for (auto* smoothed : {&punchSmoothed, &speedSmoothed, &releaseSmoothed, &inputGainSmoothed,
                               &outputGainSmoothed})
            smoothed->reset (static_cast<double> (currentSampleRate), rampSeconds);
    }

    ensureWorkingSize (maximumExpectedSamplesPerBlock);
    updateSmoothedTargets();
}

// The ramp length is floor (rate × 0.001) steps, kept in an int. A rate that is not finite, or
// so large that the length would not fit, is taken like one of 0 or less.
bool MarloAudioProcessor::hasUsableRampLength (float sampleRate)
{
    // A not-a-number rate fails the first test, and an infinite rate fails the second.
    return sampleRate > 0.0f && static_cast<double> (sampleRate) * static_cast<double> (0.001f) <
                                    static_cast<double> (std::numeric_limits<int>::max());
}

void MarloAudioProcessor::releaseResources() {}

void MarloAudioProcessor::parameterChanged (const juce::String&, float)
{
    // May run on any thread, also while a block is being processed: only raise the flag.
    // The parameter's raw value is already stored, so the audio thread reads it fresh.
    targetsChanged.store (true, std::memory_order_release);
}

// Reads the raw values the tree keeps current. Each smoother then ramps from where it stands
// toward these values.
void MarloAudioProcessor::updateSmoothedTargets()
{
    punchSmoothed.setTargetValue (punchValue->load());
    speedSmoothed.setTargetValue (speedValue->load());
    releaseSmoothed.setTargetValue (releaseValue->load());
    inputGainSmoothed.setTargetValue (inputValue->load());
    outputGainSmoothed.setTargetValue (outputValue->load());
}

void MarloAudioProcessor::ensureWorkingSize (int numSamples)
{
    // The buffer only ever grows. Growing it allocates memory, so prepareToPlay sizes it for the
    // largest block the host announces.
    if (numSamples > detectionBuffer.getNumSamples())
        detectionBuffer.setSize (1, numSamples);
}

//==============================================================================
void MarloAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Channels beyond what the buffer holds are left untouched, and with no input channel the
    // whole block is left as it came.
    const auto numInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());

    if (numInputs <= 0)
        return;

    const auto numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();

    // The exchange reads and clears the flag in one step. A change that arrives while this block
    // runs sets the flag again, and the next block picks it up.
    if (targetsChanged.exchange (false, std::memory_order_acq_rel))
        updateSmoothedTargets();

    // A buffer marked clear holds silence: make that explicit, since the output is written.
    if (buffer.hasBeenCleared())
        for (int channel = 0; channel < numInputs; ++channel)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), numSamples);

    // Each smoother is read once per block, so the whole block gets one gain. applyGain scales
    // every channel, including output-only ones, which are cleared just below.
    buffer.applyGain (decibelsToGain (inputGainSmoothed.getNextValue()));

    // From here on (and only from here on) denormals are flushed to zero.
    juce::ScopedNoDenormals noDenormals;

    for (int channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    ensureWorkingSize (numSamples);
    updateEnvelopeSettings();

    // Speed maps 0–100 to 0–6 dB and punch maps it to 0–16 dB. For example, punch 50 gives 8 dB, a
    // gain of 10^0.4 ≈ 2.51.
    const auto speedGain = decibelsToGain ((speedSmoothed.getNextValue() / 100.0f) * 6.0f);
    const auto punchGain = decibelsToGain ((punchSmoothed.getNextValue() / 100.0f) * 16.0f);
    // Reads channel 0, and channel 1 when there is one. Writes one factor per sample into
    // detectionBuffer, and every channel below shares those factors.
    computeShapingFactors (buffer, numInputs, numSamples, speedGain, punchGain);

    const auto outputGain = decibelsToGain (outputGainSmoothed.getNextValue());
    applyShapingFactors (buffer, numInputs, numSamples, outputGain);
}

// Runs once per block. The slow follower always attacks over 20 ms, and the fast one attacks at 0
// ms, whose coefficient of 1 makes it jump to any rising input. Both release over the smoothed
// release time. The two getNextValue calls move the release smoother forward two steps each block.
void MarloAudioProcessor::updateEnvelopeSettings()
{
    slowEnvelope.setAttack (20.0f);
    slowEnvelope.setRelease (releaseSmoothed.getNextValue());
    fastEnvelope.setAttack (0.0f);
    fastEnvelope.setRelease (releaseSmoothed.getNextValue());
}

void MarloAudioProcessor::computeShapingFactors (const juce::AudioBuffer<float>& buffer,
                                                 int numInputs, int numSamples, float speedGain,
                                                 float punchGain)
{
    BlockShapingLaw::computeFactors (
        buffer.getReadPointer (0), numInputs > 1 ? buffer.getReadPointer (1) : nullptr, numSamples,
        fastEnvelope, slowEnvelope, speedGain, punchGain, detectionBuffer.getWritePointer (0));
}

// Every input channel is scaled by the same per-sample factors.
void MarloAudioProcessor::applyShapingFactors (juce::AudioBuffer<float>& buffer, int numInputs,
                                               int numSamples, float outputGain) const
{
    for (int channel = 0; channel < numInputs; ++channel)
        BlockShapingLaw::applyFactors (buffer.getWritePointer (channel),
                                       detectionBuffer.getReadPointer (0), numSamples, outputGain);
}

//==============================================================================
void MarloAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState returns a copy, so the rules change only what is saved and leave the live tree as
    // it is.
    auto state = parameters.copyState();
    StateRestoreRules::applyToSaved (state, parameters);
    writeState (state, destData);

    // A save is always one that restoring takes: a tree that has grown beyond the gate's bounds
    // keeps only what names a parameter.
    if (!StateTextGate::admitsBlock (destData.getData(), static_cast<int> (destData.getSize())))
        writeState (StateRestoreRules::withParameterEntriesOnly (state, parameters), destData);
}

// If createXml yields nothing, destData is left as it was.
void MarloAudioProcessor::writeState (const juce::ValueTree& state, juce::MemoryBlock& destData)
{
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void MarloAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block whose text JUCE's readers could trip over is ignored, like one that does not parse.
    if (!StateTextGate::admitsBlock (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // A block whose root tag is not the tree's type, PARAMETERS, is ignored.
    if (xml == nullptr || !xml->hasTagName (parameters.state.getType()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    StateRestoreRules::applyToRestored (restored, parameters);
    parameters.replaceState (restored);
}
