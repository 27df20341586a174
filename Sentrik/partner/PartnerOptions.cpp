#include "PartnerOptions.h"

#include <cerrno>
#include <cwchar>
#include <string>

namespace {

bool ParseNumber(const wchar_t* wsz, int nBase, unsigned long* pul)
{
    wchar_t* pwszEnd = nullptr;
    errno = 0;
    unsigned long ul = std::wcstoul(wsz, &pwszEnd, nBase);
    if (!*wsz || *pwszEnd || *wsz == L'-' || errno || ul > 0xFFFFFFFFul)
        return false;
    *pul = ul;
    return true;
}

} // namespace

bool ParsePartnerOptions(int argc, wchar_t** argv, PARTNEROPTIONS* pOptions)
{
    bool fListener = false, fHost = false, fFollow = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring wszArg = argv[i];
        if (i + 1 >= argc)
            return false;
        unsigned long ul = 0;
        const wchar_t* wszValue = argv[++i];
        if (wszArg == L"--listener" && !fListener && ParseNumber(wszValue, 16, &ul) && ul)
            pOptions->hwndListener = HandleFrom32Bits(ul), fListener = true;
        else if (wszArg == L"--host" && !fHost && ParseNumber(wszValue, 10, &ul) && ul)
            pOptions->dwHost = ul, fHost = true;
        else if (wszArg == L"--follow" && !fFollow && ParseNumber(wszValue, 16, &ul))
            pOptions->hwndMostRecent = HandleFrom32Bits(ul), fFollow = true;
        else
            return false;
    }
    return fListener && fHost;
}
