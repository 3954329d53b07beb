#pragma once

// processBlock of the real processor, the plain fused loop and the block's literal step-by-step
// version, on the same material and settings, for mono and stereo and three block sizes.
void registerProcessingBenchmarks();
