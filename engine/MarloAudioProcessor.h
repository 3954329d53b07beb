#pragma once

#include "EnvelopeShaper.h"
#include "EnvelopeShaper2.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The transient shaper: a fast and a slow envelope follower over a mono detection signal; the
// part of the fast envelope that rises above the (speed-raised) slow one, scaled by punch,
// becomes a per-sample gain of 2^(D+1) - 1 on every channel.
class MarloAudioProcessor : public juce::AudioProcessor,
                            private juce::AudioProcessorValueTreeState::Listener
{
public:
    MarloAudioProcessor();
    ~MarloAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState parameters;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    static bool hasUsableRampLength (float sampleRate);
    static void writeState (const juce::ValueTree& state, juce::MemoryBlock& destData);

    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void updateSmoothedTargets();
    void updateEnvelopeSettings();

    void computeShapingFactors (const juce::AudioBuffer<float>& buffer, int numInputs,
                                int numSamples, float speedGain, float punchGain);
    void applyShapingFactors (juce::AudioBuffer<float>& buffer, int numInputs, int numSamples,
                              float outputGain) const;
    void ensureWorkingSize (int numSamples);

    float currentSampleRate = 44100.0f;

    juce::SmoothedValue<float> punchSmoothed{0.0f};
    juce::SmoothedValue<float> speedSmoothed{0.0f};
    juce::SmoothedValue<float> releaseSmoothed{5.0f};
    juce::SmoothedValue<float> inputGainSmoothed{0.0f};
    juce::SmoothedValue<float> outputGainSmoothed{0.0f};

    EnvelopeShaper fastEnvelope;
    EnvelopeShaper2 slowEnvelope;

    // Per sample of the current block: the shaping factor 2^D shared by every channel.
    // Sized ahead for the largest prepared block, so that the audio thread never allocates.
    juce::AudioBuffer<float> detectionBuffer;

    // The parameters' atomic raw values, and a flag that parameter changes raise on whatever
    // thread they happen; the audio thread re-targets the smoothed values at the next block.
    std::atomic<float>* punchValue = nullptr;
    std::atomic<float>* speedValue = nullptr;
    std::atomic<float>* releaseValue = nullptr;
    std::atomic<float>* inputValue = nullptr;
    std::atomic<float>* outputValue = nullptr;
    std::atomic<bool> targetsChanged{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarloAudioProcessor)
};
