#include "DriverSession.h"

#include <cstdio>
#include <cstdlib>

namespace {

const DWORD kStartTimeoutMs = 60000;
const DWORD kStepTimeoutMs = 15000;

} // namespace

bool CDriverSession::Start(const std::wstring& wszProgram, const std::vector<std::wstring>& args,
                           std::string* pszError)
{
    if (!m_driver.Start(wszProgram, args, pszError))
        return false;
    std::string szLine;
    while (m_driver.ReadLine(kStartTimeoutMs, &szLine) && szLine != "ready") {
        unsigned long ulHandle = 0;
        int i = 0;
        if (std::sscanf(szLine.c_str(), "window %d 0x%lx", &i, &ulHandle) != 2) {
            *pszError = "the driver said: " + szLine;
            return false;
        }
        m_windows.push_back(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(ulHandle)));
    }
    if (szLine != "ready") {
        *pszError = "the window driver did not start";
        return false;
    }
    return true;
}

DRIVERSTEP CDriverSession::Step(const std::string& szStep)
{
    DRIVERSTEP step;
    if (m_driver.WriteLine(szStep) && m_driver.ReadLine(kStepTimeoutMs, &step.szLine))
        step.fOk = step.szLine.rfind("ok " + szStep + " ", 0) == 0;
    step.activations = CountsIn(step.szLine, "act");
    step.posChanged = CountsIn(step.szLine, "pos");
    if (step.activations.size() != m_windows.size() || step.posChanged.size() != m_windows.size())
        step.fOk = false;
    return step;
}

std::vector<int> CountsIn(const std::string& szLine, const std::string& szKey)
{
    std::vector<int> counts;
    size_t ich = szLine.find(" " + szKey + "=");
    if (ich == std::string::npos)
        return counts;
    const char* psz = szLine.c_str() + ich + szKey.size() + 2;
    for (;;) {
        char* pszEnd = nullptr;
        long n = std::strtol(psz, &pszEnd, 10);
        if (pszEnd == psz)
            return counts;
        counts.push_back(static_cast<int>(n));
        if (*pszEnd != ',')
            return counts;
        psz = pszEnd + 1;
    }
}
