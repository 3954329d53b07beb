/*
 * Counts the heap requests that a thread makes between begin() and end(), keeping a counting flag
 * and the counts in thread_local state so that other threads never touch a count. Without a
 * sanitizer, every global operator new and delete is replaced, and under glibc so are malloc,
 * calloc, realloc and free. Each replacement bumps the counter and then calls a heap function that
 * is not itself counted, so one request adds exactly one. Under a sanitizer, begin() installs the
 * runtime's malloc and free hooks once, and those hooks do the counting instead. seesHeapCalls()
 * reports whether the C heap functions are counted.
 */
#include "AllocationCounter.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

// Under AddressSanitizer and ThreadSanitizer the runtime owns the heap and defines operator new
// and delete itself, so neither may be replaced; but it reports every allocation and release,
// whether by malloc or by new, to hooks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define OSTREL_HEAP_FROM_SANITIZER 1
#endif
#endif

#if !defined(OSTREL_HEAP_FROM_SANITIZER) &&                                                        \
    (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
// GCC marks these builds with __SANITIZE_ADDRESS__ or __SANITIZE_THREAD__ instead of
// __has_feature.
#define OSTREL_HEAP_FROM_SANITIZER 1
#endif

#if defined(OSTREL_HEAP_FROM_SANITIZER)
#include <sanitizer/allocator_interface.h>
#elif defined(__GLIBC__)
// glibc lets a program replace malloc, calloc, realloc and free, and keeps its own under these
// names.
extern "C"
{
    // The replacements below forward here, because calling malloc from inside malloc would recurse
    // into the replacement.
    void* __libc_malloc (std::size_t size);
    void* __libc_calloc (std::size_t count, std::size_t size);
    void* __libc_realloc (void* memory, std::size_t size);
    void __libc_free (void* memory);
}
#endif

namespace
{
struct ThreadState
{
    // Stays false until begin(), so allocations made before it, and every allocation on threads
    // that never call it, go uncounted.
    bool counting = false;
    AllocationCounts counts;
};

// Plain data, so that it is initialised without code: the allocation functions below read it
// from the very first allocation of every thread on.
thread_local ThreadState threadState{};

// Counts one allocation per call, whatever the size; a calloc of 0 bytes counts the same as a new
// of 4096.
void countAllocation()
{
    if (threadState.counting)
        ++threadState.counts.allocations;
}

// Releasing null does nothing, so it is not counted. The volatile parameter matches the signature
// of the sanitizer's free hook, so this function serves as that hook directly.
void countRelease (const volatile void* memory)
{
    if (threadState.counting && memory != nullptr)
        ++threadState.counts.releases;
}

#if defined(OSTREL_HEAP_FROM_SANITIZER)
// The sanitizer calls this for every allocation, by malloc or by new; the size is not needed.
void onSanitizerMalloc (const volatile void*, std::size_t)
{
    countAllocation();
}

// The function-local static makes only the first call install the hooks, and every later call
// returns the stored result. The result is true when the runtime reports success, which it does by
// returning nonzero.
bool installSanitizerHooks()
{
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks (onSanitizerMalloc, countRelease) != 0;
    return installed;
}
#else
// The heap underneath operator new, uncounted, so that each request is counted only once.
void* heapAllocate (std::size_t size)
{
#if defined(__GLIBC__)
    return __libc_malloc (size);
#else
    return std::malloc (size);
#endif
}

void heapRelease (void* memory)
{
#if defined(__GLIBC__)
    __libc_free (memory);
#else
    std::free (memory);
#endif
}

// Replaceable operator new must return a distinct non-null pointer even for 0 bytes, but malloc(0)
// may return null, so a request of 0 becomes a request of 1 byte.
void* allocate (std::size_t size)
{
    countAllocation();
    return heapAllocate (std::max<std::size_t> (size, 1));
}

// posix_memalign stays glibc's own; glibc frees its blocks like any other.
void* allocate (std::size_t size, std::align_val_t alignment)
{
    countAllocation();
    void* memory = nullptr;
    // posix_memalign needs an alignment that is a multiple of sizeof(void*), so on a 64-bit target
    // align_val_t{4} becomes 8.
    const auto bytes = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
    // When posix_memalign fails it returns nonzero and leaves memory unset, so null is returned
    // explicitly.
    return posix_memalign (&memory, bytes, std::max<std::size_t> (size, 1)) == 0 ? memory : nullptr;
}

// Used by the throwing forms of new, which must throw std::bad_alloc instead of returning null.
void* allocateOrThrow (std::size_t size)
{
    if (auto* memory = allocate (size))
        return memory;

    throw std::bad_alloc();
}

void* allocateOrThrow (std::size_t size, std::align_val_t alignment)
{
    if (auto* memory = allocate (size, alignment))
        return memory;

    throw std::bad_alloc();
}

// Counts before freeing; a null pointer is passed through uncounted.
void release (void* memory)
{
    countRelease (memory);
    heapRelease (memory);
}
#endif
} // namespace

//==============================================================================
namespace AllocationCounter
{
void begin()
{
#if defined(OSTREL_HEAP_FROM_SANITIZER)
    // Installed before counting starts, so the first allocation counted is seen by the hooks.
    installSanitizerHooks();
#endif
    // Zeroed before counting is switched on, so calling begin() again restarts the count from
    // zero.
    threadState.counts = {};
    threadState.counting = true;
}

AllocationCounts end()
{
    // Switches counting off first; the counts stay as they are until the next begin().
    threadState.counting = false;
    return threadState.counts;
}

// Under glibc the malloc family is replaced below, so those calls are counted. On other platforms
// only the C++ operators are counted.
bool seesHeapCalls()
{
#if defined(OSTREL_HEAP_FROM_SANITIZER)
    return installSanitizerHooks();
#elif defined(__GLIBC__)
    return true;
#else
    return false;
#endif
}
} // namespace AllocationCounter

//==============================================================================
#if !defined(OSTREL_HEAP_FROM_SANITIZER)
#if defined(__GLIBC__)
extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        countAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        countAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, std::size_t size) noexcept
    {
        // One allocation is counted and no release, whether realloc grows, shrinks or moves the
        // block.
        countAllocation();
        return __libc_realloc (memory, size);
    }

    void free (void* memory) noexcept
    {
        countRelease (memory);
        __libc_free (memory);
    }
}
#endif

