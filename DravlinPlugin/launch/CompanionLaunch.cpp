#include "launch/CompanionLaunch.h"

#include <shellapi.h>

#include "kit/ComPtr.h"
#include "kit/Convert.h"

bool GetCurrentSourceURL(IWMPCore* pCore, CComBSTR& st)
{
    if (!pCore)
        return false;
    CComPtr<IWMPMedia> spMedia;
    HRESULT hr = pCore->get_currentMedia(&spMedia);
    if (FAILED(hr) || !spMedia)
        return false;
    st.Empty();
    hr = spMedia->get_sourceURL(&st);
    if (FAILED(hr) || st.Length() == 0)
        return false;
    return true;
}

bool StartCompanionProgram(const CComBSTR& bstrProgram, const CComBSTR& bstrArguments, int nShowCmd)
{
    CW2A pszProgram(bstrProgram.m_str);
    CW2A pszArguments(bstrArguments.m_str);
    if (!pszProgram || !pszArguments)
        return false;
    HINSTANCE hInstance = ::ShellExecuteA(nullptr, "open", pszProgram, pszArguments, nullptr, nShowCmd);
    return reinterpret_cast<INT_PTR>(hInstance) > 32;
}
