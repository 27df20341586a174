// The setup program on 64-bit Windows: run silently in a 64-bit prefix by this 32-bit program, the
// bitness of the setup program itself. The x64 tree registers these tests and tells them where its
// own files are: DRAVLIN_X64_DIST_DIR (the built x64 deliverables) and DRAVLIN_X64_PROBE_EXE (the
// class probe built for x64).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "InstallerKit.h"
#include "WinePath.h"
#include "win32/SentrikLoader.h"

namespace {

const std::wstring kInstalled32 = L"DravlinPlugin.dll, Sentrik.dll, uninstall.exe";
const std::wstring kInstalled64 = L"DravlinPlugin.dll, Sentrik.dll, SentrikPartner.exe";
const WORD kMachineX86 = 0x014c;
const WORD kMachineX64 = 0x8664;

std::wstring FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? WinePath(value) : L"";
}

std::wstring X64DistFile(const wchar_t* name) { return FromEnvironment("DRAVLIN_X64_DIST_DIR") + L"\\" + name; }
std::wstring Probe64Exe() { return FromEnvironment("DRAVLIN_X64_PROBE_EXE"); }
// The test build of the setup, which alone obeys /TESTMACHINE=; the x64 tree puts it beside its probe.
std::wstring TestSetupExe()
{
    const std::wstring probe = Probe64Exe();
    return probe.substr(0, probe.find_last_of(L"\\/") + 1) + L"DravlinPlugin-" + Wide(DRAVLIN_VERSION) + L"-test-setup.exe";
}

std::wstring TestX64Dir() { return ProgramFiles64Dir() + L"\\Vistrel Plugin (installer tests)"; }
std::wstring DefaultX64Dir() { return ProgramFiles64Dir() + L"\\Vistrel Plugin"; }
std::wstring OutsideX64Dir() { return OutsideTestInstallDir() + L"\\x64"; }
std::wstring PartnerTestX64Dir() { return ProgramFiles64Dir() + L"\\Vistrel Plugin (installer tests, partner)"; }

// The machine field of a PE image's file header; 0 when the file is not one.
WORD Machine(const std::vector<char>& image)
{
    if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z') return 0;
    DWORD peOffset = *reinterpret_cast<const DWORD*>(&image[0x3c]);
    if (peOffset + 6 > image.size() || std::string(&image[peOffset], 4) != std::string("PE\0\0", 4)) return 0;
    return *reinterpret_cast<const WORD*>(&image[peOffset + 4]);
}

std::string Hex(WORD w)
{
    char sz[8];
    wsprintfA(sz, "0x%04x", w);
    return sz;
}

const REGSAM kViews[] = {KEY_WOW64_32KEY, KEY_WOW64_64KEY};
const char* ViewName(REGSAM view) { return view == KEY_WOW64_64KEY ? "64-bit view" : "32-bit view"; }

std::optional<std::wstring> ServerIn(REGSAM view)
{
    return ReadString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", nullptr, view);
}

// Nothing of the plug-in in either view and no uninstall entry; the lists that held it are still there.
void ExpectNoKeysLeft()
{
    for (REGSAM view : kViews) {
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey, view))
            << "left behind in the " << ViewName(view) << ": HKCR\\" << Utf8(kClassKey);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUIPluginEntry, view))
            << "left behind in the " << ViewName(view) << ": HKLM\\" << Utf8(kUIPluginEntry);
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUIPlugins, view))
            << "removed from the " << ViewName(view) << ": HKLM\\" << Utf8(kUIPlugins);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry, view))
            << "left behind in the " << ViewName(view) << ": HKLM\\" << Utf8(kUninstallEntry);
    }
}

void ExpectFolderGone(const std::wstring& dir)
{
    EXPECT_FALSE(FileExists(dir)) << "folder left behind: " << Utf8(dir) << " holding ["
                                  << Utf8(Joined(FolderEntries(dir))) << "]";
}

class Installer64Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IsWow64()) << "these tests need a 64-bit prefix, and IsWow64Process says this is not one";
        ASSERT_FALSE(ProgramFiles64Dir().empty()) << "no ProgramW6432 in the environment";
        ASSERT_FALSE(Probe64Exe().empty()) << "DRAVLIN_X64_PROBE_EXE is not set";
        ASSERT_TRUE(FileExists(X64DistFile(kPartnerExe))) << "no x64 build at " << Utf8(X64DistFile(kPartnerExe));
        ASSERT_TRUE(FileExists(SetupExe())) << "no setup program at " << Utf8(SetupExe());
        ForceRemoveEverything();
        for (REGSAM view : kViews)
            ASSERT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey, view))
                << "could not clear the class key in the " << ViewName(view) << " before the test";
        ASSERT_FALSE(FileExists(TestInstallDir())) << "could not clear " << Utf8(TestInstallDir());
        ASSERT_FALSE(FileExists(TestX64Dir())) << "could not clear " << Utf8(TestX64Dir());
    }
    void TearDown() override { ForceRemoveEverything(); }
};

