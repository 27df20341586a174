// Runs the real setup program silently in the test prefix and looks at what it leaves behind.
// Every test starts from and returns to a machine without the plug-in.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "WinePath.h"

namespace {

const std::wstring kClsid = L"{98087140-3C14-4A0F-98A8-A72535960ED8}";
const std::wstring kClassesClsid = L"CLSID";
const std::wstring kClassKey = L"CLSID\\" + kClsid;
const std::wstring kUIPlugins = L"SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins";
const std::wstring kUIPluginEntry = kUIPlugins + L"\\" + kClsid;
const std::wstring kUninstallRoot = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring kUninstallEntry = kUninstallRoot + L"\\DravlinPlugin";
const std::wstring kCompanionParent = L"Software\\Orbanek";
const std::wstring kCompanionKey = L"Software\\Orbanek\\Vistrel";
const std::wstring kCompanionMark = L"InstallerTestMark";
const std::wstring kCompanionVersionKey = kCompanionKey + L"\\installer-test";
const wchar_t kNoticeName[] = L"WMPlayer_PluginAddRemove";
const DWORD kWaitMs = 90000;

// Installed files, as the setup program names them.
const wchar_t* const kInstalledFiles[] = {L"DravlinPlugin.dll", L"Sentrik.dll", L"uninstall.exe"};

std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string Narrow(const std::wstring& s) {
    int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}


std::wstring SetupExe() { return WinePath(DRAVLIN_SETUP_EXE); }
std::wstring BuiltPluginDll() { return WinePath(DRAVLIN_PLUGIN_DLL); }
std::wstring BuiltSentrikDll() { return WinePath(DRAVLIN_SENTRIK_DLL); }

std::wstring ProbeExe() {
    wchar_t wsz[MAX_PATH];
    GetModuleFileNameW(nullptr, wsz, MAX_PATH);
    std::wstring p = wsz;
    return p.substr(0, p.find_last_of(L'\\') + 1) + L"installer_class_probe.exe";
}

std::wstring ProgramFilesDir() {
    wchar_t wsz[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, wsz);
    return wsz;
}

std::wstring TestInstallDir() { return ProgramFilesDir() + L"\\Vistrel Plugin (installer tests)"; }
std::wstring OtherTestInstallDir() { return ProgramFilesDir() + L"\\Vistrel Plugin (installer tests, moved)"; }
std::wstring DefaultInstallDir() { return ProgramFilesDir() + L"\\Vistrel Plugin"; }

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<char> ReadFileBytes(const std::wstring& path) {
    std::vector<char> bytes;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) bytes.insert(bytes.end(), buf, buf + got);
    CloseHandle(h);
    return bytes;
}

bool KeyExists(HKEY root, const std::wstring& path) {
    HKEY hkey;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &hkey) != ERROR_SUCCESS) return false;
    RegCloseKey(hkey);
    return true;
}

std::optional<std::wstring> ReadString(HKEY root, const std::wstring& path, const wchar_t* name) {
    wchar_t wsz[2048];
    DWORD cb = sizeof wsz;
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, wsz, &cb) != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(wsz);
}

// The type is part of the answer: a string "1073741828" is not the capability bits.
std::optional<DWORD> ReadDword(HKEY root, const std::wstring& path, const wchar_t* name) {
    DWORD dw = 0, cb = sizeof dw, type = 0;
    HKEY hkey;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &hkey) != ERROR_SUCCESS) return std::nullopt;
    LONG e = RegQueryValueExW(hkey, name, nullptr, &type, reinterpret_cast<BYTE*>(&dw), &cb);
    RegCloseKey(hkey);
    if (e != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    return dw;
}

