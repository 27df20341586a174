#include <immintrin.h>

#include "MarkerSearchFilters.h"

namespace {

constexpr size_t cStartsPerStep = 256;
constexpr size_t cStartsPerVector = 32;

// Starts (bit k: pb + k) holding '$' with 'n' seven bytes on.
__attribute__((target("avx2"), always_inline)) inline __m256i Candidates(const unsigned char* pb, __m256i ymmFirst,
                                                                         __m256i ymmLast)
{
    return _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb)), ymmFirst),
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb + cchMarker - 1)), ymmLast));
}

// Two hundred and fifty-six start positions at once; only those holding '$'
// with 'n' seven bytes on are compared in full, so runs of '$', of newlines or
// of near misses cost no more than random bytes, and the one branch per step
// is almost never taken.
__attribute__((target("avx2"), always_inline)) inline bool StepHasMarker(const unsigned char* pb, __m256i ymmFirst,
                                                                         __m256i ymmLast)
{
    const __m256i ymmAny = _mm256_or_si256(
        _mm256_or_si256(_mm256_or_si256(Candidates(pb, ymmFirst, ymmLast), Candidates(pb + 32, ymmFirst, ymmLast)),
                        _mm256_or_si256(Candidates(pb + 64, ymmFirst, ymmLast), Candidates(pb + 96, ymmFirst, ymmLast))),
        _mm256_or_si256(
            _mm256_or_si256(Candidates(pb + 128, ymmFirst, ymmLast), Candidates(pb + 160, ymmFirst, ymmLast)),
            _mm256_or_si256(Candidates(pb + 192, ymmFirst, ymmLast), Candidates(pb + 224, ymmFirst, ymmLast))));
    if (_mm256_testz_si256(ymmAny, ymmAny))
        return false;
    for (size_t i = 0; i < cStartsPerStep; i += cStartsPerVector) {
        if (AnyCandidateIsMarker(pb + i,
                                 static_cast<uint32_t>(_mm256_movemask_epi8(Candidates(pb + i, ymmFirst, ymmLast)))))
            return true;
    }
    return false;
}

} // namespace

__attribute__((target("avx2"))) bool ContainsMarkerAvx2(const unsigned char* pb, size_t cb)
{
    if (cb < cchMarker + cStartsPerStep - 1)
        return ContainsMarkerBytes(pb, cb);
    const __m256i ymmFirst = _mm256_set1_epi8(c_szMarker[0]);
    const __m256i ymmLast = _mm256_set1_epi8(c_szMarker[cchMarker - 1]);
    const size_t cStarts = cb - cchMarker + 1;
    size_t i = 0;
    for (; i + cStartsPerStep <= cStarts; i += cStartsPerStep) {
        if (StepHasMarker(pb + i, ymmFirst, ymmLast))
            return true;
    }
    // The last step overlaps the one before: the question is only whether a marker is there.
    return i < cStarts && StepHasMarker(pb + cStarts - cStartsPerStep, ymmFirst, ymmLast);
}
