#pragma once

#include <ostream>

// Requests to the heap made by one thread while it was counting: global operator new and delete
// in every form, and (where seesHeapCalls() says so) malloc, calloc, realloc and free. Each
// request is counted once, whichever way it came.
struct AllocationCounts
{
    int allocations = 0;
    int releases = 0; // of a non-null pointer

    bool operator== (const AllocationCounts& other) const
    {
        return allocations == other.allocations && releases == other.releases;
    }

    AllocationCounts& operator+= (const AllocationCounts& other)
    {
        allocations += other.allocations;
        releases += other.releases;
        return *this;
    }
};

inline std::ostream& operator<< (std::ostream& stream, const AllocationCounts& counts)
{
    return stream << "{" << counts.allocations << " allocations, " << counts.releases
                  << " releases}";
}

// This test program replaces the global allocation functions with versions that count their
// calls (under a sanitizer, whose runtime owns them, it listens to the runtime's allocation hooks
// instead), but only on a thread that has asked for it, so that the framework's own threads
// (timers, the message thread's helpers) never disturb a count.
namespace AllocationCounter
{
// Starts counting from zero on the calling thread.
void begin();

// Stops counting on the calling thread and returns what was counted since begin().
AllocationCounts end();

// True where the C heap (malloc and friends, which the framework's HeapBlock uses directly) is
// counted as well, and not only the C++ operators.
bool seesHeapCalls();
} // namespace AllocationCounter

// Runs the function with counting on, on the calling thread.
template <typename Function> AllocationCounts countAllocations (Function&& function)
{
    AllocationCounter::begin();
    function();
    return AllocationCounter::end();
}