std::vector<std::wstring> ValueNames(HKEY root, const std::wstring& path) {
    std::vector<std::wstring> names;
    HKEY hkey;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &hkey) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        wchar_t wsz[256];
        DWORD cch = 256;
        if (RegEnumValueW(hkey, i, wsz, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.push_back(wsz);
    }
    RegCloseKey(hkey);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::wstring> SubkeyNames(HKEY root, const std::wstring& path) {
    std::vector<std::wstring> names;
    HKEY hkey;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &hkey) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        wchar_t wsz[256];
        DWORD cch = 256;
        if (RegEnumKeyExW(hkey, i, wsz, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.push_back(wsz);
    }
    RegCloseKey(hkey);
    return names;
}

void WriteString(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    HKEY hkey;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &hkey, nullptr), ERROR_SUCCESS)
        << Narrow(path);
    RegSetValueExW(hkey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(hkey);
}

// --- Taking away the right to write a machine key, and giving it back ----------------------------

const DWORD kDeniedRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE;

// The ACL with this test's denial for everyone added (deny) or taken out again (!deny).
PACL EditedAcl(PACL pOld, PSID pEveryone, bool deny) {
    PACL pNew = nullptr;
    if (deny) {
        EXPLICIT_ACCESSW ea[2] = {};
        for (EXPLICIT_ACCESSW& e : ea) {
            e.grfInheritance = NO_INHERITANCE;
            e.Trustee.TrusteeForm = TRUSTEE_IS_SID;
            e.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
            e.Trustee.ptstrName = static_cast<LPWSTR>(pEveryone);
        }
        ea[0].grfAccessPermissions = kDeniedRights;
        ea[0].grfAccessMode = DENY_ACCESS;
        // No DACL means full access; an ACL of the denial alone would lock out reading as well.
        ea[1].grfAccessPermissions = KEY_ALL_ACCESS;
        ea[1].grfAccessMode = GRANT_ACCESS;
        return SetEntriesInAclW(pOld ? 1 : 2, ea, pOld, &pNew) == ERROR_SUCCESS ? pNew : nullptr;
    }
    ACL_SIZE_INFORMATION info = {};
    DWORD cb = sizeof(ACL) + 1024;
    if (pOld && GetAclInformation(pOld, &info, sizeof info, AclSizeInformation)) cb += info.AclBytesInUse;
    pNew = static_cast<PACL>(LocalAlloc(LPTR, cb));
    bool ok = pNew && InitializeAcl(pNew, cb, ACL_REVISION);
    for (DWORD i = 0; ok && i < info.AceCount; ++i) {
        ACE_HEADER* pAce = nullptr;
        if (!GetAce(pOld, i, reinterpret_cast<void**>(&pAce))) continue;
        if (pAce->AceType == ACCESS_DENIED_ACE_TYPE &&
            EqualSid(&reinterpret_cast<ACCESS_DENIED_ACE*>(pAce)->SidStart, pEveryone))
            continue;
        ok = AddAce(pNew, ACL_REVISION, MAXDWORD, pAce, pAce->AceSize) != FALSE;
    }
    if (!ok && pNew) LocalFree(pNew);
    return ok ? pNew : nullptr;
}

bool EditDacl(HKEY root, const std::wstring& path, bool deny) {
    HKEY hkey;
    if (RegOpenKeyExW(root, path.c_str(), 0, READ_CONTROL | WRITE_DAC, &hkey) != ERROR_SUCCESS) return false;
    PACL pOld = nullptr;
    PSECURITY_DESCRIPTOR pSD = nullptr;
    PSID pEveryone = nullptr;
    bool ok = GetSecurityInfo(hkey, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, &pOld, nullptr,
                              &pSD) == ERROR_SUCCESS &&
              ConvertStringSidToSidW(L"S-1-1-0", &pEveryone);
    // A key without a DACL has no denial to take out.
    if (ok && (deny || pOld)) {
        PACL pNew = EditedAcl(pOld, pEveryone, deny);
        ok = pNew && SetSecurityInfo(hkey, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, pNew,
                                     nullptr) == ERROR_SUCCESS;
        if (pNew) LocalFree(pNew);
    }
    if (pEveryone) LocalFree(pEveryone);
    if (pSD) LocalFree(pSD);
    RegCloseKey(hkey);
    return ok;
}

