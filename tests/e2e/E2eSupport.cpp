#include "E2eSupport.h"

#include "Log.h"
#include "Player.h"

#include <shellapi.h>

#include <cstdlib>

namespace {

std::wstring FromLinux(const char* path) {
    return HostPath(Wide(path));
}

class Handle {
public:
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { if (m_h && m_h != INVALID_HANDLE_VALUE) CloseHandle(m_h); }
    HANDLE* Out() { return &m_h; }
    HANDLE Get() const { return m_h; }
    void Reset() { if (m_h && m_h != INVALID_HANDLE_VALUE) CloseHandle(m_h); m_h = nullptr; }

private:
    HANDLE m_h = nullptr;
};

void DrainPipe(HANDLE pipe, std::string& out) {
    DWORD available = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        char buffer[4096];
        DWORD read = 0;
        if (!ReadFile(pipe, buffer, available < sizeof buffer ? available : sizeof buffer, &read, nullptr) || !read) return;
        out.append(buffer, read);
    }
}

bool RemoveTree(const std::wstring& path) {
    std::wstring from = path + L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    return SHFileOperationW(&op) == 0;
}

}  // namespace

std::wstring PluginDllPath() { return FromLinux(DRAVLIN_PLUGIN_DLL); }
std::wstring PlayerHostPath() { return FromLinux(DRAVLIN_PLAYERHOST_EXE); }

std::wstring StandinPath(const wchar_t* program) {
    return FromLinux(DRAVLIN_STANDIN_DIR) + L"\\" + program + L".exe";
}

void PumpFor(DWORD ms) { Player::Pump(ms); }

ProcessResult RunProcess(const std::wstring& commandLine, DWORD timeoutMs,
                         const std::function<void(DWORD)>& whileRunning) {
    ProcessResult result;
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    Handle readEnd, writeEnd;
    if (!CreatePipe(readEnd.Out(), writeEnd.Out(), &sa, 0)) return result;
    SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd.Get();
    si.hStdError = writeEnd.Get();
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::wstring mutableLine = commandLine;
    if (!CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return result;
    Handle process, thread;
    *process.Out() = pi.hProcess;
    *thread.Out() = pi.hThread;
    writeEnd.Reset();
    DWORD start = GetTickCount();
    for (;;) {
        DrainPipe(readEnd.Get(), result.output);
        DWORD wait = MsgWaitForMultipleObjects(1, process.Out(), FALSE, 20, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0) break;
        PumpFor(0);
        if (whileRunning) whileRunning(pi.dwProcessId);
        if (GetTickCount() - start > timeoutMs) {
            TerminateProcess(process.Get(), 0xDEAD);
            WaitForSingleObject(process.Get(), 5000);
            DrainPipe(readEnd.Get(), result.output);
            return result;
        }
    }
    DrainPipe(readEnd.Get(), result.output);
    GetExitCodeProcess(process.Get(), &result.exitCode);
    result.finished = true;
    return result;
}

DWORD RunRegsvr32(bool unregister) {
    std::wstring line = std::wstring(L"regsvr32.exe /s ") + (unregister ? L"/u " : L"") + L"\"" + PluginDllPath() + L"\"";
    return RunProcess(line).exitCode;
}

ScopedRegistration::ScopedRegistration() : m_exit(RunRegsvr32(false)) {}
ScopedRegistration::~ScopedRegistration() { RunRegsvr32(true); }

TempFolder::TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static int serial = 0;
    m_path = std::wstring(base) + L"dravlin-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++serial) + L" media";
    CreateDirectoryW(m_path.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(m_path); }

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    Handle file;
    *file.Out() = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.Get() == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::wstring MakeMedia(const TempFolder& folder, const std::wstring& name, bool marked) {
    std::string bytes(2000, 'x');
    bytes += marked ? "\nframe tag $dravlin v2\n" : "\nframe tag $Dravlin v2\n";
    bytes += std::string(2000, 'y');
    std::wstring path = folder.File(name);
    WriteFileBytes(path, bytes);
    return path;
}

CompanionInstall::CompanionInstall(const TempFolder& folder) : m_appPath(folder.File(L"Vistrel")) {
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

CompanionInstall::~CompanionInstall() {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Orbanek");
    SetEnvironmentVariableW(L"DRAVLIN_STANDIN_LOG", nullptr);
}

std::vector<StandinStart> CompanionInstall::WaitForStarts(size_t count, DWORD timeoutMs) const {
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

bool FreePluginDll() {
    for (int i = 0; i < 20 && PluginDllLoaded(); ++i) {
        CoFreeUnusedLibraries();
        if (PluginDllLoaded()) PumpFor(50);
    }
    return !PluginDllLoaded();
}

bool KeyExists(HKEY root, const std::wstring& path) {
    RegKey key;
    return key.Open(root, path.c_str()) == ERROR_SUCCESS;
}

std::vector<std::wstring> ValueNames(HKEY root, const std::wstring& path) {
    std::vector<std::wstring> names;
    RegKey key;
    if (key.Open(root, path.c_str()) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD cch = 256;
        if (RegEnumValueW(key.Get(), i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, cch);
    }
    return names;
}

bool ReplyVisible(HWND reply) {
    return reply && (GetWindowLongW(reply, GWL_STYLE) & WS_VISIBLE) != 0;
}

std::string Narrow(const std::wstring& text) { return Utf8(text); }
