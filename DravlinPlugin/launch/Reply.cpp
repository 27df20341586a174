#include "launch/Launch.h"

#include "launch/ArgumentQuote.h"
#include "launch/CompanionLaunch.h"
#include "launch/InstallationLookup.h"

void LaunchReply(IWMPCore* pCore, HWND hwndOwner)
{
    CComBSTR st;
    if (!GetCurrentSourceURL(pCore, st))
        return;

    CComBSTR bstrNarratorName(L"\\Vistrel.exe");
    if (!bstrNarratorName)
        return;
    CComBSTR bstrInstallationDir = LookUpInstallationDir(hwndOwner);
    if (bstrInstallationDir.Length() == 0)
        return;
    if (FAILED(bstrInstallationDir.Append(bstrNarratorName)))
        return;

    CComBSTR bstrCurrentFileName;
    if (FAILED(AppendQuotedArgument(bstrCurrentFileName, st)))
        return;

    StartCompanionProgram(bstrInstallationDir, bstrCurrentFileName, SW_SHOWNORMAL);
}
