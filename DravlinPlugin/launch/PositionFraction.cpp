#include "launch/PositionFraction.h"

#include <charconv>
#include <cmath>

bool FormatPositionFraction(double pos, double duration, char* arguments, size_t cb)
{
    double fraction = 0.0;
    if (std::isfinite(duration) && duration > 0.0) {
        fraction = pos / duration;
        if (!std::isfinite(fraction))
            fraction = 0.0;
    }
    // A position of -0 would otherwise print as "-0.000000".
    if (fraction == 0.0)
        // cppcheck-suppress duplicateConditionalAssign ; -0 compares equal to 0 but prints with its sign
        fraction = 0.0;

    if (cb < 3)
        return false;
    char* const pchEnd = arguments + cb - 2; // room for the closing blank and the terminator
    arguments[0] = ' ';
    std::to_chars_result result =
        std::to_chars(arguments + 1, pchEnd, fraction, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return false;
    result.ptr[0] = ' ';
    result.ptr[1] = '\0';
    return true;
}
