#include "LaunchHarness.h"

#include "win32/Process.h"

#include <cwctype>

namespace {

const char kVendorParent[] = "Software\\Orbanek";
const char kVendorKey[] = "Software\\Orbanek\\Vistrel";
const wchar_t kParentClass[] = L"DravlinLaunchTestParent";

thread_local MessageBoxCatcher* t_pCatcher = nullptr;

void RemoveVendorKeys(HKEY hkeyRoot, REGSAM samView)
{
    if (CRegKey parent = OpenKey(hkeyRoot, Wide(kVendorParent), KEY_ALL_ACCESS | samView))
        RegDeleteTreeA(parent.Get(), "Vistrel");
    RegDeleteKeyExA(hkeyRoot, kVendorKey, samView, 0);
    // Only if empty: fails when anything else lives there.
    RegDeleteKeyExA(hkeyRoot, kVendorParent, samView, 0);
}

void WriteValue(HKEY hkeyRoot, const std::string& subKey, const char* pszName, DWORD dwType,
                const std::string& bytes, REGSAM samView = 0)
{
    CRegKey key;
    LONG lStatus = RegCreateKeyExA(hkeyRoot, subKey.c_str(), 0, nullptr, 0, KEY_WRITE | samView,
                                   nullptr, key.Out(), nullptr);
    ASSERT_EQ(ERROR_SUCCESS, lStatus) << "creating " << subKey;
    lStatus = RegSetValueExA(key.Get(), pszName, 0, dwType,
                             reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size()));
    key.Reset();
    ASSERT_EQ(ERROR_SUCCESS, lStatus) << "writing " << subKey << "\\" << pszName;
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

bool ToAnsi(const std::wstring& text, std::string& ansi)
{
    ansi.clear();
    if (text.empty())
        return true;
    BOOL usedDefault = FALSE;
    int cb = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(),
                                 static_cast<int>(text.size()), nullptr, 0, nullptr, &usedDefault);
    if (cb <= 0 || usedDefault)
        return false;
    ansi.resize(static_cast<size_t>(cb));
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), static_cast<int>(text.size()),
                        &ansi[0], cb, nullptr, &usedDefault);
    return !usedDefault;
}

bool HasTwoRegistryViews()
{
#ifdef _WIN64
    return true;
#else
    BOOL bWow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &bWow64) && bWow64;
#endif
}

::testing::AssertionResult SamePath(const std::wstring& expected, const std::wstring& actual)
{
    if (CompareStringOrdinal(expected.c_str(), -1, actual.c_str(), -1, TRUE) == CSTR_EQUAL)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected path [" << Utf8(expected) << "], seen [" << Utf8(actual) << "]";
}

// ---------------------------------------------------------------------------------------------

CompanionRegistry::CompanionRegistry() { Clear(); }
CompanionRegistry::~CompanionRegistry() { Clear(); }

void CompanionRegistry::Clear()
{
    RemoveVendorKeys(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
    RemoveVendorKeys(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY);
    RemoveVendorKeys(HKEY_CURRENT_USER, 0);
}

void CompanionRegistry::SetCurrentVersion(const std::string& version, HKEY hkeyRoot,
                                          REGSAM samView)
{
    WriteValue(hkeyRoot, kVendorKey, "CURRENTVERSION", REG_SZ, version + '\0', samView);
}

void CompanionRegistry::SetAppPath(const std::string& version, const std::string& appPath,
                                   HKEY hkeyRoot, REGSAM samView)
{
    WriteValue(hkeyRoot, std::string(kVendorKey) + "\\" + version, "AppPath", REG_SZ,
               appPath + '\0', samView);
}

void CompanionRegistry::SetRawValue(const std::string& subKey, const char* pszName,
                                    const std::string& bytes, DWORD dwType, HKEY hkeyRoot)
{
    WriteValue(hkeyRoot, subKey, pszName, dwType, bytes);
}

void CompanionRegistry::CreateVendorKey(REGSAM samView)
{
    CRegKey key;
    LONG lStatus = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kVendorKey, 0, nullptr, 0, KEY_WRITE | samView,
                                   nullptr, key.Out(), nullptr);
    ASSERT_EQ(ERROR_SUCCESS, lStatus) << "creating " << kVendorKey;
}

