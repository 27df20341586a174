#include "plugin/PluginWindow.h"

#include "kit/ComPtr.h"
#include "launch/ArgumentQuote.h"
#include "launch/CompanionLaunch.h"
#include "launch/PositionFraction.h"
#include "plugin/DravlinPlugin.h"

namespace {

// Position and duration of what the controls are playing. Anything that cannot be read counts
// as 0, which the fraction formatter turns into 0.000000 for the duration.
void ReadPlayback(IWMPCore* pCore, double& pos, double& duration)
{
    pos = 0.0;
    duration = 0.0;
    CComPtr<IWMPControls> ppControls;
    if (FAILED(pCore->get_controls(&ppControls)) || !ppControls)
        return;
    if (ppControls->get_currentPosition(&pos) != S_OK)
        pos = 0.0;
    CComPtr<IWMPMedia> spMedia1;
    if (FAILED(ppControls->currentItem(&spMedia1)) || !spMedia1)
        return;
    if (spMedia1->get_duration(&duration) != S_OK)
        duration = 0.0;
}

}  // namespace

// Reached only through a command with the Print id: the button is never shown.
LRESULT CPluginWindow::OnPrint(WORD, WORD, HWND, BOOL&)
{
    if (!m_pPlugin || !m_pPlugin->m_spCore)
        return 0;
    CComBSTR st;
    if (!GetCurrentSourceURL(m_pPlugin->m_spCore, st))
        return 0;

    double pos = 0.0;
    double duration = 0.0;
    ReadPlayback(m_pPlugin->m_spCore, pos, duration);
    char arguments[1024];
    if (!FormatPositionFraction(pos, duration, arguments, sizeof arguments))
        return 0;

    CComBSTR bstrPrinterName(L"\\Pictavo.exe");
    if (!bstrPrinterName)
        return 0;
    CComBSTR bstrInstallationDir = GetInstallationDir();
    if (bstrInstallationDir.Length() == 0)
        return 0;
    if (FAILED(bstrInstallationDir.Append(bstrPrinterName)))
        return 0;

    CComBSTR bstrArguments;
    if (FAILED(AppendQuotedArgument(bstrArguments, st)) || FAILED(bstrArguments.AppendA(arguments)))
        return 0;

    StartCompanionProgram(bstrInstallationDir, bstrArguments, SW_HIDE);
    return 0;
}
