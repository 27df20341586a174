// Lifetimes of the plug-in's object, windows, class object and module. Each case runs in a child
// process of this program that ends by unloading the DLL as a host does once DllCanUnloadNow says
// S_OK, then drives what is left: a window or a return address left in the unloaded DLL crashes
// the child, and the crash fails that case instead of the whole suite.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "FakeCore.h"
#include "win32/Holder.h"
#include "win32/Process.h"
#include "win32/Registry.h"
#include "win32/Text.h"
#include "PluginLibrary.h"
#include "pluginlibrary/PaneCommands.h"

namespace {

// Runs the program in two roles. As the test program, the gtest cases hand case names to
// ExpectCleanChild, which starts this same executable with the switch and a name and asks for exit
// code 0. As the child, main passes the name to RunCase, which finds the function in c_cases and
// runs it without gtest; Fail counts into g_cFailures, and that count becomes the exit code. A
// case brings about one way of shutting down and asks UnloadIfAllowed at the points where the DLL
// may or must not go. The box cases share g_box with a timer callback.
const char c_szCaseSwitch[] = "--lifetime-case=";
const DWORD c_dwChildTimeoutMs = 30000;

// ---- the child's side ------------------------------------------------------------------------

int g_cFailures = 0;

// Records a failure and lets the case go on. The flush matters because a crash may follow, and the
// parent would then lose what was still buffered.
void Fail(const std::string& strWhat, const std::string& strExpected, const std::string& strSeen)
{
    ++g_cFailures;
    std::printf("%s: expected %s, seen %s\n", strWhat.c_str(), strExpected.c_str(), strSeen.c_str());
    std::fflush(stdout);
}

void ExpectHr(const std::string& strWhat, HRESULT hrExpected, HRESULT hrSeen)
{
    if (hrSeen != hrExpected)
        Fail(strWhat, HrText(hrExpected), HrText(hrSeen));
}

// A null handle counts as no window, because IsWindow returns FALSE for it.
void ExpectWindow(const std::string& strWhat, HWND hwnd, bool bAlive)
{
    if ((::IsWindow(hwnd) != FALSE) != bAlive)
        Fail(strWhat, bAlive ? "a live window" : "no window", bAlive ? "no window" : "a live window");
}

// Ends the child with the exception's own code, so an access violation gives the parent 0xC0000005
// rather than a failure count. The flush must come before TerminateProcess, which does not write
// out stdio buffers.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* pInfo)
{
    const EXCEPTION_RECORD* pRecord = pInfo->ExceptionRecord;
    std::printf("crashed: exception 0x%08lX at %p\n", static_cast<unsigned long>(pRecord->ExceptionCode),
                pRecord->ExceptionAddress);
    std::fflush(stdout);
    ::TerminateProcess(::GetCurrentProcess(), pRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// What a host does when it tidies up: ask, and unload on S_OK. True when the DLL went.
bool UnloadIfAllowed(PluginLibrary& library, HRESULT hrExpected, const std::string& strWhen)
{
    HRESULT hr = library.CanUnloadNow();
    ExpectHr("DllCanUnloadNow " + strWhen, hrExpected, hr);
    // An expected S_FALSE stops here with the DLL still loaded. A wrong S_OK is counted above and
    // then followed all the same, so that the rest of the case meets the consequences.
    if (hr != S_OK)
        return false;
    // Free alone does not prove that the DLL went: another reference on the module would keep it
    // mapped, and GetModuleHandleW would still find it.
    if (!library.Free() || ::GetModuleHandleW(PluginDllPath().c_str())) {
        Fail("FreeLibrary " + strWhen, "the DLL unloaded", "it stayed loaded");
        return false;
    }
    return true;
}

// Messages that reach every window still under the parent, then the parent's end.
void DriveWhatIsLeft(HWND hwndParent)
{
    // The pumping, the repaint and the resize make window procedures run. A child window whose
    // procedure lay in the unloaded DLL crashes here, or at the latest when the parent destroys
    // it.
    PumpFor(100);
    ::RedrawWindow(hwndParent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ::SetWindowPos(hwndParent, nullptr, 0, 0, 420, 320, SWP_NOMOVE | SWP_NOZORDER);
    ::DestroyWindow(hwndParent);
    PumpFor(100);
}

// The order of the members counts: they are destroyed from the last to the first, so the parent
// window and the fakes go before the library object.
struct ChildWorld
{
    PluginLibrary library;
    TestWindow parent{true};
    CFakeCore core;
    CFakeMedia media{L"C:\\media\\clip.wmv", 120.0};
};

// The case's plug-in object; null, with the failure told, when it or the parent window is missing.
IWMPPluginUI* MakePlugin(ChildWorld& world)
{
    IWMPPluginUI* pPlugin = world.library.Module() ? world.library.CreatePlugin() : nullptr;
    if (!pPlugin)
        Fail("a plug-in object from the DLL", "an object", "none");
    if (!world.parent.Handle())
        Fail("the parent window", "a window", "none (is there an X display?)");
    // A null result has already been counted by Fail, so a case that then returns g_cFailures
    // still exits with a code other than 0. The caller owns the reference on the object.
    return world.parent.Handle() ? pPlugin : nullptr;
}

// The end of a case after which the DLL may go: unload it as a host does, then drive what is left.
int UnloadAndDriveWhatIsLeft(ChildWorld& world, const std::string& strWhen)
{
    UnloadIfAllowed(world.library, S_OK, strWhen);
    DriveWhatIsLeft(world.parent.Handle());
    return g_cFailures;
}

HWND CreatePane(IWMPPluginUI* pPlugin, HWND hwndParent, const std::string& strWhich)
{
    HWND hwndPane = nullptr;
    ExpectHr("Create of the " + strWhich, S_OK, pPlugin->Create(hwndParent, &hwndPane));
    return hwndPane;
}

int ReleaseWithoutDestroy()
{
    ChildWorld world;
    IWMPPluginUI* pPlugin = MakePlugin(world);
    if (!pPlugin)
        return g_cFailures;
    HWND hwndPane = CreatePane(pPlugin, world.parent.Handle(), "pane");
    // The buttons' handles are taken now, since they cannot be looked up through the pane once it
    // is gone.
    HWND hwndReply = ::GetDlgItem(hwndPane, kReplyId);
    HWND hwndPrint = ::GetDlgItem(hwndPane, kPrintId);
    // No core was set, so no connection point holds the object and the reference from CreatePlugin
    // is the only one.
    ULONG cRef = pPlugin->Release();
    if (cRef != 0)
        Fail("the count after the last Release", "0", std::to_string(cRef));
    ExpectWindow("the pane after the last Release without Destroy", hwndPane, false);
    ExpectWindow("Reply after the last Release without Destroy", hwndReply, false);
    ExpectWindow("Print after the last Release without Destroy", hwndPrint, false);
    return UnloadAndDriveWhatIsLeft(world, "after the last Release");
}

int CreateTwice()
{
    ChildWorld world;
    IWMPPluginUI* pPlugin = MakePlugin(world);
    if (!pPlugin)
        return g_cFailures;
    HWND hwndFirst = CreatePane(pPlugin, world.parent.Handle(), "first pane");
    HWND hwndFirstReply = ::GetDlgItem(hwndFirst, kReplyId);
    HWND hwndSecond = CreatePane(pPlugin, world.parent.Handle(), "second pane");
    ExpectWindow("the first pane after the second Create", hwndFirst, false);
    ExpectWindow("the first pane's Reply after the second Create", hwndFirstReply, false);
    ExpectWindow("the second pane", hwndSecond, true);
    ExpectWindow("the second pane's Reply", ::GetDlgItem(hwndSecond, kReplyId), true);
    // Counts the parent's direct children; a first pane left behind would make it 2.
    int cPanes = 0;
    for (HWND hwnd = ::GetWindow(world.parent.Handle(), GW_CHILD); hwnd; hwnd = ::GetWindow(hwnd, GW_HWNDNEXT))
        ++cPanes;
    if (cPanes != 1)
        Fail("windows under the parent after two Creates", "1", std::to_string(cPanes));
    ExpectHr("Destroy", S_OK, pPlugin->Destroy());
    ExpectWindow("the second pane after Destroy", hwndSecond, false);
    pPlugin->Release();
    return UnloadAndDriveWhatIsLeft(world, "after Destroy and the last Release");
}

// The box of a command on a pane whose companion is not installed: while it is up, the player
// shuts the plug-in down (Destroy when asked, SetCore(null), the last Release) and tries to unload it.
struct BoxShutdown
{
    PluginLibrary* pLibrary = nullptr;
    IWMPPluginUI* pPlugin = nullptr;
    bool bDestroy = false;
    UINT_PTR idTimer = 0;
    std::wstring strBoxText;
    bool bUnloadedUnderTheBox = false;
};
// Global because a timer callback gets no pointer of the caller's. One process runs one case, so
// it is filled only once.
BoxShutdown g_box;

// Passes over windows until it meets a visible one of the system's dialog class, stores its handle
// through lParam and returns FALSE to end the enumeration. A box not yet visible is left for a
// later tick.
BOOL CALLBACK FindBox(HWND hwnd, LPARAM lParam)
{
    wchar_t wszClass[16] = {};
    ::GetClassNameW(hwnd, wszClass, 16);
    if (lstrcmpW(wszClass, L"#32770") != 0 || !::IsWindowVisible(hwnd))
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hwnd;
    return FALSE;
}

// Runs on the command's own thread, from the message loop of the box, so the command's call into
// the DLL is still on the stack during everything done here.
void CALLBACK ShutDownUnderTheBox(HWND, UINT, UINT_PTR, DWORD)
{
    HWND hwndBox = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&hwndBox));
    // With no box yet the timer stays on and the next tick looks again. Once the box is found the
    // timer is killed first, so that the shutdown runs only once.
    if (!hwndBox)
        return;
    ::KillTimer(nullptr, g_box.idTimer);
    wchar_t wszText[256] = {};
    ::GetDlgItemTextW(hwndBox, 0xFFFF, wszText, 256);
    g_box.strBoxText = wszText;
    if (g_box.bDestroy)
        ExpectHr("Destroy while the box is up", S_OK, g_box.pPlugin->Destroy());
    // Detaching first drops the point's reference on the sink; the Release after it is then the
    // last one from outside.
    ExpectHr("SetCore(null) while the box is up", S_OK, g_box.pPlugin->SetCore(nullptr));
    g_box.pPlugin->Release();
    // Null also tells ShutDownWhileTheBoxIsUp that the shutdown took place.
    g_box.pPlugin = nullptr;
    // S_FALSE is expected although the last Release is done, because the command has yet to return
    // through the DLL's code. The OK click is posted, not sent, so it is handled after this
    // callback has returned.
    g_box.bUnloadedUnderTheBox = UnloadIfAllowed(*g_box.pLibrary, S_FALSE, "while the box of the command is up");
    ::PostMessageW(hwndBox, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

int ShutDownWhileTheBoxIsUp(UINT idCommand, bool bDestroy)
{
    ChildWorld world;
    if (KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Orbanek\\Vistrel")) {
        Fail("the companion's key", "absent, so that the command shows its box", "present");
        return g_cFailures;
    }
    IWMPPluginUI* pPlugin = MakePlugin(world);
    if (!pPlugin)
        return g_cFailures;
    world.core.SetCurrentMedia(&world.media);
    ExpectHr("SetCore", S_OK, pPlugin->SetCore(&world.core));
    HWND hwndPane = CreatePane(pPlugin, world.parent.Handle(), "pane");

    g_box.pLibrary = &world.library;
    g_box.pPlugin = pPlugin;
    g_box.bDestroy = bDestroy;
    // g_box must be complete before this call. Without a window SetTimer chooses the id itself,
    // and KillTimer needs that returned value. The callback runs when messages are dispatched,
    // which happens inside the box while the SendMessage below waits.
    g_box.idTimer = ::SetTimer(nullptr, 0, 50, ShutDownUnderTheBox);
    ::SendMessageW(hwndPane, WM_COMMAND, MAKEWPARAM(idCommand, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(hwndPane, static_cast<int>(idCommand))));
    // Still set means that no tick found a box, so the reference the callback would have dropped
    // is released here.
    if (g_box.pPlugin) {
        ::KillTimer(nullptr, g_box.idTimer);
        Fail("the command's message box", "\"Vistrel not installed\"", "no box");
        g_box.pPlugin->Release();
    } else if (g_box.strBoxText != L"Vistrel not installed") {
        Fail("the command's message box", "\"Vistrel not installed\"", "\"" + Utf8(g_box.strBoxText) + "\"");
    }
    // The command came back although its DLL was gone. That counts as a failure too, and the case
    // ends without further use of the library.
    if (g_box.bUnloadedUnderTheBox) {
        Fail("the return from the command", "a crash in the unloaded DLL", "none");
        return g_cFailures;
    }
    ExpectWindow("the pane once the command returned after the last Release", hwndPane, false);
    // SetCore(null) unadvised once; the end of the object must not do it again.
    if (world.core.eventPoint.cUnadvise != 1)
        Fail("Unadvise calls", "1", std::to_string(world.core.eventPoint.cUnadvise));
    return UnloadAndDriveWhatIsLeft(world, "once the command has returned");
}

int HeldClassFactory()
{
    PluginLibrary library;
    if (!library.Module()) {
        Fail("LoadLibrary of the plug-in DLL", "a module", "none");
        return g_cFailures;
    }
    IClassFactory* pFactory = nullptr;
    ExpectHr("DllGetClassObject", S_OK,
             library.GetClassObject(CLSID_DravlinPlugin, IID_IClassFactory, reinterpret_cast<void**>(&pFactory)));
    if (!pFactory)
        return g_cFailures;
    UnloadIfAllowed(library, S_FALSE, "while a client holds the class factory");
    // After a wrong S_OK the DLL is gone, and this call through the factory crashes.
    IWMPPluginUI* pPlugin = nullptr;
    ExpectHr("CreateInstance through the held factory", S_OK,
             pFactory->CreateInstance(nullptr, __uuidof(IWMPPluginUI), reinterpret_cast<void**>(&pPlugin)));
    if (pPlugin)
        pPlugin->Release();
    // The object is gone again, so the factory alone has to keep the DLL loaded.
    UnloadIfAllowed(library, S_FALSE, "while the factory is held and no object lives");
    pFactory->Release();
    UnloadIfAllowed(library, S_OK, "once the client released the factory");
    return g_cFailures;
}

struct LifetimeCase
{
    const char* pszName;
    int (*pfnRun)();
};

// The names must match those the tests below pass to ExpectCleanChild.
const LifetimeCase c_cases[] = {
    {"release-without-destroy", ReleaseWithoutDestroy},
    {"create-twice", CreateTwice},
    {"reply-box-detach-release", [] { return ShutDownWhileTheBoxIsUp(kReplyId, false); }},
    {"print-box-detach-release", [] { return ShutDownWhileTheBoxIsUp(kPrintId, false); }},
    {"reply-box-destroy-detach-release", [] { return ShutDownWhileTheBoxIsUp(kReplyId, true); }},
    {"held-class-factory", HeldClassFactory},
};

int RunCase(const char* pszName)
{
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    ::SetUnhandledExceptionFilter(ReportCrash);
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const LifetimeCase& c : c_cases) {
        if (std::strcmp(c.pszName, pszName) == 0) {
            int cFailures = c.pfnRun();
            std::fflush(stdout);
            return cFailures;
        }
    }
    std::printf("no case named %s\n", pszName);
    // Not 0, so that a mistyped name fails the test instead of passing with nothing run.
    return 100;
}

// ---- the test's side -------------------------------------------------------------------------

ProcessResult RunChild(const char* pszCase)
{
    wchar_t wszSelf[MAX_PATH * 2] = {};
    ::GetModuleFileNameW(nullptr, wszSelf, MAX_PATH * 2);
    // The path is quoted because it may contain blanks. The - 1 leaves out the switch's closing
    // NUL, which would otherwise cut the command line before the case's name.
    std::wstring strCommand = L"\"" + std::wstring(wszSelf) + L"\" " + std::wstring(c_szCaseSwitch, c_szCaseSwitch + sizeof(c_szCaseSwitch) - 1) + std::wstring(pszCase, pszCase + std::strlen(pszCase));
    RunOptions options;
    options.timeoutMs = c_dwChildTimeoutMs;
    return RunProcess(strCommand, options);
}

// A failed ASSERT returns from this function only, so the callers' loops still run their remaining
// cases.
void ExpectCleanChild(const char* pszCase)
{
    ProcessResult result = RunChild(pszCase);
    ASSERT_TRUE(result.started) << pszCase << ": the child process did not start, error " << ::GetLastError();
    ASSERT_TRUE(result.finished) << pszCase << ": the child did not end within " << c_dwChildTimeoutMs
                                 << " ms; it printed:\n"
                                 << result.output;
    EXPECT_EQ(result.exitCode, 0u) << pszCase << ": expected exit code 0, seen " << HrText(result.exitCode)
                                   << " (a failure count, or the code of a crash); it printed:\n"
                                   << result.output;
}

TEST(PluginLifetimeTest, NoWindowOfThePluginOutlivesItsObject)
{
    for (const char* pszCase : {"release-without-destroy", "create-twice"})
        ExpectCleanChild(pszCase);
}

TEST(PluginLifetimeTest, ShutdownAndUnloadWhileACommandShowsItsBoxWaitForTheCommand)
{
    for (const char* pszCase : {"reply-box-detach-release", "print-box-detach-release", "reply-box-destroy-detach-release"})
        ExpectCleanChild(pszCase);
}

TEST(PluginLifetimeTest, AHeldClassFactoryKeepsTheDllLoaded)
{
    ExpectCleanChild("held-class-factory");
}

} // namespace

int main(int argc, char** argv)
{
    // The length without the NUL, 16. Thus --lifetime-case=create-twice passes create-twice to
    // RunCase, and the child never gets as far as starting gtest.
    const size_t cchSwitch = sizeof(c_szCaseSwitch) - 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], c_szCaseSwitch, cchSwitch) == 0)
            return RunCase(argv[i] + cchSwitch);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
