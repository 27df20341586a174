// Registration and unregistration: directly through the exports and through Wine's regsvr32,
// the notice to running players, and creation through the registered class.
#include <gtest/gtest.h>
#include <algorithm>
#include <cwchar>
#include <set>
#include "PluginLibrary.h"
#include "win32/Process.h"
#include "win32/Registry.h"
#include "win32/Text.h"

namespace {

const char c_szClassKey[] = "CLSID\\{98087140-3C14-4A0F-98A8-A72535960ED8}";
const char c_szUIPlugins[] = "SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins";
const char c_szPluginKey[] = "SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins\\{98087140-3C14-4A0F-98A8-A72535960ED8}";

bool KeyExists(HKEY hkeyRoot, const std::string& strKey)
{
    return ::KeyExists(hkeyRoot, Wide(strKey));
}

// The value as text, "<missing>" when absent, with its type.
std::string ReadString(HKEY hkeyRoot, const std::string& strKey, const char* pszValue, DWORD* pdwType = nullptr)
{
    char szData[1024] = {};
    DWORD cbData = sizeof(szData) - 1;
    DWORD dwType = 0;
    if (::RegGetValueA(hkeyRoot, strKey.c_str(), pszValue, RRF_RT_ANY, &dwType, szData, &cbData) != ERROR_SUCCESS)
        return "<missing>";
    if (pdwType)
        *pdwType = dwType;
    return szData;
}

std::set<std::string> ValueNames(HKEY hkeyRoot, const std::string& strKey)
{
    std::set<std::string> names;
    for (const std::wstring& strName : ::ValueNames(hkeyRoot, Wide(strKey)))
        names.insert(Utf8(strName));
    return names;
}

DWORD SubkeyCount(HKEY hkeyRoot, const std::string& strKey)
{
    CRegKey key = OpenKey(hkeyRoot, Wide(strKey));
    DWORD cSubkeys = 0;
    if (key)
        ::RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &cSubkeys, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr);
    return cSubkeys;
}

void DeleteRegistration()
{
    ::RegDeleteTreeA(HKEY_CLASSES_ROOT, c_szClassKey);
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, c_szPluginKey);
}

class RegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override { DeleteRegistration(); }
    void TearDown() override { DeleteRegistration(); }

    // Every key and value that registration of the DLL at strModulePath writes.
    void ExpectRegistered(const std::string& strModulePath)
    {
        DWORD dwType = 0;
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, c_szClassKey, nullptr, &dwType), "DravlinPlugin Class");
        EXPECT_EQ(dwType, static_cast<DWORD>(REG_SZ));
        const std::string strInproc = std::string(c_szClassKey) + "\\InprocServer32";
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, strInproc, nullptr), strModulePath);
        EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, strInproc, "ThreadingModel", &dwType), "Apartment");
        EXPECT_EQ(dwType, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(ValueNames(HKEY_CLASSES_ROOT, strInproc), (std::set<std::string>{"", "ThreadingModel"}));
        EXPECT_EQ(ValueNames(HKEY_CLASSES_ROOT, c_szClassKey), (std::set<std::string>{""}));
        EXPECT_EQ(SubkeyCount(HKEY_CLASSES_ROOT, c_szClassKey), 1u);
        EXPECT_EQ(SubkeyCount(HKEY_CLASSES_ROOT, strInproc), 0u);

        EXPECT_EQ(ValueNames(HKEY_LOCAL_MACHINE, c_szPluginKey),
                  (std::set<std::string>{"FriendlyName", "Description", "Capabilities"}));
        EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, c_szPluginKey, "FriendlyName", &dwType),
                  "res://DravlinPlugin.dll/RT_STRING/#102");
        EXPECT_EQ(dwType, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, c_szPluginKey, "Description", &dwType),
                  "res://DravlinPlugin.dll/RT_STRING/#103");
        EXPECT_EQ(dwType, static_cast<DWORD>(REG_SZ));
        DWORD dwCaps = 0;
        DWORD cbCaps = sizeof(dwCaps);
        EXPECT_EQ(::RegGetValueA(HKEY_LOCAL_MACHINE, c_szPluginKey, "Capabilities", RRF_RT_REG_DWORD, nullptr, &dwCaps,
                                 &cbCaps),
                  ERROR_SUCCESS)
            << "Capabilities is not a REG_DWORD";
        EXPECT_EQ(dwCaps, 0x40000004u);
        EXPECT_EQ(dwCaps, PLUGINUI_CAPS_SETTINGSAREA | PLUGINUI_CAPS_INSTALLAUTORUN);
        EXPECT_EQ(SubkeyCount(HKEY_LOCAL_MACHINE, c_szPluginKey), 0u);
    }

    void ExpectUnregistered()
    {
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, c_szClassKey)) << "the class key is still there";
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, c_szPluginKey)) << "the UIPlugins entry is still there";
        for (const char* pszKept : {"SOFTWARE", "SOFTWARE\\Microsoft", "SOFTWARE\\Microsoft\\MediaPlayer", c_szUIPlugins})
            EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, pszKept)) << pszKept << " (NoRemove) was deleted";
        EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "CLSID")) << "CLSID (NoRemove) was deleted";
    }

    static DWORD RunRegsvr32(const std::wstring& strArguments)
    {
        wchar_t wszSystem[MAX_PATH] = {};
        ::GetSystemDirectoryW(wszSystem, MAX_PATH);
        std::wstring strCommand = L"\"" + std::wstring(wszSystem) + L"\\regsvr32.exe\" " + strArguments;
        RunOptions options;
        options.captureOutput = false;
        ProcessResult result = RunProcess(strCommand, options);
        return result.finished ? result.exitCode : 0xFFFFFFFF;
    }

    CComApartment m_apartment;
};

