#include "util/Prefault.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

bool prefaultForWriting(void* p, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(p) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(p) + bytes) & ~(page - 1);
    if (end <= begin)
        return true;
    // MADV_POPULATE_WRITE faults the pages in as a write would, but leaves their contents.
    return madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
#else
    (void)p;
    (void)bytes;
    return false;
#endif
}
