#pragma once

// The block's per-sample arithmetic as one plain loop over float arrays, with no JUCE buffers:
// input gain, the rectified mono detection signal, a fast and a slow one-pole follower, one
// powf (2, D) per sample and the gain law on each channel. The yardstick for processBlock.
class FusedLoop
{
public:
    struct Settings
    {
        float punch = 0.0f;   // percent
        float speed = 0.0f;   // percent
        float release = 5.0f; // ms
        float input = 0.0f;   // dB
        float output = 0.0f;  // dB
    };

    void setSettings (const Settings& settings);

    // One or two channels, processed in place.
    void process (float* const* channels, int numChannels, int numSamples);

private:
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    float speedGain = 1.0f;
    float punchGain = 1.0f;

    float fastAttack = 1.0f;
    float fastRelease = 1.0f;
    float slowAttack = 1.0f;
    float slowRelease = 1.0f;

    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;
};
