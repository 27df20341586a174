#pragma once
// What the Reply and Print handlers share: the current file and the start of a companion program.
#include <windows.h>
#include <wmp.h>
#include "kit/ComBSTR.h"

// The source URL of the core's current media. False, with nothing shown, when there is no core,
// no current media, or no URL to pass on.
bool GetCurrentSourceURL(IWMPCore* pCore, CComBSTR& st);

// The companion's installation directory with bstrProgramName (a backslash and the file name)
// appended. False when the directory is not found (the lookup has shown its box) or the string
// cannot grow.
bool LookUpCompanionProgram(HWND hwndOwner, const CComBSTR& bstrProgramName, CComBSTR& bstrInstallationDir);

// Starts the program through the shell's "open" verb with the thread's ANSI forms of both
// strings and does not wait for it. Nothing is started when either has no exact form there, or
// when the shell would read that form back as other text: the quoting made on the wide string
// holds for what the program receives.
bool StartCompanionProgram(const CComBSTR& bstrProgram, const CComBSTR& bstrArguments, int nShowCmd);

// Writes the arguments that follow the file into a buffer of cb bytes; false: nothing is started.
using ArgumentsAfterFile = bool (*)(IWMPCore* pCore, char* pszArguments, size_t cb);

// The launch both commands make: the current file's URL; the arguments after it, when
// pfnAfterFile is given, read from the core before the lookup may show its box; the program
// pszProgramName (a backslash and the file name) in the installation directory; the quoted URL
// and those arguments; the start with nShowCmd.
void LaunchCompanion(IWMPCore* pCore, HWND hwndOwner, LPCWSTR pszProgramName, int nShowCmd,
                     ArgumentsAfterFile pfnAfterFile = nullptr);