// --- Where the files go -----------------------------------------------------------------------------

struct FolderCase
{
    const char* name;
    std::wstring (*dirGiven)(); // the /D= folder; null for setup's default
    std::wstring (*dir32)();
    std::wstring (*dir64)();
    const wchar_t* entries32; // what the 32-bit folder holds, sorted
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

const FolderCase kFolderCases[] = {
    {"FolderInThe32BitProgramFolder", TestInstallDir, TestInstallDir, TestX64Dir,
     L"DravlinPlugin.dll, Sentrik.dll, uninstall.exe"},
    {"DefaultFolder", nullptr, DefaultInstallDir, DefaultX64Dir, L"DravlinPlugin.dll, Sentrik.dll, uninstall.exe"},
    // Outside the program folders there is no 64-bit twin of the folder; the partner is looked for in x64\.
    {"FolderOutsideTheProgramFolders", OutsideTestInstallDir, OutsideTestInstallDir, OutsideX64Dir,
     L"DravlinPlugin.dll, Sentrik.dll, uninstall.exe, x64"},
};

class Installer64FolderTest : public Installer64Test, public ::testing::WithParamInterface<FolderCase>
{
protected:
    RunResult Install() const
    {
        const FolderCase& c = GetParam();
        return c.dirGiven ? InstallSilently(c.dirGiven()) : InstallSilentlyToDefault();
    }
};

TEST_P(Installer64FolderTest, SilentInstallPutsEachBitnessIntoItsOwnFolder)
{
    const FolderCase& c = GetParam();
    const std::wstring dir32 = c.dir32(), dir64 = c.dir64();
    RunResult r = Install();
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);

    EXPECT_EQ(Utf8(Joined(FolderEntries(dir32))), Utf8(c.entries32)) << "the 32-bit folder " << Utf8(dir32);
    EXPECT_EQ(Utf8(Joined(FolderEntries(dir64))), Utf8(kInstalled64)) << "the x64 folder " << Utf8(dir64);

    struct
    {
        std::wstring built, installed;
        WORD machine;
    } copies[] = {
        {BuiltPluginDll(), dir32 + L"\\DravlinPlugin.dll", kMachineX86},
        {BuiltSentrikDll(), dir32 + L"\\Sentrik.dll", kMachineX86},
        {X64DistFile(L"DravlinPlugin.dll"), dir64 + L"\\DravlinPlugin.dll", kMachineX64},
        {X64DistFile(L"Sentrik.dll"), dir64 + L"\\Sentrik.dll", kMachineX64},
        {X64DistFile(kPartnerExe), dir64 + L"\\" + kPartnerExe, kMachineX64},
    };
    for (const auto& copy : copies) {
        std::vector<char> built = ReadFileBytes(copy.built), installed = ReadFileBytes(copy.installed);
        ASSERT_FALSE(built.empty()) << "cannot read " << Utf8(copy.built);
        EXPECT_EQ(Hex(Machine(installed)), Hex(copy.machine)) << "machine of " << Utf8(copy.installed);
        EXPECT_TRUE(built == installed) << Utf8(copy.installed) << " (" << installed.size()
                                        << " bytes) is not the built " << Utf8(copy.built) << " ("
                                        << built.size() << " bytes)";
    }

    EXPECT_EQ(Lower(ServerIn(KEY_WOW64_32KEY).value_or(L"<missing>")), Lower(dir32 + L"\\DravlinPlugin.dll"))
        << "the server of the class in the 32-bit view";
    EXPECT_EQ(Lower(ServerIn(KEY_WOW64_64KEY).value_or(L"<missing>")), Lower(dir64 + L"\\DravlinPlugin.dll"))
        << "the server of the class in the 64-bit view";
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"InstallLocation", KEY_WOW64_32KEY).value_or(L"<missing>"),
              dir32);
}

TEST_P(Installer64FolderTest, SilentUninstallRemovesBothFoldersAndBothRegistrations)
{
    const FolderCase& c = GetParam();
    RunResult install = Install();
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);
    ASSERT_TRUE(FileExists(c.dir64() + L"\\DravlinPlugin.dll")) << "nothing installed into " << Utf8(c.dir64());

    RunResult r = UninstallByQuietCommand();
    ASSERT_TRUE(r.started) << "no QuietUninstallString to run";
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 0u) << Describe(r);

    ExpectFolderGone(c.dir64());
    ExpectFolderGone(c.dir32());
    ExpectNoKeysLeft();
    // Each plug-in's own unregistration tells running players of its bitness.
    EXPECT_GE(r.notices, 2) << "WMPlayer_PluginAddRemove broadcasts seen during uninstall";
}

