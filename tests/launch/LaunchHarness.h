#pragma once
// What the launch tests stand on: the plug-in loaded from its DLL with a pane under a parent
// window, the companion's registry entries, installation directories holding the stand-ins,
// the stand-ins' records and the message box caught on the test's own thread.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeCore.h"
#include "StandinRecords.h"
#include "PluginLibrary.h"
#include "win32/Com.h"
#include "win32/Holder.h"
#include "win32/Registry.h"
#include "win32/TempFolder.h"
#include "pluginlibrary/PaneCommands.h"
#include "win32/Text.h"

// Bytes of a wide string in the system ANSI code page; false if any character has no exact form.
bool ToAnsi(const std::wstring& text, std::string& ansi);

// True where HKLM\Software has a 32-bit and a 64-bit view: a 64-bit process, or a 32-bit one
// on 64-bit Windows. On 32-bit Windows both view flags reach the one view.
bool HasTwoRegistryViews();

// HKLM (or HKCU) Software\Orbanek\Vistrel written with the narrow registry calls, as the
// companion's installer does; removed again (from both registry views) by Clear() and on
// destruction. samView is 0 (the test process's own view), KEY_WOW64_32KEY or KEY_WOW64_64KEY.
class CompanionRegistry
{
public:
    CompanionRegistry();
    ~CompanionRegistry();

    void Clear();
    void SetCurrentVersion(const std::string& version, HKEY hkeyRoot = HKEY_LOCAL_MACHINE,
                           REGSAM samView = 0);
    void SetAppPath(const std::string& version, const std::string& appPath,
                    HKEY hkeyRoot = HKEY_LOCAL_MACHINE, REGSAM samView = 0);
    // The exact bytes of a value, for values without terminator or of odd sizes.
    void SetRawValue(const std::string& subKey, const char* pszName, const std::string& bytes,
                     DWORD dwType = REG_SZ, HKEY hkeyRoot = HKEY_LOCAL_MACHINE);
    // The vendor key alone, without any value or subkey, as an uninstaller may leave it.
    void CreateVendorKey(REGSAM samView);
    // Both levels at once: CURRENTVERSION = version, version\AppPath = the wide directory in CP_ACP.
    void Install(const std::string& version, const std::wstring& directory, REGSAM samView = 0);
};

// Message boxes shown on this thread while it lives: each is read and closed with OK.
class MessageBoxCatcher
{
public:
    struct Box
    {
        std::wstring text;
        std::wstring caption;
        HWND hwndOwner = nullptr;
        bool hasOk = false;
        bool hasCancel = false;
        bool hasIcon = false;
    };

    MessageBoxCatcher();
    ~MessageBoxCatcher();

    const std::vector<Box>& Boxes() const { return m_boxes; }

private:
    static LRESULT CALLBACK CbtProc(int nCode, WPARAM wParam, LPARAM lParam);
    void Catch(HWND hwnd);

    CHook m_hook;
    std::vector<HWND> m_seen;
    std::vector<Box> m_boxes;
};

// Fixture: a fake core with a current media item, the plug-in created from its DLL's class
// object and attached, its pane created under a top-level window, a per-test record file and
// temporary installation directories.
class LaunchTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A directory below this test's temporary root holding copies of both stand-ins.
    std::wstring MakeInstallation(const std::wstring& name);

    // Copies of both stand-ins at the root of the current drive, where a handler that went on
    // with an empty installation directory would find "\Vistrel.exe"; removed in TearDown.
    void PlantProgramsAtDriveRoot();

    // Sends WM_COMMAND with the id and code to the pane, as the button would.
    LRESULT Command(UINT id, WORD code = BN_CLICKED);

    void SetMedia(const std::wstring& url, double duration = 120.0);
    // SetCore(null) on the plug-in: it keeps its pane but has no core to ask.
    void DetachCore();

    std::vector<StandinStart> WaitForStarts(size_t count);
    // Waits for the one start the command made and expects it of the program in the directory.
    void ExpectOneStartOf(const std::wstring& directory, const wchar_t* pszProgram, StandinStart& start);
    // Proves that nothing was started by the commands so far: starts a stand-in directly as a
    // marker and expects its record to be the only one.
    void ExpectNothingStarted();
    // Two commands with the id, one after the other, start two instances of the program.
    void ExpectTwoCommandsStartTwoProcesses(UINT id);

    CFakeCore core;
    CFakeMedia media;
    CompanionRegistry registry;
    std::wstring logPath;
    HWND hwndPane = nullptr;

private:
    CComApartment m_apartment;
    PluginLibrary m_library;
    CComRef<IWMPPluginUI> m_pPlugin;
    COwnedWindow m_hwndParent;
    CTempFolder m_tempRoot;
    std::wstring m_previousDirectory;
    std::vector<std::wstring> m_planted;
};

// "path" compared without regard to case, as the file system does.
::testing::AssertionResult SamePath(const std::wstring& expected, const std::wstring& actual);

// The test name of a case run for each command: the case's name, then "_Reply" or "_Print".
struct CommandCaseName
{
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<Case, UINT>>& info) const
    {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == kReplyId ? "_Reply" : "_Print");
    }
};
