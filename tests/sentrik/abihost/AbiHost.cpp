// A host of Sentrik.dll built by the platform's own compiler ABI (clang for the *-pc-windows-msvc
// targets), linked through the SDK's import library Sentrik.lib. Either it declares every import
// here as such a host would, so a decoration that the DLL does not export fails the link
// (ABIHOST_WRONG=N swaps declaration N for a wrong one), or it takes them from the SDK's Sentrik.h
// (ABIHOST_SDK_HEADER), so the header's declarations must match the exports.
//
// It calls every export, prints one line per check and exits with the number of failed checks.

#include <windows.h> // the stand-in in platformsdk/

#ifdef ABIHOST_SDK_HEADER
#include <Sentrik.h>
#else
// The hook library's exports.
extern "C" __declspec(dllimport) HHOOK SetCBTHook(HWND hwndListener);
#if ABIHOST_WRONG == 1
__declspec(dllimport) int ClearCBTHook(); // without extern "C": a C++ name
#else
extern "C" __declspec(dllimport) int ClearCBTHook();
#endif
extern "C" __declspec(dllimport) int SetMostRecentWindow(HWND hwnd);
#if ABIHOST_WRONG == 2
__declspec(dllimport) long __cdecl CallWndRetProc(int nCode, unsigned int wParam, long lParam);
#else
__declspec(dllimport) LRESULT __stdcall CallWndRetProc(int nCode, WPARAM wParam, LPARAM lParam);
#endif
#if ABIHOST_WRONG == 3
__declspec(dllimport) int fnSentrik(int n);
#else
__declspec(dllimport) int fnSentrik();
#endif
#if ABIHOST_WRONG == 4
__declspec(dllimport) extern long nSentrik;
#else
__declspec(dllimport) extern int nSentrik;
#endif
class __declspec(dllimport) CSentrik
{
public:
    CSentrik();
#if ABIHOST_WRONG == 5
    CSentrik& operator=(CSentrik other);
#else
    CSentrik& operator=(const CSentrik& other);
#endif
};

#endif

namespace {

const DWORD kStdOutput = static_cast<DWORD>(-11);
HWND const kMessageOnlyParent = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3));
const unsigned int kNoticeMessage = 0x402;
const unsigned int kActivate = 6;

// The returning message's record and a queued message, as the platform lays them out.
struct RETURNEDMESSAGE
{
    LRESULT lResult;
    LPARAM lParam;
    WPARAM wParam;
    unsigned int message;
    HWND hwnd;
};

struct QUEUEDMESSAGE
{
    HWND hwnd;
    unsigned int message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    long x, y;
    DWORD dwPrivate;
};

struct GUARDED
{
    unsigned char rgbBefore[4];
    CSentrik object;
    unsigned char rgbAfter[4];
};

int s_cFailed;

void Write(const char* psz)
{
    DWORD cb = 0;
    while (psz[cb])
        ++cb;
    DWORD cbWritten = 0;
    WriteFile(GetStdHandle(kStdOutput), psz, cb, &cbWritten, nullptr);
}

void WriteNumber(LONG_PTR n)
{
    char rgch[24];
    int ich = sizeof(rgch) - 1;
    rgch[ich] = '\0';
    const bool fNegative = n < 0;
    // Pointer-wide arithmetic: 64-bit division on x86 would need the compiler's runtime.
    UINT_PTR u = fNegative ? 0 - static_cast<UINT_PTR>(n) : static_cast<UINT_PTR>(n);
    do {
        rgch[--ich] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (fNegative)
        rgch[--ich] = '-';
    Write(rgch + ich);
}

void Check(const char* pszWhat, LONG_PTR nExpected, LONG_PTR nSeen)
{
    const bool fOk = nExpected == nSeen;
    s_cFailed += !fOk;
    Write(fOk ? "ok   " : "FAIL ");
    Write(pszWhat);
    Write(": expected ");
    WriteNumber(nExpected);
    Write(", seen ");
    WriteNumber(nSeen);
    Write("\n");
}

bool GuardsIntact(const GUARDED& guarded)
{
    for (int i = 0; i < 4; ++i)
        if (guarded.rgbBefore[i] != 0xA0 + i || guarded.rgbAfter[i] != 0xB0 + i)
            return false;
    return true;
}

void Run()
{
#ifdef ABIHOST_SDK_HEADER
    Check("SENTRIK_WM_NOTICE", kNoticeMessage, SENTRIK_WM_NOTICE);
    PFNSETCBTHOOK pfnSetCBTHook = SetCBTHook;
    PFNCLEARCBTHOOK pfnClearCBTHook = ClearCBTHook;
    PFNSETMOSTRECENTWINDOW pfnSetMostRecentWindow = SetMostRecentWindow;
    Check("the header's pointer types take the functions", 1,
          pfnSetCBTHook != nullptr && pfnClearCBTHook != nullptr && pfnSetMostRecentWindow != nullptr);
#endif
#if ABIHOST_WRONG == 3
    Check("fnSentrik()", 42, fnSentrik(0));
#else
    Check("fnSentrik()", 42, fnSentrik());
#endif
    Check("nSentrik", 0, nSentrik);

    GUARDED first = {{0xA0, 0xA1, 0xA2, 0xA3}, {}, {0xB0, 0xB1, 0xB2, 0xB3}};
    GUARDED second = {{0xA0, 0xA1, 0xA2, 0xA3}, {}, {0xB0, 0xB1, 0xB2, 0xB3}};
    Check("CSentrik() left the bytes around the object alone", 1, GuardsIntact(first) && GuardsIntact(second));
    CSentrik& assigned = (first.object = second.object);
    Check("operator= answered its target", 1, &assigned == &first.object);
    Check("operator= left the bytes around both objects alone", 1, GuardsIntact(first) && GuardsIntact(second));

    HWND hwndListener = CreateWindowExW(0, L"STATIC", L"abihost listener", 0, 0, 0, 0, 0, kMessageOnlyParent, nullptr,
                                        nullptr, nullptr);
    Check("listener window created", 1, hwndListener != nullptr);
    Check("SetMostRecentWindow(0)", 1, SetMostRecentWindow(nullptr));
    HHOOK hhook = SetCBTHook(hwndListener);
    Check("SetCBTHook answered a hook", 1, hhook != nullptr);

    // The hook procedure, given an activation of the listener itself, posts the notice about it.
    RETURNEDMESSAGE returned = {0, 0, 1, kActivate, hwndListener};
#if ABIHOST_WRONG == 2
    CallWndRetProc(0, 0, reinterpret_cast<LONG_PTR>(&returned));
#else
    CallWndRetProc(0, 0, reinterpret_cast<LPARAM>(&returned));
#endif
    QUEUEDMESSAGE queued = {};
    Check("CallWndRetProc posted a notice", 1, PeekMessageW(&queued, hwndListener, kNoticeMessage, kNoticeMessage, 1) != 0);
    Check("the notice names the activated window", 1, queued.wParam == reinterpret_cast<WPARAM>(hwndListener));

    Check("ClearCBTHook()", 1, ClearCBTHook());
    DestroyWindow(hwndListener);
}

} // namespace

// The entry point names its convention: one host is built with stdcall as its default (/Gz).
extern "C" void __cdecl AbiHostMain()
{
    Run();
    Write(s_cFailed ? "abihost: some checks failed\n" : "abihost: every check passed\n");
    ExitProcess(static_cast<unsigned int>(s_cFailed));
}
