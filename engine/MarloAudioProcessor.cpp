#include "MarloAudioProcessor.h"

#include "MarloAudioProcessorEditor.h"
#include "ParameterIds.h"
#include "StateRestoreRules.h"
#include "StateTextGate.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
const juce::String* const parameterIdsInHostOrder[]{&punchId, &speedId, &releaseId, &inputId,
                                                    &outputId};

float decibelsToGain (float decibels)
{
    return juce::Decibels::decibelsToGain (decibels);
}

// Nothing bounds the exponent or the sample from above, and a loud sample under a high input
// gain becomes infinite. Results that overflow are held at the largest float of their sign. The
// law's gain is positive, so that sign is the sample's: an infinite sample, for which the
// arithmetic gives infinity minus infinity, comes out as the largest float of its own sign,
// while 0 × infinity (a silent sample under an overflowing factor) stays silent.
float keepFinite (float shaped, float dry)
{
    if (std::isnan (shaped))
        return std::isinf (dry) ? std::copysign (FLT_MAX, dry) : 0.0f;

    return juce::jlimit (-FLT_MAX, FLT_MAX, shaped);
}

// The gain law on one sample, 2^(D+1) - 1 written as (2^D x - x) 2 + x, then the output gain.
float shapeSample (float dry, float factor, float outputGain)
{
    const auto wet = (factor * dry - dry) * 2.0f;
    return keepFinite ((wet + dry) * outputGain, dry);
}

#if OSTREL_USE_SSE2
// shapeSample on four samples at once: the same operations in the same order, lane by lane.
void shapeFourSamples (float* samples, const float* factors, __m128 outputGain)
{
    const auto dry = _mm_loadu_ps (samples);
    const auto wet =
        _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (_mm_loadu_ps (factors), dry), dry), _mm_set1_ps (2.0f));
    const auto shaped = _mm_mul_ps (_mm_add_ps (wet, dry), outputGain);

    // keepFinite, lane by lane: max and min pass their second operand for a not-a-number,
    // whose lanes then take the largest float with the sign of an infinite sample, or 0.
    const auto limited =
        _mm_min_ps (_mm_max_ps (shaped, _mm_set1_ps (-FLT_MAX)), _mm_set1_ps (FLT_MAX));
    const auto signBit = _mm_set1_ps (-0.0f);
    const auto dryIsInfinite = _mm_cmpeq_ps (_mm_andnot_ps (signBit, dry),
                                             _mm_set1_ps (std::numeric_limits<float>::infinity()));
    const auto held =
        _mm_and_ps (dryIsInfinite, _mm_or_ps (_mm_and_ps (signBit, dry), _mm_set1_ps (FLT_MAX)));
    const auto ordered = _mm_cmpord_ps (shaped, shaped);
    _mm_storeu_ps (samples,
                   _mm_or_ps (_mm_and_ps (ordered, limited), _mm_andnot_ps (ordered, held)));
}

// 0 > x ? 0 : x (only values below 0 are replaced: -0 and a not-a-number pass), without a
// branch.
float raisedToZero (float x)
{
    return _mm_cvtss_f32 (_mm_max_ss (_mm_setzero_ps(), _mm_set1_ps (x)));
}
#else
float raisedToZero (float x)
{
    return x < 0.0f ? 0.0f : x;
}
#endif

// A detection value is |x| or not-a-number; an infinite one (from infinite input, or a sum that
// overflows) becomes not-a-number too, which leaves both envelopes as they are.
float withoutInfinity (float detection)
{
    return detection <= FLT_MAX ? detection : std::numeric_limits<float>::quiet_NaN();
}

// D for one sample, from the envelopes after it.
float exponentFor (float fastValue, float slowValue, float speedGain, float punchGain)
{
    return raisedToZero (fastValue - slowValue * speedGain) * punchGain;
}

// The followers' part of the block: D of every sample, from the detection signal that
// detect (i) gives for sample i, with the envelopes kept in registers for the whole block. A
// block whose detection signal is not finite somewhere (only non-finite input or an overflowing
// sum gives that) keeps nothing and returns false.
template <typename Detect>
bool followInRegisters (Detect detect, EnvelopeShaper& fastEnvelope, EnvelopeShaper2& slowEnvelope,
                        float* exponents, int numSamples, float speedGain, float punchGain)
{
    AudioDevEffect::PairStepper envelopes (fastEnvelope, slowEnvelope);
    bool sawNonFinite = false;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto detection = detect (i);
        sawNonFinite |= !(detection <= FLT_MAX);
        envelopes.step (detection);
        exponents[i] = exponentFor (envelopes.first(), envelopes.second(), speedGain, punchGain);
    }

    if (sawNonFinite)
        return false;

    envelopes.commit();
    return true;
}

