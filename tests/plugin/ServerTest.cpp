// The DLL's class object, its object forms and its unload answer, through the exports.
#include <gtest/gtest.h>
#include "PluginLibrary.h"

#include <new>

#include "win32/ImportPatch.h"
#include "win32/PeImage.h"

namespace {

class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Module()) << "LoadLibrary failed for the plug-in DLL, error " << ::GetLastError();
    }

    CComRef<IClassFactory> Factory()
    {
        CComRef<IClassFactory> spFactory;
        HRESULT hr = m_library.GetClassObject(CLSID_DravlinPlugin, IID_IClassFactory, spFactory.OutVoid());
        EXPECT_EQ(hr, S_OK) << HrText(hr);
        return CComRef<IClassFactory>(spFactory.Detach());
    }

    CComApartment m_apartment;
    PluginLibrary m_library;
};

// An outer object that aggregates the plug-in and hands out its interfaces as its own.
class COuter : public IUnknown
{
public:
    LONG m_cRef = 1;
    IUnknown* m_pInner = nullptr;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_pInner ? m_pInner->QueryInterface(riid, ppv) : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_cRef); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG cRef = --m_cRef;
        if (cRef == 0 && m_pInner) {
            IUnknown* pInner = m_pInner;
            m_pInner = nullptr;
            pInner->Release();
        }
        return static_cast<ULONG>(cRef);
    }
};

