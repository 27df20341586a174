#pragma once
// Text between the wide strings of the system calls and the UTF-8 of logs, files and test output,
// and Linux paths as Wine shows them.
#include <string>
#include <vector>

#include "win32/WinePath.h"

std::string Utf8(const std::wstring& strText);
std::wstring Wide(const std::string& strText);
// The text in a narrow code page (the process's ANSI one by default), as WideCharToMultiByte makes
// it with those flags: what the system's A functions see of a wide name.
std::string Narrow(const std::wstring& strText, unsigned codePage = 0 /* CP_ACP */, unsigned long dwFlags = 0);
// The bytes of a narrow string as hex pairs ("63 61 "), "(empty)" for none and "(null)" for a null
// pointer: byte-exact text that a failed comparison can show.
std::string Hex(const char* psz);
// The lines of a text without their ends (\n or \r\n); a last line without an end counts too.
std::vector<std::string> Lines(const std::string& szText);
