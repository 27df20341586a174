#pragma once
#include <cstddef>

// Writes " %f " of position / duration in the "C" format (six decimals, '.' as the point)
// whatever locale the host process has set. A quotient that is not a finite number, as with a
// duration of zero, negative or NaN, is written as 0.000000. Returns false only when the text
// does not fit cb bytes with its terminator.
bool FormatPositionFraction(double pos, double duration, char* arguments, size_t cb);
