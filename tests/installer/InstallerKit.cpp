// The installer tests' shared helpers; see InstallerKit.h.
#include "InstallerKit.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

#include "WinePath.h"
#include "win32/Process.h"
#include "win32/Holder.h"
#include "win32/Pump.h"

// Gives the installer tests their paths, file and registry reads, key locks, and a way to run
// setup and the uninstaller until the whole job they start has ended. The run helpers go through
// RunToEnd, which also counts the plug-in's broadcasts with a hidden window and two file-wide
// variables, so two runs must not overlap. EditDacl puts a denial on a key or lifts it, and
// IsLockedAgainstWriting tells whether it holds. ForceRemoveEverything builds on the rest: it
// lifts the locks, runs the uninstaller, ends leftover processes, and then deletes folders and
// keys.
std::wstring Lower(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

std::wstring Joined(const std::vector<std::wstring>& items)
{
    std::wstring s;
    for (const std::wstring& item : items) s += (s.empty() ? L"" : L", ") + item;
    return s;
}

std::wstring SetupExe() { return WinePath(DRAVLIN_SETUP_EXE); }
std::wstring BuiltPluginDll() { return WinePath(DRAVLIN_PLUGIN_DLL); }
std::wstring BuiltSentrikDll() { return WinePath(DRAVLIN_SENTRIK_DLL); }

std::wstring ProbeExe()
{
    wchar_t wsz[MAX_PATH];
    GetModuleFileNameW(nullptr, wsz, MAX_PATH);
    std::wstring p = wsz;
    // The + 1 keeps the backslash: C:\t\tests.exe becomes C:\t\installer_class_probe.exe.
    return p.substr(0, p.find_last_of(L'\\') + 1) + L"installer_class_probe.exe";
}

bool IsWow64()
{
    BOOL wow = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow) && wow;
}

std::wstring ProgramFilesDir()
{
    wchar_t wsz[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, wsz);
    return wsz;
}

std::wstring ProgramFiles64Dir()
{
    if (!IsWow64()) return L"";
    wchar_t wsz[MAX_PATH] = L"";
    // The call returns 0 for a missing variable and the size it needs when the buffer is too
    // small, so only a count from 1 to MAX_PATH - 1 means that wsz holds the folder.
    DWORD cch = GetEnvironmentVariableW(L"ProgramW6432", wsz, MAX_PATH);
    return cch && cch < MAX_PATH ? wsz : L"";
}

std::wstring TestInstallDir() { return ProgramFilesDir() + L"\\Vistrel Plugin (installer tests)"; }
std::wstring OtherTestInstallDir() { return ProgramFilesDir() + L"\\Vistrel Plugin (installer tests, moved)"; }
std::wstring DefaultInstallDir() { return ProgramFilesDir() + L"\\Vistrel Plugin"; }
std::wstring OutsideTestInstallDir() { return L"C:\\Vistrel Plugin (installer tests, outside)"; }
std::wstring OtherPartnerTestDir() { return L"C:\\Vistrel Plugin (installer tests, other partner)"; }
std::wstring PartnerTestInstallDir() { return ProgramFilesDir() + L"\\Vistrel Plugin (installer tests, partner)"; }

// True for folders as well as files; the tests use it for both.
bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// An unreadable file and an empty one both give an empty vector, so callers that compare contents
// must rule out the empty result first.
std::vector<char> ReadFileBytes(const std::wstring& path)
{
    std::vector<char> bytes;
    CFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return bytes;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(file.Get(), buf, sizeof buf, &got, nullptr) && got) bytes.insert(bytes.end(), buf, buf + got);
    return bytes;
}

