// Runs the real setup program silently in the test prefix and looks at what it leaves behind.
// Every test starts from and returns to a machine without the plug-in.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "InstallerKit.h"
#include "WinePath.h"
#include "win32/Holder.h"

namespace {

// Installs, reinstalls and uninstalls the plug-in with the real programs and compares files,
// registry keys, exit codes and messages with what is expected. The InstallerTest fixture clears
// the machine before and after each test, so tests may stop at any assertion and do not depend on
// their order. The tests share real folders and machine-wide keys, so they must not run side by
// side. Two parameterized fixtures repeat a test for each key that can be locked and for each kind
// of target folder.
const std::wstring kCompanionParent = L"Software\\Orbanek";
const std::wstring kCompanionKey = L"Software\\Orbanek\\Vistrel";
// A value name, not a key: it goes into kCompanionKey and can be taken out alone if that key was
// there before the test.
const std::wstring kCompanionMark = L"InstallerTestMark";
const std::wstring kCompanionVersionKey = kCompanionKey + L"\\installer-test";

// A key that setup has to write into, made to exist beforehand and locked against writing. Wine checks
// a key's DACL when that key itself is opened, not when a subkey is created below it, and it does not
// hold DELETE back; so setup's own entry is locked itself, and the plug-in's keys, which its script
// deletes before writing them, are reached through the locked lists that hold them.
struct LockedKey
{
    // Becomes part of the test's name, so it must be unique in the list and made of letters and
    // digits.
    const char* name;
    HKEY root;
    std::wstring path;
    const char* message; // what setup's message has to say
};

// Found by GoogleTest through the argument's type; without it a failure would show the parameter
// as raw bytes.
void PrintTo(const LockedKey& key, std::ostream* os) { *os << key.name; }

// ForceRemoveEverything lifts denials from exactly these three keys. A key added here must be
// added there too, or a test that stops early leaves it locked for the tests after it.
const LockedKey kLockableKeys[] = {
    {"UninstallEntry", HKEY_LOCAL_MACHINE, kUninstallEntry,
     "could not write the machine key HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DravlinPlugin"},
    {"UIPluginsList", HKEY_LOCAL_MACHINE, kUIPlugins, "could not register"},
    {"ClassesList", HKEY_CLASSES_ROOT, kClassesClsid, "could not register"},
};

class InstallerTest : public ::testing::Test
{
protected:
    // A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(FileExists(SetupExe())) << "no setup program at " << Utf8(SetupExe());
        ForceRemoveEverything();
        // ForceRemoveEverything reports no failures, so two samples of its work are checked here.
        // Leftovers from an earlier run could otherwise pass for the result of this one.
        ASSERT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey)) << "could not clear the class key before the test";
        ASSERT_FALSE(FileExists(TestInstallDir())) << "could not clear " << Utf8(TestInstallDir());
        dir_ = TestInstallDir();
    }
    // Runs after a failed assertion as well, and after the test's local objects are gone, so file
    // handles held by the body are closed by then.
    void TearDown() override { ForceRemoveEverything(); }

    std::wstring InDir(const wchar_t* file) const { return dir_ + L"\\" + file; }

    // Target folder of most tests; the size test takes its folder from the parameter instead.
    std::wstring dir_;
};