// A key that setup has to write into, made to exist beforehand and locked against writing. Wine checks
// a key's DACL when that key itself is opened, not when a subkey is created below it, and it does not
// hold DELETE back; so setup's own entry is locked itself, and the plug-in's keys, which its script
// deletes before writing them, are reached through the locked lists that hold them.
struct LockedKey {
    const char* name;
    HKEY root;
    std::wstring path;
    const char* message;  // what setup's message has to say
};

void PrintTo(const LockedKey& key, std::ostream* os) { *os << key.name; }

const LockedKey kLockableKeys[] = {
    {"UninstallEntry", HKEY_LOCAL_MACHINE, kUninstallEntry,
     "could not write the machine key HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DravlinPlugin"},
    {"UIPluginsList", HKEY_LOCAL_MACHINE, kUIPlugins, "could not register"},
    {"ClassesList", HKEY_CLASSES_ROOT, kClassesClsid, "could not register"},
};

bool IsLockedAgainstWriting(HKEY root, const std::wstring& path) {
    HKEY hkey;
    LONG e = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | KEY_WRITE, &hkey);
    if (e == ERROR_SUCCESS) RegCloseKey(hkey);
    return e == ERROR_ACCESS_DENIED;
}

// --- Running a program to its very end ------------------------------------------------------------

int g_notices = 0;
UINT g_noticeMsg = 0;

LRESULT CALLBACK NoticeSinkProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (g_noticeMsg && msg == g_noticeMsg) ++g_notices;
    return DefWindowProcW(hwnd, msg, wp, lp);
}

struct RunResult {
    bool started = false;
    bool finished = false;  // the program and everything it started have ended
    DWORD exitCode = 0;
    DWORD processes = 0;  // how many processes the run consisted of
    int notices = 0;      // "WMPlayer_PluginAddRemove" broadcasts seen by a top-level window meanwhile
    std::string out, err;
};

std::string Drain(HANDLE hRead) {
    std::string s;
    DWORD avail = 0;
    while (PeekNamedPipe(hRead, nullptr, 0, nullptr, &avail, nullptr) && avail) {
        char buf[4096];
        DWORD got = 0;
        if (!ReadFile(hRead, buf, std::min<DWORD>(avail, sizeof buf), &got, nullptr) || !got) break;
        s.append(buf, got);
    }
    return s;
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// The uninstaller hands over to a copy of itself and returns at once, so the wait is for the whole
// job, not for the first process.
RunResult RunToEnd(const std::wstring& commandLine) {
    RunResult r;
    g_noticeMsg = RegisterWindowMessageW(kNoticeName);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = NoticeSinkProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"InstallerTestNoticeSink";
    RegisterClassW(&wc);
    HWND hwndSink = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance,
                                    nullptr);
    g_notices = 0;

    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE hOutRead, hOutWrite, hErrRead, hErrWrite;
    CreatePipe(&hOutRead, &hOutWrite, &sa, 1 << 16);
    CreatePipe(&hErrRead, &hErrWrite, &sa, 1 << 16);
    SetHandleInformation(hOutRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(hErrRead, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = hOutWrite;
    si.hStdError = hErrWrite;
    PROCESS_INFORMATION pi = {};
    HANDLE hJob = CreateJobObjectW(nullptr, nullptr);
    std::wstring cmd = commandLine;
    r.started = CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &si,
                               &pi) != FALSE;
    CloseHandle(hOutWrite);
    CloseHandle(hErrWrite);
    if (r.started) {
        AssignProcessToJobObject(hJob, pi.hProcess);
        ResumeThread(pi.hThread);
        DWORD start = GetTickCount();
        bool firstDone = false;
        while (GetTickCount() - start < kWaitMs) {
            MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 50, QS_ALLINPUT);
            PumpMessages();
            r.out += Drain(hOutRead);
            r.err += Drain(hErrRead);
            if (!firstDone && WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) firstDone = true;
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION acct = {};
            QueryInformationJobObject(hJob, JobObjectBasicAccountingInformation, &acct, sizeof acct, nullptr);
            r.processes = acct.TotalProcesses;
            if (firstDone && acct.ActiveProcesses == 0) {
                r.finished = true;
                break;
            }
        }
        // Posted notices may still be on their way to the sink window.
        for (int i = 0; i < 5; ++i) {
            Sleep(20);
            PumpMessages();
        }
        GetExitCodeProcess(pi.hProcess, &r.exitCode);
        if (!r.finished) TerminateJobObject(hJob, 99);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    r.out += Drain(hOutRead);
    r.err += Drain(hErrRead);
    CloseHandle(hOutRead);
    CloseHandle(hErrRead);
    CloseHandle(hJob);
    r.notices = g_notices;
    DestroyWindow(hwndSink);
    return r;
}

std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

RunResult InstallSilently(const std::wstring& dir) {
    // /D= must come last and takes the rest of the line, blanks included.
    return RunToEnd(Quoted(SetupExe()) + L" /S /D=" + dir);
}

RunResult InstallSilentlyToDefault() { return RunToEnd(Quoted(SetupExe()) + L" /S"); }

// What a software-management tool would do: run the entry's own quiet command.
RunResult UninstallByQuietCommand() {
    std::optional<std::wstring> cmd = ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"QuietUninstallString");
    if (!cmd) return RunResult{};
    return RunToEnd(*cmd);
}