// Subfolders are listed like files, and a folder that cannot be listed gives an empty list. The
// sort goes by character code, so capitals come before small letters.
std::vector<std::wstring> FolderEntries(const std::wstring& dir)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    CFind find(FindFirstFileW((dir + L"\\*").c_str(), &fd));
    if (!find) return names;
    do {
        std::wstring name = fd.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find.Get(), &fd));
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::wstring> ReadString(HKEY root, const std::wstring& path, const wchar_t* name, REGSAM view)
{
    CRegKey key = OpenKey(root, path, KEY_READ | view);
    if (!key) return std::nullopt;
    wchar_t wsz[2048];
    DWORD cb = sizeof wsz;
    // RRF_RT_REG_SZ turns down values of other types, and a string too long for the buffer is an
    // error too; both come back as nullopt, like a missing value. A null name reads the key's
    // default value.
    if (RegGetValueW(key.Get(), nullptr, name, RRF_RT_REG_SZ, nullptr, wsz, &cb) != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(wsz);
}

// The type is part of the answer: a string "1073741828" is not the capability bits.
std::optional<DWORD> ReadDword(HKEY root, const std::wstring& path, const wchar_t* name, REGSAM view)
{
    DWORD dw = 0, cb = sizeof dw, type = 0;
    CRegKey key = OpenKey(root, path, KEY_READ | view);
    if (!key) return std::nullopt;
    LONG e = RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&dw), &cb);
    if (e != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    return dw;
}

