#include "MarkerSearchFilters.h"

// For processors without SSE2, and for the few positions too near the end for a vector step.
bool ContainsMarkerBytes(const unsigned char* pb, size_t cb)
{
    if (cb < cchMarker)
        return false;
    for (size_t i = 0, iLastStart = cb - cchMarker; i <= iLastStart; ++i) {
        if (pb[i] == c_szMarker[0] && pb[i + cchMarker - 1] == c_szMarker[cchMarker - 1] && IsMarkerAt(pb + i))
            return true;
    }
    return false;
}