std::string Describe(const RunResult& r) {
    return "started=" + std::to_string(r.started) + " finished=" + std::to_string(r.finished) +
           " exit=" + std::to_string(r.exitCode) + " processes=" + std::to_string(r.processes) +
           " stderr=[" + r.err + "]";
}

void ForceRemoveEverything() {
    for (const LockedKey& k : kLockableKeys) EditDacl(k.root, k.path, false);
    if (KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry)) UninstallByQuietCommand();
    for (const std::wstring& dir : {TestInstallDir(), OtherTestInstallDir(), DefaultInstallDir()}) {
        for (const wchar_t* f : kInstalledFiles) DeleteFileW((dir + L"\\" + f).c_str());
        RemoveDirectoryW(dir.c_str());
    }
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kClassKey.c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, kClassKey.c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUIPluginEntry.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUIPluginEntry.c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallEntry.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallEntry.c_str());
}

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FileExists(SetupExe())) << "no setup program at " << Narrow(SetupExe());
        ForceRemoveEverything();
        ASSERT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey)) << "could not clear the class key before the test";
        ASSERT_FALSE(FileExists(TestInstallDir())) << "could not clear " << Narrow(TestInstallDir());
        dir_ = TestInstallDir();
    }
    void TearDown() override { ForceRemoveEverything(); }

    std::wstring InDir(const wchar_t* file) const { return dir_ + L"\\" + file; }

    std::wstring dir_;
};

TEST_F(InstallerTest, SilentInstallPutsBothDllsAndTheUninstallerIntoTheFolder) {
    RunResult r = InstallSilently(dir_);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    for (const wchar_t* f : kInstalledFiles) EXPECT_TRUE(FileExists(InDir(f))) << "missing " << Narrow(InDir(f));

    struct {
        std::wstring built, installed;
    } copies[] = {{BuiltPluginDll(), InDir(L"DravlinPlugin.dll")}, {BuiltSentrikDll(), InDir(L"Sentrik.dll")}};
    for (const auto& c : copies) {
        std::vector<char> built = ReadFileBytes(c.built), installed = ReadFileBytes(c.installed);
        ASSERT_FALSE(built.empty()) << "cannot read " << Narrow(c.built);
        EXPECT_TRUE(built == installed) << Narrow(c.installed) << " (" << installed.size()
                                        << " bytes) is not the built " << Narrow(c.built) << " (" << built.size()
                                        << " bytes)";
    }
    EXPECT_FALSE(FileExists(DefaultInstallDir())) << "an install into " << Narrow(dir_) << " also created "
                                                  << Narrow(DefaultInstallDir());
}

