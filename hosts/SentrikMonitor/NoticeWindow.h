#pragma once
// The listener: a message-only window that prints a line for each notice it gets.
#include "Holders.h"

struct NOTICECOUNTS
{
    HWND hwndFollow = nullptr;
    unsigned cNotices = 0;
    unsigned cFollowed = 0;
};

bool CreateNoticeWindow(NOTICECOUNTS *pCounts, CWindow *pWindow);
void PrintWindowLine(const char *pszPrefix, HWND hwnd, const char *pszSuffix);