TEST_F(InstallerTest, SilentInstallPutsBothDllsAndTheUninstallerIntoTheFolder)
{
    RunResult r = InstallSilently(dir_);
    // finished has to be tested along with the exit code, because the exit code is also 0 when the
    // program did not start.
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    for (const wchar_t* f : kInstalledFiles) EXPECT_TRUE(FileExists(InDir(f))) << "missing " << Utf8(InDir(f));

    struct
    {
        std::wstring built, installed;
    } copies[] = {{BuiltPluginDll(), InDir(L"DravlinPlugin.dll")}, {BuiltSentrikDll(), InDir(L"Sentrik.dll")}};
    for (const auto& c : copies) {
        std::vector<char> built = ReadFileBytes(c.built), installed = ReadFileBytes(c.installed);
        // Two unreadable files would both come back empty and compare equal, so the built file
        // must have contents before the comparison means anything.
        ASSERT_FALSE(built.empty()) << "cannot read " << Utf8(c.built);
        // Compared as a bool so that a failure prints the two sizes instead of the bytes.
        EXPECT_TRUE(built == installed) << Utf8(c.installed) << " (" << installed.size()
                                        << " bytes) is not the built " << Utf8(c.built) << " (" << built.size()
                                        << " bytes)";
    }
    EXPECT_FALSE(FileExists(DefaultInstallDir())) << "an install into " << Utf8(dir_) << " also created "
                                                  << Utf8(DefaultInstallDir());
}

// The setup packs copies that carry the commit's time, and puts them down with it: the same commit
// installs the same files, whenever it was built.
TEST_F(InstallerTest, SilentInstallPutsTheFilesDownWithTheCommitTime)
{
    std::vector<char> epoch = ReadFileBytes(WinePath(DRAVLIN_SETUP_EPOCH_FILE));
    ASSERT_FALSE(epoch.empty()) << "cannot read " << DRAVLIN_SETUP_EPOCH_FILE;
    // The file need not hold a number. Text that does not begin with a digit means there is no
    // time to compare with, and the test is skipped.
    if (epoch[0] < '0' || epoch[0] > '9')
        GTEST_SKIP() << "a build without a commit time";
    // The bytes have no terminating null, so they go through a string first; atoll then stops at
    // the first character that is not a digit, such as a line end.
    const long long llEpoch = std::atoll(std::string(epoch.begin(), epoch.end()).c_str());
    RunResult r = InstallSilently(dir_);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    for (const wchar_t* f : {L"DravlinPlugin.dll", L"Sentrik.dll"}) {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        ASSERT_TRUE(GetFileAttributesExW(InDir(f).c_str(), GetFileExInfoStandard, &data)) << Utf8(InDir(f));
        // The two 32-bit halves are put together before dividing. For example, 133444736000000000
        // / 10000000 = 13344473600 s, and less 11644473600 that is 1700000000 s since 1970.
        const ULONGLONG ullTime = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        // 100 ns steps since 1601, 11644473600 s before the Unix epoch; the setup keeps times to 2 s.
        const long long llSeconds = static_cast<long long>(ullTime / 10000000) - 11644473600ll;
        EXPECT_LE(std::llabs(llSeconds - llEpoch), 2) << Utf8(InDir(f)) << ": " << llSeconds << " s since 1970, the commit's " << llEpoch;
    }
}

// Only the 32-bit files go into this folder, on 32-bit and on 64-bit Windows alike: no x64 twins,
// no partner, no subfolder.
TEST_F(InstallerTest, SilentInstallPutsNothingElseIntoTheFolder)
{
    RunResult r = InstallSilently(dir_);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    // One comparison covers missing and surplus entries alike. The expected order is that of
    // FolderEntries, where the small u sorts after the capitals.
    EXPECT_EQ(Utf8(Joined(FolderEntries(dir_))), "DravlinPlugin.dll, Sentrik.dll, uninstall.exe")
        << "what setup put into " << Utf8(dir_);
}

