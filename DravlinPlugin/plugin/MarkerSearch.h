#pragma once
// The search for the marker in memory, with filters of three widths. Each
// answers the same; the widest one the processor has is chosen once per process.
#include <cstddef>

enum class MarkerFilter {
    Bytes,
    Sse2,
    Avx2,
};

constexpr char c_szMarker[] = "$dravlin";
constexpr size_t cchMarker = sizeof(c_szMarker) - 1;

bool IsMarkerFilterAvailable(MarkerFilter filter);
MarkerFilter ProcessMarkerFilter();
const char* MarkerFilterName(MarkerFilter filter);

// True when the marker starts at one of pb[0] .. pb[cb - 8]. The filter must be available.
bool ContainsMarker(const unsigned char* pb, size_t cb, MarkerFilter filter);
