#pragma once
// What the installer tests share: the setup program's keys and folders, registry reads in either
// view, keys locked against writing, and running a program with everything it starts to its end.
// The test programs are 32-bit like the setup program, so the default registry view is the one the
// setup writes its uninstall entry into; on 64-bit Windows KEY_WOW64_64KEY reaches the other one.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "win32/Registry.h"
#include "win32/TempFolder.h"
#include "win32/Text.h"

const std::wstring kClsid = L"{98087140-3C14-4A0F-98A8-A72535960ED8}";
const std::wstring kClassesClsid = L"CLSID";
const std::wstring kClassKey = L"CLSID\\" + kClsid;
const std::wstring kUIPlugins = L"SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins";
const std::wstring kUIPluginEntry = kUIPlugins + L"\\" + kClsid;
const std::wstring kUninstallRoot = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring kUninstallEntry = kUninstallRoot + L"\\DravlinPlugin";
const wchar_t kNoticeName[] = L"WMPlayer_PluginAddRemove";
const wchar_t kPartnerExe[] = L"SentrikPartner.exe";
const DWORD kWaitMs = 90000;

// Installed files of the (32-bit) folder, as the setup program names them.
const wchar_t* const kInstalledFiles[] = {L"DravlinPlugin.dll", L"Sentrik.dll", L"uninstall.exe"};

std::wstring Lower(std::wstring s);
std::wstring Joined(const std::vector<std::wstring>& items); // "a, b, c"

std::wstring SetupExe();
std::wstring BuiltPluginDll();
std::wstring BuiltSentrikDll();
std::wstring ProbeExe(); // the 32-bit class probe beside this program

bool IsWow64(); // this 32-bit program runs on 64-bit Windows

std::wstring ProgramFilesDir();   // the 32-bit program folder (the only one on 32-bit Windows)
std::wstring ProgramFiles64Dir(); // the 64-bit program folder; empty on 32-bit Windows
std::wstring TestInstallDir();
std::wstring OtherTestInstallDir();
std::wstring DefaultInstallDir();
std::wstring OutsideTestInstallDir(); // a folder outside the program folders
std::wstring PartnerTestInstallDir();
std::wstring OtherPartnerTestDir(); // a partner copy outside any installation

bool FileExists(const std::wstring& path);
std::vector<char> ReadFileBytes(const std::wstring& path);
std::vector<std::wstring> FolderEntries(const std::wstring& dir); // sorted, without . and ..

// `view` is 0 (this program's own view), KEY_WOW64_32KEY or KEY_WOW64_64KEY. Unlike the readers of
// an open key, these tell a missing value from an empty one.
std::optional<std::wstring> ReadString(HKEY root, const std::wstring& path, const wchar_t* name, REGSAM view = 0);
std::optional<DWORD> ReadDword(HKEY root, const std::wstring& path, const wchar_t* name, REGSAM view = 0);
void WriteString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value, REGSAM view = 0);
void DeleteTree(HKEY root, const std::wstring& path, REGSAM view = 0);

// Denies everyone the right to write `path` (deny) or takes that denial out again (!deny).
bool EditDacl(HKEY root, const std::wstring& path, bool deny, REGSAM view = 0);
bool IsLockedAgainstWriting(HKEY root, const std::wstring& path, REGSAM view = 0);

struct RunResult
{
    bool started = false;
    bool finished = false; // the program and everything it started have ended
    DWORD exitCode = 0;
    DWORD processes = 0; // how many processes the run consisted of
    int notices = 0;     // "WMPlayer_PluginAddRemove" broadcasts seen by a top-level window meanwhile
    std::string out, err;
};

RunResult RunToEnd(const std::wstring& commandLine);
std::wstring Quoted(const std::wstring& s);
RunResult InstallSilently(const std::wstring& dir);
RunResult InstallSilentlyToDefault();
RunResult UninstallByQuietCommand(); // what a software-management tool would do
std::string Describe(const RunResult& r);

// Ids of the running processes started from `exe` (a full path, compared without case).
std::vector<DWORD> ProcessesOf(const std::wstring& exe);

// Back to a machine without the plug-in: no locks, no entry, no keys in either view, no test
// folders, no partner running from one of them.
void ForceRemoveEverything();
