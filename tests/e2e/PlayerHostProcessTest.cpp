// PlayerHost.exe as its own process: bad command lines, scripted runs and their exit codes,
// and the screenshot it writes.
#include "PaneFixture.h"

#include <cstdio>
#include <ostream>

namespace {

std::wstring Quote(const std::wstring& s) { return L"\"" + s + L"\""; }

ProcessResult RunHost(const std::wstring& arguments)
{
    return RunPumping(Quote(PlayerHostPath()) + L" " + arguments, 90000);
}

struct BadLine
{
    const char* name;
    const wchar_t* arguments; // %S: a script file with the given text
    const char* script;
};

void PrintTo(const BadLine& bad, std::ostream* os) { *os << bad.name; }

class PlayerHostCommandLine : public ::testing::TestWithParam<BadLine>
{};

TEST_P(PlayerHostCommandLine, IsRefusedWithUsageAndExitCode2)
{
    const BadLine& bad = GetParam();
    CTempFolder folder = MediaFolder();
    std::wstring arguments = bad.arguments;
    if (bad.script) {
        std::wstring script = folder.File(L"steps.txt");
        ASSERT_TRUE(WriteFileBytes(script, bad.script));
        arguments += L" " + Quote(script);
    }
    ProcessResult result = RunHost(arguments);
    ASSERT_TRUE(result.finished) << "PlayerHost " << Utf8(arguments) << " did not end";
    EXPECT_EQ(2u, result.exitCode) << "PlayerHost " << Utf8(arguments) << "\n"
                                   << result.output;
    EXPECT_NE(std::string::npos, result.output.find("usage: PlayerHost")) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    PlayerHost, PlayerHostCommandLine,
    ::testing::Values(BadLine{"UnknownOption", L"--bogus", nullptr},
                      BadLine{"ScriptWithoutFile", L"--script", nullptr},
                      BadLine{"MissingScript", L"--script Z:\\nonexistent\\steps.txt", nullptr},
                      BadLine{"ZeroPaneSize", L"--pane-size 0x0", nullptr},
                      BadLine{"MalformedPaneSize", L"--pane-size wide", nullptr},
                      BadLine{"NegativeDuration", L"--duration -5", nullptr},
                      BadLine{"KeepPaneWithoutWineCore", L"--keep-pane", nullptr},
                      BadLine{"UnknownStep", L"--script", "next\njump 3\n"},
                      BadLine{"WaitWithoutNumber", L"--script", "wait soon\n"},
                      BadLine{"ExpectWithoutState", L"--script", "expect-reply maybe\n"},
                      BadLine{"NextWithArgument", L"--script", "next 2\n"}),
    [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

class PlayerHostScript : public PaneFixture
{
protected:
    ProcessResult RunScript(const std::string& steps, const std::wstring& extra, std::vector<std::wstring> files)
    {
        std::wstring script = m_folder.File(L"steps.txt");
        EXPECT_TRUE(WriteFileBytes(script, steps));
        std::wstring arguments = extra + L" --script " + Quote(script);
        for (const auto& f : files) arguments += L" " + Quote(f);
        return RunHost(arguments);
    }
};

bool ReadPngSize(const std::wstring& path, unsigned& width, unsigned& height)
{
    CStdioFile file(_wfopen(path.c_str(), L"rb"));
    if (!file) return false;
    unsigned char head[24] = {};
    size_t n = fread(head, 1, sizeof head, file.Get());
    file.Reset();
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n != sizeof head || memcmp(head, signature, 8) != 0 || memcmp(head + 12, "IHDR", 4) != 0) return false;
    width = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
    height = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
    return true;
}

TEST_F(PlayerHostScript, RunsTheStepsPressesReplyAndWritesAPngScreenshot)
{
    std::wstring marked = Marked(L"scripted talk.wmv");
    std::wstring shot = m_folder.File(L"shot.png");
    std::string steps = "expect-reply visible\nhover\nscreenshot " + Utf8(shot) +
                        "\npress\nwait 500\n"
                        "next\nexpect-reply visible  # change 2 is not counted\n";
    ProcessResult result = RunScript(steps, L"--pane-size 180x130", {marked, Plain(L"plain.wmv")});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(0u, result.exitCode) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("created by class id")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("script done: 7 step(s), 0 failed")) << result.output;

    unsigned width = 0, height = 0;
    ASSERT_TRUE(ReadPngSize(shot, width, height)) << "no PNG at " << Utf8(shot);
    EXPECT_GE(width, 180u);
    EXPECT_GE(height, 230u) << "the pane area below the controls is missing";

    std::vector<StandinStart> starts = m_companion.WaitForStarts(1);
    ASSERT_EQ(1u, starts.size()) << "press started no companion\n"
                                 << result.output;
    EXPECT_EQ(Utf8(Quote(marked)), Utf8(starts[0].Arguments()));
}

TEST_F(PlayerHostScript, AnUnmetExpectationEndsWithExitCode1)
{
    ProcessResult result = RunScript("expect-reply visible\nwait 10\n", L"", {Plain(L"plain.wmv")});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(1u, result.exitCode) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Reply is hidden, expected visible")) << result.output;
}

TEST_F(PlayerHostScript, WithWinesCoreTheRecreatedPaneJudgesEachItem)
{
    ProcessResult result = RunScript("expect-reply visible\nnext\nexpect-reply hidden\nprev\nexpect-reply visible\n",
                                     L"--wine-core", {Marked(L"one.wmv"), Plain(L"two.wmv")});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(0u, result.exitCode) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("no IWMPEvents")) << result.output;
}

struct FoundWindow
{
    DWORD pid;
    HWND hwnd;
};

BOOL CALLBACK FindHostWindow(HWND hwnd, LPARAM lParam)
{
    auto* found = reinterpret_cast<FoundWindow*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[64] = L"";
    GetClassNameW(hwnd, cls, 64);
    if (pid != found->pid || wcscmp(cls, L"PlayerHostWindow") != 0 || !IsWindowVisible(hwnd)) return TRUE;
    found->hwnd = hwnd;
    return FALSE;
}

TEST_F(PlayerHostScript, InteractiveRunClosedByItsWindowShutsThePluginDownAsThePlayerDoes)
{
    std::wstring arguments = Quote(PlayerHostPath()) + L" " + Quote(Marked(L"marked.wmv"));
    HWND closed = nullptr;
    DWORD shownAt = 0;
    ProcessResult result = RunPumping(arguments, 60000, [&](DWORD pid) {
        if (closed) return;
        FoundWindow found{pid, nullptr};
        EnumWindows(&FindHostWindow, reinterpret_cast<LPARAM>(&found));
        if (!found.hwnd) return;
        if (!shownAt) shownAt = GetTickCount();
        if (GetTickCount() - shownAt < 1000) return; // let it finish starting
        closed = found.hwnd;
        PostMessageW(closed, WM_CLOSE, 0, 0);
    });
    ASSERT_NE(nullptr, closed) << "no PlayerHost window appeared\n"
                               << result.output;
    ASSERT_TRUE(result.finished) << "PlayerHost did not end after WM_CLOSE\n"
                                 << result.output;
    EXPECT_EQ(0u, result.exitCode) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("Create: 0x00000000")) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("closing Vistrel Plugin: Destroy, SetCore(null), Release"))
        << result.output;
}

} // namespace