void CompanionRegistry::Install(const std::string& version, const std::wstring& directory,
                                REGSAM samView)
{
    std::string ansiDirectory;
    ASSERT_TRUE(ToAnsi(directory, ansiDirectory))
        << "the directory has no exact form in code page " << GetACP();
    SetCurrentVersion(version, HKEY_LOCAL_MACHINE, samView);
    SetAppPath(version, ansiDirectory, HKEY_LOCAL_MACHINE, samView);
}

// ---------------------------------------------------------------------------------------------

MessageBoxCatcher::MessageBoxCatcher()
{
    t_pCatcher = this;
    m_hook.Reset(SetWindowsHookExW(WH_CBT, CbtProc, nullptr, GetCurrentThreadId()));
    EXPECT_TRUE(m_hook) << "WH_CBT hook on the test thread, error " << GetLastError();
}

MessageBoxCatcher::~MessageBoxCatcher()
{
    m_hook.Reset();
    t_pCatcher = nullptr;
}

LRESULT CALLBACK MessageBoxCatcher::CbtProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_ACTIVATE && t_pCatcher)
        t_pCatcher->Catch(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

void MessageBoxCatcher::Catch(HWND hwnd)
{
    wchar_t wszClass[64] = {};
    GetClassNameW(hwnd, wszClass, ARRAYSIZE(wszClass));
    if (lstrcmpW(wszClass, L"#32770") != 0)
        return;
    for (HWND hwndSeen : m_seen)
        if (hwndSeen == hwnd)
            return;
    m_seen.push_back(hwnd);

    Box box;
    wchar_t wsz[512] = {};
    // The message text sits in the static control with id 0xFFFF.
    GetDlgItemTextW(hwnd, 0xFFFF, wsz, ARRAYSIZE(wsz));
    box.text = wsz;
    wsz[0] = 0;
    GetWindowTextW(hwnd, wsz, ARRAYSIZE(wsz));
    box.caption = wsz;
    box.hwndOwner = GetWindow(hwnd, GW_OWNER);
    box.hasOk = GetDlgItem(hwnd, IDOK) != nullptr;
    box.hasCancel = GetDlgItem(hwnd, IDCANCEL) != nullptr;
    // The icon control (stc1) is there in every box; only an icon style gives it an icon.
    HWND hwndIcon = GetDlgItem(hwnd, 0x0440);
    box.hasIcon = hwndIcon && SendMessageW(hwndIcon, STM_GETICON, 0, 0) != 0;
    m_boxes.push_back(box);
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// ---------------------------------------------------------------------------------------------

void LaunchTest::SetUp()
{
    m_tempRoot = CTempFolder::Create(L"dravlin-launch");
    ASSERT_TRUE(m_tempRoot) << "no temporary folder, error " << GetLastError();
    logPath = m_tempRoot.File(L"starts.log");
    SetEnvironmentVariableW(L"DRAVLIN_STANDIN_LOG", logPath.c_str());
    SetEnvironmentVariableW(L"DRAVLIN_STANDIN_SHOW", nullptr);

    SetMedia(L"D:\\Media\\talk.wmv");

    ASSERT_NE(nullptr, m_library.Module()) << "loading " << DRAVLIN_PLUGIN_DLL << ", error " << GetLastError();
    m_pPlugin.Reset(m_library.CreatePlugin());
    ASSERT_NE(nullptr, m_pPlugin.Get()) << "the class object made no plug-in";
    ASSERT_EQ(S_OK, m_pPlugin->SetCore(&core));

    WNDCLASSW wc = {};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kParentClass;
    RegisterClassW(&wc);
    m_hwndParent.Reset(CreateWindowExW(0, kParentClass, L"launch test", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                                       300, nullptr, nullptr, wc.hInstance, nullptr));
    ASSERT_NE(nullptr, m_hwndParent.Get()) << "a top-level window needs a display";
    ASSERT_EQ(S_OK, m_pPlugin->Create(m_hwndParent.Get(), &hwndPane));
    ASSERT_TRUE(IsWindow(hwndPane));
}

void LaunchTest::TearDown()
{
    if (m_pPlugin) {
        m_pPlugin->Destroy();
        m_pPlugin->SetCore(nullptr);
        m_pPlugin.Reset();
    }
    m_hwndParent.Reset();
    if (!m_previousDirectory.empty())
        SetCurrentDirectoryW(m_previousDirectory.c_str());
    for (const std::wstring& path : m_planted) {
        for (int attempt = 0; attempt < 20 && !DeleteFileW(path.c_str()); ++attempt)
            Sleep(100);
    }
    registry.Clear();
    SetEnvironmentVariableW(L"DRAVLIN_STANDIN_LOG", nullptr);
    // Stand-ins still exiting keep their files for a moment.
    m_tempRoot.Reset();
}

std::wstring LaunchTest::MakeInstallation(const std::wstring& name)
{
    std::wstring directory = m_tempRoot.File(name);
    EXPECT_TRUE(CreateDirectoryW(directory.c_str(), nullptr)) << Utf8(directory);
    EXPECT_TRUE(CopyFileW(WinePath(VISTREL_STANDIN_EXE).c_str(),
                          (directory + L"\\Vistrel.exe").c_str(), FALSE));
    EXPECT_TRUE(CopyFileW(WinePath(PICTAVO_STANDIN_EXE).c_str(),
                          (directory + L"\\Pictavo.exe").c_str(), FALSE));
    return directory;
}

void LaunchTest::PlantProgramsAtDriveRoot()
{
    wchar_t wszCurrent[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, wszCurrent);
    m_previousDirectory = wszCurrent;
    ASSERT_TRUE(SetCurrentDirectoryW(m_tempRoot.Path().c_str()));
    std::wstring root = m_tempRoot.Path().substr(0, 3); // "C:\"
    const std::pair<const char*, const wchar_t*> programs[] = {
        {VISTREL_STANDIN_EXE, L"Vistrel.exe"}, {PICTAVO_STANDIN_EXE, L"Pictavo.exe"}};
    for (const auto& program : programs) {
        std::wstring target = root + program.second;
        ASSERT_TRUE(CopyFileW(WinePath(program.first).c_str(), target.c_str(), FALSE))
            << Utf8(target);
        m_planted.push_back(target);
    }
}

LRESULT LaunchTest::Command(UINT id, WORD code)
{
    return SendMessageW(hwndPane, WM_COMMAND, MAKEWPARAM(id, code),
                        reinterpret_cast<LPARAM>(GetDlgItem(hwndPane, static_cast<int>(id))));
}

void LaunchTest::SetMedia(const std::wstring& url, double duration)
{
    media.sourceURL.value = url;
    media.duration.value = duration;
    core.SetCurrentMedia(&media);
}

void LaunchTest::DetachCore()
{
    ASSERT_EQ(S_OK, m_pPlugin->SetCore(nullptr));
}

std::vector<StandinStart> LaunchTest::WaitForStarts(size_t count)
{
    return WaitForStandinRecords(logPath, count, 20000);
}

void LaunchTest::ExpectOneStartOf(const std::wstring& directory, const wchar_t* pszProgram,
                                  StandinStart& start)
{
    std::vector<StandinStart> starts = WaitForStarts(1);
    ASSERT_EQ(1u, starts.size()) << Utf8(pszProgram) << " was not started";
    start = starts[0];
    EXPECT_TRUE(SamePath(directory + L"\\" + pszProgram, start.program));
}

void LaunchTest::ExpectTwoCommandsStartTwoProcesses(UINT id)
{
    registry.Install("2.0", MakeInstallation(L"Vistrel"));

    Command(id);
    Command(id);

    std::vector<StandinStart> starts = WaitForStarts(2);
    ASSERT_EQ(2u, starts.size());
    EXPECT_NE(starts[0].pid, starts[1].pid);
}

void LaunchTest::ExpectNothingStarted()
{
    std::wstring marker = WinePath(VISTREL_STANDIN_EXE);
    std::wstring commandLine = L"\"" + marker + L"\" marker";
    RunOptions options;
    options.captureOutput = false;
    options.timeoutMs = 20000;
    ASSERT_TRUE(RunProcess(commandLine, options).started);
    // A start made before the marker would be written by now, or very soon after it.
    Sleep(300);
    std::vector<StandinStart> starts = ReadStandinRecords(logPath);
    ASSERT_FALSE(starts.empty()) << "the marker start left no record in " << Utf8(logPath);
    std::wstring seen;
    for (const StandinStart& start : starts)
        seen += L"\n  " + start.cmdline;
    EXPECT_EQ(1u, starts.size()) << "expected no start besides the marker, seen:" << Utf8(seen);
    EXPECT_EQ(L"marker", starts.back().Arguments());
}