// The assertion ends only this helper, not the test that called it; it also needs the return type
// to be void.
void WriteString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value, REGSAM view)
{
    LONG status = ERROR_SUCCESS;
    CRegKey key = CreateKey(root, path, KEY_WRITE | view, &status);
    ASSERT_EQ(status, ERROR_SUCCESS) << Utf8(path);
    // The byte count includes the terminating null: "kept" is (4 + 1) * 2 = 10 bytes.
    RegSetValueExW(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void DeleteTree(HKEY root, const std::wstring& path, REGSAM view)
{
    // With a null subkey RegDeleteTreeW empties the key but leaves the key itself, which the next
    // call removes. That order is needed because RegDeleteKeyExW refuses a key that still has
    // subkeys.
    if (CRegKey key = OpenKey(root, path, KEY_ALL_ACCESS | view)) RegDeleteTreeW(key.Get(), nullptr);
    RegDeleteKeyExW(root, path.c_str(), view, 0);
}

// --- Taking away the right to write a machine key, and giving it back ----------------------------

const DWORD kDeniedRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE;

// The ACL with this test's denial for everyone added (deny) or taken out again (!deny).
static CLocal<PACL> EditedAcl(PACL pOld, PSID pEveryone, bool deny)
{
    CLocal<PACL> acl;
    if (deny) {
        EXPLICIT_ACCESSW ea[2] = {};
        for (EXPLICIT_ACCESSW& e : ea) {
            // The entries apply to this key alone, so subkeys keep the rights they have.
            e.grfInheritance = NO_INHERITANCE;
            e.Trustee.TrusteeForm = TRUSTEE_IS_SID;
            e.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
            e.Trustee.ptstrName = static_cast<LPWSTR>(pEveryone);
        }
        // Reading, READ_CONTROL and WRITE_DAC stay out of the denied rights; otherwise EditDacl
        // could not open the key again to lift its own denial.
        ea[0].grfAccessPermissions = kDeniedRights;
        ea[0].grfAccessMode = DENY_ACCESS;
        // No DACL means full access; an ACL of the denial alone would lock out reading as well.
        ea[1].grfAccessPermissions = KEY_ALL_ACCESS;
        ea[1].grfAccessMode = GRANT_ACCESS;
        // With an old ACL only the denial is merged in; without one the full grant goes in as
        // well. A failure leaves the holder empty, which EditDacl takes as failure.
        if (SetEntriesInAclW(pOld ? 1 : 2, ea, pOld, acl.Out()) != ERROR_SUCCESS) acl.Detach();
        return acl;
    }
    ACL_SIZE_INFORMATION info = {};
    // Room for the old entries plus 1 KB to spare: with 200 bytes in use that is 8 + 1024 + 200 =
    // 1232.
    DWORD cb = sizeof(ACL) + 1024;
    if (pOld && GetAclInformation(pOld, &info, sizeof info, AclSizeInformation)) cb += info.AclBytesInUse;
    // Taken from LocalAlloc because SetEntriesInAclW allocates that way too, so one holder type
    // frees the result of either branch.
    acl.Reset(static_cast<PACL>(LocalAlloc(LPTR, cb)));
    bool ok = acl && InitializeAcl(acl.Get(), cb, ACL_REVISION);
    for (DWORD i = 0; ok && i < info.AceCount; ++i) {
        ACE_HEADER* pAce = nullptr;
        if (!GetAce(pOld, i, reinterpret_cast<void**>(&pAce))) continue;
        // Any plain denial for everyone is dropped, whichever rights it names; the other entries
        // are copied.
        if (pAce->AceType == ACCESS_DENIED_ACE_TYPE && EqualSid(&reinterpret_cast<ACCESS_DENIED_ACE*>(pAce)->SidStart, pEveryone))
            continue;
        // MAXDWORD appends, which keeps the entries in their old order. Order matters because
        // Windows evaluates an ACL from the front.
        ok = AddAce(acl.Get(), ACL_REVISION, MAXDWORD, pAce, pAce->AceSize) != FALSE;
    }
    if (!ok) acl.Reset();
    return acl;
}

// Returns false if the key cannot be opened, and true when there was no denial to lift. The
// descriptor must outlive the call to EditedAcl, which reads the old ACL inside it.
bool EditDacl(HKEY root, const std::wstring& path, bool deny, REGSAM view)
{
    CRegKey key = OpenKey(root, path, READ_CONTROL | WRITE_DAC | view);
    if (!key) return false;
    PACL pOld = nullptr; // points into the descriptor
    CLocal<PSECURITY_DESCRIPTOR> descriptor;
    CLocal<PSID> everyone;
    bool ok = GetSecurityInfo(key.Get(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, &pOld, nullptr,
                              descriptor.Out())
                  == ERROR_SUCCESS
              && ConvertStringSidToSidW(L"S-1-1-0", everyone.Out());
    // A key without a DACL has no denial to take out.
    if (ok && (deny || pOld)) {
        CLocal<PACL> acl = EditedAcl(pOld, everyone.Get(), deny);
        ok = acl && SetSecurityInfo(key.Get(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl.Get(), nullptr) == ERROR_SUCCESS;
    }
    return ok;
}

// Only a refusal counts as locked; a missing key fails with another error and gives false.
bool IsLockedAgainstWriting(HKEY root, const std::wstring& path, REGSAM view)
{
    LONG e = ERROR_SUCCESS;
    OpenKey(root, path, KEY_READ | KEY_WRITE | view, &e);
    return e == ERROR_ACCESS_DENIED;
}

// --- Running a program to its very end ------------------------------------------------------------

namespace {

int g_notices = 0;
UINT g_noticeMsg = 0;

LRESULT CALLBACK NoticeSinkProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // RegisterWindowMessageW returns 0 on failure, and 0 is also WM_NULL, so without the first
    // test stray null messages would be counted.
    if (g_noticeMsg && msg == g_noticeMsg) ++g_notices;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

} // namespace

// The uninstaller hands over to a copy of itself and returns at once, so the wait is for the whole
// job, not for the first process.
RunResult RunToEnd(const std::wstring& commandLine)
{
    RunResult r;
    g_noticeMsg = RegisterWindowMessageW(kNoticeName);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = NoticeSinkProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"InstallerTestNoticeSink";
    // Later runs in the same process find the class already registered; the call then fails and
    // the first registration goes on serving.
    RegisterClassW(&wc);
    // A parentless popup that is not shown still counts as top-level and gets broadcasts; a
    // message-only window would not.
    COwnedWindow sink(CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      wc.hInstance, nullptr));
    g_notices = 0;

    RunOptions options;
    options.timeoutMs = kWaitMs;
    options.separateErrors = true;
    // The sink window belongs to this thread, so its messages arrive only while the thread pumps.
    options.pumpMessages = true;
    options.wholeJob = true;
    ProcessResult run = RunProcess(commandLine, options);
    // Posted notices may still be on their way to the sink window.
    PumpFor(100);
    r.started = run.started;
    r.finished = run.finished;
    r.exitCode = run.started ? run.exitCode : 0;
    r.processes = run.processes;
    r.out = std::move(run.output);
    r.err = std::move(run.errors);
    r.notices = g_notices;
    return r;
}

std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

RunResult InstallSilently(const std::wstring& dir)
{
    // /D= must come last and takes the rest of the line, blanks included.
    return RunToEnd(Quoted(SetupExe()) + L" /S /D=" + dir);
}

RunResult InstallSilentlyToDefault() { return RunToEnd(Quoted(SetupExe()) + L" /S"); }

// Without an uninstall entry the result is a default one with started false, which callers can
// tell from a run that failed.
RunResult UninstallByQuietCommand()
{
    std::optional<std::wstring> cmd = ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"QuietUninstallString");
    if (!cmd) return RunResult{};
    return RunToEnd(*cmd);
}

std::string Describe(const RunResult& r)
{
    return "started=" + std::to_string(r.started) + " finished=" + std::to_string(r.finished) + " exit=" + std::to_string(r.exitCode) + " processes=" + std::to_string(r.processes) + " stderr=[" + r.err + "]";
}

std::vector<DWORD> ProcessesOf(const std::wstring& exe)
{
    std::vector<DWORD> ids;
    const std::wstring name = Lower(exe.substr(exe.find_last_of(L'\\') + 1));
    // A failed snapshot is INVALID_HANDLE_VALUE, as with files, while OpenProcess below fails with
    // null; hence the two holder types.
    CFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return ids;
    PROCESSENTRY32W pe = {};
    pe.dwSize = sizeof pe;
    for (BOOL more = Process32FirstW(snapshot.Get(), &pe); more; more = Process32NextW(snapshot.Get(), &pe)) {
        // The snapshot gives only the bare file name, so this is a cheap first filter; the full
        // path is compared after opening the process.
        if (Lower(pe.szExeFile) != name) continue;
        CHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pe.th32ProcessID));
        if (!process) continue;
        wchar_t wsz[MAX_PATH];
        DWORD cch = MAX_PATH;
        if (QueryFullProcessImageNameW(process.Get(), 0, wsz, &cch) && Lower(wsz) == Lower(exe))
            ids.push_back(pe.th32ProcessID);
    }
    return ids;
}