TEST_F(RegistrationTest, DirectRegistrationWritesEveryKeyAndValueAndUnregistrationRemovesThem)
{
    PluginLibrary library;
    ASSERT_NE(library.Module(), nullptr);
    ASSERT_EQ(library.RegisterServer(), S_OK);
    ExpectRegistered(Narrow(library.ModulePath()));

    // Registering again is no error and gives the same entries.
    ASSERT_EQ(library.RegisterServer(), S_OK);
    ExpectRegistered(Narrow(library.ModulePath()));

    ASSERT_EQ(library.UnregisterServer(), S_OK);
    ExpectUnregistered();
    EXPECT_EQ(library.UnregisterServer(), S_OK) << "unregistering what is not registered";
}

TEST_F(RegistrationTest, ForceRemoveKeysAreClearedAndOthersLeftAlone)
{
    PluginLibrary library;
    ASSERT_NE(library.Module(), nullptr);
    // Leftovers inside the two ForceRemove keys, and a neighbour under the NoRemove UIPlugins key.
    const std::string strStale = std::string(c_szClassKey) + "\\Stale";
    const std::string strNeighbour = std::string(c_szUIPlugins) + "\\{00000000-1111-2222-3333-444444444444}";
    ASSERT_EQ(::RegSetKeyValueA(HKEY_CLASSES_ROOT, strStale.c_str(), "x", REG_SZ, "1", 2), ERROR_SUCCESS);
    ASSERT_EQ(::RegSetKeyValueA(HKEY_LOCAL_MACHINE, c_szPluginKey, "Old", REG_SZ, "1", 2), ERROR_SUCCESS);
    ASSERT_EQ(::RegSetKeyValueA(HKEY_LOCAL_MACHINE, strNeighbour.c_str(), "FriendlyName", REG_SZ, "n", 2), ERROR_SUCCESS);

    ASSERT_EQ(library.RegisterServer(), S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, strStale)) << "ForceRemove did not clear the class key";
    ExpectRegistered(Narrow(library.ModulePath()));

    ASSERT_EQ(library.UnregisterServer(), S_OK);
    ExpectUnregistered();
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, strNeighbour, "FriendlyName"), "n") << "another plug-in's entry was touched";
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, strNeighbour.c_str());
}

