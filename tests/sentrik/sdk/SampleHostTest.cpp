// The SDK's sample host, built from the SDK alone (test sentrik_sdk_sample_builds), hears the
// window driver's activations: one line per notice, naming the window and its title.
#include "win32/Process.h"
#include "DriverSession.h"
#include "TestPaths.h"
#include "win32/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const DWORD kStartTimeoutMs = 60000;
const DWORD kRunTimeoutMs = 60000;

size_t CountStartingWith(const std::vector<std::string>& lines, const std::string& szStart)
{
    size_t c = 0;
    for (const std::string& szLine : lines)
        c += szLine.rfind(szStart, 0) == 0;
    return c;
}

TEST(SentrikSdkSampleHost, PrintsANoticeForEveryActivationOfTheDriversWindows)
{
    // The hook is set before the driver starts: under Wine a thread already running when a global
    // hook was set does not call it until input reaches the thread.
    CChildProcess host, driver;
    std::string szError, szLine;
    ASSERT_TRUE(host.Start(WinePath(SENTRIK_SAMPLE_HOST_EXE), {}, &szError)) << szError;
    ASSERT_TRUE(host.ReadLine(kStartTimeoutMs, &szLine)) << "the sample host said nothing";
    unsigned long ulListener = 0;
    ASSERT_EQ(1, std::sscanf(szLine.c_str(), "listening 0x%lx", &ulListener)) << "the sample host said: " << szLine;
    const HWND hwndListener = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(ulListener));

    const std::vector<std::string> steps = {"click:1", "key:0", "click:1", "key:0"};
    std::vector<std::wstring> args = {L"--title", L"Sampled"};
    for (const std::string& szStep : steps)
        args.push_back(std::wstring(szStep.begin(), szStep.end()));
    ASSERT_TRUE(driver.Start(WindowDriverPath(), args, &szError)) << szError;
    std::string szDriverOutput;
    DWORD dwDriverExit = 0;
    ASSERT_TRUE(driver.ReadToExit(kRunTimeoutMs, &szDriverOutput, &dwDriverExit));
    ASSERT_EQ(0u, dwDriverExit) << szDriverOutput;

    // Every notice about the driver's windows was posted before its steps answered, so it is
    // ahead of this WM_CLOSE in the host's queue.
    ASSERT_TRUE(PostMessageW(hwndListener, WM_CLOSE, 0, 0));
    std::string szHostOutput;
    DWORD dwHostExit = 0;
    ASSERT_TRUE(host.ReadToExit(kRunTimeoutMs, &szHostOutput, &dwHostExit)) << "the sample host did not end";
    EXPECT_EQ(0u, dwHostExit) << szHostOutput;
    const std::vector<std::string> hostLines = Lines(szHostOutput);
    ASSERT_FALSE(hostLines.empty());
    EXPECT_EQ("cleared 1", hostLines.back()) << szHostOutput;

    // The driver's own count of each window's activations by the steps.
    std::vector<std::string> handles;
    std::vector<int> activations(2, 0);
    for (const std::string& szDriverLine : Lines(szDriverOutput)) {
        char szHandle[16] = "";
        int i = 0;
        if (std::sscanf(szDriverLine.c_str(), "window %d %15s", &i, szHandle) == 2)
            handles.push_back(szHandle);
        if (szDriverLine.rfind("ok ", 0) == 0) {
            std::vector<int> counts = CountsIn(szDriverLine, "act");
            for (size_t w = 0; w < counts.size() && w < activations.size(); ++w)
                activations[w] += counts[w];
        }
    }
    ASSERT_EQ(2u, handles.size()) << szDriverOutput;
    for (size_t w = 0; w < handles.size(); ++w) {
        SCOPED_TRACE("driver window " + std::to_string(w) + " " + handles[w]);
        const size_t cNotices =
            CountStartingWith(hostLines, "notice " + handles[w] + " \"Sampled " + std::to_string(w) + "\"");
        EXPECT_GE(activations[w], 2) << szDriverOutput;
        EXPECT_GE(cNotices, static_cast<size_t>(activations[w]))
            << "expected a notice for each of the " << activations[w] << " activations the driver counted\n"
            << szHostOutput;
    }
    std::printf("%s", szHostOutput.c_str());
}

} // namespace
