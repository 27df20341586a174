#pragma once
// Message maps: a table of entries that expands into one ProcessWindowMessage, switched on the map id.
// Each handler gets a handled flag preset to TRUE; clearing it lets the next entry, then the default
// window procedure, see the message.
#include <windows.h>

// clang-format off: the macros are laid out as the code they expand into
#define BEGIN_MSG_MAP(theClass)                                                                     \
public:                                                                                             \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                              DWORD dwMsgMapID = 0) override                                        \
    {                                                                                               \
        (void)hWnd;                                                                                 \
        (void)wParam;                                                                               \
        (void)lParam;                                                                               \
        BOOL bHandled = TRUE;                                                                       \
        switch (dwMsgMapID) {                                                                       \
        case 0:

#define MESSAGE_HANDLER(msg, func)                      \
    if (uMsg == (msg)) {                                \
        bHandled = TRUE;                                \
        lResult = func(uMsg, wParam, lParam, bHandled); \
        if (bHandled)                                   \
            return TRUE;                                \
    }

#define COMMAND_ID_HANDLER(id, func)                                                              \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == (id)) {                                           \
        bHandled = TRUE;                                                                          \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled); \
        if (bHandled)                                                                             \
            return TRUE;                                                                          \
    }

#define END_MSG_MAP() \
    break;            \
    default:          \
        break;        \
        }             \
        return FALSE; \
        }
// clang-format on