INSTANTIATE_TEST_SUITE_P(Folders, Installer64FolderTest, ::testing::ValuesIn(kFolderCases),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// --- Each plug-in in its own registry view ---------------------------------------------------------

TEST_F(Installer64Test, SilentInstallRegistersEachPluginInItsOwnView)
{
    RunResult r = InstallSilently(TestInstallDir());
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    EXPECT_GE(r.notices, 2) << "WMPlayer_PluginAddRemove broadcasts seen during setup: one per plug-in expected";

    struct
    {
        REGSAM view;
        std::wstring dir, probe;
    } registrations[] = {
        {KEY_WOW64_32KEY, TestInstallDir(), ProbeExe()},
        {KEY_WOW64_64KEY, TestX64Dir(), Probe64Exe()},
    };
    for (const auto& reg : registrations) {
        SCOPED_TRACE(ViewName(reg.view));
        const std::wstring server = reg.dir + L"\\DravlinPlugin.dll";
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kClassKey, nullptr, reg.view).value_or(L"<missing>"),
                  L"DravlinPlugin Class");
        EXPECT_EQ(Lower(ServerIn(reg.view).value_or(L"<missing>")), Lower(server));
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", L"ThreadingModel", reg.view)
                      .value_or(L"<missing>"),
                  L"Apartment");
        EXPECT_EQ(Utf8(Joined(ValueNames(HKEY_LOCAL_MACHINE, kUIPluginEntry, reg.view))),
                  "Capabilities, Description, FriendlyName");
        EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kUIPluginEntry, L"Capabilities", reg.view).value_or(0), 0x40000004u)
            << "Capabilities must be the REG_DWORD 0x40000004";

        // A player of this bitness creates the class through this view's InprocServer32 only.
        RunResult probe = RunToEnd(Quoted(reg.probe));
        ASSERT_TRUE(probe.started) << "cannot start " << Utf8(reg.probe);
        EXPECT_NE(probe.out.find("create 0x00000000"), std::string::npos) << "CoCreateInstance failed: " << probe.out;
        EXPECT_NE(Lower(Wide(probe.out)).find(L"module " + Lower(server)), std::wstring::npos)
            << "the class was not loaded from " << Utf8(server) << ": " << probe.out;
        EXPECT_EQ(probe.exitCode, 0u) << probe.out;
    }
}

TEST_F(Installer64Test, SilentInstallWritesItsUninstallEntryInThe32BitViewOnly)
{
    RunResult r = InstallSilently(TestInstallDir());
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);

    const std::wstring uninstaller = Quoted(TestInstallDir() + L"\\uninstall.exe");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"QuietUninstallString", KEY_WOW64_32KEY)
                  .value_or(L"<missing>"),
              uninstaller + L" /S");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry, KEY_WOW64_64KEY))
        << "a second uninstall entry in the 64-bit view";
}

// --- A second setup --------------------------------------------------------------------------------

TEST_F(Installer64Test, SecondInstallIntoAnotherFolderMovesBothFolders)
{
    RunResult first = InstallSilently(TestInstallDir());
    ASSERT_TRUE(first.finished && first.exitCode == 0) << Describe(first);
    const std::wstring other32 = OtherTestInstallDir();
    const std::wstring other64 = ProgramFiles64Dir() + L"\\Vistrel Plugin (installer tests, moved)";
    RunResult second = InstallSilently(other32);
    ASSERT_TRUE(second.finished && second.exitCode == 0) << Describe(second);

    ExpectFolderGone(TestInstallDir());
    ExpectFolderGone(TestX64Dir());
    EXPECT_EQ(Utf8(Joined(FolderEntries(other32))), Utf8(kInstalled32)) << "the 32-bit folder " << Utf8(other32);
    EXPECT_EQ(Utf8(Joined(FolderEntries(other64))), Utf8(kInstalled64)) << "the x64 folder " << Utf8(other64);
    EXPECT_EQ(Lower(ServerIn(KEY_WOW64_32KEY).value_or(L"<missing>")), Lower(other32 + L"\\DravlinPlugin.dll"));
    EXPECT_EQ(Lower(ServerIn(KEY_WOW64_64KEY).value_or(L"<missing>")), Lower(other64 + L"\\DravlinPlugin.dll"));
}

// A 64-bit player with the plug-in loaded, or a running partner, keeps an x64 file open: a second
// setup into the same folders cannot replace it, says so, and leaves the first installation working.
class Installer64InUseTest : public Installer64Test, public ::testing::WithParamInterface<const wchar_t*>
{};

