/*
 * Checks the envelope followers EnvelopeShaper and EnvelopeShaper2. The tests cover their one-pole
 * coefficient law at the rate the expected values assume, 44100 Hz, and how each sample moves the
 * envelope with separate attack and release coefficients.
 */
#include "EnvelopeShaper.h"
#include "EnvelopeShaper2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
float step (AudioDevEffect& follower, float input)
{
    follower.processSample (input);
    return input;
}
} // namespace

TEST (EnvelopeFollower, FreshFollowerStaysAtZeroForFiniteInput)
{
    EnvelopeShaper follower;

    for (const auto input : {1.0f, -3.0f, 1.0e30f, 0.5f})
        EXPECT_EQ (step (follower, input), 0.0f);

    EXPECT_EQ (follower.getEnvelope(), 0.0f);
}

TEST (EnvelopeFollower, CoefficientsAt44100)
{
    struct Case
    {
        float milliseconds;
        float coefficient;
    };

    // The coefficient is 1 - exp(-1 / (ms * 0.001 * 44100)). For 5 ms that is 220.5 samples,
    // giving about 0.0045249. Zero or negative times give 1, an instant jump. The tolerance is
    // relative, at 5e-5 of each value.
    for (const auto& c : {Case{0.0f, 1.0f}, Case{5.0f, 0.0045249f}, Case{20.0f, 0.0011331f},
                          Case{100.0f, 0.00022674f}, Case{300.0f, 0.000075579f}, Case{-1.0f, 1.0f}})
    {
        EnvelopeShaper2 follower;
        follower.setAttack (c.milliseconds);
        EXPECT_NEAR (follower.getAttackCoefficient(), c.coefficient, c.coefficient * 5.0e-5f)
            << c.milliseconds << " ms";
    }
}

TEST (EnvelopeFollower, CoefficientLawIsSinglePrecisionInOrder)
{
    EnvelopeShaper follower;
    follower.setAttack (20.0f);
    // Exact equality requires the follower to compute in single precision, in this same order,
    // down to the last bit.
    EXPECT_EQ (follower.getAttackCoefficient(),
               1.0f - expf (-1.0f / ((20.0f * 0.001f) * 44100.0f)));
    EXPECT_EQ (follower.getAttackCoefficient(), 0.0011331439f);

    follower.setRelease (5.0f);
    EXPECT_EQ (follower.getReleaseCoefficient(), 0.0045248866f);
}

TEST (EnvelopeFollower, EverySetterRecomputesBothCoefficients)
{
    EnvelopeShaper follower;
    follower.setRelease (300.0f);
    follower.setAttack (0.0f);
    EXPECT_NEAR (follower.getReleaseCoefficient(), 0.000075579f, 1.0e-9f);

    // Both coefficients are recomputed by every setter. So setAttack left the 300 ms release in
    // place, and a negative rate now yields 1 for both.
    follower.setSampleRate (-1.0f);
    EXPECT_EQ (follower.getAttackCoefficient(), 1.0f);
    EXPECT_EQ (follower.getReleaseCoefficient(), 1.0f);
}

TEST (EnvelopeFollower, ZeroAttackJumpsAndZeroReleaseFollowsDown)
{
    EnvelopeShaper follower;
    follower.setAttack (0.0f);
    follower.setRelease (0.0f);

    EXPECT_EQ (step (follower, 0.25f), 0.25f);
    EXPECT_EQ (step (follower, 0.5f), 0.5f);
    // With a release coefficient of 1, a falling input moves the envelope all the way: 0.5 +
    // (-0.125 - 0.5) * 1, written in the order the follower adds.
    EXPECT_EQ (step (follower, -0.125f), (-0.125f - 0.5f) + 0.5f);
}

TEST (EnvelopeFollower, AttackOf5msFromRest)
{
    EnvelopeShaper follower;
    follower.setAttack (5.0f);
    EXPECT_NEAR (step (follower, 1.0f), 0.0045249f, 1.0e-7f);
}

TEST (EnvelopeFollower, TwentyMillisecondAttackCoversOneTimeConstantIn882Samples)
{
    EnvelopeShaper2 follower;
    follower.setAttack (20.0f);

    float output = 0.0f;
    // 882 samples is 20 ms at 44100 Hz, one time constant, so a unit step should reach 1 - e^-1,
    // about 0.632.
    for (int i = 0; i < 882; ++i)
        output = step (follower, 1.0f);

    EXPECT_NEAR (output, 1.0f - std::exp (-1.0f), 1.0e-4f);
}

TEST (EnvelopeFollower, EqualInputTakesTheReleaseBranchAndKeepsTheEnvelope)
{
    EnvelopeShaper follower;
    follower.setAttack (0.0f);
    follower.setRelease (100.0f);
    step (follower, 0.75f);

    // An input equal to the envelope takes the release branch, but the difference is zero, so the
    // envelope stays at 0.75.
    EXPECT_EQ (step (follower, 0.75f), 0.75f);
    EXPECT_EQ (follower.getEnvelope(), 0.75f);
}

TEST (EnvelopeFollower, NotANumberKeepsTheStateAndOutputsThePreviousEnvelope)
{
    EnvelopeShaper follower;
    follower.setAttack (0.0f);
    follower.setRelease (5.0f);
    step (follower, 0.5f);

    // A not-a-number sample leaves the stored envelope untouched at 0.5.
    EXPECT_EQ (step (follower, std::numeric_limits<float>::quiet_NaN()), 0.5f);
    EXPECT_EQ (follower.getEnvelope(), 0.5f);
    // The next finite sample releases from 0.5 toward 0 by one release coefficient.
    EXPECT_EQ (step (follower, 0.0f), 0.5f + (0.0f - 0.5f) * follower.getReleaseCoefficient());
}

TEST (EnvelopeFollower, DoesNotRectify)
{
    EnvelopeShaper follower;
    follower.setAttack (0.0f);
    follower.setRelease (5.0f);

    const auto output = step (follower, -1.0f);
    EXPECT_LT (output, 0.0f);
    // No absolute value is taken: -1 lies below the envelope of 0, so the release branch moves the
    // envelope negative.
    EXPECT_EQ (output, (-1.0f - 0.0f) * follower.getReleaseCoefficient() + 0.0f);
}
