#pragma once

// Tells the compiler that the processed block is read and that any memory may have changed, so
// that it neither drops the block's stores nor moves work across the timed region. The same
// empty assembly statement as Google Benchmark's DoNotOptimize and ClobberMemory (GCC and clang),
// so that the runners build without that library as well.
inline void keepBlock (const void* block)
{
    asm volatile("" : : "r"(block) : "memory");
}
