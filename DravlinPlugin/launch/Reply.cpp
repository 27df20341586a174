#include "launch/Launch.h"

#include "launch/ArgumentQuote.h"
#include "launch/CompanionLaunch.h"

void LaunchReply(IWMPCore* pCore, HWND hwndOwner)
{
    CComBSTR st;
    if (!GetCurrentSourceURL(pCore, st))
        return;

    CComBSTR bstrNarratorName(L"\\Vistrel.exe");
    CComBSTR bstrInstallationDir;
    if (!bstrNarratorName || !LookUpCompanionProgram(hwndOwner, bstrNarratorName, bstrInstallationDir))
        return;

    CComBSTR bstrCurrentFileName;
    if (FAILED(AppendQuotedArgument(bstrCurrentFileName, st)))
        return;

    StartCompanionProgram(bstrInstallationDir, bstrCurrentFileName, SW_SHOWNORMAL);
}
