// Registration with the system's regsvr32, discovery through the player's UIPlugins list, creation by
// class id, the add/remove broadcast, and unregistration leaving no keys and an unloadable DLL.
#include "E2eSupport.h"
#include "Log.h"
#include "Player.h"
#include "PluginCatalog.h"
#include "PluginSlot.h"
#include "win32/Com.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Path below HKEY_LOCAL_MACHINE. Unregistering must delete this key but leave its parent,
// kUIPluginsKey, which other plug-ins share.
const std::wstring kEntryKey = std::wstring(kUIPluginsKey) + L"\\" + kPluginClsid;
// Path below HKEY_CLASSES_ROOT; the InprocServer32 subkey with the DLL path hangs under it.
const std::wstring kClassKey = std::wstring(L"CLSID\\") + kPluginClsid;

// Compares without regard to case, since the hex digits of a class id may be written either way.
// The result points into the given vector, so that vector must outlive it; the tests pass a
// temporary only when they merely compare the result with nullptr.
const PluginEntry* FindOurs(const std::vector<PluginEntry>& entries)
{
    for (const auto& e : entries)
        if (_wcsicmp(e.clsidText.c_str(), kPluginClsid) == 0) return &e;
    return nullptr;
}

// A null name reads the key's default value. A missing key, a missing value and a string too long
// for the buffer all come back as "<absent>", so a failed comparison shows that text and not an
// empty string.
std::wstring ReadRegString(HKEY root, const std::wstring& path, const wchar_t* name)
{
    wchar_t buffer[1024] = L"";
    // The size is counted in bytes, not characters: 2048 for the 1024 wide characters.
    DWORD cb = sizeof buffer;
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &cb) != ERROR_SUCCESS) return L"<absent>";
    return buffer;
}

// Starts and ends each test unregistered, so a test that needs the plug-in calls
// RunRegsvr32(false) itself. The exit code of these cleanup runs is ignored, because there may be
// nothing to unregister. m_com keeps COM initialised on the test's thread until after TearDown.
class Registration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        RunRegsvr32(true);
    }
    void TearDown() override { RunRegsvr32(true); }
    CComApartment m_com;
};

TEST_F(Registration, Regsvr32WritesTheClassAndTheUIPluginsEntry)
{
    ASSERT_EQ(0u, RunRegsvr32(false)) << "regsvr32 /s of " << Utf8(PluginDllPath());

    EXPECT_EQ("DravlinPlugin Class", Utf8(ReadRegString(HKEY_CLASSES_ROOT, kClassKey, nullptr)));
    std::wstring server = ReadRegString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", nullptr);
    EXPECT_EQ(0, _wcsicmp(PluginDllPath().c_str(), server.c_str()))
        << "InprocServer32 expected " << Utf8(PluginDllPath()) << ", seen " << Utf8(server);
    EXPECT_EQ("Apartment", Utf8(ReadRegString(HKEY_CLASSES_ROOT, kClassKey + L"\\InprocServer32", L"ThreadingModel")));

    std::vector<std::wstring> names = ValueNames(HKEY_LOCAL_MACHINE, kEntryKey);
    // The registry promises no order for enumerated values, so the names are sorted to match the
    // alphabetical list below. Comparing the whole vectors also catches a surplus value.
    std::sort(names.begin(), names.end());
    std::vector<std::wstring> expected{L"Capabilities", L"Description", L"FriendlyName"};
    EXPECT_EQ(expected, names) << "values under the UIPlugins entry";
    // The stored text is the unresolved resource reference; turning it into a readable name is
    // left to the player's side, which the next test covers.
    EXPECT_EQ("res://DravlinPlugin.dll/RT_STRING/#102",
              Utf8(ReadRegString(HKEY_LOCAL_MACHINE, kEntryKey, L"FriendlyName")));
    EXPECT_EQ("res://DravlinPlugin.dll/RT_STRING/#103",
              Utf8(ReadRegString(HKEY_LOCAL_MACHINE, kEntryKey, L"Description")));
}

