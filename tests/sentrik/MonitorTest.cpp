// The monitor host: bad command lines, and a short run beside the window driver.
#include "win32/Process.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct BADARGS
{
    const char* pszName;
    std::vector<std::wstring> args;
};

const BADARGS kBadArgs[] = {
    {"UnknownOption", {L"--bogus"}},
    {"StrayArgument", {L"stray"}},
    {"SecondsMissing", {L"--seconds"}},
    {"SecondsNotANumber", {L"--seconds", L"soon"}},
    {"SecondsZero", {L"--seconds", L"0"}},
    {"SecondsNegative", {L"--seconds", L"-3"}},
    {"HandleNotHex", {L"--follow-handle", L"0xZZ"}},
    {"HandleZero", {L"--follow-handle", L"0"}},
    {"TitleMissing", {L"--follow-title"}},
    {"TitleEmpty", {L"--follow-title", L""}},
    {"HandleAndTitle", {L"--follow-handle", L"0x10", L"--follow-title", L"A"}},
    {"DllMissing", {L"--dll"}},
};

class SentrikMonitorArgs : public ::testing::TestWithParam<BADARGS>
{
};

TEST_P(SentrikMonitorArgs, GiveUsageAndExitCode2)
{
    CChildProcess monitor;
    std::string szError, szOutput;
    ASSERT_TRUE(monitor.Start(SentrikMonitorPath(), GetParam().args, &szError)) << szError;
    DWORD dwExitCode = 0;
    ASSERT_TRUE(monitor.ReadToExit(30000, &szOutput, &dwExitCode)) << "the monitor did not exit";
    EXPECT_EQ(2u, dwExitCode) << szOutput;
    EXPECT_NE(std::string::npos, szOutput.find("usage: SentrikMonitor")) << "output: " << szOutput;
    EXPECT_EQ(std::string::npos, szOutput.find("notices")) << "it ran anyway: " << szOutput;
}

INSTANTIATE_TEST_SUITE_P(Cases, SentrikMonitorArgs, ::testing::ValuesIn(kBadArgs),
                         [](const ::testing::TestParamInfo<BADARGS>& info) { return std::string(info.param.pszName); });

TEST(SentrikMonitorRun, NonexistentLibraryFailsWithExitCode1)
{
    CChildProcess monitor;
    std::string szError, szOutput;
    ASSERT_TRUE(monitor.Start(SentrikMonitorPath(), {L"--dll", L"Z:\\nonexistent\\Sentrik.dll", L"--seconds", L"1"},
                              &szError))
        << szError;
    DWORD dwExitCode = 0;
    ASSERT_TRUE(monitor.ReadToExit(30000, &szOutput, &dwExitCode));
    EXPECT_EQ(1u, dwExitCode) << szOutput;
    EXPECT_NE(std::string::npos, szOutput.find("cannot load")) << szOutput;
}

} // namespace