TEST_F(InstallerTest, SilentInstallLetsThePluginRegisterItselfAtTheInstalledPath) {
    RunResult r = InstallSilently(dir_);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);

    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kClassKey, nullptr).value_or(L"<missing>"), L"DravlinPlugin Class");
    const std::wstring inproc = kClassKey + L"\\InprocServer32";
    EXPECT_EQ(Lower(ReadString(HKEY_CLASSES_ROOT, inproc, nullptr).value_or(L"<missing>")),
              Lower(InDir(L"DravlinPlugin.dll")));
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, inproc, L"ThreadingModel").value_or(L"<missing>"), L"Apartment");

    EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, kUIPluginEntry),
              (std::vector<std::wstring>{L"Capabilities", L"Description", L"FriendlyName"}));
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kUIPluginEntry, L"Capabilities").value_or(0), 0x40000004u)
        << "Capabilities must be the REG_DWORD 0x40000004";
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUIPluginEntry, L"FriendlyName").value_or(L"<missing>"),
              L"res://DravlinPlugin.dll/RT_STRING/#102");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUIPluginEntry, L"Description").value_or(L"<missing>"),
              L"res://DravlinPlugin.dll/RT_STRING/#103");

    // Running players learn of the new plug-in only through the plug-in's own notice.
    EXPECT_GE(r.notices, 1) << "no WMPlayer_PluginAddRemove broadcast reached a top-level window during setup";
}

TEST_F(InstallerTest, SilentInstallMakesTheClassCreatableFromTheInstalledDll) {
    RunResult r = InstallSilently(dir_);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);

    RunResult probe = RunToEnd(Quoted(ProbeExe()));
    ASSERT_TRUE(probe.started) << "cannot start " << Narrow(ProbeExe());
    EXPECT_NE(probe.out.find("create 0x00000000"), std::string::npos) << "CoCreateInstance failed: " << probe.out;
    EXPECT_NE(probe.out.find("pluginui 0x00000000"), std::string::npos) << "no IWMPPluginUI: " << probe.out;
    EXPECT_NE(Lower(Widen(probe.out)).find(L"module " + Lower(InDir(L"DravlinPlugin.dll"))), std::wstring::npos)
        << "the class was not loaded from the installed DLL: " << probe.out;
    EXPECT_EQ(probe.exitCode, 0u) << probe.out;
}

TEST_F(InstallerTest, SilentInstallWritesItsUninstallEntry) {
    RunResult r = InstallSilently(dir_);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);

    const std::wstring uninstaller = Quoted(InDir(L"uninstall.exe"));
    struct {
        const wchar_t* name;
        std::wstring expected;
    } values[] = {
        {L"DisplayName", L"Vistrel Plugin"},
        {L"DisplayVersion", Widen(DRAVLIN_VERSION)},
        {L"InstallLocation", dir_},
        {L"UninstallString", uninstaller},
        {L"QuietUninstallString", uninstaller + L" /S"},
    };
    for (const auto& v : values)
        EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, v.name).value_or(L"<missing>"), v.expected)
            << "value " << Narrow(v.name);
}

int CountUninstallEntriesNamedVistrelPlugin() {
    int n = 0;
    for (const std::wstring& sub : SubkeyNames(HKEY_LOCAL_MACHINE, kUninstallRoot))
        if (ReadString(HKEY_LOCAL_MACHINE, kUninstallRoot + L"\\" + sub, L"DisplayName") == L"Vistrel Plugin") ++n;
    return n;
}