TEST_F(RegistrationTest, Regsvr32RegistersAndUnregisters)
{
    const std::wstring strDll = PluginDllPath();
    EXPECT_EQ(RunRegsvr32(L"/s \"" + strDll + L"\""), 0u) << "regsvr32 /s failed";
    ExpectRegistered(Narrow(strDll));
    EXPECT_EQ(RunRegsvr32(L"/u /s \"" + strDll + L"\""), 0u) << "regsvr32 /u /s failed";
    ExpectUnregistered();
}

TEST_F(RegistrationTest, APathWithASingleQuoteIsRegisteredIntact)
{
    CTempFolder dir = CTempFolder::Create(L"dravlin'quote");
    const std::wstring strCopy = dir.Path() + L"\\DravlinPlugin.dll";
    ASSERT_TRUE(::CopyFileW(PluginDllPath().c_str(), strCopy.c_str(), FALSE)) << "copy failed: " << ::GetLastError();
    {
        PluginLibrary library(strCopy);
        ASSERT_NE(library.Module(), nullptr);
        ASSERT_EQ(library.RegisterServer(), S_OK);
        const std::string strExpected = Narrow(library.ModulePath());
        ASSERT_NE(strExpected.find("dravlin'quote"), std::string::npos) << strExpected;
        ExpectRegistered(strExpected);

        // The player's way in: the registered path loads this very copy.
        CComRef<IWMPPluginUI> spPlugin;
        HRESULT hr = ::CoCreateInstance(CLSID_DravlinPlugin, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWMPPluginUI),
                                        spPlugin.OutVoid());
        EXPECT_EQ(hr, S_OK) << HrText(hr);
        spPlugin.Reset();
        ::CoFreeUnusedLibraries();

        ASSERT_EQ(library.UnregisterServer(), S_OK);
        ExpectUnregistered();
    }
    // The copy stays loaded in this process; it is left in the temp directory.
    dir.Detach();
}

TEST_F(RegistrationTest, APathOutsideTheCodePageIsRegisteredAsItIsAndTheClassCanBeCreated)
{
    const std::wstring strFolderName = L"dravlin-\u0395\u03bb\u03bb\u03ac\u03b4\u03b1-\u6f22\u5b57";
    BOOL bUsedDefault = FALSE;
    char szNarrow[128] = {};
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, strFolderName.c_str(), -1, szNarrow, sizeof(szNarrow), nullptr,
                          &bUsedDefault);
    ASSERT_TRUE(bUsedDefault) << "the folder name fits the ANSI code page " << ::GetACP() << ", so it shows nothing";

    CTempFolder dir = CTempFolder::Create(strFolderName);
    const std::wstring strCopy = dir.Path() + L"\\DravlinPlugin.dll";
    ASSERT_TRUE(::CopyFileW(PluginDllPath().c_str(), strCopy.c_str(), FALSE)) << "copy failed: " << ::GetLastError();
    {
        PluginLibrary library(strCopy);
        ASSERT_NE(library.Module(), nullptr) << "LoadLibrary of the copy failed, error " << ::GetLastError();
        ASSERT_EQ(library.RegisterServer(), S_OK);
        const std::string strInproc = std::string(c_szClassKey) + "\\InprocServer32";
        wchar_t wszRegistered[MAX_PATH * 2] = {};
        DWORD cbRegistered = sizeof(wszRegistered) - sizeof(wchar_t);
        LONG lResult = ::RegGetValueW(HKEY_CLASSES_ROOT, std::wstring(strInproc.begin(), strInproc.end()).c_str(),
                                      nullptr, RRF_RT_REG_SZ, nullptr, wszRegistered, &cbRegistered);
        EXPECT_EQ(lResult, ERROR_SUCCESS);
        EXPECT_TRUE(library.ModulePath() == wszRegistered)
            << "expected the copy's own path to be registered; the registered path "
            << (std::wstring(wszRegistered).find(strFolderName) == std::wstring::npos ? "lost" : "kept")
            << " the folder name, and has " << std::wstring(wszRegistered).size() << " characters for "
            << library.ModulePath().size();
        ExpectRegistered(Narrow(library.ModulePath()));

        // The player's way in: the registered path loads this very copy.
        CComRef<IWMPPluginUI> spPlugin;
        HRESULT hr = ::CoCreateInstance(CLSID_DravlinPlugin, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWMPPluginUI),
                                        spPlugin.OutVoid());
        EXPECT_EQ(hr, S_OK) << "CoCreateInstance through the registered path: " << HrText(hr);
        EXPECT_EQ(library.CanUnloadNow(), spPlugin.Get() ? S_FALSE : S_OK) << "the object is not the copy's";
        spPlugin.Reset();
        ::CoFreeUnusedLibraries();

        ASSERT_EQ(library.UnregisterServer(), S_OK);
        ExpectUnregistered();
    }
    // The copy stays loaded in this process; it is left in the temp directory.
    dir.Detach();
}

