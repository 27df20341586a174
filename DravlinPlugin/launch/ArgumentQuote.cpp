#include "launch/ArgumentQuote.h"

#include <cwchar>

namespace {

// Backslashes count only before a double quote (their own or the closing one): there each
// is doubled, and an inner quote gets one more backslash of its own.
UINT QuoteInto(const OLECHAR* pch, UINT cch, OLECHAR* pchOut)
{
    UINT cchOut = 0;
    auto put = [&](OLECHAR ch, UINT count) {
        if (pchOut)
            for (UINT i = 0; i < count; ++i)
                pchOut[cchOut + i] = ch;
        cchOut += count;
    };
    put(L'"', 1);
    UINT cBackslashes = 0;
    for (UINT i = 0; i < cch; ++i) {
        if (pch[i] == L'\\') {
            ++cBackslashes;
            continue;
        }
        if (pch[i] == L'"') {
            put(L'\\', cBackslashes * 2 + 1);
        } else {
            put(L'\\', cBackslashes);
        }
        put(pch[i], 1);
        cBackslashes = 0;
    }
    put(L'\\', cBackslashes * 2);
    put(L'"', 1);
    return cchOut;
}

} // namespace

HRESULT AppendQuotedArgument(CComBSTR& bstrTarget, BSTR bstrArgument)
{
    const OLECHAR* pch = bstrArgument ? bstrArgument : L"";
    // A BSTR is terminated after its length, so this never reads past it.
    UINT cch = static_cast<UINT>(std::wcslen(pch));
    // At most every character doubles, plus the two quotes.
    if (cch > 0x3FFFFFF0)
        return E_OUTOFMEMORY;

    CComBSTR bstrQuoted;
    bstrQuoted.m_str = SysAllocStringLen(nullptr, QuoteInto(pch, cch, nullptr));
    if (!bstrQuoted)
        return E_OUTOFMEMORY;
    QuoteInto(pch, cch, bstrQuoted.m_str);
    return bstrTarget.Append(bstrQuoted);
}