TEST_P(Installer64InUseTest, SecondInstallFailsAndKeepsTheFirstInstallation)
{
    RunResult first = InstallSilently(TestInstallDir());
    ASSERT_TRUE(first.finished && first.exitCode == 0) << Describe(first);
    const std::wstring inUse = TestX64Dir() + L"\\" + GetParam();
    CFile file(CreateFileW(inUse.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file) << "cannot open " << Utf8(inUse);

    RunResult second = InstallSilently(TestInstallDir());
    file.Reset();
    ASSERT_TRUE(second.finished) << Describe(second);
    EXPECT_EQ(second.exitCode, 2u) << Describe(second);
    EXPECT_NE(second.err.find("could not write its files"), std::string::npos) << Describe(second);

    EXPECT_EQ(Utf8(Joined(FolderEntries(TestInstallDir()))), Utf8(kInstalled32));
    EXPECT_EQ(Utf8(Joined(FolderEntries(TestX64Dir()))), Utf8(kInstalled64));
    EXPECT_EQ(Lower(ServerIn(KEY_WOW64_32KEY).value_or(L"<missing>")), Lower(TestInstallDir() + L"\\DravlinPlugin.dll"));
    EXPECT_EQ(Lower(ServerIn(KEY_WOW64_64KEY).value_or(L"<missing>")), Lower(TestX64Dir() + L"\\DravlinPlugin.dll"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry, KEY_WOW64_32KEY)) << "the uninstall entry is gone";
}

INSTANTIATE_TEST_SUITE_P(X64Files, Installer64InUseTest, ::testing::Values(L"DravlinPlugin.dll", kPartnerExe),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                             return info.index == 0 ? std::string("PluginDll") : std::string("Partner");
                         });

// --- Uninstalling on 64-bit Windows ----------------------------------------------------------------

// The x64 folder is the user's too: a file of the user's own keeps it, and only that file is left.
TEST_F(Installer64Test, SilentUninstallKeepsAFileTheUserPutIntoTheX64Folder)
{
    RunResult install = InstallSilently(TestInstallDir());
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);
    const std::wstring userFile = TestX64Dir() + L"\\my notes.txt";
    const std::string userText = "kept by the user\r\n";
    ASSERT_TRUE(WriteFileBytes(userFile, userText)) << "cannot write " << Utf8(userFile);

    RunResult r = UninstallByQuietCommand();
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 0u) << Describe(r);

    EXPECT_EQ(Utf8(Joined(FolderEntries(TestX64Dir()))), "my notes.txt") << "what is left in "
                                                                         << Utf8(TestX64Dir());
    const std::vector<char> kept = ReadFileBytes(userFile);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), userText) << Utf8(userFile) << " was changed";
    ExpectFolderGone(TestInstallDir());
    ExpectNoKeysLeft();
}

TEST_F(Installer64Test, SilentUninstallAfterTheX64DllWasDeletedStillRemovesItsKeys)
{
    RunResult install = InstallSilently(TestInstallDir());
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);
    ASSERT_TRUE(DeleteFileW((TestX64Dir() + L"\\DravlinPlugin.dll").c_str()));

    RunResult r = UninstallByQuietCommand();
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 0u) << Describe(r);
    ExpectFolderGone(TestX64Dir());
    ExpectFolderGone(TestInstallDir());
    ExpectNoKeysLeft();
}

COwnedWindow CreateListenerWindow()
{
    return COwnedWindow(CreateWindowExW(0, L"STATIC", L"installer test listener", WS_POPUP, 0, 0, 1, 1, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr));
}

// A host that uses the installed 32-bit Sentrik.dll: on 64-bit Windows its SetCBTHook starts the
// installed partner, which then runs until the host clears the hook or ends.
class InstalledSentrikHost
{
public:
    explicit InstalledSentrikHost(const std::wstring& dll)
    {
        if (sentrik_.Load(dll) && listener_) hooked_ = sentrik_.SetCBTHook(listener_.Get()) != nullptr;
    }
    ~InstalledSentrikHost()
    {
        if (hooked_) sentrik_.ClearCBTHook();
    }
    InstalledSentrikHost(const InstalledSentrikHost&) = delete;
    InstalledSentrikHost& operator=(const InstalledSentrikHost&) = delete;

    bool loaded() const { return static_cast<bool>(sentrik_); }
    bool hooked() const { return hooked_; }

private:
    CSentrikModule sentrik_;
    COwnedWindow listener_ = CreateListenerWindow();
    bool hooked_ = false;
};

bool IsRunning(const CHandle& process) { return process && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT; }