// Every class whose server is a DravlinPlugin.dll, wherever it lies.
std::vector<std::wstring> ClassesServedByDravlinPlugin() {
    std::vector<std::wstring> found;
    for (const std::wstring& sub : SubkeyNames(HKEY_CLASSES_ROOT, kClassesClsid)) {
        std::optional<std::wstring> server =
            ReadString(HKEY_CLASSES_ROOT, kClassesClsid + L"\\" + sub + L"\\InprocServer32", nullptr);
        if (server && Lower(*server).size() >= 17 &&
            Lower(*server).compare(Lower(*server).size() - 17, 17, L"dravlinplugin.dll") == 0)
            found.push_back(sub + L" -> " + *server);
    }
    return found;
}

TEST_F(InstallerTest, SecondInstallOverTheFirstLeavesOneSetOfKeys) {
    RunResult first = InstallSilently(dir_);
    ASSERT_TRUE(first.finished && first.exitCode == 0) << Describe(first);
    RunResult second = InstallSilently(dir_);
    ASSERT_TRUE(second.finished && second.exitCode == 0) << Describe(second);

    EXPECT_EQ(CountUninstallEntriesNamedVistrelPlugin(), 1);
    std::vector<std::wstring> classes = ClassesServedByDravlinPlugin();
    ASSERT_EQ(classes.size(), 1u) << "classes served by DravlinPlugin.dll: " << classes.size();
    EXPECT_EQ(Lower(classes[0]), Lower(kClsid + L" -> " + InDir(L"DravlinPlugin.dll")));
    EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, kUIPluginEntry),
              (std::vector<std::wstring>{L"Capabilities", L"Description", L"FriendlyName"}));
    for (const wchar_t* f : kInstalledFiles) EXPECT_TRUE(FileExists(InDir(f))) << "missing " << Narrow(InDir(f));
}

TEST_F(InstallerTest, SecondInstallWithoutAFolderGoesWhereTheFirstOneWent) {
    RunResult first = InstallSilently(dir_);
    ASSERT_TRUE(first.finished && first.exitCode == 0) << Describe(first);
    RunResult second = InstallSilentlyToDefault();
    ASSERT_TRUE(second.finished && second.exitCode == 0) << Describe(second);

    EXPECT_FALSE(FileExists(DefaultInstallDir())) << "the second install made a second copy in "
                                                  << Narrow(DefaultInstallDir());
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"InstallLocation").value_or(L"<missing>"), dir_);
    EXPECT_EQ(Lower(ReadString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", nullptr).value_or(L"<missing>")),
              Lower(InDir(L"DravlinPlugin.dll")));
}

TEST_F(InstallerTest, SecondInstallIntoAnotherFolderMovesTheInstallation) {
    RunResult first = InstallSilently(dir_);
    ASSERT_TRUE(first.finished && first.exitCode == 0) << Describe(first);
    const std::wstring other = OtherTestInstallDir();
    RunResult second = InstallSilently(other);
    ASSERT_TRUE(second.finished && second.exitCode == 0) << Describe(second);

    for (const wchar_t* f : kInstalledFiles) {
        EXPECT_FALSE(FileExists(InDir(f))) << "left in the first folder: " << Narrow(InDir(f));
        EXPECT_TRUE(FileExists(other + L"\\" + f)) << "missing " << Narrow(other + L"\\" + f);
    }
    EXPECT_FALSE(FileExists(dir_)) << "first folder left behind: " << Narrow(dir_);
    EXPECT_EQ(CountUninstallEntriesNamedVistrelPlugin(), 1);
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"InstallLocation").value_or(L"<missing>"), other);
    std::vector<std::wstring> classes = ClassesServedByDravlinPlugin();
    ASSERT_EQ(classes.size(), 1u) << "classes served by DravlinPlugin.dll: " << classes.size();
    EXPECT_EQ(Lower(classes[0]), Lower(kClsid + L" -> " + other + L"\\DravlinPlugin.dll"));
}

