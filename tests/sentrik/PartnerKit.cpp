#include "PartnerKit.h"

#include "DriverSession.h"
#include "WinePath.h"

#include <cstdlib>
#include <tlhelp32.h>

namespace {
// The x64 tree's programs, named by the x86-on-64 suite's wine-run from that tree's exports.
std::wstring X64Program(const char* pszVariable)
{
    const char* pszPath = getenv(pszVariable);
    return pszPath && *pszPath ? WinePath(pszPath) : std::wstring();
}
} // namespace

std::wstring Partner64Path() { return X64Program("DRAVLIN_X64_SENTRIK_PARTNER"); }
std::wstring Sentrik64DllPath() { return X64Program("DRAVLIN_X64_SENTRIK_DLL"); }
std::wstring WindowDriver64Path() { return X64Program("DRAVLIN_X64_WINDOWDRIVER"); }
std::wstring SentrikMonitor64Path() { return X64Program("DRAVLIN_X64_SENTRIK_MONITOR"); }
std::wstring SentrikMonitor32Path() { return WinePath(SENTRIKMONITOR_EXE); }

std::wstring EnvironmentFolder(const wchar_t* wszName)
{
    wchar_t wsz[MAX_PATH] = {};
    DWORD cch = GetEnvironmentVariableW(wszName, wsz, MAX_PATH);
    return cch && cch < MAX_PATH ? std::wstring(wsz, cch) : std::wstring();
}

CPartnerFolder::~CPartnerFolder()
{
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it)
        DeleteFileW(it->c_str());
    for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it)
        RemoveDirectoryW(it->c_str());
}

bool CPartnerFolder::Create(const std::wstring& wszFolder32, const std::wstring& wszFolder64, std::string* pszError)
{
    struct COPY
    {
        std::wstring wszFrom, wszFolder, wszName;
    };
    std::vector<COPY> copies = {{WinePath(SENTRIK_DLL), wszFolder32, L"Sentrik.dll"}};
    if (!wszFolder64.empty()) {
        copies.push_back({Partner64Path(), wszFolder64, L"SentrikPartner.exe"});
        copies.push_back({Sentrik64DllPath(), wszFolder64, L"Sentrik.dll"});
    }
    for (const COPY& copy : copies) {
        // Each missing folder on the way, outermost first, so that the end removes them innermost first.
        for (size_t ich = copy.wszFolder.find(L'\\', 3); ich != std::wstring::npos; ich = copy.wszFolder.find(L'\\', ich + 1))
            if (CreateDirectoryW(copy.wszFolder.substr(0, ich).c_str(), nullptr))
                m_folders.push_back(copy.wszFolder.substr(0, ich));
        if (CreateDirectoryW(copy.wszFolder.c_str(), nullptr))
            m_folders.push_back(copy.wszFolder);
        const std::wstring wszTo = copy.wszFolder + L"\\" + copy.wszName;
        if (!CopyFileW(copy.wszFrom.c_str(), wszTo.c_str(), FALSE)) {
            *pszError = "cannot copy " + Utf8(copy.wszFrom) + " to " + Utf8(wszTo) + ": error " + std::to_string(GetLastError());
            return false;
        }
        m_files.push_back(wszTo);
    }
    m_wszDll = wszFolder32 + L"\\Sentrik.dll";
    return true;
}

bool CPartnerFolder::CreateInTemp(bool fWithPartner, std::string* pszError)
{
    wchar_t wszTemp[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, wszTemp)) {
        *pszError = "GetTempPath failed";
        return false;
    }
    const std::wstring wszFolder = std::wstring(wszTemp) + L"sentrik-partner-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount());
    return Create(wszFolder, fWithPartner ? wszFolder + L"\\x64" : std::wstring(), pszError);
}

std::vector<PARTNERPROCESS> PartnersStartedBy(DWORD dwParent)
{
    std::vector<PARTNERPROCESS> partners;
    CFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return partners;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL f = Process32FirstW(snapshot.Get(), &entry); f; f = Process32NextW(snapshot.Get(), &entry)) {
        if (entry.th32ParentProcessID != dwParent || lstrcmpiW(entry.szExeFile, L"SentrikPartner.exe") != 0)
            continue;
        PARTNERPROCESS partner = {entry.th32ProcessID, std::wstring()};
        CHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        wchar_t wszImage[MAX_PATH * 2] = {};
        DWORD cch = ARRAYSIZE(wszImage);
        if (process && QueryFullProcessImageNameW(process.Get(), 0, wszImage, &cch))
            partner.wszImage.assign(wszImage, cch);
        partners.push_back(partner);
    }
    return partners;
}

