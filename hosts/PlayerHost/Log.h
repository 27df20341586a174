#pragma once
// Step-by-step output of the host, flushed at once so that a script's reader sees it in order.
#include <windows.h>

#include <string>

#include "win32/Text.h"

void HostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string HresultText(HRESULT hr);
