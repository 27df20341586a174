#pragma once
// Scratch files for the marker tests, written through the wide file API so names outside the ANSI
// code page and exact sparse sizes are possible; they live in a CTempFolder of their own.
#include <windows.h>

#include <string>

#include "win32/Holder.h"
#include "win32/TempFolder.h"

CTempFolder ScratchFolder();
// Sparse: strTail lands in the last bytes of a file of cbTotal bytes. Throws when it cannot be written.
std::wstring WriteSized(const CTempFolder& folder, const std::wstring& strName, unsigned long long cbTotal,
                        const std::string& strTail);