TEST_F(InstallerTest, SilentInstallLetsThePluginRegisterItselfAtTheInstalledPath)
{
    RunResult r = InstallSilently(dir_);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);

    // A null name reads the key's default value, which holds the class name here and the server's
    // path below.
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, kClassKey, nullptr).value_or(L"<missing>"), L"DravlinPlugin Class");
    const std::wstring inproc = kClassKey + L"\\InprocServer32";
    // Paths are compared without case, as Windows does when it opens them.
    EXPECT_EQ(Lower(ReadString(HKEY_CLASSES_ROOT, inproc, nullptr).value_or(L"<missing>")),
              Lower(InDir(L"DravlinPlugin.dll")));
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, inproc, L"ThreadingModel").value_or(L"<missing>"), L"Apartment");

    // The whole list is compared, so a surplus value fails the test just as a missing one does.
    EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, kUIPluginEntry),
              (std::vector<std::wstring>{L"Capabilities", L"Description", L"FriendlyName"}));
    // A missing value or one of another type turns into 0 and fails here; 0x40000004 is
    // 1073741828.
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kUIPluginEntry, L"Capabilities").value_or(0), 0x40000004u)
        << "Capabilities must be the REG_DWORD 0x40000004";
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUIPluginEntry, L"FriendlyName").value_or(L"<missing>"),
              L"res://DravlinPlugin.dll/RT_STRING/#102");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUIPluginEntry, L"Description").value_or(L"<missing>"),
              L"res://DravlinPlugin.dll/RT_STRING/#103");

    // Running players learn of the new plug-in only through the plug-in's own notice.
    EXPECT_GE(r.notices, 1) << "no WMPlayer_PluginAddRemove broadcast reached a top-level window during setup";
}

TEST_F(InstallerTest, SilentInstallMakesTheClassCreatableFromTheInstalledDll)
{
    RunResult r = InstallSilently(dir_);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);

    // The class is created in a separate 32-bit process, so the test exercises the registration
    // that setup left behind and loads no plug-in code into itself.
    RunResult probe = RunToEnd(Quoted(ProbeExe()));
    ASSERT_TRUE(probe.started) << "cannot start " << Utf8(ProbeExe());
    // 0x00000000 is S_OK. The probe prints one result for creating the class and one for the
    // interface, so a failure shows which step went wrong.
    EXPECT_NE(probe.out.find("create 0x00000000"), std::string::npos) << "CoCreateInstance failed: " << probe.out;
    EXPECT_NE(probe.out.find("pluginui 0x00000000"), std::string::npos) << "no IWMPPluginUI: " << probe.out;
    // Creation alone would also succeed with another registered copy, so the module's path is
    // checked too.
    EXPECT_NE(Lower(Wide(probe.out)).find(L"module " + Lower(InDir(L"DravlinPlugin.dll"))), std::wstring::npos)
        << "the class was not loaded from the installed DLL: " << probe.out;
    EXPECT_EQ(probe.exitCode, 0u) << probe.out;
}

TEST_F(InstallerTest, SilentInstallWritesItsUninstallEntry)
{
    RunResult r = InstallSilently(dir_);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);

    // The folder name contains blanks, so both commands need the quotes; InstallLocation is a
    // plain path and has none.
    const std::wstring uninstaller = Quoted(InDir(L"uninstall.exe"));
    struct
    {
        const wchar_t* name;
        std::wstring expected;
    } values[] = {
        {L"DisplayName", L"Vistrel Plugin"},
        {L"DisplayVersion", Wide(DRAVLIN_VERSION)},
        {L"InstallLocation", dir_},
        {L"UninstallString", uninstaller},
        {L"QuietUninstallString", uninstaller + L" /S"},
    };
    for (const auto& v : values)
        EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, v.name).value_or(L"<missing>"), v.expected)
            << "value " << Utf8(v.name);
}

// Goes by the display name instead of the key's name, so a second entry under a different key
// would be counted as well.
int CountUninstallEntriesNamedVistrelPlugin()
{
    int n = 0;
    // ReadString gives nullopt for an entry without a DisplayName, which compares unequal to any
    // text.
    for (const std::wstring& sub : SubkeyNames(HKEY_LOCAL_MACHINE, kUninstallRoot))
        if (ReadString(HKEY_LOCAL_MACHINE, kUninstallRoot + L"\\" + sub, L"DisplayName") == L"Vistrel Plugin") ++n;
    return n;
}

