#pragma once
// A message-only window that receives the hook's notices and hands them back on request.
#include "win32/Holder.h"

#include <vector>

const UINT kNoticeMessage = WM_USER + 2;

struct NOTICE
{
    HWND hwnd;
    LPARAM lParam;
};

class CListener
{
public:
    bool Create();
    HWND Window() const { return m_window.Get(); }

    // Takes every notice queued for the listener, waiting dwSettleMs for late ones first.
    std::vector<NOTICE> TakeNotices(DWORD dwSettleMs = 0);

private:
    COwnedWindow m_window;
};

// Only the notices about the given windows: on a shared desktop other windows come and go.
std::vector<NOTICE> NoticesAbout(const std::vector<NOTICE>& notices, const std::vector<HWND>& windows);
size_t CountFor(const std::vector<NOTICE>& notices, HWND hwnd);
