// The position fraction on any pair of doubles and any buffer size, in a process whose locale
// writes a decimal comma where it has one: the text is " <number> " in the "C" form with six
// decimals, its number finite, equal to the quotient as the C library prints it in the "C" locale
// (0 for a quotient that is not finite), and within [0, 1] whenever 0 <= position <= duration.
// A buffer too small is refused without a byte written past it.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "launch/PositionFraction.h"

namespace {

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

// "%.6f" in the "C" locale, whatever the process has set.
std::string Reference(double value)
{
    locale_t previous = uselocale(CLocale());
    char sz[512];
    std::snprintf(sz, sizeof sz, "%.6f", value);
    uselocale(previous);
    return sz;
}

bool IsCForm(const char* psz, size_t cch)
{
    size_t i = 0;
    if (i < cch && psz[i] == '-')
        ++i;
    const size_t iDigits = i;
    while (i < cch && psz[i] >= '0' && psz[i] <= '9')
        ++i;
    if (i == iDigits || i + 7 != cch || psz[i] != '.')
        return false;
    for (++i; i < cch; ++i) {
        if (psz[i] < '0' || psz[i] > '9')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const char* pszLocale : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
        if (std::setlocale(LC_ALL, pszLocale))
            break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 16)
        return 0;
    double pos = 0, duration = 0;
    std::memcpy(&pos, data, 8);
    std::memcpy(&duration, data + 8, 8);
    // The launches pass 1024 bytes; a 17th byte chooses a smaller buffer.
    const size_t cb = size > 16 ? data[16] % 40 : 1024;

    std::unique_ptr<char[]> buffer(new char[cb ? cb : 1]);
    const bool bWritten = FormatPositionFraction(pos, duration, buffer.get(), cb);

    double quotient = duration > 0 && std::isfinite(duration) ? pos / duration : 0.0;
    if (!std::isfinite(quotient) || quotient == 0.0)
        quotient = 0.0;
    const std::string expected = " " + Reference(quotient) + " ";
    FUZZ_CHECK(bWritten == (expected.size() + 1 <= cb), "pos %a, duration %a, %zu bytes: %s, text needs %zu",
               pos, duration, cb, bWritten ? "written" : "refused", expected.size() + 1);
    if (!bWritten)
        return 0;
    const char* psz = buffer.get();
    const size_t cch = std::strlen(psz);
    FUZZ_CHECK(cch >= 3 && psz[0] == ' ' && psz[cch - 1] == ' ' && IsCForm(psz + 1, cch - 2),
               "pos %a, duration %a: [%s] is not \" <number> \" in the C form", pos, duration, psz);
    FUZZ_CHECK(expected == psz, "pos %a, duration %a: expected [%s], saw [%s]", pos, duration, expected.c_str(), psz);
    const double value = strtod_l(psz + 1, nullptr, CLocale());
    FUZZ_CHECK(std::isfinite(value), "pos %a, duration %a: [%s] is not finite", pos, duration, psz);
    if (pos >= 0 && pos <= duration)
        FUZZ_CHECK(value >= 0 && value <= 1, "pos %a, duration %a: [%s] outside [0, 1]", pos, duration, psz);
    return 0;
}
