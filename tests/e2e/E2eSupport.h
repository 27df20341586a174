#pragma once
// What the end-to-end tests share: the built files, running programs, the plug-in's registration,
// the companion's installation, media files and the plug-in DLL's load state.
#include "StandinRecords.h"
#include "win32/Holder.h"
#include "win32/Process.h"
#include "win32/Pump.h"
#include "win32/Registry.h"
#include "win32/TempFolder.h"
#include "win32/Text.h"

#include <functional>
#include <string>
#include <vector>

inline constexpr wchar_t kPluginClsid[] = L"{98087140-3C14-4A0F-98A8-A72535960ED8}";
inline constexpr wchar_t kPluginDllName[] = L"DravlinPlugin.dll";

std::wstring PluginDllPath();
std::wstring PlayerHostPath();
std::wstring StandinPath(const wchar_t* program); // L"Vistrel" or L"Pictavo"

// Runs the command line to its end (at most timeoutMs), pumping this thread's messages meanwhile
// (the registration's broadcast reaches the test's windows); whileRunning is called with the
// process id every 20 ms until the process ends.
ProcessResult RunPumping(const std::wstring& commandLine, DWORD timeoutMs = 60000,
                         const std::function<void(DWORD)>& whileRunning = {});

DWORD RunRegsvr32(bool unregister);

// Registered for the test's lifetime; unregistered at its end.
class ScopedRegistration
{
public:
    ScopedRegistration();
    ~ScopedRegistration();
    DWORD RegisterExit() const { return m_exit; }

private:
    DWORD m_exit;
};

// A folder of its own for one test, removed with its contents at the end; its name has a blank.
CTempFolder MediaFolder();
std::wstring MakeMedia(const CTempFolder& folder, const std::wstring& name, bool marked);

// The stand-ins copied into a folder, the vendor keys pointing there, and their log named in the
// environment that the started programs inherit. Undone at the end.
class CompanionInstall
{
public:
    explicit CompanionInstall(const CTempFolder& folder);
    ~CompanionInstall();
    const std::wstring& AppPath() const { return m_appPath; }
    std::vector<StandinStart> WaitForStarts(size_t count, DWORD timeoutMs = 10000) const;
    std::vector<StandinStart> Starts() const { return ReadStandinRecords(m_log); }

private:
    std::wstring m_appPath;
    std::wstring m_log;
};

bool PluginDllLoaded();
// CoFreeUnusedLibraries, then whether the DLL is gone from the process.
bool FreePluginDll();

bool ReplyVisible(HWND reply);
