#pragma once

#include "AudioDevEffect.h"

// The slow follower.
class EnvelopeShaper2 final : public AudioDevEffect
{
};
