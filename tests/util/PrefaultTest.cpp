/*
 * Checks prefaultForWriting on a fresh anonymous private mapping of 256 pages: every page must be
 * resident afterwards, the page written beforehand keeps its value, and the last float still reads
 * zero. When the call returns false the test unmaps and skips.
 */
#include "util/Prefault.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {
// How many pages of [p, p + bytes) are in memory.
size_t residentPages(void* p, size_t bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // mincore fills one byte per page and sets its low bit when that page is resident; size_t(-1)
    // marks a failed query, so it matches no expected count.
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(p, bytes, in.data()) != 0)
        return size_t(-1);
    size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}
}  // namespace

TEST(Prefault, PagesAreInMemoryBeforeTheFirstWriteAndKeepTheirBytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t bytes = 256 * page;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(p, MAP_FAILED);
    auto* samples = static_cast<float*>(p);
    samples[0] = 0.5f;  // one page already written
    // Only the written page is resident before the call, so a count of 256 afterwards can only
    // come from prefaultForWriting.
    ASSERT_EQ(residentPages(p, bytes), 1u);
    if (!prefaultForWriting(p, bytes)) {
        munmap(p, bytes);
        GTEST_SKIP() << "this kernel cannot populate pages for writing (Linux 5.14 or later can)";
    }
    EXPECT_EQ(residentPages(p, bytes), 256u);
    EXPECT_EQ(samples[0], 0.5f);
    EXPECT_EQ(samples[bytes / sizeof(float) - 1], 0.0f);
    munmap(p, bytes);
}
