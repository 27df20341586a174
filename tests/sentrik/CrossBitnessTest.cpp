// A 32-bit host on 64-bit Windows: its hook reaches the 32-bit window driver, and the 64-bit one
// only through the partner that the library starts when it is installed beside it.
#include "DriverSession.h"
#include "Listener.h"
#include "PartnerKit.h"
#include "SentrikLibrary.h"
#include "TestPaths.h"
#include "win32/Pump.h"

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

class SentrikCrossBitnessBase : public ::testing::Test
{
protected:
    void SetUp() override { SetUpWith(true); }

    void SetUpWith(bool fWithPartner)
    {
        std::string szError;
        ASSERT_TRUE(m_folder.CreateInTemp(fWithPartner, &szError)) << szError;
        ASSERT_TRUE(m_library.LoadFrom(m_folder.DllPath(), &szError)) << szError;
        ASSERT_TRUE(m_listener.Create());
        // Set before any driver starts: a running thread joined a new global hook only after input.
        ASSERT_NE(nullptr, m_library.SetCBTHook(m_listener.Window()));
        m_fHooked = true;
        // SetCBTHook does not wait for the partner; the drivers' steps are counted from its hook on.
        if (fWithPartner) {
            ASSERT_TRUE(WaitForPartnerHooked(GetCurrentProcessId(), 10000)) << "the partner did not set its hook";
        }
    }

    void TearDown() override
    {
        if (m_fHooked) {
            EXPECT_EQ(1, m_library.ClearCBTHook());
        }
    }

    // Runs the steps against a new driver that follows its window 0. The first and last steps
    // only wait, so that what happened around the start and the end is counted on neither side.
    DRIVERTALLY Drive(const std::wstring& wszDriver) { return DriveTo(wszDriver, m_listener, nullptr); }

    // As Drive, counting what reaches the given listener; what reaches pOther about the driver's
    // windows is added to *pcOther.
    DRIVERTALLY DriveTo(const std::wstring& wszDriver, CListener& listener, CListener* pOther, size_t* pcOther = nullptr)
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
            std::vector<NOTICE> notices = NoticesAbout(listener.TakeNotices(kSettleMs), driver.Windows());
            if (pOther)
                *pcOther += NoticesAbout(pOther->TakeNotices(), driver.Windows()).size();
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

class SentrikCrossBitness : public SentrikCrossBitnessBase, public ::testing::WithParamInterface<BITNESSCASE>
{
protected:
    void SetUp() override { SetUpWith(GetParam().fWithPartner); }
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

// A second SetCBTHook with another listener, at once, while the partner may still be starting:
// the same partner serves the new listener, and the old one hears nothing more.
TEST_F(SentrikCrossBitnessBase, ANewListenerGetsTheSixtyFourBitNoticesFromTheSamePartner)
{
    std::vector<PARTNERPROCESS> before = PartnersStartedBy(GetCurrentProcessId());
    ASSERT_EQ(1u, before.size());
    CListener second;
    ASSERT_TRUE(second.Create());
    ASSERT_NE(nullptr, m_library.SetCBTHook(second.Window()));
    Sleep(500); // a second partner, wrongly started, would show by now
    std::vector<PARTNERPROCESS> after = PartnersStartedBy(GetCurrentProcessId());
    ASSERT_EQ(1u, after.size()) << "the second SetCBTHook started another partner";
    EXPECT_EQ(before[0].dwId, after[0].dwId);

    size_t cFirst = 0;
    DRIVERTALLY tally = DriveTo(WindowDriver64Path(), second, &m_listener, &cFirst);
    std::printf("the new listener heard %u notices for %u messages, the first %u\n",
                static_cast<unsigned>(tally.cNoticed), static_cast<unsigned>(tally.cMessages),
                static_cast<unsigned>(cFirst));
    ASSERT_GT(tally.cMessages, 0u);
    EXPECT_EQ(tally.cMessages, tally.cNoticed) << "the new listener: one notice per activation and move expected";
    EXPECT_EQ(0u, cFirst) << "the first listener still heard the 64-bit driver";
}

// Made before the host sets its hook, a window of the partner's old class named after the host
// stands for nothing: the host's partner is its own process, and ClearCBTHook waits only for it.
class SentrikImpostor : public SentrikCrossBitnessBase
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_impostor.Create());
        SentrikCrossBitnessBase::SetUp();
    }

    class CImpostor
    {
    public:
        bool Create()
        {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"SentrikPartner";
            if (!RegisterClassW(&wc))
                return false;
            m_window.Reset(CreateWindowExW(0, L"SentrikPartner", std::to_wstring(GetCurrentProcessId()).c_str(), 0, 0,
                                           0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr));
            return static_cast<bool>(m_window);
        }
        ~CImpostor()
        {
            m_window.Reset();
            UnregisterClassW(L"SentrikPartner", GetModuleHandleW(nullptr));
        }
        static LONG s_cAppMessages;

    private:
        static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
        {
            if (msg >= WM_APP && msg <= 0xBFFF)
                ++s_cAppMessages;
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
        COwnedWindow m_window;
    };

    CImpostor m_impostor;
};

LONG SentrikImpostor::CImpostor::s_cAppMessages = 0;

TEST_F(SentrikImpostor, ChangesNothingTheHostHearsAndClearReturnsPromptly)
{
    EXPECT_EQ(1u, PartnersStartedBy(GetCurrentProcessId()).size()) << "partners started beside the impostor";
    DRIVERTALLY tally = Drive(WindowDriver64Path());
    ASSERT_GT(tally.cMessages, 0u);
    EXPECT_EQ(tally.cMessages, tally.cNoticed) << "64-bit driver: one notice per activation and move expected";

    const DWORD dwStart = GetTickCount();
    EXPECT_EQ(1, m_library.ClearCBTHook());
    const DWORD dwClearMs = GetTickCount() - dwStart;
    m_fHooked = false;
    std::printf("with the impostor: %u notices for %u messages; ClearCBTHook took %lu ms\n",
                static_cast<unsigned>(tally.cNoticed), static_cast<unsigned>(tally.cMessages), dwClearMs);
    EXPECT_LT(dwClearMs, 2000u) << "ClearCBTHook waited for something other than its partner";
    PumpFor(50);
    EXPECT_EQ(0, CImpostor::s_cAppMessages) << "the library talked to the impostor";
}

INSTANTIATE_TEST_SUITE_P(Cases, SentrikCrossBitness, ::testing::ValuesIn(kBitnessCases),
                         [](const ::testing::TestParamInfo<BITNESSCASE>& info) { return std::string(info.param.pszName); });

} // namespace
