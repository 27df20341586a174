// The marker search, each filter forced in turn, on the fuzzer's bytes placed so that they end at
// the last byte before an unmapped page, at every alignment of their start: each answer equals a
// plain byte-by-byte search, and a read past the end faults on the guard page. A second placement
// starts the bytes just after an unmapped page, for reads before the start.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "FuzzCheck.h"
#include "plugin/MarkerSearchFilters.h"

namespace {

constexpr size_t cbPage = 4096;
constexpr size_t cbRoom = 16 * cbPage;
constexpr size_t cAlignments = 64;

// [unmapped page][cbRoom bytes][unmapped page]
struct GuardedRoom
{
    unsigned char* pbStart = nullptr;
    unsigned char* pbEnd = nullptr;

    GuardedRoom()
    {
        void* pv = mmap(nullptr, cbRoom + 2 * cbPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        FUZZ_CHECK(pv != MAP_FAILED, "no room for the guarded buffer");
        auto* pb = static_cast<unsigned char*>(pv);
        FUZZ_CHECK(mprotect(pb, cbPage, PROT_NONE) == 0 && mprotect(pb + cbPage + cbRoom, cbPage, PROT_NONE) == 0,
                   "the guard pages could not be set");
        pbStart = pb + cbPage;
        pbEnd = pbStart + cbRoom;
    }
};

bool ReferenceContains(const unsigned char* pb, size_t cb)
{
    for (size_t i = 0; i + cchMarker <= cb; ++i) {
        bool bMatch = true;
        for (size_t k = 0; k < cchMarker && bMatch; ++k)
            bMatch = pb[i + k] == static_cast<unsigned char>(c_szMarker[k]);
        if (bMatch)
            return true;
    }
    return false;
}

struct Filter
{
    const char* pszName;
    bool (*contains)(const unsigned char*, size_t);
};

const Filter c_filters[] = {
    {"bytes", ContainsMarkerBytes},
    {"SSE2", ContainsMarkerSse2},
    {"AVX2", ContainsMarkerAvx2},
};

bool ProcessorHasAvx2() { return __builtin_cpu_supports("avx2"); }

void CheckAllFilters(const unsigned char* pb, size_t cb, const char* pszPlacement, size_t iShift)
{
    const bool bExpected = ReferenceContains(pb, cb);
    for (const Filter& filter : c_filters) {
        if (filter.contains == ContainsMarkerAvx2 && !ProcessorHasAvx2())
            continue;
        const bool bSeen = filter.contains(pb, cb);
        FUZZ_CHECK(bSeen == bExpected, "%s filter on %zu bytes (%s, shift %zu, start %% 64 = %zu): expected %d, saw %d",
                   filter.pszName, cb, pszPlacement, iShift, static_cast<size_t>(reinterpret_cast<uintptr_t>(pb) % 64),
                   bExpected, bSeen);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GuardedRoom room;
    if (size > cbRoom - cAlignments)
        size = cbRoom - cAlignments;
    for (size_t iShift = 0; iShift < cAlignments && iShift <= size; ++iShift) {
        // Ending at the guard: the tail of the input, its start moving one byte each time.
        const size_t cb = size - iShift;
        unsigned char* pb = room.pbEnd - cb;
        std::memcpy(pb, data + iShift, cb);
        CheckAllFilters(pb, cb, "ending at the guard page", iShift);
        // Starting iShift bytes after the guard before the room.
        pb = room.pbStart + iShift;
        std::memcpy(pb, data, size);
        CheckAllFilters(pb, size, "starting after the guard page", iShift);
    }
    return 0;
}
