// A 32-bit host on 64-bit Windows: its hook reaches the 32-bit window driver, and the 64-bit one
// only through the partner that the library starts when it is installed beside it.
#include "DriverSession.h"
#include "Listener.h"
#include "PartnerKit.h"
#include "SentrikLibrary.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const DWORD kSettleMs = 100;

struct BITNESSCASE
{
    const char* pszName;
    bool fWithPartner;
};

const BITNESSCASE kBitnessCases[] = {
    {"WithPartner", true},
    {"WithoutPartner", false},
};

bool IsWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

struct DRIVERTALLY
{
    size_t cNoticed = 0;  // notices about the driver's windows
    size_t cMessages = 0; // the driver's activations, and moves of the chosen window, that could have been noticed
};

class SentrikCrossBitness : public ::testing::TestWithParam<BITNESSCASE>
{
protected:
    void SetUp() override
    {
        std::string szError;
        ASSERT_TRUE(m_folder.CreateInTemp(GetParam().fWithPartner, &szError)) << szError;
        ASSERT_TRUE(m_library.LoadFrom(m_folder.DllPath(), &szError)) << szError;
        ASSERT_TRUE(m_listener.Create());
        // Set before any driver starts: a running thread joined a new global hook only after input.
        ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
        m_fHooked = true;
    }

    void TearDown() override
    {
        if (m_fHooked) {
            EXPECT_EQ(1, m_library.ClearCBTHook());
        }
    }

    // Runs the steps against a new driver that follows its window 0. The first and last steps
    // only wait, so that what happened around the start and the end is counted on neither side.
    DRIVERTALLY Drive(const std::wstring& wszDriver)
    {
        DRIVERTALLY tally;
        CDriverSession driver;
        std::string szError;
        EXPECT_TRUE(driver.Start(wszDriver, {}, &szError)) << szError;
        if (driver.Windows().size() != 2)
            return tally;
        EXPECT_EQ(1, m_library.SetMostRecentWindow(driver.Windows()[0]));
        const std::vector<std::string> steps = {"wait:300", "click:1", "key:0", "move:0", "size:0",
                                                "move:1", "click:1", "wait:300"};
        for (size_t iStep = 0; iStep < steps.size(); ++iStep) {
            SCOPED_TRACE(steps[iStep]);
            DRIVERSTEP step = driver.Step(steps[iStep]);
            EXPECT_TRUE(step.fOk) << "driver said: " << step.szLine;
            std::vector<NOTICE> notices = NoticesAbout(m_listener.TakeNotices(kSettleMs), driver.Windows());
            if (!step.fOk || iStep == 0)
                continue;
            for (size_t i = 0; i < driver.Windows().size(); ++i) {
                tally.cNoticed += CountFor(notices, driver.Windows()[i]);
                tally.cMessages += step.activations[i] + (i == 0 ? step.posChanged[i] : 0);
            }
        }
        EXPECT_EQ(1, m_library.SetMostRecentWindow(nullptr));
        driver.Quit();
        return tally;
    }

    CPartnerFolder m_folder;
    CSentrikLibrary m_library;
    CListener m_listener;
    bool m_fHooked = false;
};

TEST_P(SentrikCrossBitness, ThirtyTwoBitHostHearsEveryBitnessOnlyWithThePartner)
{
    const bool fWithPartner = GetParam().fWithPartner;
    EXPECT_EQ(fWithPartner ? 1u : 0u, PartnersStartedBy(GetCurrentProcessId()).size());

    DRIVERTALLY tally64 = Drive(WindowDriver64Path());
    DRIVERTALLY tally32 = Drive(WindowDriverPath());
    std::printf("%s: 64-bit driver %u notices for %u messages; 32-bit driver %u notices for %u messages\n",
                GetParam().pszName, static_cast<unsigned>(tally64.cNoticed), static_cast<unsigned>(tally64.cMessages),
                static_cast<unsigned>(tally32.cNoticed), static_cast<unsigned>(tally32.cMessages));

    ASSERT_GT(tally64.cMessages, 0u) << "the 64-bit driver's windows were never activated or moved";
    ASSERT_GT(tally32.cMessages, 0u) << "the 32-bit driver's windows were never activated or moved";
    // Wine keeps the global hooks of both bitnesses in one chain: a 32-bit thread that reaches the
    // partner's newer 64-bit hook fails to load the x64 library and ends the chain there, so the
    // host's own hook is not called in 32-bit processes while the partner's hook is set. Windows
    // runs each hook in the processes of its own bitness only.
    const size_t cExpected32 = fWithPartner && IsWine() ? 0 : tally32.cMessages;
    EXPECT_EQ(cExpected32, tally32.cNoticed) << "32-bit driver: expected " << cExpected32 << " notices for "
                                             << tally32.cMessages << " activations and moves, seen " << tally32.cNoticed;
    EXPECT_EQ(fWithPartner ? tally64.cMessages : 0u, tally64.cNoticed)
        << "64-bit driver: expected " << (fWithPartner ? "one notice per activation and move" : "no notice")
        << ", seen " << tally64.cNoticed;
}

INSTANTIATE_TEST_SUITE_P(Cases, SentrikCrossBitness, ::testing::ValuesIn(kBitnessCases),
                         [](const ::testing::TestParamInfo<BITNESSCASE>& info) { return std::string(info.param.pszName); });

} // namespace
