#pragma once

#include "AudioDevEffect.h"

// The fast follower.
class EnvelopeShaper final : public AudioDevEffect
{
};
