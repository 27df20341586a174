// On 64-bit Windows each bitness has its own registry view: the 64-bit regsvr32 enters the x64 DLL
// in the 64-bit view, where the 64-bit player looks; the 32-bit regsvr32 enters the x86 DLL in the
// 32-bit view. Neither registration touches the other view. Runs in the x64 tree's 64-bit prefix.
#include "E2eSupport.h"
#include "Log.h"
#include "Player.h"
#include "PluginCatalog.h"
#include "PluginSlot.h"
#include "win32/Registry.h"
#include "win32/Text.h"

#include <gtest/gtest.h>

namespace {

const std::wstring kClassServerKey = std::wstring(L"CLSID\\") + kPluginClsid + L"\\InprocServer32";
const std::wstring kEntryKey = std::wstring(kUIPluginsKey) + L"\\" + kPluginClsid;

enum class Bits { x86,
                  x64 };

const char* Name(Bits bits) { return bits == Bits::x64 ? "64-bit" : "32-bit"; }
REGSAM ViewOf(Bits bits) { return bits == Bits::x64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }
Bits Other(Bits bits) { return bits == Bits::x64 ? Bits::x86 : Bits::x64; }

std::wstring DllOf(Bits bits)
{
    return bits == Bits::x64 ? PluginDllPath() : WinePath(DRAVLIN_X86_PLUGIN_DLL);
}

// The 64-bit regsvr32 lives in the system folder, the 32-bit one in the WOW64 folder.
std::wstring Regsvr32Of(Bits bits)
{
    wchar_t folder[MAX_PATH] = L"";
    if (bits == Bits::x64)
        GetSystemDirectoryW(folder, MAX_PATH);
    else
        GetSystemWow64DirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\regsvr32.exe";
}

DWORD RunRegsvr32Of(Bits bits, bool unregister)
{
    std::wstring line = L"\"" + Regsvr32Of(bits) + L"\" /s " + (unregister ? L"/u " : L"") + L"\"" + DllOf(bits) + L"\"";
    return RunPumping(line).exitCode;
}

// The key's default (or named) string in one view, or "<absent>".
std::wstring ReadInView(Bits view, HKEY root, const std::wstring& path, const wchar_t* name = nullptr)
{
    CRegKey key = OpenKey(root, path, KEY_QUERY_VALUE | ViewOf(view));
    if (!key) return L"<absent>";
    wchar_t buffer[1024] = L"";
    DWORD cb = sizeof buffer;
    LSTATUS status = RegGetValueW(key.Get(), nullptr, name, RRF_RT_REG_SZ, nullptr, buffer, &cb);
    return status == ERROR_SUCCESS ? buffer : L"<no value>";
}

bool ExistsInView(Bits view, HKEY root, const std::wstring& path)
{
    return static_cast<bool>(OpenKey(root, path, KEY_QUERY_VALUE | ViewOf(view)));
}

// Says what one view holds of the registration, for failures that show both views at once.
void ExpectRegisteredIn(Bits view, Bits dll)
{
    std::wstring server = ReadInView(view, HKEY_CLASSES_ROOT, kClassServerKey);
    EXPECT_EQ(0, _wcsicmp(server.c_str(), DllOf(dll).c_str()))
        << Name(view) << " view: InprocServer32 expected " << Utf8(DllOf(dll)) << ", seen " << Utf8(server);
    EXPECT_EQ("Apartment", Utf8(ReadInView(view, HKEY_CLASSES_ROOT, kClassServerKey, L"ThreadingModel")))
        << Name(view) << " view";
    EXPECT_TRUE(ExistsInView(view, HKEY_LOCAL_MACHINE, kEntryKey))
        << Name(view) << " view: no UIPlugins entry HKLM\\" << Utf8(kEntryKey);
}

void ExpectNotRegisteredIn(Bits view)
{
    EXPECT_FALSE(ExistsInView(view, HKEY_CLASSES_ROOT, kClassServerKey))
        << Name(view) << " view holds InprocServer32 " << Utf8(ReadInView(view, HKEY_CLASSES_ROOT, kClassServerKey));
    EXPECT_FALSE(ExistsInView(view, HKEY_LOCAL_MACHINE, kEntryKey)) << Name(view) << " view holds the UIPlugins entry";
}

class RegistryViews : public ::testing::TestWithParam<Bits>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        RunRegsvr32Of(Bits::x64, true);
        RunRegsvr32Of(Bits::x86, true);
        ExpectNotRegisteredIn(Bits::x64);
        ExpectNotRegisteredIn(Bits::x86);
    }
    void TearDown() override
    {
        RunRegsvr32Of(Bits::x64, true);
        RunRegsvr32Of(Bits::x86, true);
    }
    CComApartment m_com;
};