// Without sized deallocation switched on, <new> leaves these undeclared.
#if !defined(__cpp_sized_deallocation)
void operator delete (void* memory, std::size_t) noexcept;
void operator delete[] (void* memory, std::size_t) noexcept;
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept;
#endif

// All throwing forms of new share one path, and every form of delete below routes to release().
void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}

void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}

// The nothrow forms return null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}

// The aligned forms go through posix_memalign, whose blocks heapRelease frees like any other.
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow (size, alignment);
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate (size, alignment);
}

void operator delete (void* memory) noexcept
{
    release (memory);
}

void operator delete[] (void* memory) noexcept
{
    release (memory);
}

void operator delete (void* memory, const std::nothrow_t&) noexcept
{
    release (memory);
}

void operator delete[] (void* memory, const std::nothrow_t&) noexcept
{
    release (memory);
}

// The size and alignment arguments of the delete forms are ignored, because the heap knows each
// block's size.
void operator delete (void* memory, std::size_t) noexcept
{
    release (memory);
}

void operator delete[] (void* memory, std::size_t) noexcept
{
    release (memory);
}

void operator delete (void* memory, std::align_val_t) noexcept
{
    release (memory);
}

void operator delete[] (void* memory, std::align_val_t) noexcept
{
    release (memory);
}

void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (memory);
}

void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    release (memory);
}

void operator delete (void* memory, std::size_t, std::align_val_t) noexcept
{
    release (memory);
}

void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept
{
    release (memory);
}
#endif