TEST_F(Registration, DiscoveredThroughUIPluginsAsASettingsAreaPluginWithResolvedNames)
{
    EXPECT_EQ(nullptr, FindOurs(FindUIPlugins())) << "listed before registration";
    ASSERT_EQ(0u, RunRegsvr32(false));

    std::vector<PluginEntry> entries = FindUIPlugins();
    // Points into entries, which therefore has to stay unchanged for the rest of the test.
    const PluginEntry* ours = FindOurs(entries);
    ASSERT_NE(nullptr, ours) << "not listed under HKLM\\" << Utf8(kUIPluginsKey);
    EXPECT_EQ(0x40000004u, ours->capabilities);
    EXPECT_TRUE(ours->IsSettingsArea());
    EXPECT_EQ("Vistrel Plugin", Utf8(ours->friendlyName));
    // The trailing space is part of the expected text.
    EXPECT_EQ("Description of Vistrel Plugin ", Utf8(ours->description));
}

TEST_F(Registration, CreatedByClassIdAnswersTheDefaultSizeAndReleasesToZero)
{
    ASSERT_EQ(0u, RunRegsvr32(false));
    const PluginEntry* ours = nullptr;
    std::vector<PluginEntry> entries = FindUIPlugins();
    // The assignment sits inside the assertion, which evaluates its arguments once. entries is a
    // named variable so that the pointer stays valid for the slot below.
    ASSERT_NE(nullptr, ours = FindOurs(entries));

    PluginSlot slot(*ours);
    ASSERT_EQ(S_OK, slot.Load());
    EXPECT_TRUE(PluginDllLoaded()) << "CoCreateInstance did not load " << Utf8(kPluginDllName);
    EXPECT_EQ(100, slot.DefaultWidth());
    EXPECT_EQ(100, slot.DefaultHeight());
    slot.Unload();
    EXPECT_EQ(0u, slot.LastReleaseCount()) << "the object outlived the player's last Release";
}

// Works in two stages: the DLL must first agree to unload and really leave the process, and only
// then is regsvr32 /u run and the registry inspected.
TEST_F(Registration, UnregistrationRemovesTheKeysKeepsTheSharedOnesAndTheDllUnloads)
{
    ASSERT_EQ(0u, RunRegsvr32(false));
    {
        std::vector<PluginEntry> entries = FindUIPlugins();
        const PluginEntry* ours = FindOurs(entries);
        ASSERT_NE(nullptr, ours);
        PluginSlot slot(*ours);
        ASSERT_EQ(S_OK, slot.Load());
        using CanUnload = HRESULT(STDAPICALLTYPE*)();
        // GetModuleHandleW adds no reference to the module, so this pointer is good only while COM
        // keeps the DLL loaded. It is confined to the block, which ends before FreePluginDll.
        auto canUnload = reinterpret_cast<CanUnload>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(kPluginDllName), "DllCanUnloadNow")));
        ASSERT_NE(nullptr, canUnload);
        EXPECT_EQ(S_FALSE, canUnload()) << "DllCanUnloadNow while an object lives";
        slot.Unload();
        // Still callable after Unload: releasing the last object does not unmap the DLL, COM does
        // that later when unused libraries are freed.
        EXPECT_EQ(S_OK, canUnload()) << "DllCanUnloadNow after the last release";
    }
    EXPECT_TRUE(FreePluginDll()) << "CoFreeUnusedLibraries left the DLL loaded";

    ASSERT_EQ(0u, RunRegsvr32(true));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kEntryKey)) << "UIPlugins entry left behind";
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey)) << "class key left behind";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUIPluginsKey)) << "the NoRemove UIPlugins key was deleted";
    EXPECT_EQ(nullptr, FindOurs(FindUIPlugins()));
}

