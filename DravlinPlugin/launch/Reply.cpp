#include "launch/Launch.h"

#include "launch/CompanionLaunch.h"

void LaunchReply(IWMPCore* pCore, HWND hwndOwner)
{
    LaunchCompanion(pCore, hwndOwner, L"\\Vistrel.exe", SW_SHOWNORMAL);
}