class CompanionKeySeed {
public:
    CompanionKeySeed() {
        hadParent_ = KeyExists(HKEY_LOCAL_MACHINE, kCompanionParent);
        hadKey_ = KeyExists(HKEY_LOCAL_MACHINE, kCompanionKey);
        WriteString(HKEY_LOCAL_MACHINE, kCompanionKey, kCompanionMark.c_str(), L"kept");
        WriteString(HKEY_LOCAL_MACHINE, kCompanionVersionKey, L"AppPath", L"C:\\Vistrel");
    }
    ~CompanionKeySeed() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kCompanionVersionKey.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCompanionVersionKey.c_str());
        HKEY hkey;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCompanionKey.c_str(), 0, KEY_SET_VALUE, &hkey) == ERROR_SUCCESS) {
            RegDeleteValueW(hkey, kCompanionMark.c_str());
            RegCloseKey(hkey);
        }
        if (!hadKey_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCompanionKey.c_str());
        if (!hadParent_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCompanionParent.c_str());
    }
    static void ExpectIntact() {
        EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kCompanionKey, kCompanionMark.c_str()).value_or(L"<missing>"), L"kept")
            << "the companion application's key HKLM\\" << Narrow(kCompanionKey) << " was touched";
        EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kCompanionVersionKey, L"AppPath").value_or(L"<missing>"),
                  L"C:\\Vistrel");
    }

private:
    bool hadParent_ = false, hadKey_ = false;
};

// A key named in `except` belongs to the test, not to setup, and is looked at by the caller.
void ExpectNothingInstalledIn(const std::wstring& dir, const std::wstring& except = L"") {
    for (const wchar_t* f : kInstalledFiles)
        EXPECT_FALSE(FileExists(dir + L"\\" + f)) << "left behind: " << Narrow(dir + L"\\" + f);
    EXPECT_FALSE(FileExists(dir)) << "folder left behind: " << Narrow(dir);
    struct {
        HKEY root;
        const char* rootName;
        std::wstring path;
    } keys[] = {{HKEY_CLASSES_ROOT, "HKCR", kClassKey},
                {HKEY_LOCAL_MACHINE, "HKLM", kUIPluginEntry},
                {HKEY_LOCAL_MACHINE, "HKLM", kUninstallEntry}};
    for (const auto& k : keys) {
        if (k.path == except) continue;
        EXPECT_FALSE(KeyExists(k.root, k.path)) << "left behind: " << k.rootName << "\\" << Narrow(k.path);
    }
}

TEST_F(InstallerTest, SilentUninstallRemovesWhatSetupAddedAndNothingElse) {
    CompanionKeySeed companion;
    RunResult install = InstallSilently(dir_);
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);

    RunResult r = UninstallByQuietCommand();
    ASSERT_TRUE(r.started) << "no QuietUninstallString to run";
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 0u) << Describe(r);

    ExpectNothingInstalledIn(dir_);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kClassesClsid)) << "HKCR\\CLSID was removed";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUIPlugins)) << "HKLM\\" << Narrow(kUIPlugins) << " was removed";
    CompanionKeySeed::ExpectIntact();
    EXPECT_GE(r.notices, 1) << "no WMPlayer_PluginAddRemove broadcast reached a top-level window during uninstall";
}

TEST_F(InstallerTest, SilentUninstallAfterTheDllWasDeletedStillRemovesItsKeys) {
    RunResult install = InstallSilently(dir_);
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);
    ASSERT_TRUE(DeleteFileW(InDir(L"DravlinPlugin.dll").c_str()));

    RunResult r = UninstallByQuietCommand();
    ASSERT_TRUE(r.finished) << Describe(r);
    ExpectNothingInstalledIn(dir_);
}

