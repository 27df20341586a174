#pragma once
// The listener: a message-only window that prints a line for each notice it gets.
#include "win32/Holder.h"

struct NOTICECOUNTS
{
    HWND hwndFollow = nullptr;
    unsigned cNotices = 0;
    unsigned cFollowed = 0;
};

bool CreateNoticeWindow(NOTICECOUNTS* pCounts, COwnedWindow* pWindow);
void PrintWindowLine(const char* pszPrefix, HWND hwnd, const char* pszSuffix);