std::vector<DWORD> WaitForProcessesOf(const std::wstring& exe, DWORD ms)
{
    DWORD start = GetTickCount();
    std::vector<DWORD> ids = ProcessesOf(exe);
    while (ids.empty() && GetTickCount() - start < ms) {
        Sleep(100);
        ids = ProcessesOf(exe);
    }
    return ids;
}

// The files that wait for the next start to be deleted, as MoveFileEx(MOVEFILE_DELAY_UNTIL_REBOOT)
// records them: pairs of "\??\<path>" and an empty target.
std::vector<std::wstring> PendingDeletions()
{
    std::vector<std::wstring> paths;
    CRegKey key = OpenKey(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager");
    if (!key) return paths;
    DWORD cb = 0, type = 0;
    std::vector<wchar_t> data;
    if (RegQueryValueExW(key.Get(), L"PendingFileRenameOperations", nullptr, &type, nullptr, &cb) == ERROR_SUCCESS && type == REG_MULTI_SZ) {
        data.resize(cb / sizeof(wchar_t) + 2, L'\0');
        RegQueryValueExW(key.Get(), L"PendingFileRenameOperations", nullptr, nullptr,
                         reinterpret_cast<BYTE*>(data.data()), &cb);
    }
    // Pairs of strings; an empty second one makes the pair a deletion.
    size_t pos = 0;
    auto next = [&data, &pos]() {
        std::wstring str;
        while (pos < data.size() && data[pos]) str += data[pos++];
        ++pos;
        return str;
    };
    while (pos < data.size()) {
        std::wstring source = next();
        if (source.empty()) break;
        if (!next().empty()) continue;
        if (source.rfind(L"\\??\\", 0) == 0) source.erase(0, 4);
        paths.push_back(Lower(source));
    }
    return paths;
}

// A file of the installation that another process still has loaded cannot go now: it has to be
// left for deletion at the next start, and nothing else may stay.
void ExpectOnlyInUseFilesLeftFor(const std::wstring& dir, const std::vector<std::wstring>& mayBeInUse)
{
    const std::vector<std::wstring> pending = PendingDeletions();
    for (const std::wstring& name : FolderEntries(dir)) {
        const std::wstring path = dir + L"\\" + name;
        const bool allowed = std::find(mayBeInUse.begin(), mayBeInUse.end(), name) != mayBeInUse.end();
        const bool marked = std::find(pending.begin(), pending.end(), Lower(path)) != pending.end();
        EXPECT_TRUE(allowed && marked) << "left behind: " << Utf8(path)
                                       << (allowed ? " (not marked for deletion at the next start)" : "");
    }
}

TEST_F(Installer64Test, SilentUninstallEndsARunningPartnerAndRemovesIt)
{
    // A folder of its own: under Wine a hook library that reached another process stays loaded there
    // until that process ends, so what this test leaves for the next start must not be in the way.
    const std::wstring dir32 = PartnerTestInstallDir(), dir64 = PartnerTestX64Dir();
    RunResult install = InstallSilently(dir32);
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);
    const std::wstring partner = dir64 + L"\\" + kPartnerExe;

    std::optional<RunResult> r;
    {
        InstalledSentrikHost host(dir32 + L"\\Sentrik.dll");
        ASSERT_TRUE(host.loaded()) << "cannot load the installed 32-bit Sentrik.dll";
        ASSERT_TRUE(host.hooked()) << "SetCBTHook of the installed 32-bit Sentrik.dll failed";
        std::vector<DWORD> ids = WaitForProcessesOf(partner, 10000);
        ASSERT_EQ(ids.size(), 1u) << "processes of " << Utf8(partner)
                                  << " after SetCBTHook of the installed 32-bit Sentrik.dll";
        CHandle running(OpenProcess(SYNCHRONIZE, FALSE, ids[0]));
        ASSERT_TRUE(IsRunning(running)) << "cannot watch the partner, process " << ids[0];

        r = UninstallByQuietCommand();
        EXPECT_FALSE(IsRunning(running)) << "the partner (process " << ids[0] << ") still runs after the uninstall";
        EXPECT_FALSE(FileExists(partner)) << "left behind: " << Utf8(partner);
        EXPECT_FALSE(FileExists(dir64 + L"\\DravlinPlugin.dll")) << "left behind: " << Utf8(dir64);
        // The host has the 32-bit Sentrik.dll loaded, and the partner's hook may have brought the x64
        // one into other 64-bit processes.
        ExpectOnlyInUseFilesLeftFor(dir32, {L"Sentrik.dll"});
        ExpectOnlyInUseFilesLeftFor(dir64, {L"Sentrik.dll"});
    }
    ASSERT_TRUE(r->finished) << Describe(*r);
    EXPECT_EQ(r->exitCode, 0u) << Describe(*r);
    ExpectNoKeysLeft();
    EXPECT_TRUE(ProcessesOf(partner).empty()) << "a partner from " << Utf8(partner) << " runs again";
}

