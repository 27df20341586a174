#pragma once
// Step-by-step output of the host, flushed at once so that a script's reader sees it in order.
#include <windows.h>

#include <string>

void HostLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& text);
std::string HresultText(HRESULT hr);
