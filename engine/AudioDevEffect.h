#pragma once

// One-pole envelope follower with separate attack and release times, stepped one sample at a
// time. Both follower classes share this body; they exist as distinct types so that the fast
// and the slow follower can never be mixed up.
class AudioDevEffect
{
public:
    virtual void setSampleRate (float newSampleRate);
    virtual void processSample (float& sample);

    void setAttack (float milliseconds);
    void setRelease (float milliseconds);
    void updateCoefficients();

    float getEnvelope() const noexcept { return envelope; }
    float getAttackCoefficient() const noexcept { return attackCoeff; }
    float getReleaseCoefficient() const noexcept { return releaseCoeff; }

    // Two followers stepped side by side through a block (FollowerPairs.h): in plain C++, and in
    // two lanes of an SSE2 register.
    class PortablePair;
    class Sse2Pair;

protected:
    // Followers live by value inside the processor and are never deleted through this base.
    ~AudioDevEffect() = default;

private:
    static float coefficientFor (float milliseconds, float rate);

    float envelope = 0.0f;
    float sampleRate = 44100.0f;
    float attackMs = 0.0f;
    float releaseMs = 0.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
};

inline void AudioDevEffect::processSample (float& sample)
{
    const auto input = sample;

    if (input > envelope)
        envelope = envelope + (input - envelope) * attackCoeff;
    else if (envelope >= input)
        envelope = envelope + (input - envelope) * releaseCoeff;

    // A not-a-number input (or envelope) takes neither branch: the envelope stays as it was.
    sample = envelope;
}
