#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Deterministic material for the processing benchmarks, at 48 kHz: the same samples on every
// run and every machine.
namespace BenchSignals
{
constexpr double sampleRate = 48000.0;

// 120 bpm, sixteen steps to the bar: a pitch-swept kick, a snare of noise and tone and a
// closed hat on every step, each hit a sharp attack with an exponential decay. Peak 0.9.
juce::AudioBuffer<float> makeDrumLoop (int numChannels, int numFrames);

// Uniform white noise with a peak of -12 dBFS, independent on each channel.
juce::AudioBuffer<float> makeWhiteNoise (int numChannels, int numFrames);
} // namespace BenchSignals
