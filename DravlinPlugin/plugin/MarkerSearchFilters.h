#pragma once
// The filters behind ContainsMarker; each takes the same arguments and gives the same answer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "MarkerSearch.h"

bool ContainsMarkerBytes(const unsigned char* pb, size_t cb);
bool ContainsMarkerSse2(const unsigned char* pb, size_t cb);
bool ContainsMarkerAvx2(const unsigned char* pb, size_t cb);

inline bool IsMarkerAt(const unsigned char* pb)
{
    return std::memcmp(pb, c_szMarker, cchMarker) == 0;
}

// Positions whose bits are set in dwCandidates (bit k: start at pb + k) that hold the whole marker.
inline bool AnyCandidateIsMarker(const unsigned char* pb, uint32_t dwCandidates)
{
    for (; dwCandidates; dwCandidates &= dwCandidates - 1) {
        if (IsMarkerAt(pb + __builtin_ctz(dwCandidates)))
            return true;
    }
    return false;
}