namespace {

// Each 32-bit test folder with the folder its x64 files go to on 64-bit Windows.
std::vector<std::wstring> TestFolders()
{
    std::vector<std::wstring> dirs = {TestInstallDir(), OtherTestInstallDir(), DefaultInstallDir(),
                                      PartnerTestInstallDir(), OutsideTestInstallDir(), OtherPartnerTestDir()};
    const std::wstring pf64 = ProgramFiles64Dir();
    if (pf64.empty()) return dirs;
    const std::wstring pf32 = ProgramFilesDir();
    // The two folders outside the program folders are left out, because cutting off the length of
    // pf32 makes sense only for paths below it. C:\Program Files (x86)\Vistrel Plugin becomes
    // C:\Program Files\Vistrel Plugin.
    for (const std::wstring& dir : {TestInstallDir(), OtherTestInstallDir(), DefaultInstallDir(), PartnerTestInstallDir()})
        dirs.push_back(pf64 + dir.substr(pf32.size()));
    return dirs;
}

void EndProcesses(const std::wstring& exe)
{
    for (DWORD id : ProcessesOf(exe)) {
        CHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
        if (!process) continue;
        TerminateProcess(process.Get(), 1);
        // TerminateProcess only starts the ending. Waiting, which needs SYNCHRONIZE, lets the
        // process release its exe before the folder is removed.
        WaitForSingleObject(process.Get(), 5000);
    }
}

} // namespace

// Each step may find nothing to do, and failures are not reported, so callers must check the
// outcome themselves. The locks go first because the uninstaller and the key deletions need write
// access.
void ForceRemoveEverything()
{
    std::vector<REGSAM> views = {0};
    if (IsWow64()) views.push_back(KEY_WOW64_64KEY);
    for (REGSAM view : views) {
        EditDacl(HKEY_LOCAL_MACHINE, kUninstallEntry, false, view);
        EditDacl(HKEY_LOCAL_MACHINE, kUIPlugins, false, view);
        EditDacl(HKEY_CLASSES_ROOT, kClassesClsid, false, view);
    }
    // Run while its files and entry still exist; the steps after it clear up whatever it leaves.
    if (KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry)) UninstallByQuietCommand();
    for (const std::wstring& dir : TestFolders()) {
        EndProcesses(dir + L"\\" + kPartnerExe);
        EndProcesses(dir + L"\\x64\\" + kPartnerExe);
        RemoveTree(dir);
    }
    for (REGSAM view : views) {
        DeleteTree(HKEY_CLASSES_ROOT, kClassKey, view);
        DeleteTree(HKEY_LOCAL_MACHINE, kUIPluginEntry, view);
    }
    DeleteTree(HKEY_LOCAL_MACHINE, kUninstallEntry);
}