// A new 64-bit program that shows and activates a window: whether it had the installed x64
// Sentrik.dll loaded then (a global hook of it brought it there).
bool NewProgramLoads(const std::wstring& dll, std::string* out)
{
    RunResult probe = RunToEnd(Quoted(Probe64Exe()) + L" --window");
    *out = probe.out;
    return Lower(Wide(probe.out)).find(L"loaded " + Lower(dll)) != std::wstring::npos;
}

// The uninstaller ends the partner of a host that still listens: it leaves no hook behind, so a new
// 64-bit program loads nothing of the installation (that no notice follows is the partner tests').
TEST_F(Installer64Test, SilentUninstallWhileAHostListensLeavesNoHookBehind)
{
    // Folders of this process's own: the x64 Sentrik.dll of an earlier run may still be loaded in
    // the prefix's 64-bit programs, and its folder cannot take a new copy.
    const std::wstring name = L"\\Vistrel Plugin (installer tests, listening host " + std::to_wstring(GetCurrentProcessId()) + L")";
    const std::wstring dir32 = ProgramFilesDir() + name, dir64 = ProgramFiles64Dir() + name;
    RunResult install = InstallSilently(dir32);
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);
    const std::wstring partner = dir64 + L"\\" + kPartnerExe, dll64 = dir64 + L"\\Sentrik.dll";

    InstalledSentrikHost host(dir32 + L"\\Sentrik.dll");
    ASSERT_TRUE(host.hooked()) << "SetCBTHook of the installed 32-bit Sentrik.dll failed";
    ASSERT_EQ(WaitForProcessesOf(partner, 10000).size(), 1u) << "the installed partner did not start";
    // The partner sets its hook some 100 ms after it started.
    std::string out;
    bool loadedBefore = false;
    for (int i = 0; i < 5 && !loadedBefore; ++i) loadedBefore = NewProgramLoads(dll64, &out);
    ASSERT_TRUE(loadedBefore) << "the partner's hook never brought " << Utf8(dll64) << " into a new program: " << out;

    RunResult r = UninstallByQuietCommand();
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    EXPECT_TRUE(ProcessesOf(partner).empty()) << "the partner still runs after the uninstall";
    const bool loadedAfter = NewProgramLoads(dll64, &out);
    std::printf("after the uninstall a new 64-bit program %s the x64 Sentrik.dll\n", loadedAfter ? "loaded" : "did not load");
    EXPECT_FALSE(loadedAfter) << "a new 64-bit program loaded " << Utf8(dll64) << " after the uninstall: " << out;
}

// A partner started from another folder (another installation, a build of its own) is not this
// installation's to end.
TEST_F(Installer64Test, SilentUninstallLeavesAPartnerFromAnotherFolderRunning)
{
    RunResult install = InstallSilently(TestInstallDir());
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);

    // A partner runs only for the host that started it: a host of a 32-bit Sentrik.dll outside the
    // installation, with the partner in its x64\ folder.
    const std::wstring otherDir = OtherPartnerTestDir(), otherX64 = otherDir + L"\\x64";
    CreateDirectoryW(otherDir.c_str(), nullptr);
    CreateDirectoryW(otherX64.c_str(), nullptr);
    struct Copy
    {
        std::wstring from, to;
    };
    const std::vector<Copy> copies = {
        {TestInstallDir() + L"\\Sentrik.dll", otherDir + L"\\Sentrik.dll"},
        {X64DistFile(kPartnerExe), otherX64 + L"\\" + kPartnerExe},
        {X64DistFile(L"Sentrik.dll"), otherX64 + L"\\Sentrik.dll"},
    };
    for (const Copy& copy : copies) {
        // A copy from an earlier run may still be loaded somewhere; the same bytes will do.
        CopyFileW(copy.from.c_str(), copy.to.c_str(), FALSE);
        ASSERT_TRUE(ReadFileBytes(copy.from) == ReadFileBytes(copy.to))
            << "cannot copy " << Utf8(copy.from) << " to " << Utf8(copy.to);
    }
    {
        InstalledSentrikHost host(otherDir + L"\\Sentrik.dll");
        ASSERT_TRUE(host.hooked()) << "SetCBTHook of " << Utf8(otherDir) << "\\Sentrik.dll failed";
        std::vector<DWORD> ids = WaitForProcessesOf(otherX64 + L"\\" + kPartnerExe, 10000);
        ASSERT_EQ(ids.size(), 1u) << "the partner copy in " << Utf8(otherX64) << " did not start";
        CHandle other(OpenProcess(SYNCHRONIZE, FALSE, ids[0]));
        Sleep(500);
        ASSERT_TRUE(IsRunning(other)) << "the partner copy ended by itself";

        RunResult r = UninstallByQuietCommand();
        ASSERT_TRUE(r.finished) << Describe(r);
        EXPECT_EQ(r.exitCode, 0u) << Describe(r);
        EXPECT_TRUE(IsRunning(other)) << "the uninstall ended the partner in " << Utf8(otherX64);
        ExpectFolderGone(TestX64Dir());
    }
}

