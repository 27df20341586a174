#include "PartnerOptions.h"

#include "PartnerProtocol.h"

#include <string>

namespace {

int DigitValue(wchar_t wch, int nBase)
{
    if (wch >= L'0' && wch <= L'9')
        return wch - L'0';
    if (nBase == 16 && wch >= L'a' && wch <= L'f')
        return wch - L'a' + 10;
    if (nBase == 16 && wch >= L'A' && wch <= L'F')
        return wch - L'A' + 10;
    return -1;
}

// Decimal digits, or 0x and hexadecimal digits: what the library writes, and nothing the C
// runtime would also take (a sign, blanks, a missing prefix).
bool ParseNumber(const std::wstring& wsz, int nBase, DWORD* pdw)
{
    size_t ich = 0;
    if (nBase == 16) {
        if (wsz.compare(0, 2, L"0x") != 0 && wsz.compare(0, 2, L"0X") != 0)
            return false;
        ich = 2;
    }
    if (ich >= wsz.size())
        return false;
    unsigned long long ull = 0;
    for (; ich < wsz.size(); ++ich) {
        int nDigit = DigitValue(wsz[ich], nBase);
        if (nDigit < 0)
            return false;
        ull = ull * nBase + nDigit;
        if (ull > 0xFFFFFFFFull)
            return false;
    }
    *pdw = static_cast<DWORD>(ull);
    return true;
}

// The library's pipe names: its prefix, then the host's process id and random bits.
bool IsPipeName(const std::wstring& wsz)
{
    const std::wstring wszPrefix = SENTRIK_PARTNER_PIPE_PREFIX;
    const size_t cchMax = 64;
    if (wsz.compare(0, wszPrefix.size(), wszPrefix) != 0 || wsz.size() == wszPrefix.size() || wsz.size() > wszPrefix.size() + cchMax)
        return false;
    for (size_t ich = wszPrefix.size(); ich < wsz.size(); ++ich)
        if (wsz[ich] != L'-' && DigitValue(wsz[ich], 16) < 0)
            return false;
    return true;
}

} // namespace

bool ParsePartnerOptions(int argc, wchar_t** argv, PARTNEROPTIONS* pOptions)
{
    bool fListener = false, fHost = false, fFollow = false, fShared = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring wszArg = argv[i];
        if (i + 1 >= argc)
            return false;
        DWORD dw = 0;
        const std::wstring wszValue = argv[++i];
        if (wszArg == L"--listener" && !fListener && ParseNumber(wszValue, 16, &dw) && dw)
            pOptions->hwndListener = HandleFrom32Bits(dw), fListener = true;
        else if (wszArg == L"--host" && !fHost && ParseNumber(wszValue, 10, &dw) && dw)
            pOptions->dwHost = dw, fHost = true;
        else if (wszArg == L"--follow" && !fFollow && ParseNumber(wszValue, 16, &dw))
            pOptions->hwndMostRecent = HandleFrom32Bits(dw), fFollow = true;
        else if (wszArg == L"--shared" && !fShared && ParseNumber(wszValue, 16, &dw) && dw)
            pOptions->dwShared = dw, fShared = true;
        else if (wszArg == L"--pipe" && pOptions->wszPipe.empty() && IsPipeName(wszValue))
            pOptions->wszPipe = wszValue;
        else
            return false;
    }
    return fListener && fHost && fShared;
}
