#include "launch/ArgumentQuote.h"

#include <cwchar>

#include "launch/ArgumentQuoting.h"

HRESULT AppendQuotedArgument(CComBSTR& bstrTarget, BSTR bstrArgument)
{
    const OLECHAR* pch = bstrArgument ? bstrArgument : L"";
    // A BSTR is terminated after its length, so this never reads past it.
    UINT cch = static_cast<UINT>(std::wcslen(pch));
    // At most every character doubles, plus the two quotes.
    if (cch > 0x3FFFFFF0)
        return E_OUTOFMEMORY;

    CComBSTR bstrQuoted;
    bstrQuoted.m_str = SysAllocStringLen(nullptr, static_cast<UINT>(QuoteArgumentInto(pch, cch, static_cast<OLECHAR*>(nullptr))));
    if (!bstrQuoted)
        return E_OUTOFMEMORY;
    QuoteArgumentInto(pch, cch, bstrQuoted.m_str);
    return bstrTarget.Append(bstrQuoted);
}