TEST_F(Registration, TheAddRemoveBroadcastMakesARunningPlayerReloadItsList)
{
    Player player;
    ASSERT_EQ(S_OK, player.Start(HostOptions{}));
    EXPECT_TRUE(player.Plugins().empty());
    int reloads = player.ReloadCount();

    ASSERT_EQ(0u, RunRegsvr32(false));
    // Dispatches messages still waiting after regsvr32 has exited, so that the player can reload
    // before its counter is read.
    PumpFor(500);
    // At least one more reload is required, not exactly one, so a repeated broadcast does not fail
    // the test.
    EXPECT_GE(player.ReloadCount(), reloads + 1) << "no \"WMPlayer_PluginAddRemove\" arrived after registering";
    ASSERT_EQ(1u, player.Plugins().size()) << "the reloaded list does not hold the new plug-in";
    EXPECT_NE(nullptr, player.FirstPane()) << "its pane was not created";

    // Taken afresh, since registering has already raised the count; otherwise the check after
    // unregistering would pass without a new reload.
    reloads = player.ReloadCount();
    ASSERT_EQ(0u, RunRegsvr32(true));
    PumpFor(500);
    EXPECT_GE(player.ReloadCount(), reloads + 1) << "no \"WMPlayer_PluginAddRemove\" arrived after unregistering";
    EXPECT_TRUE(player.Plugins().empty()) << "the removed plug-in is still loaded";
}

// A UIPlugins entry whose class is not registered, removed again at the end.
class UnregisteredClassEntry
{
public:
    UnregisteredClassEntry()
    {
        DWORD caps = 0x4;
        // Creates the missing subkey along with the value, so no separate key creation is needed.
        // The last argument is the size of the DWORD in bytes.
        m_written = RegSetKeyValueW(HKEY_LOCAL_MACHINE, m_key.c_str(), L"Capabilities", REG_DWORD, &caps, 4);
    }
    ~UnregisteredClassEntry() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_key.c_str()); }
    LONG Written() const { return m_written; }

private:
    std::wstring m_key = std::wstring(kUIPluginsKey) + L"\\{0BAD0BAD-0000-4000-8000-00000000BAD0}";
    LONG m_written;
};

TEST_F(Registration, APluginThatFailsToLoadIsReportedWithItsHresultAndTheOthersLoad)
{
    ASSERT_EQ(0u, RunRegsvr32(false));
    // Lives to the end of the test, because both the player in this process and the host process
    // started later must meet the broken entry.
    UnregisteredClassEntry bogus;
    ASSERT_EQ(ERROR_SUCCESS, bogus.Written());
    // Ours and the bogus one; the count holds only where no other plug-in is registered.
    EXPECT_EQ(2u, FindUIPlugins().size());
    {
        Player player;
        ASSERT_EQ(S_OK, player.Start(HostOptions{}));
        ASSERT_EQ(1u, player.Plugins().size()) << "the unregistered class should be skipped, ours loaded";
        EXPECT_EQ(0, _wcsicmp(kPluginClsid, player.Plugins()[0]->slot->Entry().clsidText.c_str()));
    }
    CTempFolder folder = MediaFolder();
    std::wstring script = folder.File(L"steps.txt");
    ASSERT_TRUE(WriteFileBytes(script, "wait 10\n"));
    ProcessResult host = RunPumping(L"\"" + PlayerHostPath() + L"\" --script \"" + script + L"\"");
    EXPECT_EQ(0u, host.exitCode) << host.output;
    EXPECT_NE(std::string::npos, host.output.find("failed to load: CoCreateInstance/IWMPPluginUI gave 0x80040154"))
        << "REGDB_E_CLASSNOTREG not reported:\n"
        << host.output;
    EXPECT_NE(std::string::npos, host.output.find("Create: 0x00000000")) << "our plug-in did not get its pane:\n"
                                                                         << host.output;
}

} // namespace
