// Each kind of handle is really given back: the system no longer knows it once its holder ends.
#include <gtest/gtest.h>

#include <thread>

#include "win32/Com.h"
#include "win32/Gdi.h"
#include "win32/Holder.h"
#include "win32/TempFolder.h"

namespace {

TEST(HandleKinds, KernelHandleIsClosed)
{
    HANDLE hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, hEvent);
    HANDLE hDuplicate = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), hEvent, GetCurrentProcess(), &hDuplicate, 0, FALSE, DUPLICATE_SAME_ACCESS));
    {
        CHandle event(hEvent);
    }
    DWORD dwFlags = 0;
    EXPECT_FALSE(GetHandleInformation(hEvent, &dwFlags)) << "the event handle is still open";
    CloseHandle(hDuplicate);
}

TEST(HandleKinds, FileTreatsInvalidHandleValueAsEmpty)
{
    CFile none;
    EXPECT_FALSE(none);
    EXPECT_EQ(INVALID_HANDLE_VALUE, none.Get());
    CFile missing(CreateFileW(L"Z:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(missing) << "a failed CreateFileW must give an empty holder";
    missing.Reset();
}

TEST(HandleKinds, FileIsClosedSoItCanBeOpenedAlone)
{
    CTempFolder folder = CTempFolder::Create(L"dravlin-holder");
    ASSERT_TRUE(folder);
    std::wstring strPath = folder.File(L"alone.bin");
    {
        CFile file(CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        CFile second(CreateFileW(strPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_FALSE(second) << "an unshared file opened twice";
    }
    CFile again(CreateFileW(strPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(again) << "the first holder kept the file open, error " << GetLastError();
}

TEST(HandleKinds, StdioStreamIsClosedSoTheFileCanBeOpenedAlone)
{
    CTempFolder folder = CTempFolder::Create(L"dravlin-holder");
    ASSERT_TRUE(folder);
    std::wstring strPath = folder.Write(L"stream.txt", "text");
    {
        CStdioFile stream(_wfopen(strPath.c_str(), L"rb"));
        ASSERT_TRUE(stream);
        CFile alone(CreateFileW(strPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_FALSE(alone) << "the file opened alone while the stream held it";
    }
    CFile alone(CreateFileW(strPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(alone) << "the stream was not closed, error " << GetLastError();
}

TEST(HandleKinds, LocalMemoryIsFreed)
{
    HLOCAL hMemory = LocalAlloc(LMEM_MOVEABLE, 64);
    ASSERT_NE(nullptr, hMemory);
    ASSERT_NE(static_cast<UINT>(LMEM_INVALID_HANDLE), LocalFlags(hMemory));
    {
        CLocal<HLOCAL> memory(hMemory);
    }
    EXPECT_EQ(static_cast<UINT>(LMEM_INVALID_HANDLE), LocalFlags(hMemory)) << "the memory is still allocated";
}

TEST(HandleKinds, WindowIsDestroyed)
{
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hwnd);
    {
        COwnedWindow window(hwnd);
    }
    EXPECT_FALSE(IsWindow(hwnd));
}

int g_cHookCalls = 0;

LRESULT CALLBACK CountingHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    ++g_cHookCalls;
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

TEST(HandleKinds, HookIsRemoved)
{
    int& s_cCalls = g_cHookCalls;
    s_cCalls = 0;
    HOOKPROC pfnHook = &CountingHook;
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    COwnedWindow window(hwnd);
    {
        CHook hook(SetWindowsHookExW(WH_CALLWNDPROC, pfnHook, nullptr, GetCurrentThreadId()));
        ASSERT_TRUE(hook);
        SendMessageW(hwnd, WM_NULL, 0, 0);
        ASSERT_GT(s_cCalls, 0) << "the hook never ran";
    }
    s_cCalls = 0;
    SendMessageW(hwnd, WM_NULL, 0, 0);
    EXPECT_EQ(0, s_cCalls) << "the hook still runs after its holder ended";
}

TEST(HandleKinds, ModuleIsFreed)
{
    ASSERT_EQ(nullptr, GetModuleHandleW(L"msimg32.dll")) << "the test expects to load msimg32.dll itself";
    {
        CModule module(LoadLibraryW(L"msimg32.dll"));
        ASSERT_TRUE(module);
        EXPECT_NE(nullptr, GetModuleHandleW(L"msimg32.dll"));
    }
    EXPECT_EQ(nullptr, GetModuleHandleW(L"msimg32.dll")) << "the module is still loaded";
}

TEST(HandleKinds, GdiObjectsIconsAndDcsAreDeleted)
{
    HBITMAP hbm = CreateBitmap(4, 4, 1, 32, nullptr);
    HBRUSH hbr = CreateSolidBrush(RGB(1, 2, 3));
    HDC hdc = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(hbm && hbr && hdc);
    {
        CGdiObject<HBITMAP> bitmap(hbm);
        CGdiObject<HBRUSH> brush(hbr);
        CMemoryDc dc(hdc);
        CSelection selected(dc.Get(), bitmap.Get());
        EXPECT_EQ(hbm, GetCurrentObject(dc.Get(), OBJ_BITMAP));
    }
    EXPECT_EQ(0u, GetObjectType(hbm)) << "bitmap left";
    EXPECT_EQ(0u, GetObjectType(hbr)) << "brush left";
    EXPECT_EQ(0u, GetObjectType(hdc)) << "memory DC left";

    BYTE rgbAnd[16 * 16 / 8] = {};
    BYTE rgbXor[16 * 16 / 8] = {};
    HICON hicon = CreateIcon(nullptr, 16, 16, 1, 1, rgbAnd, rgbXor);
    ASSERT_NE(nullptr, hicon);
    ICONINFO info = {};
    {
        CIcon icon(hicon);
        ASSERT_TRUE(GetIconInfo(icon.Get(), &info));
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
    }
    EXPECT_FALSE(GetIconInfo(hicon, &info)) << "icon left";
}

TEST(HandleKinds, SelectionPutsThePreviousObjectBack)
{
    CMemoryDc dc(CreateCompatibleDC(nullptr));
    CGdiObject<HBITMAP> bitmap(CreateBitmap(2, 2, 1, 32, nullptr));
    HGDIOBJ hobjBefore = GetCurrentObject(dc.Get(), OBJ_BITMAP);
    {
        CSelection selected(dc.Get(), bitmap.Get());
        EXPECT_EQ(bitmap.Get(), GetCurrentObject(dc.Get(), OBJ_BITMAP));
    }
    EXPECT_EQ(hobjBefore, GetCurrentObject(dc.Get(), OBJ_BITMAP));
}

// Counts its own references; answers IUnknown and IClassFactory.
class CCountedObject : public IClassFactory
{
public:
    LONG cRef = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++cRef); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--cRef); }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

TEST(HandleKinds, ComReferenceIsReleasedOnceAndQueryAsAddsOne)
{
    CCountedObject object;
    {
        CComRef<IUnknown> unknown(static_cast<IUnknown*>(&object)); // adopts the first reference
        EXPECT_EQ(1, object.cRef);
        CComRef<IClassFactory> factory;
        ASSERT_EQ(S_OK, unknown.QueryAs(&factory));
        EXPECT_EQ(2, object.cRef);
        EXPECT_EQ(S_OK, factory->LockServer(TRUE));
        CComRef<IClassFactory> moved(std::move(factory));
        EXPECT_EQ(2, object.cRef) << "a move must not count";
        CComRef<IDispatch> none;
        EXPECT_EQ(E_NOINTERFACE, unknown.QueryAs(&none));
        EXPECT_FALSE(none);
    }
    EXPECT_EQ(0, object.cRef);
}

TEST(HandleKinds, BstrAndVariantAreFreed)
{
    CBstr text = AllocBstr(L"text");
    ASSERT_TRUE(text);
    EXPECT_EQ(4u, SysStringLen(text.Get()));
    EXPECT_FALSE(AllocBstr(nullptr));

    // A variant holding an interface releases it when cleared.
    CCountedObject object;
    {
        CVariant value;
        VARIANT* pvar = value.Out();
        pvar->vt = VT_UNKNOWN;
        pvar->punkVal = &object;
        object.AddRef();
        EXPECT_EQ(2, object.cRef);
        value.Out();
        EXPECT_EQ(1, object.cRef) << "Out() must clear what the variant held";
        EXPECT_EQ(VT_EMPTY, value.Get().vt);
        pvar = value.Out();
        pvar->vt = VT_UNKNOWN;
        pvar->punkVal = &object;
        object.AddRef();
    }
    EXPECT_EQ(1, object.cRef);
}

TEST(HandleKinds, ComApartmentIsLeftAtScopeEnd)
{
    {
        CComApartment apartment;
        ASSERT_EQ(S_OK, apartment.Result());
        CComApartment nested;
        EXPECT_EQ(S_FALSE, nested.Result()) << "a second entry on the same thread";
    }
    CComApartment again;
    EXPECT_EQ(S_OK, again.Result()) << "the thread was still in its apartment";
}

TEST(HandleKinds, TempFolderRemovesATreeWhileAFileIsHeldForAMoment)
{
    std::wstring strPath;
    std::thread holder;
    {
        CTempFolder folder = CTempFolder::Create(L"dravlin-holder", L" with blanks");
        ASSERT_TRUE(folder);
        strPath = folder.Path();
        ASSERT_NE(std::wstring::npos, strPath.find(L"dravlin-holder-")) << "named from the prefix";
        ASSERT_TRUE(CreateDirectoryW(folder.File(L"inner").c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(folder.File(L"inner\\deep.txt"), "deep"));
        std::wstring strHeld = folder.Write(L"held.txt", "held");
        HANDLE hHeld = CreateFileW(strHeld.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
        holder = std::thread([hHeld] {
            Sleep(400);
            CloseHandle(hHeld);
        });
    }
    holder.join();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(strPath.c_str())) << "the folder is still there";
}

// An open search keeps its folder: only once the search is closed can the folder go.
TEST(HandleKinds, SearchIsClosedSoItsFolderCanGo)
{
    CTempFolder folder = CTempFolder::Create(L"dravlin-holder");
    ASSERT_TRUE(folder);
    const std::wstring strInner = folder.MakeFolder(L"inner");
    {
        WIN32_FIND_DATAW fd;
        CFind find(FindFirstFileW((strInner + L"\\*").c_str(), &fd));
        ASSERT_TRUE(find);
        ASSERT_FALSE(RemoveDirectoryW(strInner.c_str())) << "the folder went while searched: this test shows nothing";
    }
    EXPECT_TRUE(RemoveDirectoryW(strInner.c_str())) << "the search still holds the folder, error " << GetLastError();
    WIN32_FIND_DATAW fd;
    CFind none(FindFirstFileW(folder.File(L"absent*").c_str(), &fd));
    EXPECT_FALSE(none) << "a search that found nothing must give an empty holder";
}

TEST(HandleKinds, TempFoldersAreDistinct)
{
    CTempFolder first = CTempFolder::Create(L"dravlin-holder");
    CTempFolder second = CTempFolder::Create(L"dravlin-holder");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Path(), second.Path());
}

} // namespace
