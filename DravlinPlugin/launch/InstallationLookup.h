#pragma once
#include <windows.h>
#include "kit/ComBSTR.h"

// The companion's installation directory, read afresh from the machine's registry on every call.
// When it cannot be read, "Vistrel not installed" is shown in a message box owned by hwndOwner
// and the result is empty.
CComBSTR GetInstallationDir(HWND hwndOwner);
