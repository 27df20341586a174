// The monitor host following a window of the window driver, both as separate processes.
#include "win32/Process.h"
#include "TestPaths.h"
#include "win32/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

size_t CountContaining(const std::vector<std::string>& lines, const std::string& szNeedle,
                       const std::string& szAlsoNeedle = std::string())
{
    size_t c = 0;
    for (const std::string& szLine : lines)
        c += szLine.find(szNeedle) != std::string::npos && szLine.find(szAlsoNeedle) != std::string::npos;
    return c;
}

TEST(SentrikMonitorLive, PrintsTheDriversActivationsAndTheFollowedWindowsMoves)
{
    const std::wstring wszEvent = L"SentrikMonitorTest-" + std::to_wstring(GetCurrentProcessId());
    CChildProcess driver, monitor;
    std::string szError, szLine;
    ASSERT_TRUE(driver.Start(WindowDriverPath(),
                             {L"--title", L"Monitored", L"--wait-event", wszEvent, L"click:1", L"key:0", L"move:0",
                              L"move:1", L"size:0", L"move:1"},
                             &szError))
        << szError;
    std::vector<std::string> handles;
    while (driver.ReadLine(60000, &szLine) && szLine != "ready")
        handles.push_back(szLine.substr(szLine.find("0x"), 10));
    ASSERT_EQ("ready", szLine);
    ASSERT_EQ(2u, handles.size());

    ASSERT_TRUE(monitor.Start(SentrikMonitorPath(),
                              {L"--dll", SentrikDllPath(), L"--follow-handle",
                               std::wstring(handles[0].begin(), handles[0].end()), L"--seconds", L"8",
                               L"--ready-event", wszEvent},
                              &szError))
        << szError;

    std::string szDriverOutput, szMonitorOutput;
    DWORD dwDriverExit = 0, dwMonitorExit = 0;
    ASSERT_TRUE(driver.ReadToExit(60000, &szDriverOutput, &dwDriverExit));
    EXPECT_EQ(0u, dwDriverExit) << szDriverOutput;
    ASSERT_TRUE(monitor.ReadToExit(60000, &szMonitorOutput, &dwMonitorExit));
    EXPECT_EQ(0u, dwMonitorExit) << szMonitorOutput;

    std::vector<std::string> lines = Lines(szMonitorOutput);
    const std::string szPid = "pid " + std::to_string(driver.Id());
    // Window 1 is not followed: its one line comes from its activation by the click.
    EXPECT_GE(CountContaining(lines, handles[1] + "  " + szPid), 1u) << szMonitorOutput;
    EXPECT_EQ(CountContaining(lines, handles[1]), CountContaining(lines, "\"Monitored 1\"")) << szMonitorOutput;
    // Window 0: activated by the key, then moved and sized.
    EXPECT_GE(CountContaining(lines, "\"Monitored 0\"  followed"), 3u) << szMonitorOutput;
    EXPECT_EQ(1u, CountContaining(lines, "following  " + handles[0])) << szMonitorOutput;
    EXPECT_EQ(1u, CountContaining(lines, "hook cleared (1);")) << szMonitorOutput;
    // The driver is built with this test, so its process has the test's bitness.
    const std::string szBitness = sizeof(void*) == 8 ? "  64-bit  \"" : "  32-bit  \"";
    EXPECT_EQ(CountContaining(lines, szPid), CountContaining(lines, szPid, szBitness))
        << "expected every line about the driver to say" << szBitness << "\n"
        << szMonitorOutput;
    std::printf("%s", szMonitorOutput.c_str());
}

} // namespace