// The module's path is read in a buffer of MAX_PATH characters first: a path of exactly that
// length or longer must be written whole, neither cut nor refused.
TEST_F(RegistrationTest, LongModulePathsAreRegisteredWhole)
{
    const wchar_t c_szDll[] = L"\\DravlinPlugin.dll";
    for (size_t cchWanted : {size_t(259), size_t(260), size_t(261), size_t(300), size_t(400)}) {
        CTempFolder dir = CTempFolder::Create(L"dravlin-long");
        ASSERT_FALSE(dir.Path().empty());
        // Folders of at most 200 characters each, so that every name stays within the system's limit.
        std::wstring strFolder = dir.Path();
        const size_t cchFixed = strFolder.size() + std::wcslen(c_szDll);
        ASSERT_LT(cchFixed + 2, cchWanted) << "the temporary folder's path is too long for this case";
        size_t cchLeft = cchWanted - cchFixed;
        std::wstring strRelative;
        while (cchLeft > 0) {
            // The last folder takes what is left; an earlier one leaves at least two for it.
            const size_t cchName = cchLeft - 1 <= 200 ? cchLeft - 1 : std::min<size_t>(200, cchLeft - 3);
            ASSERT_GT(cchName, 0u);
            strRelative += (strRelative.empty() ? L"" : L"\\") + std::wstring(cchName, L'p');
            dir.MakeFolder(strRelative);
            cchLeft -= cchName + 1;
        }
        const std::wstring strCopy = dir.Path() + L"\\" + strRelative + c_szDll;
        ASSERT_EQ(strCopy.size(), cchWanted);
        ASSERT_TRUE(::CopyFileW(PluginDllPath().c_str(), strCopy.c_str(), FALSE))
            << cchWanted << " characters: copy failed: " << ::GetLastError();
        PluginLibrary library(strCopy);
        ASSERT_NE(library.Module(), nullptr) << cchWanted << " characters: LoadLibrary failed, error " << ::GetLastError();
        ASSERT_EQ(library.ModulePath().size(), cchWanted);
        ASSERT_EQ(library.RegisterServer(), S_OK) << "a module path of " << cchWanted << " characters";

        const std::wstring strInproc = Wide(std::string(c_szClassKey) + "\\InprocServer32");
        std::wstring strRegistered(1024, L'\0');
        DWORD cbRegistered = static_cast<DWORD>(strRegistered.size() * sizeof(wchar_t));
        ASSERT_EQ(::RegGetValueW(HKEY_CLASSES_ROOT, strInproc.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, &strRegistered[0],
                                 &cbRegistered),
                  ERROR_SUCCESS);
        strRegistered.resize(std::wcslen(strRegistered.c_str()));
        EXPECT_TRUE(strRegistered == library.ModulePath())
            << "a module path of " << cchWanted << " characters was registered with " << strRegistered.size();
        ASSERT_EQ(library.UnregisterServer(), S_OK);
        ExpectUnregistered();
        // The copy stays loaded in this process; it is left in the temp directory.
        dir.Detach();
    }
}

