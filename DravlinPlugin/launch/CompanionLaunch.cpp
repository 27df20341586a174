#include "launch/CompanionLaunch.h"

#include <shellapi.h>

#include "kit/ComPtr.h"
#include "kit/Convert.h"
#include "launch/ArgumentQuote.h"
#include "launch/InstallationLookup.h"

bool GetCurrentSourceURL(IWMPCore* pCore, CComBSTR& st)
{
    if (!pCore)
        return false;
    CComPtr<IWMPMedia> spMedia;
    HRESULT hr = pCore->get_currentMedia(spMedia.ReleaseAndGetAddressOf());
    if (FAILED(hr) || !spMedia)
        return false;
    hr = spMedia->get_sourceURL(st.ReleaseAndGetAddressOf());
    if (FAILED(hr) || st.Length() == 0)
        return false;
    return true;
}

bool LookUpCompanionProgram(HWND hwndOwner, const CComBSTR& bstrProgramName, CComBSTR& bstrInstallationDir)
{
    bstrInstallationDir = GetInstallationDir(hwndOwner);
    if (bstrInstallationDir.Length() == 0)
        return false;
    return SUCCEEDED(bstrInstallationDir.Append(bstrProgramName));
}

bool StartCompanionProgram(const CComBSTR& bstrProgram, const CComBSTR& bstrArguments, int nShowCmd)
{
    CW2AExact pszProgram(bstrProgram.m_str);
    CW2AExact pszArguments(bstrArguments.m_str);
    if (!pszProgram || !pszArguments)
        return false;
    // The shell reads narrow strings in the system ANSI code page. When the thread's code page is
    // another one, its bytes can stand for other characters there (a trail byte read as a backslash
    // before the closing quote), so only text that the shell reads back as the original is passed.
    if (!ReadsBackAs(pszProgram, bstrProgram.m_str, CP_ACP) || !ReadsBackAs(pszArguments, bstrArguments.m_str, CP_ACP))
        return false;
    HINSTANCE hInstance = ::ShellExecuteA(nullptr, "open", pszProgram, pszArguments, nullptr, nShowCmd);
    return reinterpret_cast<INT_PTR>(hInstance) > 32;
}

void LaunchCompanion(IWMPCore* pCore, HWND hwndOwner, LPCWSTR pszProgramName, int nShowCmd,
                     ArgumentsAfterFile pfnAfterFile)
{
    CComBSTR st;
    if (!GetCurrentSourceURL(pCore, st))
        return;

    char szAfterFile[1024] = "";
    if (pfnAfterFile && !pfnAfterFile(pCore, szAfterFile, sizeof szAfterFile))
        return;

    CComBSTR bstrProgramName(pszProgramName);
    CComBSTR bstrInstallationDir;
    if (!bstrProgramName || !LookUpCompanionProgram(hwndOwner, bstrProgramName, bstrInstallationDir))
        return;

    CComBSTR bstrArguments;
    if (FAILED(AppendQuotedArgument(bstrArguments, st)))
        return;
    if (pfnAfterFile && FAILED(bstrArguments.AppendA(szAfterFile)))
        return;

    StartCompanionProgram(bstrInstallationDir, bstrArguments, nShowCmd);
}