// Every class whose server is a DravlinPlugin.dll, wherever it lies.
std::vector<std::wstring> ClassesServedByDravlinPlugin()
{
    std::vector<std::wstring> found;
    for (const std::wstring& sub : SubkeyNames(HKEY_CLASSES_ROOT, kClassesClsid)) {
        std::optional<std::wstring> server =
            ReadString(HKEY_CLASSES_ROOT, kClassesClsid + L"\\" + sub + L"\\InprocServer32", nullptr);
        // "dravlinplugin.dll" has 17 characters. The length is tested first because size() - 17
        // would wrap round for a shorter path and compare would throw. For C:\X\DravlinPlugin.dll,
        // 22 characters long, the comparison starts at 5.
        if (server && Lower(*server).size() >= 17 && Lower(*server).compare(Lower(*server).size() - 17, 17, L"dravlinplugin.dll") == 0)
            found.push_back(sub + L" -> " + *server);
    }
    return found;
}

// A reinstall must replace the keys, not add to them, so the test counts entries and classes as
// well as checking their contents.
TEST_F(InstallerTest, SecondInstallOverTheFirstLeavesOneSetOfKeys)
{
    RunResult first = InstallSilently(dir_);
    ASSERT_TRUE(first.finished && first.exitCode == 0) << Describe(first);
    RunResult second = InstallSilently(dir_);
    ASSERT_TRUE(second.finished && second.exitCode == 0) << Describe(second);

    EXPECT_EQ(CountUninstallEntriesNamedVistrelPlugin(), 1);
    // Searches all classes instead of reading kClassKey, which would miss a second class pointing
    // at the same DLL.
    std::vector<std::wstring> classes = ClassesServedByDravlinPlugin();
    ASSERT_EQ(classes.size(), 1u) << "classes served by DravlinPlugin.dll: " << classes.size();
    EXPECT_EQ(Lower(classes[0]), Lower(kClsid + L" -> " + InDir(L"DravlinPlugin.dll")));
    EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, kUIPluginEntry),
              (std::vector<std::wstring>{L"Capabilities", L"Description", L"FriendlyName"}));
    for (const wchar_t* f : kInstalledFiles) EXPECT_TRUE(FileExists(InDir(f))) << "missing " << Utf8(InDir(f));
}

TEST_F(InstallerTest, SecondInstallWithoutAFolderGoesWhereTheFirstOneWent)
{
    RunResult first = InstallSilently(dir_);
    ASSERT_TRUE(first.finished && first.exitCode == 0) << Describe(first);
    // No /D= here, so setup has to find the earlier folder by itself; the default folder must stay
    // absent.
    RunResult second = InstallSilentlyToDefault();
    ASSERT_TRUE(second.finished && second.exitCode == 0) << Describe(second);

    EXPECT_FALSE(FileExists(DefaultInstallDir())) << "the second install made a second copy in "
                                                  << Utf8(DefaultInstallDir());
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"InstallLocation").value_or(L"<missing>"), dir_);
    EXPECT_EQ(Lower(ReadString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", nullptr).value_or(L"<missing>")),
              Lower(InDir(L"DravlinPlugin.dll")));
}

TEST_F(InstallerTest, SecondInstallIntoAnotherFolderMovesTheInstallation)
{
    RunResult first = InstallSilently(dir_);
    ASSERT_TRUE(first.finished && first.exitCode == 0) << Describe(first);
    const std::wstring other = OtherTestInstallDir();
    RunResult second = InstallSilently(other);
    ASSERT_TRUE(second.finished && second.exitCode == 0) << Describe(second);

    for (const wchar_t* f : kInstalledFiles) {
        EXPECT_FALSE(FileExists(InDir(f))) << "left in the first folder: " << Utf8(InDir(f));
        EXPECT_TRUE(FileExists(other + L"\\" + f)) << "missing " << Utf8(other + L"\\" + f);
    }
    // The files are checked one by one above so that a failure names them; this line demands that
    // the emptied folder is gone too.
    EXPECT_FALSE(FileExists(dir_)) << "first folder left behind: " << Utf8(dir_);
    EXPECT_EQ(CountUninstallEntriesNamedVistrelPlugin(), 1);
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"InstallLocation").value_or(L"<missing>"), other);
    std::vector<std::wstring> classes = ClassesServedByDravlinPlugin();
    ASSERT_EQ(classes.size(), 1u) << "classes served by DravlinPlugin.dll: " << classes.size();
    EXPECT_EQ(Lower(classes[0]), Lower(kClsid + L" -> " + other + L"\\DravlinPlugin.dll"));
}