TEST_P(RegistryViews, Regsvr32OfEachBitnessWritesOnlyItsOwnView)
{
    Bits bits = GetParam();
    ASSERT_EQ(0u, RunRegsvr32Of(bits, false)) << Utf8(Regsvr32Of(bits)) << " /s " << Utf8(DllOf(bits));
    ExpectRegisteredIn(bits, bits);
    ExpectNotRegisteredIn(Other(bits));
}

TEST_P(RegistryViews, UnregisteringOneBitnessLeavesTheOtherViewAlone)
{
    Bits bits = GetParam();
    ASSERT_EQ(0u, RunRegsvr32Of(Bits::x64, false));
    ASSERT_EQ(0u, RunRegsvr32Of(Bits::x86, false));
    ExpectRegisteredIn(Bits::x64, Bits::x64);
    ExpectRegisteredIn(Bits::x86, Bits::x86);

    ASSERT_EQ(0u, RunRegsvr32Of(bits, true)) << Utf8(Regsvr32Of(bits)) << " /s /u " << Utf8(DllOf(bits));
    ExpectNotRegisteredIn(bits);
    ExpectRegisteredIn(Other(bits), Other(bits));
}

INSTANTIATE_TEST_SUITE_P(Bitness, RegistryViews, ::testing::Values(Bits::x64, Bits::x86),
                         [](const ::testing::TestParamInfo<Bits>& info) {
                             return std::string(info.param == Bits::x64 ? "X64" : "X86");
                         });

// With both registered, the 64-bit player finds the plug-in in its list and CoCreateInstance loads
// the x64 DLL, never the 32-bit one registered beside it.
TEST(RegistryViewsPlayer, A64BitPlayerLoadsTheX64DllWhenBothAreRegistered)
{
    CComApartment com;
    ASSERT_TRUE(SUCCEEDED(com.Result()));
    ASSERT_EQ(0u, RunRegsvr32Of(Bits::x86, false));
    ASSERT_EQ(0u, RunRegsvr32Of(Bits::x64, false));

    const PluginEntry* ours = nullptr;
    std::vector<PluginEntry> entries = FindUIPlugins();
    for (const auto& e : entries)
        if (_wcsicmp(e.clsidText.c_str(), kPluginClsid) == 0) ours = &e;
    ASSERT_NE(nullptr, ours) << "the 64-bit player's UIPlugins list lacks the plug-in";
    EXPECT_EQ(0x40000004u, ours->capabilities);
    {
        PluginSlot slot(*ours);
        ASSERT_EQ(S_OK, slot.Load());
        wchar_t loaded[MAX_PATH] = L"";
        HMODULE module = GetModuleHandleW(kPluginDllName);
        ASSERT_NE(nullptr, module) << "CoCreateInstance did not load " << Utf8(kPluginDllName);
        GetModuleFileNameW(module, loaded, MAX_PATH);
        EXPECT_EQ(0, _wcsicmp(loaded, PluginDllPath().c_str()))
            << "loaded " << Utf8(loaded) << ", expected " << Utf8(PluginDllPath());
        EXPECT_EQ(100, slot.DefaultWidth());
        slot.Unload();
    }
    FreePluginDll();
    EXPECT_EQ(0u, RunRegsvr32Of(Bits::x64, true));
    EXPECT_EQ(0u, RunRegsvr32Of(Bits::x86, true));
}

} // namespace
