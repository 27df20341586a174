#pragma once
// The driver's top-level windows: side by side, each remembering how it was last activated.
#include "win32/Holder.h"
#include "win32/Pump.h"

#include <string>
#include <vector>

struct DRIVERWINDOW
{
    COwnedWindow window;
    std::wstring wszTitle;
    int nLastActivation = WA_INACTIVE; // low word of the last WM_ACTIVATE that activated it
    LONGLONG llActivatedAt = 0;        // performance counter when that WM_ACTIVATE came
    int cActivations = 0;              // WM_ACTIVATE that activated it, since the last TakeCounts
    int cPosChanged = 0;               // WM_WINDOWPOSCHANGED, since the last TakeCounts
};

class CDriverWindows
{
public:
    CDriverWindows() = default;
    CDriverWindows(const CDriverWindows&) = delete;
    CDriverWindows& operator=(const CDriverWindows&) = delete;
    ~CDriverWindows();

    bool Create(int cWindows, const std::wstring& wszTitlePrefix);

    int Count() const { return static_cast<int>(m_windows.size()); }
    HWND Window(int i) const { return m_windows[i].window.Get(); }
    const std::wstring& Title(int i) const { return m_windows[i].wszTitle; }
    int LastActivation(int i) const { return m_windows[i].nLastActivation; }
    // The performance counter (the same clock in every process) at the last activating WM_ACTIVATE.
    LONGLONG LastActivationTime(int i) const { return m_windows[i].llActivatedAt; }
    void ForgetActivation(int i) { m_windows[i].nLastActivation = WA_INACTIVE; }
    // "act=A0,A1,... pos=P0,P1,...": what each window received since the last call, which starts afresh.
    std::string TakeCounts();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    int IndexOf(HWND hwnd) const;

    std::vector<DRIVERWINDOW> m_windows;
};
