#include <emmintrin.h>

#include "MarkerSearchFilters.h"

namespace {

constexpr size_t cStartsPerStep = 64;

// Starts (bit k: pb + k) holding '$' with 'n' seven bytes on.
__attribute__((target("sse2"), always_inline)) inline uint32_t Candidates(const unsigned char* pb, __m128i xmmFirst,
                                                                          __m128i xmmLast)
{
    const __m128i xmmLow =
        _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pb)), xmmFirst),
                      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + cchMarker - 1)), xmmLast));
    const __m128i xmmHigh = _mm_and_si128(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + 16)), xmmFirst),
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + 16 + cchMarker - 1)), xmmLast));
    return static_cast<uint32_t>(_mm_movemask_epi8(xmmLow)) | (static_cast<uint32_t>(_mm_movemask_epi8(xmmHigh)) << 16);
}

// Sixty-four start positions at once; only those holding '$' with 'n' seven
// bytes on are compared in full.
__attribute__((target("sse2"), always_inline)) inline bool StepHasMarker(const unsigned char* pb, __m128i xmmFirst,
                                                                         __m128i xmmLast)
{
    const uint32_t dwLow = Candidates(pb, xmmFirst, xmmLast);
    const uint32_t dwHigh = Candidates(pb + 32, xmmFirst, xmmLast);
    if (!(dwLow | dwHigh))
        return false;
    return AnyCandidateIsMarker(pb, dwLow) || AnyCandidateIsMarker(pb + 32, dwHigh);
}

} // namespace

__attribute__((target("sse2"))) bool ContainsMarkerSse2(const unsigned char* pb, size_t cb)
{
    if (cb < cchMarker + cStartsPerStep - 1)
        return ContainsMarkerBytes(pb, cb);
    const __m128i xmmFirst = _mm_set1_epi8(c_szMarker[0]);
    const __m128i xmmLast = _mm_set1_epi8(c_szMarker[cchMarker - 1]);
    const size_t cStarts = cb - cchMarker + 1;
    size_t i = 0;
    for (; i + cStartsPerStep <= cStarts; i += cStartsPerStep) {
        if (StepHasMarker(pb + i, xmmFirst, xmmLast))
            return true;
    }
    // The last step overlaps the one before: the question is only whether a marker is there.
    return i < cStarts && StepHasMarker(pb + cStarts - cStartsPerStep, xmmFirst, xmmLast);
}
