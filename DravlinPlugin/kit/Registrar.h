#pragma once
// Applies a registration script to the registry. The script is parsed whole before anything is
// written, so a script that does not parse changes nothing. Keys and values are written in wide
// form, so a module path outside the ANSI code page is registered as it is.
#include <windows.h>

namespace kit {
// pszModulePath replaces %MODULE% and %MODULE_RAW%, with each single quote doubled so that it
// stays inside the script's quoted strings.
HRESULT RunRegistrationScript(LPCSTR pszScript, size_t cchScript, LPCWSTR pszModulePath, BOOL bRegister);
// The same with a path in the ANSI code page.
HRESULT RunRegistrationScript(LPCSTR pszScript, size_t cchScript, LPCSTR pszModulePath, BOOL bRegister);
}