// --- A 64-bit registration that cannot be written ---------------------------------------------------

// The x64 plug-in's keys cannot be written: setup says so, fails, and leaves nothing in either view or
// folder, the 32-bit registration it had made included.
struct LockedKey64
{
    const char* name;
    HKEY root;
    std::wstring path;
};

void PrintTo(const LockedKey64& key, std::ostream* os) { *os << key.name; }

const LockedKey64 kLockableKeys64[] = {
    {"UIPluginsList", HKEY_LOCAL_MACHINE, kUIPlugins},
    {"ClassesList", HKEY_CLASSES_ROOT, kClassesClsid},
};

class Installer64LockedKeyTest : public Installer64Test, public ::testing::WithParamInterface<LockedKey64>
{};

TEST_P(Installer64LockedKeyTest, SilentInstallFailsWithAMessageAndLeavesNothing)
{
    const LockedKey64& key = GetParam();
    // Both lists in both views, as a prefix where a player ran has them: the locked one must exist to
    // carry the deny entry, and afterwards both must still be there. A fresh prefix has no UIPlugins.
    for (REGSAM view : kViews) {
        for (const auto& list : kLockableKeys64) {
            LONG status = ERROR_SUCCESS;
            CreateKey(list.root, list.path, KEY_WRITE | view, &status);
            ASSERT_EQ(status, ERROR_SUCCESS) << "cannot make " << Utf8(list.path) << " in the " << ViewName(view);
        }
    }
    ASSERT_TRUE(EditDacl(key.root, key.path, true, KEY_WOW64_64KEY)) << "cannot change the DACL of " << Utf8(key.path);
    ASSERT_TRUE(IsLockedAgainstWriting(key.root, key.path, KEY_WOW64_64KEY))
        << "the deny entry on " << Utf8(key.path) << " in the 64-bit view does not hold";
    ASSERT_FALSE(IsLockedAgainstWriting(key.root, key.path, KEY_WOW64_32KEY))
        << "locking the 64-bit view also locked the 32-bit one";

    RunResult r = InstallSilently(TestInstallDir());
    EditDacl(key.root, key.path, false, KEY_WOW64_64KEY);
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 2u) << Describe(r);
    EXPECT_NE(r.err.find("could not register"), std::string::npos) << Describe(r);
    EXPECT_NE(Lower(Wide(r.err)).find(Lower(TestX64Dir())), std::wstring::npos)
        << "the message does not name the x64 folder: " << Describe(r);

    ExpectFolderGone(TestX64Dir());
    ExpectFolderGone(TestInstallDir());
    ExpectNoKeysLeft();
}

INSTANTIATE_TEST_SUITE_P(MachineKeys, Installer64LockedKeyTest, ::testing::ValuesIn(kLockableKeys64),
                         [](const ::testing::TestParamInfo<LockedKey64>& info) { return std::string(info.param.name); });

// --- ARM64 Windows, imitated by the test setup's switch ---------------------------------------------

// The switch makes the test build's setup and uninstaller take this x64 prefix for ARM64 Windows;
// everything after that decision runs as it would there. Windows 10 on ARM runs no x64 code, Windows 11 does; on
// neither does the system have a 64-bit regsvr32 that can load the x64 plug-in.
struct Arm64Case
{
    const char* name;
    const wchar_t* machine; // the switch's value
    bool x64Files;          // the x64 folder is installed
};

void PrintTo(const Arm64Case& c, std::ostream* os) { *os << c.name; }

const Arm64Case kArm64Cases[] = {
    {"Windows10OnArm", L"ARM64", false},
    {"Windows11OnArm", L"ARM64X64", true},
    {"GuestQueryFails", L"ARM64GUESTFAILS", false},
};

class InstallerArm64Test : public Installer64Test, public ::testing::WithParamInterface<Arm64Case>
{
protected:
    std::wstring Switch() const { return std::wstring(L" /TESTMACHINE=") + GetParam().machine; }
};

