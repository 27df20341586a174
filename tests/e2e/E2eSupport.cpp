#include "E2eSupport.h"

#include "Log.h"

#include <objbase.h>

#include <cstdlib>

std::wstring PluginDllPath() { return WinePath(DRAVLIN_PLUGIN_DLL); }
std::wstring PlayerHostPath() { return WinePath(DRAVLIN_PLAYERHOST_EXE); }

std::wstring StandinPath(const wchar_t* program)
{
    return WinePath(DRAVLIN_STANDIN_DIR) + L"\\" + program + L".exe";
}

ProcessResult RunPumping(const std::wstring& commandLine, DWORD timeoutMs,
                         const std::function<void(DWORD)>& whileRunning)
{
    RunOptions options;
    options.timeoutMs = timeoutMs;
    options.pumpMessages = true;
    options.whileRunning = whileRunning;
    return RunProcess(commandLine, options);
}

DWORD RunRegsvr32(bool unregister)
{
    std::wstring line = std::wstring(L"regsvr32.exe /s ") + (unregister ? L"/u " : L"") + L"\"" + PluginDllPath() + L"\"";
    return RunPumping(line).exitCode;
}

ScopedRegistration::ScopedRegistration() : m_exit(RunRegsvr32(false)) {}
ScopedRegistration::~ScopedRegistration() { RunRegsvr32(true); }

CTempFolder MediaFolder() { return CTempFolder::Create(L"dravlin-e2e", L" media"); }

std::wstring MakeMedia(const CTempFolder& folder, const std::wstring& name, bool marked)
{
    std::string bytes(2000, 'x');
    bytes += marked ? "\nframe tag $dravlin v2\n" : "\nframe tag $Dravlin v2\n";
    bytes += std::string(2000, 'y');
    std::wstring path = folder.File(name);
    WriteFileBytes(path, bytes);
    return path;
}

CompanionInstall::CompanionInstall(const CTempFolder& folder) : m_appPath(folder.File(L"Vistrel"))
{
    CreateDirectoryW(m_appPath.c_str(), nullptr);
    CopyFileW(StandinPath(L"Vistrel").c_str(), (m_appPath + L"\\Vistrel.exe").c_str(), FALSE);
    CopyFileW(StandinPath(L"Pictavo").c_str(), (m_appPath + L"\\Pictavo.exe").c_str(), FALSE);
    m_log = folder.File(L"standin.log");
    SetEnvironmentVariableW(L"DRAVLIN_STANDIN_LOG", m_log.c_str());
    SetEnvironmentVariableW(L"DRAVLIN_STANDIN_SHOW", nullptr);
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Orbanek\\Vistrel", L"CURRENTVERSION", REG_SZ, L"2.0", 8);
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Orbanek\\Vistrel\\2.0", L"AppPath", REG_SZ, m_appPath.c_str(),
                    static_cast<DWORD>((m_appPath.size() + 1) * sizeof(wchar_t)));
}

CompanionInstall::~CompanionInstall()
{
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Orbanek");
    SetEnvironmentVariableW(L"DRAVLIN_STANDIN_LOG", nullptr);
}

std::vector<StandinStart> CompanionInstall::WaitForStarts(size_t count, DWORD timeoutMs) const
{
    DWORD start = GetTickCount();
    std::vector<StandinStart> starts;
    do {
        starts = ReadStandinRecords(m_log);
        if (starts.size() >= count) return starts;
        PumpFor(50);
    } while (GetTickCount() - start < timeoutMs);
    return starts;
}

bool PluginDllLoaded() { return GetModuleHandleW(kPluginDllName) != nullptr; }

bool FreePluginDll()
{
    for (int i = 0; i < 20 && PluginDllLoaded(); ++i) {
        CoFreeUnusedLibraries();
        if (PluginDllLoaded()) PumpFor(50);
    }
    return !PluginDllLoaded();
}

bool ReplyVisible(HWND reply)
{
    return reply && (GetWindowLongW(reply, GWL_STYLE) & WS_VISIBLE) != 0;
}