std::vector<PARTNERPROCESS> WaitForPartnersOf(DWORD dwParent, size_t c, DWORD dwTimeoutMs)
{
    const DWORD dwStart = GetTickCount();
    std::vector<PARTNERPROCESS> partners = PartnersStartedBy(dwParent);
    while (partners.size() < c && GetTickCount() - dwStart < dwTimeoutMs) {
        Sleep(10);
        partners = PartnersStartedBy(dwParent);
    }
    return partners;
}

bool WaitForPartnerHooked(DWORD dwParent, DWORD dwTimeoutMs)
{
    const DWORD dwStart = GetTickCount();
    std::vector<PARTNERPROCESS> partners = WaitForPartnersOf(dwParent, 1, dwTimeoutMs);
    if (partners.size() != 1)
        return false;
    CHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, partners[0].dwId));
    if (!process)
        return false;
    // A partner found while Wine still makes its process has no idle event yet, and the wait
    // fails at once; it is asked again until the process has one or ends.
    for (;;) {
        const DWORD dwElapsed = GetTickCount() - dwStart;
        if (dwElapsed >= dwTimeoutMs)
            return false;
        const DWORD dwWait = WaitForInputIdle(process.Get(), dwTimeoutMs - dwElapsed);
        // Wine answers a process that has ended as idle.
        if (dwWait == 0)
            return WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT;
        if (dwWait != WAIT_FAILED || WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0)
            return false;
        Sleep(10);
    }
}

bool WaitForNoPartnersOf(DWORD dwParent, DWORD dwTimeoutMs)
{
    const DWORD dwStart = GetTickCount();
    while (!PartnersStartedBy(dwParent).empty()) {
        if (GetTickCount() - dwStart >= dwTimeoutMs)
            return false;
        Sleep(20);
    }
    return true;
}

long WaitForEnd(HANDLE hProcess, DWORD dwTimeoutMs)
{
    const DWORD dwStart = GetTickCount();
    if (WaitForSingleObject(hProcess, dwTimeoutMs) != WAIT_OBJECT_0)
        return -1;
    return static_cast<long>(GetTickCount() - dwStart);
}

size_t ActivateSixtyFourBitWindows(const std::function<void(const std::vector<HWND>&)>& collect)
{
    CDriverSession driver;
    std::string szError;
    if (!driver.Start(WindowDriver64Path(), {}, &szError) || driver.Windows().size() != 2)
        return 0;
    size_t cActivations = 0;
    const char* const rgszSteps[] = {"wait:300", "click:1", "key:0", "click:1", "key:0", "wait:300"};
    for (size_t iStep = 0; iStep < ARRAYSIZE(rgszSteps); ++iStep) {
        DRIVERSTEP step = driver.Step(rgszSteps[iStep]);
        Sleep(100);
        collect(driver.Windows());
        if (!step.fOk || iStep == 0)
            continue;
        for (int c : step.activations)
            cActivations += static_cast<size_t>(c);
    }
    driver.Quit();
    return cActivations;
}

NOTICETALLY DriveSixtyFourBitWindowsFor(CListener& listener)
{
    NOTICETALLY tally;
    bool fFirst = true;
    tally.cActivations = ActivateSixtyFourBitWindows([&](const std::vector<HWND>& windows) {
        const size_t c = NoticesAbout(listener.TakeNotices(), windows).size();
        if (!fFirst)
            tally.cNoticed += c;
        fFirst = false;
    });
    return tally;
}

bool StartMonitorHost(CChildProcess* pHost, const std::wstring& wszDll, std::string* pszError)
{
    if (!pHost->Start(SentrikMonitor32Path(), {L"--dll", wszDll, L"--seconds", L"120"}, pszError))
        return false;
    std::string szLine;
    while (pHost->ReadLine(60000, &szLine))
        if (szLine.rfind("hooked with ", 0) == 0)
            return true;
    *pszError = "the host did not set its hook: " + szLine;
    return false;
}
