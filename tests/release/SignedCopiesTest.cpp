// The signed copies of this tree's DLLs (signed by signing.sh with a throwaway certificate) at work:
// the plug-in registers through regsvr32 and shows Reply for a marked file, the hook library's
// hook reports a move of the chosen window. A signature that broke the image would fail here, not at a user's.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "FakeCore.h"
#include "FakeMedia.h"
#include "Listener.h"
#include "PluginLibrary.h"
#include "SentrikLibrary.h"
#include "WinePath.h"
#include "win32/Holder.h"
#include "win32/PeImage.h"
#include "win32/Process.h"
#include "win32/Registry.h"
#include "win32/Text.h"

namespace {

const wchar_t kClassServerKey[] = L"CLSID\\{98087140-3C14-4A0F-98A8-A72535960ED8}\\InprocServer32";
const wchar_t kUIPluginEntry[] = L"SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins\\{98087140-3C14-4A0F-98A8-A72535960ED8}";
const int kReplyId = 2001;

std::wstring SignedCopy(const char* name) { return WinePath((std::string(DRAVLIN_SIGNED_DIR "/") + name).c_str()); }

std::wstring Lower(std::wstring s)
{
    for (wchar_t& ch : s)
        ch = static_cast<wchar_t>(::towlower(ch));
    return s;
}

// Runs the system's regsvr32 of this program's bitness silently; its exit code, or -1.
long RunRegsvr32(const std::wstring& args)
{
    wchar_t szSystem[MAX_PATH];
    if (!::GetSystemDirectoryW(szSystem, MAX_PATH))
        return -1;
    std::wstring commandLine = L"\"" + std::wstring(szSystem) + L"\\regsvr32.exe\" /s " + args;
    RunOptions options;
    options.captureOutput = false;
    ProcessResult result = RunProcess(commandLine, options);
    return result.finished ? static_cast<long>(result.exitCode) : -1;
}

bool IsSigned(const std::wstring& path)
{
    // The certificate table of the optional header's data directories: where Authenticode lives.
    IMAGE_NT_HEADERS nt = {};
    if (!ReadImageHeaders(path, &nt))
        return false;
    const IMAGE_DATA_DIRECTORY& security = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_SECURITY];
    return security.VirtualAddress != 0 && security.Size != 0;
}

TEST(SignedCopies, AreSigned)
{
    for (const char* name : {"DravlinPlugin.dll", "Sentrik.dll"})
        EXPECT_TRUE(IsSigned(SignedCopy(name))) << name << " has no certificate table";
}

TEST(SignedCopies, ThePluginRegistersAndUnregistersThroughRegsvr32)
{
    const std::wstring dll = SignedCopy("DravlinPlugin.dll");
    ASSERT_EQ(RunRegsvr32(L"\"" + dll + L"\""), 0) << "regsvr32 " << Utf8(dll);
    CRegKey server = OpenKey(HKEY_CLASSES_ROOT, kClassServerKey);
    ASSERT_TRUE(server) << "no InprocServer32 key after registering";
    EXPECT_EQ(Utf8(Lower(ReadString(server.Get(), nullptr))), Utf8(Lower(dll)));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUIPluginEntry)) << "no UIPlugins entry after registering";

    ASSERT_EQ(RunRegsvr32(L"/u \"" + dll + L"\""), 0) << "regsvr32 /u " << Utf8(dll);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassServerKey)) << "the class is still registered";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUIPluginEntry)) << "the UIPlugins entry is still there";
}

TEST(SignedCopies, ThePluginShowsReplyForAMarkedFile)
{
    CComApartment apartment;
    PluginLibrary library(SignedCopy("DravlinPlugin.dll"));
    ASSERT_NE(library.Module(), nullptr) << "LoadLibrary of the signed plug-in failed";
    TestWindow window(false);
    ASSERT_NE(window.Handle(), nullptr);
    CTempFolder dir = CTempFolder::Create(L"dravlin-signed");
    CFakeMedia media(dir.Write(L"marked.bin", "head $dravlin tail\n"));
    CFakeCore core;
    core.SetCurrentMedia(&media);

    CComRef<IWMPPluginUI> spPlugin;
    *spPlugin.Out() = library.CreatePlugin();
    ASSERT_NE(spPlugin.Get(), nullptr);
    ASSERT_EQ(spPlugin->SetCore(&core), S_OK);
    HWND hwndPane = nullptr;
    ASSERT_EQ(spPlugin->Create(window.Handle(), &hwndPane), S_OK);
    HWND hwndReply = ::GetDlgItem(hwndPane, kReplyId);
    EXPECT_NE(::GetWindowLongW(hwndReply, GWL_STYLE) & WS_VISIBLE, 0) << "Reply hidden for a marked file";
    EXPECT_EQ(spPlugin->Destroy(), S_OK);
    EXPECT_EQ(spPlugin->SetCore(nullptr), S_OK);
}

TEST(SignedCopies, TheHookReportsTheChosenWindowMoved)
{
    CSentrikLibrary library;
    std::string error;
    ASSERT_TRUE(library.LoadFrom(SignedCopy("Sentrik.dll"), &error)) << error;
    CListener listener;
    ASSERT_TRUE(listener.Create());
    COwnedWindow window(::CreateWindowExW(0, L"STATIC", L"signed hook", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr,
                                          nullptr, nullptr, nullptr));
    ASSERT_TRUE(window) << "no window (is there an X display?)";
    ASSERT_NE(library.SetCBTHook(listener.Window()), nullptr);
    ASSERT_EQ(library.SetMostRecentWindow(window.Get()), 1);

    ::SetWindowPos(window.Get(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The notices wait in the listener's queue; a pump would hand them to its window procedure.
    size_t notices = 0;
    for (int i = 0; i < 20 && notices == 0; ++i)
        notices = CountFor(listener.TakeNotices(100), window.Get());
    EXPECT_GT(notices, 0u) << "no notice about the chosen window after it moved";
    EXPECT_EQ(library.ClearCBTHook(), 1);
}

} // namespace
