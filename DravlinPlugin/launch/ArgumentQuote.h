#pragma once
#include <windows.h>
#include "kit/ComBSTR.h"

// Appends the argument between double quotes, escaped so that CommandLineToArgvW (and the C
// runtime) give it back as exactly one argument. A string without double quotes and without
// trailing backslashes comes out as itself between the quotes. The text ends at an embedded NUL,
// as it would once narrowed. E_OUTOFMEMORY leaves bstrTarget unchanged.
HRESULT AppendQuotedArgument(CComBSTR& bstrTarget, BSTR bstrArgument);
