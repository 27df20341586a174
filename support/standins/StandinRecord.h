#pragma once
#include <windows.h>
#include <string>

// One start of a stand-in: appended as a single write so that two instances started close
// together never interleave their lines.
std::string FormatStandinRecord();
bool AppendStandinRecord(LPCWSTR wszLogPath, const std::string& record);

// What the started program received, in a form fit for a window caption or text.
std::wstring DescribeStart();
