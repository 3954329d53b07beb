#pragma once

// PortableMaths' 2^x, e^x and 10^x against the C library's exp2f, expf and powf (10, x), in
// nanoseconds per call over arrays of the arguments the engine produces.
void registerMathsBenchmarks();