TEST_F(RegistrationTest, CoCreateInstanceGoesThroughTheRegisteredClass)
{
    PluginLibrary library;
    ASSERT_NE(library.Module(), nullptr);
    CComRef<IUnknown> spNone;
    HRESULT hr = ::CoCreateInstance(CLSID_DravlinPlugin, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, spNone.OutVoid());
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG) << "before registration: " << HrText(hr);

    ASSERT_EQ(library.RegisterServer(), S_OK);
    CComRef<IWMPPluginUI> spPlugin;
    hr = ::CoCreateInstance(CLSID_DravlinPlugin, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWMPPluginUI),
                            spPlugin.OutVoid());
    ASSERT_EQ(hr, S_OK) << HrText(hr);
    VARIANT var;
    ::VariantInit(&var);
    EXPECT_EQ(spPlugin->GetProperty(L"DefaultHeight", &var), S_OK);
    EXPECT_EQ(var.lVal, 100);
    CComRef<IWMPEvents> spEvents;
    EXPECT_EQ(spPlugin->QueryInterface(__uuidof(IWMPEvents), spEvents.OutVoid()), S_OK);
    EXPECT_EQ(library.CanUnloadNow(), S_FALSE) << "the object made through the registry is not this module's";
    spEvents.Reset();
    spPlugin.Reset();
    EXPECT_EQ(library.CanUnloadNow(), S_OK);
}

// Every run of the exports tells the running players, whatever the result.
TEST_F(RegistrationTest, EachRunBroadcastsThePluginChangeNotice)
{
    const UINT uNotice = ::RegisterWindowMessageA("WMPlayer_PluginAddRemove");
    ASSERT_NE(uNotice, 0u);
    TestWindow window;
    ASSERT_NE(window.Handle(), nullptr) << "no top-level window (is there an X display?)";
    window.Watch(uNotice);
    PluginLibrary library;
    ASSERT_NE(library.Module(), nullptr);

    struct Step
    {
        const char* pszName;
        bool bRegister;
        bool bMakeRegistrationFail;
    } const c_steps[] = {
        {"registration", true, false},
        {"unregistration", false, false},
        {"failed registration", true, true},
    };
    size_t cSeen = 0;
    for (const Step& step : c_steps) {
        CRegKey hkeyVolatile;
        if (step.bMakeRegistrationFail) {
            // A key that only volatile keys may live under: the plug-in's entry cannot be made.
            ASSERT_EQ(::RegDeleteTreeA(HKEY_LOCAL_MACHINE, c_szUIPlugins) == ERROR_SUCCESS
                          || !KeyExists(HKEY_LOCAL_MACHINE, c_szUIPlugins),
                      true);
            ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, c_szUIPlugins, 0, nullptr, REG_OPTION_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, hkeyVolatile.Out(), nullptr),
                      ERROR_SUCCESS);
        }
        HRESULT hr = step.bRegister ? library.RegisterServer() : library.UnregisterServer();
        if (step.bMakeRegistrationFail) {
            EXPECT_TRUE(FAILED(hr)) << step.pszName << " did not fail: " << HrText(hr);
            ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, c_szUIPlugins);
            ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, c_szUIPlugins, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              hkeyVolatile.Out(), nullptr);
        } else {
            EXPECT_EQ(hr, S_OK) << step.pszName;
        }
        DWORD dwStart = ::GetTickCount();
        while (window.Seen(uNotice).size() == cSeen && ::GetTickCount() - dwStart < 3000)
            PumpFor(20);
        auto seen = window.Seen(uNotice);
        ASSERT_EQ(seen.size(), cSeen + 1) << "no notice after " << step.pszName;
        EXPECT_EQ(seen.back().first, 0u) << step.pszName;
        EXPECT_EQ(seen.back().second, 0) << step.pszName;
        cSeen = seen.size();
    }
    PumpFor(100);
    EXPECT_EQ(window.Seen(uNotice).size(), cSeen) << "more notices than runs";
}

} // namespace
