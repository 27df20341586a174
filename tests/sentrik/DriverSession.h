#pragma once
// The window driver as a second process, one step at a time: its windows, and what each step
// made them receive by the driver's own count.
#include "win32/Process.h"

#include <string>
#include <vector>

struct DRIVERSTEP
{
    bool fOk = false;
    std::string szLine;           // the driver's answer
    std::vector<int> activations; // activating WM_ACTIVATE per window since the previous answer
    std::vector<int> posChanged;  // WM_WINDOWPOSCHANGED per window since the previous answer
};

class CDriverSession
{
public:
    bool Start(const std::wstring& wszProgram, const std::vector<std::wstring>& args, std::string* pszError);
    DRIVERSTEP Step(const std::string& szStep);
    void Quit() { m_driver.WriteLine("quit"); }

    const std::vector<HWND>& Windows() const { return m_windows; }
    DWORD Id() const { return m_driver.Id(); }

private:
    CChildProcess m_driver;
    std::vector<HWND> m_windows;
};

// "act=1,0" in a driver's answer gives { 1, 0 }; empty when the key is missing.
std::vector<int> CountsIn(const std::string& szLine, const std::string& szKey);
