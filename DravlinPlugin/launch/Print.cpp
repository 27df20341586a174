#include "launch/Launch.h"

#include "kit/ComPtr.h"
#include "launch/CompanionLaunch.h"
#include "launch/PositionFraction.h"

namespace {

// Position and duration of what the controls are playing. Anything that cannot be read counts
// as 0, which the fraction formatter turns into 0.000000 for the duration.
void ReadPlayback(IWMPCore* pCore, double& pos, double& duration) // NOLINT(bugprone-easily-swappable-parameters): position before duration, as the fraction is formed
{
    pos = 0.0;
    duration = 0.0;
    CComPtr<IWMPControls> ppControls;
    if (FAILED(pCore->get_controls(ppControls.ReleaseAndGetAddressOf())) || !ppControls)
        return;
    if (ppControls->get_currentPosition(&pos) != S_OK)
        pos = 0.0;
    CComPtr<IWMPMedia> spMedia1;
    if (FAILED(ppControls->currentItem(spMedia1.ReleaseAndGetAddressOf())) || !spMedia1)
        return;
    if (spMedia1->get_duration(&duration) != S_OK)
        duration = 0.0;
}

// The playback position as a fraction of the duration, the arguments after the file.
bool PlaybackFraction(IWMPCore* pCore, char* pszArguments, size_t cb)
{
    double pos = 0.0;
    double duration = 0.0;
    ReadPlayback(pCore, pos, duration);
    return FormatPositionFraction(pos, duration, pszArguments, cb);
}

} // namespace

void LaunchPrint(IWMPCore* pCore, HWND hwndOwner)
{
    LaunchCompanion(pCore, hwndOwner, L"\\Pictavo.exe", SW_HIDE, PlaybackFraction);
}