// Plants a neighbouring application's keys for the life of the object, to show that uninstalling
// leaves them alone. The destructor restores what it found: keys that existed before stay, and
// only the planted value and subkey are removed.
class CompanionKeySeed
{
public:
    CompanionKeySeed()
    {
        // Both questions must be asked before the first WriteString, which creates the missing
        // keys on the path.
        hadParent_ = KeyExists(HKEY_LOCAL_MACHINE, kCompanionParent);
        hadKey_ = KeyExists(HKEY_LOCAL_MACHINE, kCompanionKey);
        WriteString(HKEY_LOCAL_MACHINE, kCompanionKey, kCompanionMark.c_str(), L"kept");
        WriteString(HKEY_LOCAL_MACHINE, kCompanionVersionKey, L"AppPath", L"C:\\Vistrel");
    }
    ~CompanionKeySeed()
    {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kCompanionVersionKey.c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCompanionVersionKey.c_str());
        // Only the planted value goes, because the key may hold values that were there before.
        if (CRegKey key = OpenKey(HKEY_LOCAL_MACHINE, kCompanionKey, KEY_SET_VALUE))
            RegDeleteValueW(key.Get(), kCompanionMark.c_str());
        // Child before parent: RegDeleteKeyW does not delete a key that still has subkeys.
        if (!hadKey_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCompanionKey.c_str());
        if (!hadParent_) RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCompanionParent.c_str());
    }
    // Must be called while the seed object is alive, since its destructor takes the values away.
    static void ExpectIntact()
    {
        EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kCompanionKey, kCompanionMark.c_str()).value_or(L"<missing>"), L"kept")
            << "the companion application's key HKLM\\" << Utf8(kCompanionKey) << " was touched";
        EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kCompanionVersionKey, L"AppPath").value_or(L"<missing>"),
                  L"C:\\Vistrel");
    }

private:
    bool hadParent_ = false, hadKey_ = false;
};

// A key named in `except` belongs to the test, not to setup, and is looked at by the caller.
void ExpectNothingInstalledIn(const std::wstring& dir, const std::wstring& except = L"")
{
    for (const wchar_t* f : kInstalledFiles)
        EXPECT_FALSE(FileExists(dir + L"\\" + f)) << "left behind: " << Utf8(dir + L"\\" + f);
    EXPECT_FALSE(FileExists(dir)) << "folder left behind: " << Utf8(dir);
    struct
    {
        HKEY root;
        const char* rootName;
        std::wstring path;
    } keys[] = {{HKEY_CLASSES_ROOT, "HKCR", kClassKey},
                {HKEY_LOCAL_MACHINE, "HKLM", kUIPluginEntry},
                {HKEY_LOCAL_MACHINE, "HKLM", kUninstallEntry}};
    for (const auto& k : keys) {
        // Only an exact path is skipped. Of the lockable keys that is the uninstall entry alone;
        // the other two are parent lists, so the plug-in's keys below them are still checked.
        if (k.path == except) continue;
        EXPECT_FALSE(KeyExists(k.root, k.path)) << "left behind: " << k.rootName << "\\" << Utf8(k.path);
    }
}

