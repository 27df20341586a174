#include "plugin/PluginWindow.h"

#include "launch/ArgumentQuote.h"
#include "launch/CompanionLaunch.h"
#include "plugin/DravlinPlugin.h"

// Any notification code with the Reply id lands here; the command is always consumed.
LRESULT CPluginWindow::OnReply(WORD, WORD, HWND, BOOL&)
{
    if (!m_pPlugin || !m_pPlugin->m_spCore)
        return 0;
    CComBSTR st;
    if (!GetCurrentSourceURL(m_pPlugin->m_spCore, st))
        return 0;

    CComBSTR bstrNarratorName(L"\\Vistrel.exe");
    if (!bstrNarratorName)
        return 0;
    CComBSTR bstrInstallationDir = GetInstallationDir();
    if (bstrInstallationDir.Length() == 0)
        return 0;
    if (FAILED(bstrInstallationDir.Append(bstrNarratorName)))
        return 0;

    CComBSTR bstrCurrentFileName;
    if (FAILED(AppendQuotedArgument(bstrCurrentFileName, st)))
        return 0;

    StartCompanionProgram(bstrInstallationDir, bstrCurrentFileName, SW_SHOWNORMAL);
    return 0;
}
