#include "MarkerSearch.h"

#include <windows.h>
#include <cpuid.h>

#include "MarkerSearchFilters.h"

namespace {

// AVX2 needs the processor's support and the system's saving of the 256-bit registers.
bool ProcessorHasAvx2()
{
    unsigned uEax = 0, uEbx = 0, uEcx = 0, uEdx = 0;
    if (!__get_cpuid(1, &uEax, &uEbx, &uEcx, &uEdx))
        return false;
    if (!(uEcx & bit_OSXSAVE) || !(uEcx & bit_AVX))
        return false;
    unsigned uXcr0Low = 0, uXcr0High = 0;
    __asm__ volatile("xgetbv"
                     : "=a"(uXcr0Low), "=d"(uXcr0High)
                     : "c"(0));
    if ((uXcr0Low & 0x6) != 0x6)
        return false;
    if (__get_cpuid_max(0, nullptr) < 7)
        return false;
    __cpuid_count(7, 0, uEax, uEbx, uEcx, uEdx);
    return (uEbx & bit_AVX2) != 0;
}

MarkerFilter WidestFilter()
{
    if (ProcessorHasAvx2())
        return MarkerFilter::Avx2;
    if (IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE))
        return MarkerFilter::Sse2;
    return MarkerFilter::Bytes;
}

} // namespace

MarkerFilter ProcessMarkerFilter()
{
    static const MarkerFilter filter = WidestFilter();
    return filter;
}

bool IsMarkerFilterAvailable(MarkerFilter filter)
{
    return static_cast<int>(filter) <= static_cast<int>(ProcessMarkerFilter());
}

const char* MarkerFilterName(MarkerFilter filter)
{
    switch (filter) {
    case MarkerFilter::Avx2:
        return "AVX2";
    case MarkerFilter::Sse2:
        return "SSE2";
    case MarkerFilter::Bytes:
        break;
    }
    return "bytes";
}

bool ContainsMarker(const unsigned char* pb, size_t cb, MarkerFilter filter)
{
    switch (filter) {
    case MarkerFilter::Avx2:
        return ContainsMarkerAvx2(pb, cb);
    case MarkerFilter::Sse2:
        return ContainsMarkerSse2(pb, cb);
    case MarkerFilter::Bytes:
        break;
    }
    return ContainsMarkerBytes(pb, cb);
}