TEST_F(InstallerTest, SilentUninstallRemovesWhatSetupAddedAndNothingElse)
{
    // Planted before setup runs, so the keys go through the installation as well as the removal.
    CompanionKeySeed companion;
    RunResult install = InstallSilently(dir_);
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);

    RunResult r = UninstallByQuietCommand();
    // started is false when the uninstall entry or its quiet command is missing, which deserves a
    // clearer message than a failed run.
    ASSERT_TRUE(r.started) << "no QuietUninstallString to run";
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 0u) << Describe(r);

    ExpectNothingInstalledIn(dir_);
    // These lists belong to Windows and to the player; only the plug-in's own subkeys may go.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kClassesClsid)) << "HKCR\\CLSID was removed";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUIPlugins)) << "HKLM\\" << Utf8(kUIPlugins) << " was removed";
    CompanionKeySeed::ExpectIntact();
    EXPECT_GE(r.notices, 1) << "no WMPlayer_PluginAddRemove broadcast reached a top-level window during uninstall";
}

// The uninstaller takes away what setup put there and nothing more: a file of the user's own keeps
// the folder, and nothing else of the installation is left in it.
TEST_F(InstallerTest, SilentUninstallKeepsAFileTheUserPutIntoTheFolder)
{
    RunResult install = InstallSilently(dir_);
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);
    const std::wstring userFile = InDir(L"my notes.txt");
    const std::string userText = "kept by the user\r\n";
    // Written after the install, so setup cannot know of the file.
    ASSERT_TRUE(WriteFileBytes(userFile, userText)) << "cannot write " << Utf8(userFile);

    RunResult r = UninstallByQuietCommand();
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 0u) << Describe(r);

    // The exact list shows two things at once: the user's file is still there and the installed
    // ones are not.
    EXPECT_EQ(Utf8(Joined(FolderEntries(dir_))), "my notes.txt") << "what is left in " << Utf8(dir_);
    const std::vector<char> kept = ReadFileBytes(userFile);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), userText) << Utf8(userFile) << " was changed";
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey)) << "left behind: HKCR\\" << Utf8(kClassKey);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry)) << "left behind: HKLM\\" << Utf8(kUninstallEntry);
}

TEST_F(InstallerTest, SilentUninstallAfterTheDllWasDeletedStillRemovesItsKeys)
{
    RunResult install = InstallSilently(dir_);
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);
    // With the DLL gone it cannot be called to unregister itself, so its keys have to go some
    // other way.
    ASSERT_TRUE(DeleteFileW(InDir(L"DravlinPlugin.dll").c_str()));

    RunResult r = UninstallByQuietCommand();
    // The exit code is left open here; what counts is that no file, folder or key remains.
    ASSERT_TRUE(r.finished) << Describe(r);
    ExpectNothingInstalledIn(dir_);
}

// A player that has the plug-in loaded keeps the file open; a second setup then cannot replace it and
// must say so instead of reporting success with the old DLL in place.
TEST_F(InstallerTest, SecondInstallWhileTheDllIsInUseFailsAndKeepsTheFirstInstallation)
{
    RunResult first = InstallSilently(dir_);
    ASSERT_TRUE(first.finished && first.exitCode == 0) << Describe(first);
    // Sharing only reading makes any attempt to write or delete the file fail while the handle is
    // open.
    CFile inUse(CreateFileW(InDir(L"DravlinPlugin.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(inUse);

    RunResult second = InstallSilently(dir_);
    // Closed as soon as setup has ended, so the checks below look at files that this test no
    // longer holds.
    inUse.Reset();
    ASSERT_TRUE(second.finished) << Describe(second);
    EXPECT_EQ(second.exitCode, 2u) << Describe(second);
    EXPECT_NE(second.err.find("could not write its files"), std::string::npos) << Describe(second);

    // The refused install must not have cost the first one anything: files, class, player entry
    // and uninstall entry are all still expected.
    for (const wchar_t* f : kInstalledFiles) EXPECT_TRUE(FileExists(InDir(f))) << "missing " << Utf8(InDir(f));
    EXPECT_EQ(Lower(ReadString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", nullptr).value_or(L"<missing>")),
              Lower(InDir(L"DravlinPlugin.dll")));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUIPluginEntry));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"DisplayName").value_or(L"<missing>"),
              L"Vistrel Plugin");
}