// The same with the followers' own step, which leaves an envelope as it is for a not-a-number:
// after a detection value that is not finite, the output is back to normal at the next sample.
template <typename Detect>
void followSampleBySample (Detect detect, EnvelopeShaper& fastEnvelope,
                           EnvelopeShaper2& slowEnvelope, float* exponents, int numSamples,
                           float speedGain, float punchGain)
{
    for (int i = 0; i < numSamples; ++i)
    {
        auto fastValue = withoutInfinity (detect (i));
        auto slowValue = fastValue;
        fastEnvelope.processSample (fastValue);
        slowEnvelope.processSample (slowValue);
        exponents[i] = exponentFor (fastValue, slowValue, speedGain, punchGain);
    }
}

template <typename Detect>
void follow (Detect detect, EnvelopeShaper& fastEnvelope, EnvelopeShaper2& slowEnvelope,
             float* exponents, int numSamples, float speedGain, float punchGain)
{
    if (!followInRegisters (detect, fastEnvelope, slowEnvelope, exponents, numSamples, speedGain,
                            punchGain))
        followSampleBySample (detect, fastEnvelope, slowEnvelope, exponents, numSamples, speedGain,
                              punchGain);
}

// 2^D in place. exp2f gives the very bits of powf (2, D) for every D the block can produce (any
// float from +0 up, +infinity and not-a-number; the engine tests check all of them) in a third
// of the time. 2^±0 is exactly 1: stretches where D is 0 need no call at all.
void raiseTwoToExponents (float* values, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto exponent = values[i];
        values[i] = juce::exactlyEqual (exponent, 0.0f) ? 1.0f : std::exp2 (exponent);
    }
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

    if (hasUsableRampLength (currentSampleRate))
    {
        punchSmoothed.setTargetValue (0.0f);
        speedSmoothed.setTargetValue (0.0f);
        releaseSmoothed.setTargetValue (5.0f);
        inputGainSmoothed.setTargetValue (0.0f);
        outputGainSmoothed.setTargetValue (0.0f);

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
    if (numSamples > detectionBuffer.getNumSamples())
        detectionBuffer.setSize (1, numSamples);
}

//==============================================================================
void MarloAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numInputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());

    if (numInputs <= 0)
        return;

    const auto numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();

    if (targetsChanged.exchange (false, std::memory_order_acq_rel))
        updateSmoothedTargets();

    // A buffer marked clear holds silence: make that explicit, since the output is written.
    if (buffer.hasBeenCleared())
        for (int channel = 0; channel < numInputs; ++channel)
            juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), numSamples);

    buffer.applyGain (decibelsToGain (inputGainSmoothed.getNextValue()));

    // From here on (and only from here on) denormals are flushed to zero.
    juce::ScopedNoDenormals noDenormals;

    for (int channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    ensureWorkingSize (numSamples);
    updateEnvelopeSettings();

    const auto speedGain = decibelsToGain ((speedSmoothed.getNextValue() / 100.0f) * 6.0f);
    const auto punchGain = decibelsToGain ((punchSmoothed.getNextValue() / 100.0f) * 16.0f);
    computeShapingFactors (buffer, numInputs, numSamples, speedGain, punchGain);

    const auto outputGain = decibelsToGain (outputGainSmoothed.getNextValue());
    applyShapingFactors (buffer, numInputs, numSamples, outputGain);
}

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
    const auto* first = buffer.getReadPointer (0);
    auto* factors = detectionBuffer.getWritePointer (0);

    if (numInputs > 1)
    {
        const auto* second = buffer.getReadPointer (1);
        follow ([first, second] (int i) { return std::abs ((second[i] + first[i]) * 0.5f); },
                fastEnvelope, slowEnvelope, factors, numSamples, speedGain, punchGain);
    }
    else
    {
        follow ([first] (int i) { return std::abs (first[i]); }, fastEnvelope, slowEnvelope,
                factors, numSamples, speedGain, punchGain);
    }

    raiseTwoToExponents (factors, numSamples);
}

void MarloAudioProcessor::applyShapingFactors (juce::AudioBuffer<float>& buffer, int numInputs,
                                               int numSamples, float outputGain) const
{
    const auto* factors = detectionBuffer.getReadPointer (0);

    for (int channel = 0; channel < numInputs; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        int i = 0;

#if OSTREL_USE_SSE2
        const auto gain = _mm_set1_ps (outputGain);

        for (; i + 4 <= numSamples; i += 4)
            shapeFourSamples (samples + i, factors + i, gain);
#endif

        for (; i < numSamples; ++i)
            samples[i] = shapeSample (samples[i], factors[i], outputGain);
    }
}

//==============================================================================
void MarloAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    StateRestoreRules::applyToSaved (state, parameters);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void MarloAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block whose text JUCE's readers could trip over is ignored, like one that does not parse.
    if (!StateTextGate::admitsBlock (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || !xml->hasTagName (parameters.state.getType()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    StateRestoreRules::applyToRestored (restored, parameters);
    parameters.replaceState (restored);
}
