// The test program's global operators new and delete: plain malloc and free, counting the
// allocations of a thread that has counting on (AllocationCounter.h).
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Per-thread switch: only a thread that has called alloccount::start counts its allocations.
thread_local bool t_counting = false;
// When this is non-null, each counted allocation also fails the running test and names this text.
thread_local const char* t_failWhere = nullptr;
// Shared tally for all threads. Relaxed operations are enough, because no other memory is ordered
// through this counter.
std::atomic<long> g_allocations{0};

// Called by every operator new before it allocates, including the nothrow forms.
void noteAllocation(std::size_t size)
{
    if (!t_counting)
        return;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (t_failWhere) {
        // ADD_FAILURE builds its message on the heap, which would re-enter here. Switching
        // counting off during the report prevents that recursion and keeps those allocations out
        // of the tally.
        t_counting = false; // reporting allocates too
        ADD_FAILURE() << "heap allocation of " << size << " bytes inside " << t_failWhere;
        t_counting = true;
    }
}

void* allocate(std::size_t size)
{
    noteAllocation(size);
    // malloc(0) may return null, so a zero size asks for 1 byte to get a distinct non-null
    // pointer. A real failure throws bad_alloc, as the throwing new must.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align)
{
    noteAllocation(size);
    const std::size_t a = static_cast<std::size_t>(align);
    void* p = nullptr;
    // posix_memalign needs an alignment that is a multiple of sizeof(void*), so smaller alignments
    // are raised to that size. It reports failure through its return value, not errno.
    if (posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, size ? size : 1) != 0)
        throw std::bad_alloc();
    return p;
}
} // namespace

namespace alloccount {
void start(const char* failWhere)
{
    // failWhere is set before counting is switched on, so the first counted allocation already
    // sees it.
    t_failWhere = failWhere;
    t_counting = true;
}
void stop()
{
    t_counting = false;
    t_failWhere = nullptr;
}
long count() { return g_allocations.load(std::memory_order_relaxed); }
void reset() { g_allocations.store(0, std::memory_order_relaxed); }
} // namespace alloccount

// These replace the global operators for the whole test program. Every allocation goes through
// them, but only threads with the switch on are counted.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation(size);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation(size);
    return std::malloc(size ? size : 1);
}
// The aligned nothrow forms reuse the throwing helper and turn its bad_alloc into nullptr.
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try {
        return allocateAligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try {
        return allocateAligned(size, a);
    } catch (...) {
        return nullptr;
    }
}
// Every delete form uses free, which releases memory from both malloc and posix_memalign. The size
// and alignment arguments are not needed for that.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