// The uninstaller run in place (_?=) so that its exit code is the real one.
TEST_F(InstallerTest, SilentUninstallThatCannotUnregisterFailsAndKeepsTheFiles)
{
    RunResult install = InstallSilently(dir_);
    ASSERT_TRUE(install.finished && install.exitCode == 0) << Describe(install);
    // The denial is on the list above the plug-in's key.
    ASSERT_TRUE(EditDacl(HKEY_LOCAL_MACHINE, kUIPlugins, true));
    // Checked first, because if the denial did not hold, the uninstall could simply succeed and
    // the failure would point at the wrong cause.
    ASSERT_TRUE(IsLockedAgainstWriting(HKEY_LOCAL_MACHINE, kUIPlugins))
        << "the deny entry on " << Utf8(kUIPlugins) << " does not hold";

    RunResult r = RunToEnd(Quoted(InDir(L"uninstall.exe")) + L" /S _?=" + dir_);
    // Lifted before the assertions, so a failing one does not leave the key locked until TearDown.
    EditDacl(HKEY_LOCAL_MACHINE, kUIPlugins, false);
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 2u) << Describe(r);
    EXPECT_NE(r.err.find("could not unregister"), std::string::npos) << Describe(r);
    // Files and uninstall entry must survive together, so that the uninstall can be run again.
    for (const wchar_t* f : kInstalledFiles) EXPECT_TRUE(FileExists(InDir(f))) << "deleted: " << Utf8(InDir(f));
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, kUninstallEntry, L"DisplayName").value_or(L"<missing>"),
              L"Vistrel Plugin")
        << "the uninstall entry went away although the plug-in is still registered";
}

// Setup without the right to write one of the machine keys: it must say so and fail, and leave
// no half installation behind.
class InstallerLockedKeyTest : public InstallerTest, public ::testing::WithParamInterface<LockedKey>
{};

TEST_P(InstallerLockedKeyTest, SilentInstallFailsWithAMessageAndLeavesNothing)
{
    const LockedKey& key = GetParam();
    LONG status = ERROR_SUCCESS;
    // A DACL can be changed only on a key that exists, and after the clean-up in SetUp setup's own
    // entry does not.
    CreateKey(key.root, key.path, KEY_WRITE, &status);
    ASSERT_EQ(status, ERROR_SUCCESS);
    // Taken before the lock and before setup runs, to be compared at the end.
    const std::vector<std::wstring> valuesBefore = ValueNames(key.root, key.path);
    ASSERT_TRUE(EditDacl(key.root, key.path, true)) << "cannot change the DACL of " << Utf8(key.path);
    ASSERT_TRUE(IsLockedAgainstWriting(key.root, key.path))
        << "the deny entry on " << Utf8(key.path) << " does not hold";

    RunResult r = InstallSilently(dir_);
    ASSERT_TRUE(r.finished) << Describe(r);
    EXPECT_EQ(r.exitCode, 2u) << Describe(r);
    // The message differs from key to key, which shows that setup failed at the locked key and not
    // for some other reason.
    EXPECT_NE(r.err.find(key.message), std::string::npos)
        << "expected \"" << key.message << "\" on standard error: " << Describe(r);

    // The locked key was made by this test, so finding it afterwards is no leftover; it is dealt
    // with below.
    ExpectNothingInstalledIn(dir_, key.path);
    // Taking its own entry away again is fine; writing into a locked key is not.
    if (KeyExists(key.root, key.path)) {
        ASSERT_TRUE(EditDacl(key.root, key.path, false));
        EXPECT_EQ(ValueNames(key.root, key.path), valuesBefore)
            << "setup wrote values into the locked key " << Utf8(key.path);
    }
}

