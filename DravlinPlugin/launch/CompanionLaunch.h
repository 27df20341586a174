#pragma once
// What the Reply and Print handlers share: the current file and the start of a companion program.
#include <windows.h>
#include <wmp.h>
#include "kit/ComBSTR.h"

// The source URL of the core's current media. False, with nothing shown, when there is no core,
// no current media, or no URL to pass on.
bool GetCurrentSourceURL(IWMPCore* pCore, CComBSTR& st);

// Starts the program through the shell's "open" verb with the thread's ANSI forms of both
// strings and does not wait for it. Nothing is started when either cannot be converted.
bool StartCompanionProgram(const CComBSTR& bstrProgram, const CComBSTR& bstrArguments, int nShowCmd);