TEST_P(InstallerArm64Test, SilentInstallRegistersThe32BitPluginAndExitsZero)
{
    const Arm64Case& c = GetParam();
    RunResult r = RunToEnd(Quoted(TestSetupExe()) + L" /S" + Switch() + L" /D=" + TestInstallDir());
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 0u) << Describe(r);

    EXPECT_EQ(Utf8(Joined(FolderEntries(TestInstallDir()))), Utf8(kInstalled32)) << "the 32-bit folder";
    if (c.x64Files) {
        EXPECT_EQ(Utf8(Joined(FolderEntries(TestX64Dir()))), Utf8(kInstalled64)) << "the x64 folder";
        EXPECT_TRUE(ReadFileBytes(TestX64Dir() + L"\\" + kPartnerExe) == ReadFileBytes(X64DistFile(kPartnerExe)))
            << "the installed partner is not the built one";
    } else {
        ExpectFolderGone(TestX64Dir());
    }
    EXPECT_EQ(Lower(ServerIn(KEY_WOW64_32KEY).value_or(L"<missing>")), Lower(TestInstallDir() + L"\\DravlinPlugin.dll"))
        << "the server of the class in the 32-bit view";
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kUIPluginEntry, L"Capabilities", KEY_WOW64_32KEY).value_or(0), 0x40000004u)
        << "the 32-bit player's entry";
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey, KEY_WOW64_64KEY))
        << "the x64 plug-in registered in the 64-bit view, where only ARM64 programs look";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUIPluginEntry, KEY_WOW64_64KEY)) << "a 64-bit player entry";
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"InstallLocation", KEY_WOW64_32KEY).value_or(L"<missing>"),
              TestInstallDir());
}

TEST_P(InstallerArm64Test, SilentUninstallRemovesWhatTheInstallPutThere)
{
    RunResult install = RunToEnd(Quoted(TestSetupExe()) + L" /S" + Switch() + L" /D=" + TestInstallDir());
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);

    RunResult r = RunToEnd(Quoted(TestInstallDir() + L"\\uninstall.exe") + L" /S" + Switch());
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 0u) << Describe(r);
    ExpectFolderGone(TestX64Dir());
    ExpectFolderGone(TestInstallDir());
    // Only the 32-bit view ever held the plug-in here; the 64-bit one may have no player list at all.
    for (REGSAM view : kViews) {
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey, view)) << "left behind in the " << ViewName(view);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUIPluginEntry, view)) << "left behind in the " << ViewName(view);
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry, view)) << "left behind in the " << ViewName(view);
    }
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUIPlugins, KEY_WOW64_32KEY)) << "the 32-bit player's list removed";
}

// The 64-bit view belongs to ARM64 programs there: a registration made in it by someone else (an
// ARM64 build of the plug-in) stays through the uninstall, which never registered anything there.
TEST_P(InstallerArm64Test, SilentUninstallLeavesTheSixtyFourBitViewAsItWas)
{
    RunResult install = RunToEnd(Quoted(TestSetupExe()) + L" /S" + Switch() + L" /D=" + TestInstallDir());
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);
    const std::wstring other = ProgramFiles64Dir() + L"\\Vistrel Plugin (arm64)\\DravlinPlugin.dll";
    WriteString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", nullptr, other, KEY_WOW64_64KEY);

    RunResult r = RunToEnd(Quoted(TestInstallDir() + L"\\uninstall.exe") + L" /S" + Switch());
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 0u) << Describe(r);
    EXPECT_EQ(Utf8(ServerIn(KEY_WOW64_64KEY).value_or(L"<missing>")), Utf8(other))
        << "the uninstall changed the 64-bit view's registration";
    ExpectFolderGone(TestInstallDir());
}

INSTANTIATE_TEST_SUITE_P(Machines, InstallerArm64Test, ::testing::ValuesIn(kArm64Cases),
                         [](const ::testing::TestParamInfo<Arm64Case>& info) { return std::string(info.param.name); });

// The shipped setup has no test switch: on x64 it installs and removes both bitnesses whatever a
// command line says about the machine, and its uninstaller leaves no 64-bit keys behind.
TEST_P(InstallerArm64Test, TheShippedSetupIgnoresTheSwitch)
{
    RunResult install = RunToEnd(Quoted(SetupExe()) + L" /S" + Switch() + L" /D=" + TestInstallDir());
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);
    EXPECT_EQ(Utf8(Joined(FolderEntries(TestX64Dir()))), Utf8(kInstalled64)) << "the x64 folder";
    EXPECT_EQ(Lower(ServerIn(KEY_WOW64_64KEY).value_or(L"<missing>")), Lower(TestX64Dir() + L"\\DravlinPlugin.dll"))
        << "the server of the class in the 64-bit view";

    RunResult r = RunToEnd(Quoted(TestInstallDir() + L"\\uninstall.exe") + L" /S" + Switch());
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 0u) << Describe(r);
    ExpectFolderGone(TestX64Dir());
    ExpectFolderGone(TestInstallDir());
    ExpectNoKeysLeft();
}

} // namespace