// The name function gives tests readable endings such as UninstallEntry instead of a bare index.
INSTANTIATE_TEST_SUITE_P(MachineKeys, InstallerLockedKeyTest, ::testing::ValuesIn(kLockableKeys),
                         [](const ::testing::TestParamInfo<LockedKey>& info) { return std::string(info.param.name); });

// What the Programs list shows as the size: every file the setup put into the folder, the SDK's too,
// and the x64 folder's, which lies under the 64-bit program folder or inside the folder itself.
struct FolderSize
{
    ULONGLONG bytes = 0;
    int files = 0;
};

// Adds up files through all subfolders; folders themselves count neither as files nor as bytes. A
// folder that is missing gives 0 files, which the size test uses to notice an absent x64 folder.
FolderSize SizeOf(const std::wstring& dir)
{
    FolderSize size;
    WIN32_FIND_DATAW fd;
    CFind find(FindFirstFileW((dir + L"\\*").c_str(), &fd));
    if (!find) return size;
    do {
        const std::wstring name = fd.cFileName;
        // Without this the entry for the folder itself would make the recursion endless.
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            const FolderSize inner = SizeOf(dir + L"\\" + name);
            size.bytes += inner.bytes;
            size.files += inner.files;
        } else {
            // The size comes in two halves, and the high one is widened before the shift: high 1
            // and low 0 are 4294967296 bytes.
            size.bytes += (ULONGLONG(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
            ++size.files;
        }
    } while (FindNextFileW(find.Get(), &fd));
    return size;
}

struct SizeCase
{
    const char* name;
    // A function instead of a string, so the folder is looked up when the test runs and not while
    // the table is being set up.
    std::wstring (*dir)();
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

const SizeCase kSizeCases[] = {
    {"InTheProgramFolder", TestInstallDir},
    {"OutsideTheProgramFolder", OutsideTestInstallDir},
};

class InstallerSizeTest : public InstallerTest, public ::testing::WithParamInterface<SizeCase>
{};

TEST_P(InstallerSizeTest, EstimatedSizeIsWhatTheInstallationTakes)
{
    const std::wstring dir = GetParam().dir();
    // /SDK has to stand before /D=, which would take it as part of the folder.
    RunResult r = RunToEnd(Quoted(SetupExe()) + L" /S /SDK /D=" + dir);
    ASSERT_TRUE(r.finished && r.exitCode == 0) << Describe(r);
    ASSERT_TRUE(FileExists(dir + L"\\sdk\\include\\Sentrik.h")) << "the SDK was not installed";

    FolderSize size = SizeOf(dir);
    const std::wstring pf = ProgramFilesDir(), pf64 = ProgramFiles64Dir();
    // rfind with position 0 asks whether dir begins with the program folder. The added backslash
    // keeps a folder whose name merely starts the same way from matching. A folder outside does
    // not match, and SizeOf(dir) has then already counted the x64 files inside it.
    if (!pf64.empty() && Lower(dir).rfind(Lower(pf) + L"\\", 0) == 0) {
        const FolderSize x64 = SizeOf(pf64 + dir.substr(pf.size()));
        // An x64 folder in the wrong place would otherwise add 0 bytes and surface only as a
        // puzzling size difference.
        ASSERT_GT(x64.files, 0) << "no x64 folder under " << Utf8(pf64);
        size.bytes += x64.bytes;
        size.files += x64.files;
    }
    const std::optional<DWORD> kb = ReadDword(HKEY_LOCAL_MACHINE, kUninstallEntry, L"EstimatedSize");
    ASSERT_TRUE(kb) << "no EstimatedSize";
    // Rounding to whole KB may lose up to one KB per file.
    EXPECT_NEAR(double(*kb), double(size.bytes) / 1024, size.files + 1)
        << size.files << " files of " << size.bytes << " bytes in all";
}

INSTANTIATE_TEST_SUITE_P(WithTheSdk, InstallerSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

} // namespace