TEST_F(ServerTest, ExportsOnlyTheFourComEntryPoints)
{
    for (const char* pszName : {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_NE(::GetProcAddress(m_library.Module(), pszName), nullptr) << pszName << " is not exported";

    auto pExports = DirectoryOf<const IMAGE_EXPORT_DIRECTORY>(m_library.Module(), IMAGE_DIRECTORY_ENTRY_EXPORT);
    ASSERT_NE(pExports, nullptr) << "no export directory";
    EXPECT_EQ(pExports->NumberOfNames, 4u) << "expected exactly the four COM entry points to be exported";
}

TEST_F(ServerTest, NameAndDescriptionStringsForThePlayer)
{
    struct Case
    {
        UINT nID;
        const char* pszExpected;
    } const c_cases[] = {
        {102, "Vistrel Plugin"},
        {103, "Description of Vistrel Plugin "},
    };
    for (const Case& c : c_cases) {
        char szText[256] = {};
        int cch = ::LoadStringA(m_library.Module(), c.nID, szText, sizeof(szText));
        EXPECT_EQ(std::string(szText, cch > 0 ? cch : 0), c.pszExpected) << "string " << c.nID;
    }
    HRSRC hrsrc = ::FindResourceA(m_library.Module(), MAKEINTRESOURCEA(101), "REGISTRY");
    ASSERT_NE(hrsrc, nullptr) << "no REGISTRY resource 101";
    std::string strScript(static_cast<const char*>(::LockResource(::LoadResource(m_library.Module(), hrsrc))),
                          ::SizeofResource(m_library.Module(), hrsrc));
    EXPECT_EQ(strScript.compare(0, 9, "HKCR\r\n{\r\n"), 0) << "the script does not start with CR LF lines";
    EXPECT_NE(strScript.find("\t\t\tInprocServer32 = s '%MODULE%'\r\n"), std::string::npos);
    EXPECT_NE(strScript.find("                        val Capabilities = d '1073741828'\r\n"), std::string::npos);
}

TEST_F(ServerTest, ClassObjectRequests)
{
    static const CLSID c_clsidOther = {0x98087140, 0x3c14, 0x4a0f, {0x98, 0xa8, 0xa7, 0x25, 0x35, 0x96, 0x0e, 0xd9}};
    struct Case
    {
        const char* pszName;
        const CLSID* pclsid;
        const IID* piid;
        bool bNullOut;
        HRESULT hrExpected;
    } const c_cases[] = {
        {"class factory of the plug-in", &CLSID_DravlinPlugin, &IID_IClassFactory, false, S_OK},
        {"IUnknown of the plug-in's class object", &CLSID_DravlinPlugin, &IID_IUnknown, false, S_OK},
        {"an interface the class object lacks", &CLSID_DravlinPlugin, &IID_IDispatch, false, E_NOINTERFACE},
        {"another class identifier", &c_clsidOther, &IID_IClassFactory, false, CLASS_E_CLASSNOTAVAILABLE},
        {"a null class identifier", &CLSID_NULL, &IID_IClassFactory, false, CLASS_E_CLASSNOTAVAILABLE},
        {"null out pointer", &CLSID_DravlinPlugin, &IID_IClassFactory, true, E_POINTER},
        {"null out pointer, other class", &c_clsidOther, &IID_IClassFactory, true, E_POINTER},
    };
    for (const Case& c : c_cases) {
        void* pv = reinterpret_cast<void*>(0x1);
        HRESULT hr = m_library.GetClassObject(*c.pclsid, *c.piid, c.bNullOut ? nullptr : &pv);
        EXPECT_EQ(hr, c.hrExpected) << c.pszName << ": seen " << HrText(hr);
        if (c.bNullOut)
            continue;
        if (SUCCEEDED(hr)) {
            ASSERT_NE(pv, nullptr) << c.pszName;
            static_cast<IUnknown*>(pv)->Release();
        } else {
            EXPECT_EQ(pv, nullptr) << c.pszName << ": out pointer not cleared on failure";
        }
    }
}

TEST_F(ServerTest, TwoRequestsGiveTheSameCachedFactory)
{
    CComRef<IClassFactory> spFirst = Factory();
    CComRef<IUnknown> spSecond;
    ASSERT_EQ(m_library.GetClassObject(CLSID_DravlinPlugin, IID_IUnknown, spSecond.OutVoid()), S_OK);
    CComRef<IUnknown> spFirstUnknown;
    ASSERT_EQ(spFirst->QueryInterface(IID_IUnknown, spFirstUnknown.OutVoid()), S_OK);
    EXPECT_EQ(spFirstUnknown.Get(), spSecond.Get()) << "the second request made a new class object";

    // Still the same after every client reference is gone: the entry keeps it.
    IUnknown* pRemembered = spSecond.Get();
    spFirst.Reset();
    spSecond.Reset();
    spFirstUnknown.Reset();
    CComRef<IUnknown> spThird;
    ASSERT_EQ(m_library.GetClassObject(CLSID_DravlinPlugin, IID_IUnknown, spThird.OutVoid()), S_OK);
    EXPECT_EQ(spThird.Get(), pRemembered);
}

TEST_F(ServerTest, StandaloneObjectAnswersItsTwoInterfacesWithOneIdentity)
{
    CComRef<IClassFactory> spFactory = Factory();
    CComRef<IUnknown> spUnknown;
    ASSERT_EQ(spFactory->CreateInstance(nullptr, IID_IUnknown, spUnknown.OutVoid()), S_OK);
    CComRef<IWMPEvents> spEvents;
    CComRef<IWMPPluginUI> spPluginUI;
    ASSERT_EQ(spUnknown->QueryInterface(__uuidof(IWMPEvents), spEvents.OutVoid()), S_OK);
    ASSERT_EQ(spUnknown->QueryInterface(__uuidof(IWMPPluginUI), spPluginUI.OutVoid()), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(spEvents.Get()), spUnknown.Get()) << "identity is not the IWMPEvents face";

    CComRef<IUnknown> spFromPluginUI;
    ASSERT_EQ(spPluginUI->QueryInterface(IID_IUnknown, spFromPluginUI.OutVoid()), S_OK);
    EXPECT_EQ(spFromPluginUI.Get(), spUnknown.Get());

    for (const IID* piid : {&IID_IDispatch, &IID_IClassFactory, &IID_IConnectionPointContainer}) {
        void* pv = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(spUnknown->QueryInterface(*piid, &pv), E_NOINTERFACE);
        EXPECT_EQ(pv, nullptr);
    }
    EXPECT_EQ(spUnknown->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(ServerTest, CreateInstanceWithANullOutPointerFails)
{
    CComRef<IClassFactory> spFactory = Factory();
    EXPECT_EQ(spFactory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
    void* pv = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(spFactory->CreateInstance(nullptr, IID_IDispatch, &pv), E_NOINTERFACE);
    EXPECT_EQ(pv, nullptr);
    spFactory.Reset(); // a client's reference on the factory holds the module too
    EXPECT_EQ(m_library.CanUnloadNow(), S_OK) << "a failed creation left an object alive";
}

TEST_F(ServerTest, AggregatedObjectDelegatesToItsOuterObject)
{
    CComRef<IClassFactory> spFactory = Factory();
    COuter outer;
    HRESULT hr = spFactory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.m_pInner));
    ASSERT_EQ(hr, S_OK) << HrText(hr);
    ASSERT_NE(outer.m_pInner, nullptr);
    EXPECT_EQ(outer.m_cRef, 1) << "the inner object counted a reference on its outer object";

    CComRef<IWMPPluginUI> spPluginUI;
    ASSERT_EQ(outer.QueryInterface(__uuidof(IWMPPluginUI), spPluginUI.OutVoid()), S_OK);
    EXPECT_EQ(outer.m_cRef, 2) << "a reference on the inner interface did not go to the outer object";

    CComRef<IUnknown> spIdentity;
    ASSERT_EQ(spPluginUI->QueryInterface(IID_IUnknown, spIdentity.OutVoid()), S_OK);
    EXPECT_EQ(spIdentity.Get(), static_cast<IUnknown*>(&outer)) << "the aggregated object's identity is not the outer";
    CComRef<IWMPEvents> spEvents;
    ASSERT_EQ(spPluginUI->QueryInterface(__uuidof(IWMPEvents), spEvents.OutVoid()), S_OK);

    EXPECT_EQ(m_library.CanUnloadNow(), S_FALSE) << "an aggregated object lives, the module must stay";

    VARIANT var;
    ::VariantInit(&var);
    EXPECT_EQ(spPluginUI->GetProperty(L"DefaultWidth", &var), S_OK);
    EXPECT_EQ(var.vt, VT_I4);

    spEvents.Reset();
    spIdentity.Reset();
    spPluginUI.Reset();
    EXPECT_EQ(outer.m_cRef, 1);
    outer.Release();
    EXPECT_EQ(outer.m_pInner, nullptr);
    spFactory.Reset();
    EXPECT_EQ(m_library.CanUnloadNow(), S_OK) << "releasing the outer object did not free the inner one";
}

TEST_F(ServerTest, AggregationMustAskForIUnknown)
{
    CComRef<IClassFactory> spFactory = Factory();
    COuter outer;
    void* pv = reinterpret_cast<void*>(0x1);
    HRESULT hr = spFactory->CreateInstance(&outer, __uuidof(IWMPPluginUI), &pv);
    EXPECT_EQ(hr, CLASS_E_NOAGGREGATION) << HrText(hr);
    EXPECT_EQ(pv, nullptr);
    EXPECT_EQ(outer.m_cRef, 1);
    spFactory.Reset();
    EXPECT_EQ(m_library.CanUnloadNow(), S_OK);
}

TEST_F(ServerTest, CanUnloadNowFollowsLiveObjectsAndServerLocks)
{
    EXPECT_EQ(m_library.CanUnloadNow(), S_OK) << "nothing lives yet";
    CComRef<IWMPPluginUI> spFirst;
    CComRef<IWMPPluginUI> spSecond;
    {
        CComRef<IClassFactory> spFactory = Factory();
        EXPECT_EQ(m_library.CanUnloadNow(), S_FALSE) << "a client holds the class factory";
        ASSERT_EQ(spFactory->CreateInstance(nullptr, __uuidof(IWMPPluginUI), spFirst.OutVoid()), S_OK);
        ASSERT_EQ(spFactory->CreateInstance(nullptr, __uuidof(IWMPPluginUI), spSecond.OutVoid()), S_OK);
    }
    EXPECT_EQ(m_library.CanUnloadNow(), S_FALSE) << "two objects live";
    spFirst.Reset();
    EXPECT_EQ(m_library.CanUnloadNow(), S_FALSE) << "one object lives";
    spSecond.Reset();
    EXPECT_EQ(m_library.CanUnloadNow(), S_OK) << "every object and the factory were released";

    {
        CComRef<IClassFactory> spFactory = Factory();
        EXPECT_EQ(spFactory->LockServer(TRUE), S_OK);
        EXPECT_EQ(spFactory->LockServer(TRUE), S_OK);
        EXPECT_EQ(spFactory->LockServer(FALSE), S_OK);
    }
    EXPECT_EQ(m_library.CanUnloadNow(), S_FALSE) << "one of two server locks is still held";
    {
        CComRef<IClassFactory> spFactory = Factory();
        EXPECT_EQ(spFactory->LockServer(FALSE), S_OK);
        EXPECT_EQ(m_library.CanUnloadNow(), S_FALSE) << "no server lock, but a client holds the factory";
    }
    EXPECT_EQ(m_library.CanUnloadNow(), S_OK);
}

// Every client reference on the cached factory counts, in any of its forms; the cache's own does not.
TEST_F(ServerTest, ClientReferencesOnTheCachedFactoryHoldTheModule)
{
    struct Case
    {
        const char* pszName;
        const IID* piid;
        int cExtraRefs;
    } const c_cases[] = {
        {"IClassFactory", &IID_IClassFactory, 0},
        {"IUnknown", &IID_IUnknown, 0},
        {"IClassFactory with two more AddRefs", &IID_IClassFactory, 2},
    };
    for (const Case& c : c_cases) {
        IUnknown* pFactory = nullptr;
        ASSERT_EQ(m_library.GetClassObject(CLSID_DravlinPlugin, *c.piid, reinterpret_cast<void**>(&pFactory)), S_OK)
            << c.pszName;
        for (int i = 0; i < c.cExtraRefs; ++i)
            pFactory->AddRef();
        for (int i = 0; i <= c.cExtraRefs; ++i) {
            EXPECT_EQ(m_library.CanUnloadNow(), S_FALSE)
                << c.pszName << ": " << (c.cExtraRefs + 1 - i) << " client reference(s) still held";
            pFactory->Release();
        }
        EXPECT_EQ(m_library.CanUnloadNow(), S_OK) << c.pszName << ": every client reference was released";
    }
}

TEST_F(ServerTest, ObjectCountIsBackAtOneAfterUse)
{
    CComRef<IWMPPluginUI> spPlugin(m_library.CreatePlugin());
    ASSERT_NE(spPlugin.Get(), nullptr);
    EXPECT_EQ(spPlugin->AddRef(), 2u);
    EXPECT_EQ(spPlugin->Release(), 1u);
    IWMPPluginUI* pPlugin = spPlugin.Detach();
    EXPECT_EQ(pPlugin->Release(), 0u);
    EXPECT_EQ(m_library.CanUnloadNow(), S_OK);
}

// The copy's calls of UnregisterClassA, told apart by whether they come from inside FreeLibrary,
// where the loader lock is held and its rules allow no user32 call.
struct UnregisterCalls
{
    int outside = 0;
    int insideFreeLibrary = 0;
};
bool g_bInFreeLibrary = false;
UnregisterCalls g_unregisterCalls;
void* g_pfnUnregisterClassA = nullptr;

BOOL WINAPI RecordUnregisterClassA(LPCSTR pszClass, HINSTANCE hInstance)
{
    ++(g_bInFreeLibrary ? g_unregisterCalls.insideFreeLibrary : g_unregisterCalls.outside);
    return reinterpret_cast<decltype(&::UnregisterClassA)>(g_pfnUnregisterClassA)(pszClass, hInstance);
}

// A copy of the DLL loaded with its UnregisterClassA pointed at pfnUnregister. The patch, made in
// pbPatch, ends with the module: its import table goes with the unload, so it is never undone.
struct PluginCopy
{
    HMODULE hModule = nullptr;
    PluginLibrary::PFNGETCLASSOBJECT pfnGetClassObject = nullptr;
    PluginLibrary::PFNPLAIN pfnCanUnloadNow = nullptr;
};

void LoadCopy(const std::wstring& strCopy, void* pfnUnregister, unsigned char* pbPatch, PluginCopy* pCopy)
{
    pCopy->hModule = ::LoadLibraryW(strCopy.c_str());
    ASSERT_NE(pCopy->hModule, nullptr);
    pCopy->pfnGetClassObject = reinterpret_cast<PluginLibrary::PFNGETCLASSOBJECT>(
        reinterpret_cast<void*>(::GetProcAddress(pCopy->hModule, "DllGetClassObject")));
    pCopy->pfnCanUnloadNow = reinterpret_cast<PluginLibrary::PFNPLAIN>(
        reinterpret_cast<void*>(::GetProcAddress(pCopy->hModule, "DllCanUnloadNow")));
    ASSERT_TRUE(pCopy->pfnGetClassObject && pCopy->pfnCanUnloadNow);
    auto pPatch = new (pbPatch) CImportPatch(pCopy->hModule, "UnregisterClassA", pfnUnregister);
    ASSERT_TRUE(pPatch->Applied()) << "the DLL does not import UnregisterClassA";
    g_pfnUnregisterClassA = pPatch->Original();
}

// One object of the copy with its pane: made, destroyed and released, the pane's class in szClass.
void UsePaneOnce(const PluginCopy& copy, HWND hwndParent, char (&szClass)[256])
{
    CComRef<IClassFactory> spFactory;
    ASSERT_EQ(copy.pfnGetClassObject(CLSID_DravlinPlugin, IID_IClassFactory, spFactory.OutVoid()), S_OK);
    CComRef<IWMPPluginUI> spPlugin;
    ASSERT_EQ(spFactory->CreateInstance(nullptr, __uuidof(IWMPPluginUI), spPlugin.OutVoid()), S_OK);
    HWND hwndPane = nullptr;
    ASSERT_EQ(spPlugin->Create(hwndParent, &hwndPane), S_OK);
    ASSERT_NE(::GetClassNameA(hwndPane, szClass, sizeof(szClass)), 0);
    EXPECT_EQ(spPlugin->Destroy(), S_OK);
    EXPECT_EQ(copy.pfnCanUnloadNow(), S_FALSE) << "an object lives";
}

// The whole cycle of a copy of the DLL: loaded, used, answered unloadable, unloaded, loaded again.
TEST(ServerLifetimeTest, UnloadedModuleTakesItsWindowClassAlongAndLoadsAgain)
{
    CComApartment apartment;
    CTempFolder dir = CTempFolder::Create(L"dravlin-unload");
    const std::wstring strCopy = dir.Path() + L"\\DravlinPlugin.dll";
    ASSERT_TRUE(::CopyFileW(PluginDllPath().c_str(), strCopy.c_str(), FALSE)) << "copy failed: " << ::GetLastError();
    TestWindow parent(false);
    ASSERT_NE(parent.Handle(), nullptr);

    for (int iRound = 1; iRound <= 2; ++iRound) {
        SCOPED_TRACE("round " + std::to_string(iRound));
        alignas(CImportPatch) static unsigned char rgbPatch[2][sizeof(CImportPatch)];
        PluginCopy copy;
        ASSERT_NO_FATAL_FAILURE(LoadCopy(strCopy, reinterpret_cast<void*>(&RecordUnregisterClassA), rgbPatch[iRound - 1], &copy));
        g_unregisterCalls = UnregisterCalls();
        char szClass[256] = {};
        ASSERT_NO_FATAL_FAILURE(UsePaneOnce(copy, parent.Handle(), szClass));
        EXPECT_EQ(copy.pfnCanUnloadNow(), S_OK);
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof(wc);
        EXPECT_FALSE(::GetClassInfoExA(copy.hModule, szClass, &wc)) << "the pane's class outlived every object of the module";
        EXPECT_GE(g_unregisterCalls.outside, 1);
        g_bInFreeLibrary = true;
        const BOOL bFreed = ::FreeLibrary(copy.hModule);
        g_bInFreeLibrary = false;
        ASSERT_TRUE(bFreed);
        EXPECT_EQ(g_unregisterCalls.insideFreeLibrary, 0) << "UnregisterClassA called under the loader lock";
        EXPECT_EQ(::GetModuleHandleW(strCopy.c_str()), nullptr) << "the copy is still loaded";
        EXPECT_FALSE(::GetClassInfoExA(copy.hModule, szClass, &wc)) << "the unloaded module left its window class behind";
    }
}

// The class goes with the module's last object; where the system refused that (a window of the
// class was still being destroyed), the unload answer takes it along.
struct ClassEndCase
{
    const char* pszName;
    bool bRefusedAtLastRelease; // the first UnregisterClassA answers as for a class that still has windows
};

void PrintTo(const ClassEndCase& c, std::ostream* os) { *os << c.pszName; }

bool g_bRefuseNextUnregister = false;

BOOL WINAPI RefuseOnceUnregisterClassA(LPCSTR pszClass, HINSTANCE hInstance)
{
    if (g_bRefuseNextUnregister) {
        g_bRefuseNextUnregister = false;
        ::SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    return reinterpret_cast<decltype(&::UnregisterClassA)>(g_pfnUnregisterClassA)(pszClass, hInstance);
}

class ServerClassEndTest : public ::testing::TestWithParam<ClassEndCase>
{
};

TEST_P(ServerClassEndTest, TheWindowClassIsGoneOnceTheModuleMayUnload)
{
    CComApartment apartment;
    CTempFolder dir = CTempFolder::Create(L"dravlin-class-end");
    const std::wstring strCopy = dir.Path() + L"\\DravlinPlugin.dll";
    ASSERT_TRUE(::CopyFileW(PluginDllPath().c_str(), strCopy.c_str(), FALSE)) << "copy failed: " << ::GetLastError();
    TestWindow parent(false);
    ASSERT_NE(parent.Handle(), nullptr);
    alignas(CImportPatch) static unsigned char rgbPatch[sizeof(CImportPatch)];
    PluginCopy copy;
    ASSERT_NO_FATAL_FAILURE(LoadCopy(strCopy, reinterpret_cast<void*>(&RefuseOnceUnregisterClassA), rgbPatch, &copy));

    // Nothing but the last release asks before the unload answer does.
    g_bRefuseNextUnregister = GetParam().bRefusedAtLastRelease;
    char szClass[256] = {};
    ASSERT_NO_FATAL_FAILURE(UsePaneOnce(copy, parent.Handle(), szClass));
    g_bRefuseNextUnregister = false;
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    if (!GetParam().bRefusedAtLastRelease) {
        EXPECT_FALSE(::GetClassInfoExA(copy.hModule, szClass, &wc)) << "the pane's class outlived the module's last object";
    }
    EXPECT_EQ(copy.pfnCanUnloadNow(), S_OK);
    EXPECT_FALSE(::GetClassInfoExA(copy.hModule, szClass, &wc)) << "the pane's class outlived the answer that the module may unload";
    ASSERT_TRUE(::FreeLibrary(copy.hModule));
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerClassEndTest,
                         ::testing::Values(ClassEndCase{"TakenAtTheLastRelease", false},
                                           ClassEndCase{"RefusedThenTakenByCanUnloadNow", true}),
                         [](const ::testing::TestParamInfo<ClassEndCase>& info) { return std::string(info.param.pszName); });

} // namespace