// A player that has the plug-in loaded keeps the file open; a second setup then cannot replace it and
// must say so instead of reporting success with the old DLL in place.
TEST_F(InstallerTest, SecondInstallWhileTheDllIsInUseFailsAndKeepsTheFirstInstallation) {
    RunResult first = InstallSilently(dir_);
    ASSERT_TRUE(first.finished && first.exitCode == 0) << Describe(first);
    HANDLE hInUse = CreateFileW(InDir(L"DravlinPlugin.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hInUse, INVALID_HANDLE_VALUE);

    RunResult second = InstallSilently(dir_);
    CloseHandle(hInUse);
    ASSERT_TRUE(second.finished) << Describe(second);
    EXPECT_EQ(second.exitCode, 2u) << Describe(second);
    EXPECT_NE(second.err.find("could not write its files"), std::string::npos) << Describe(second);

    for (const wchar_t* f : kInstalledFiles) EXPECT_TRUE(FileExists(InDir(f))) << "missing " << Narrow(InDir(f));
    EXPECT_EQ(Lower(ReadString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", nullptr).value_or(L"<missing>")),
              Lower(InDir(L"DravlinPlugin.dll")));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUIPluginEntry));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"DisplayName").value_or(L"<missing>"),
              L"Vistrel Plugin");
}

// The uninstaller run in place (_?=) so that its exit code is the real one.
TEST_F(InstallerTest, SilentUninstallThatCannotUnregisterFailsAndKeepsTheFiles) {
    RunResult install = InstallSilently(dir_);
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);
    ASSERT_TRUE(EditDacl(HKEY_LOCAL_MACHINE, kUIPlugins, true));
    ASSERT_TRUE(IsLockedAgainstWriting(HKEY_LOCAL_MACHINE, kUIPlugins))
        << "the deny entry on " << Narrow(kUIPlugins) << " does not hold";

    RunResult r = RunToEnd(Quoted(InDir(L"uninstall.exe")) + L" /S _?=" + dir_);
    EditDacl(HKEY_LOCAL_MACHINE, kUIPlugins, false);
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 2u) << Describe(r);
    EXPECT_NE(r.err.find("could not unregister"), std::string::npos) << Describe(r);
    for (const wchar_t* f : kInstalledFiles) EXPECT_TRUE(FileExists(InDir(f))) << "deleted: " << Narrow(InDir(f));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"DisplayName").value_or(L"<missing>"),
              L"Vistrel Plugin")
        << "the uninstall entry went away although the plug-in is still registered";
}

// Setup without the right to write one of the machine keys: it must say so and fail, and leave
// no half installation behind.
class InstallerLockedKeyTest : public InstallerTest, public ::testing::WithParamInterface<LockedKey> {};

TEST_P(InstallerLockedKeyTest, SilentInstallFailsWithAMessageAndLeavesNothing) {
    const LockedKey& key = GetParam();
    HKEY hkey;
    ASSERT_EQ(RegCreateKeyExW(key.root, key.path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &hkey, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(hkey);
    const std::vector<std::wstring> valuesBefore = ValueNames(key.root, key.path);
    ASSERT_TRUE(EditDacl(key.root, key.path, true)) << "cannot change the DACL of " << Narrow(key.path);
    ASSERT_TRUE(IsLockedAgainstWriting(key.root, key.path))
        << "the deny entry on " << Narrow(key.path) << " does not hold";

    RunResult r = InstallSilently(dir_);
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 2u) << Describe(r);
    EXPECT_NE(r.err.find(key.message), std::string::npos)
        << "expected \"" << key.message << "\" on standard error: " << Describe(r);

    ExpectNothingInstalledIn(dir_, key.path);
    // Taking its own entry away again is fine; writing into a locked key is not.
    if (KeyExists(key.root, key.path)) {
        ASSERT_TRUE(EditDacl(key.root, key.path, false));
        EXPECT_EQ(ValueNames(key.root, key.path), valuesBefore)
            << "setup wrote values into the locked key " << Narrow(key.path);
    }
}

INSTANTIATE_TEST_SUITE_P(MachineKeys, InstallerLockedKeyTest, ::testing::ValuesIn(kLockableKeys),
                         [](const ::testing::TestParamInfo<LockedKey>& info) { return std::string(info.param.name); });

}  // namespace
