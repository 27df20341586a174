#pragma once
// The 32-bit library with its 64-bit partner, as a 32-bit test host on 64-bit Windows sees them:
// folders laid out as the library looks for the partner, and the partner processes found by parent.
#include "Listener.h"
#include "win32/Holder.h"
#include "win32/Text.h"

#include <functional>
#include <string>
#include <vector>

#include "win32/Process.h"

// The x64 tree lives in the x86 tree's folder x64/; these are its programs as Windows paths.
std::wstring Partner64Path();
std::wstring Sentrik64DllPath();
std::wstring WindowDriver64Path();
std::wstring SentrikMonitor64Path();
std::wstring SentrikMonitor32Path();
// A folder that the environment names (ProgramFiles(x86), ProgramW6432); empty when unset.
std::wstring EnvironmentFolder(const wchar_t* wszName);

// A folder of its own holding the 32-bit Sentrik.dll and, when asked for, x64\SentrikPartner.exe
// with the x64 Sentrik.dll beside it. The files are removed at the end where nothing maps them.
class CPartnerFolder
{
public:
    CPartnerFolder() = default;
    CPartnerFolder(const CPartnerFolder&) = delete;
    CPartnerFolder& operator=(const CPartnerFolder&) = delete;
    ~CPartnerFolder();

    // The 32-bit library into wszFolder32, the partner and its library into wszFolder64 (if not empty).
    bool Create(const std::wstring& wszFolder32, const std::wstring& wszFolder64, std::string* pszError);
    // In the temporary folder: the library at the top, the partner in x64\ (with fWithPartner).
    bool CreateInTemp(bool fWithPartner, std::string* pszError);
    const std::wstring& DllPath() const { return m_wszDll; }

private:
    std::vector<std::wstring> m_files; // removed in reverse order
    std::vector<std::wstring> m_folders;
    std::wstring m_wszDll;
};

struct PARTNERPROCESS
{
    DWORD dwId;
    std::wstring wszImage; // full path of the running program
};

// The running SentrikPartner.exe processes started by the given process.
std::vector<PARTNERPROCESS> PartnersStartedBy(DWORD dwParent);
// SetCBTHook starts the partner on a thread of its own: the partners started by the given process
// once there are at least c of them, or what there is when the timeout ran out.
std::vector<PARTNERPROCESS> WaitForPartnersOf(DWORD dwParent, size_t c, DWORD dwTimeoutMs);
// Waits for the one partner of the given process to have set its hook: it waits for its host's
// commands then, which the system reports as the process being idle.
bool WaitForPartnerHooked(DWORD dwParent, DWORD dwTimeoutMs);
// Waits until the given process has started no running partner; false when one outlived the timeout.
bool WaitForNoPartnersOf(DWORD dwParent, DWORD dwTimeoutMs);
// Waits for the process to end; the time it took in milliseconds, or -1 when it outlived the timeout.
long WaitForEnd(HANDLE hProcess, DWORD dwTimeoutMs);

// Activates the 64-bit window driver's windows by click and by key; after each step, collect is
// given the driver's windows to gather what arrived about them. Answers the activations the driver
// counted after its first step (a wait, so that its start is counted on neither side).
size_t ActivateSixtyFourBitWindows(const std::function<void(const std::vector<HWND>&)>& collect);

struct NOTICETALLY
{
    size_t cActivations = 0;
    size_t cNoticed = 0; // notices about the driver's windows that reached the listener
};
NOTICETALLY DriveSixtyFourBitWindowsFor(CListener& listener);

// The 32-bit monitor as a second host of the library at that path, for two minutes; true once it
// said it set its hook.
bool StartMonitorHost(CChildProcess* pHost, const std::wstring& wszDll, std::string* pszError);
