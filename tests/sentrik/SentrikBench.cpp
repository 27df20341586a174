// Not a test: the 32-bit library's costs on 64-bit Windows, with and without its partner, in one run.
//
//   sentrik_bench [--cycles N] [--activations N]      (in a 64-bit prefix, with the x64 tree built)
//
// 1. SetCBTHook's cost to the host's thread over N set/clear cycles (default 100), from a folder
//    without the partner program and from one with it: median and worst, and ClearCBTHook's median.
// 2. Activation-to-notice latency: the window driver stamps each activating WM_ACTIVATE with the
//    performance counter (one clock for every process), a listener thread of its own stamps each
//    notice as it arrives. A 32-bit driver without the partner, and a 64-bit driver with it.
#include "DriverSession.h"
#include "Listener.h"
#include "PartnerKit.h"
#include "SentrikLibrary.h"
#include "TestPaths.h"
#include "win32/Holder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

LONGLONG Now()
{
    LARGE_INTEGER li;
    QueryPerformanceCounter(&li);
    return li.QuadPart;
}

double Ms(LONGLONG llTicks)
{
    static const LONGLONG s_llFrequency = [] {
        LARGE_INTEGER li;
        QueryPerformanceFrequency(&li);
        return li.QuadPart;
    }();
    return static_cast<double>(llTicks) * 1000.0 / static_cast<double>(s_llFrequency);
}

struct SUMMARY
{
    double dMedian = 0, dWorst = 0, dBest = 0;
    size_t c = 0;
};

SUMMARY Summarize(std::vector<double> values)
{
    SUMMARY summary;
    summary.c = values.size();
    if (values.empty())
        return summary;
    std::sort(values.begin(), values.end());
    summary.dMedian = values[values.size() / 2];
    summary.dBest = values.front();
    summary.dWorst = values.back();
    return summary;
}

void Print(const char* pszWhat, const SUMMARY& summary)
{
    std::printf("  %-44s median %8.3f ms   best %8.3f ms   worst %8.3f ms   (%u)\n", pszWhat, summary.dMedian,
                summary.dBest, summary.dWorst, static_cast<unsigned>(summary.c));
}

// A listener window on a thread of its own that waits for nothing but its messages.
class CTimedListener
{
public:
    struct ARRIVAL
    {
        HWND hwnd;
        LONGLONG llAt;
    };

    bool Start()
    {
        m_thread = std::thread([this] { Run(); });
        for (int i = 0; i < 500 && !m_hwnd; ++i)
            Sleep(10);
        return m_hwnd != nullptr;
    }
    ~CTimedListener()
    {
        if (m_hwnd)
            PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
        if (m_thread.joinable())
            m_thread.join();
    }
    HWND Window() const { return m_hwnd; }

    // The first notice about hwnd that came after llAfter, waiting up to dwTimeoutMs; 0 for none.
    LONGLONG ArrivalAfter(HWND hwnd, LONGLONG llAfter, DWORD dwTimeoutMs)
    {
        const DWORD dwStart = GetTickCount();
        do {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (const ARRIVAL& arrival : m_arrivals)
                    if (arrival.hwnd == hwnd && arrival.llAt >= llAfter)
                        return arrival.llAt;
            }
            Sleep(5);
        } while (GetTickCount() - dwStart < dwTimeoutMs);
        return 0;
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_CLOSE) {
            DestroyWindow(hwnd);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    void Run()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SentrikBenchListener";
        RegisterClassW(&wc);
        HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        m_hwnd = hwnd;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.hwnd == hwnd && msg.message == kNoticeMessage) {
                LONGLONG llAt = Now();
                std::lock_guard<std::mutex> lock(m_mutex);
                m_arrivals.push_back({reinterpret_cast<HWND>(msg.wParam), llAt});
                continue;
            }
            DispatchMessageW(&msg);
        }
    }

    std::thread m_thread;
    volatile HWND m_hwnd = nullptr;
    std::mutex m_mutex;
    std::vector<ARRIVAL> m_arrivals;
};

struct SETCOSTS
{
    SUMMARY set, clear;
};

bool MeasureSetCost(bool fWithPartner, int cCycles, SETCOSTS* pCosts)
{
    CPartnerFolder folder;
    CSentrikLibrary library;
    std::string szError;
    if (!folder.CreateInTemp(fWithPartner, &szError) || !library.LoadFrom(folder.DllPath(), &szError)) {
        std::printf("cannot set up: %s\n", szError.c_str());
        return false;
    }
    COwnedWindow listener(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
    std::vector<double> set, clear;
    for (int i = 0; i < cCycles; ++i) {
        LONGLONG ll0 = Now();
        HHOOK hhook = library.SetCBTHook(listener.Get());
        LONGLONG ll1 = Now();
        if (!hhook) {
            std::printf("SetCBTHook failed in cycle %d\n", i);
            return false;
        }
        // The partner has set its hook by now (it takes about 100 ms to start).
        Sleep(fWithPartner ? 150 : 5);
        LONGLONG ll2 = Now();
        library.ClearCBTHook();
        LONGLONG ll3 = Now();
        set.push_back(Ms(ll1 - ll0));
        clear.push_back(Ms(ll3 - ll2));
    }
    if (fWithPartner && !WaitForNoPartnersOf(GetCurrentProcessId(), 2000))
        std::printf("a partner outlived the cycles\n");
    pCosts->set = Summarize(set);
    pCosts->clear = Summarize(clear);
    return true;
}

enum class HOSTHOOK {
    Kept,
    RemovedOncePartnerHooked, // where the time goes: the host's own 32-bit hook out of the chain
};

bool MeasureLatency(bool fWithPartner, const std::wstring& wszDriver, int cActivations, SUMMARY* pSummary,
                    HOSTHOOK hostHook = HOSTHOOK::Kept)
{
    CPartnerFolder folder;
    CSentrikLibrary library;
    CTimedListener listener;
    std::string szError;
    if (!folder.CreateInTemp(fWithPartner, &szError) || !library.LoadFrom(folder.DllPath(), &szError) || !listener.Start()) {
        std::printf("cannot set up: %s\n", szError.c_str());
        return false;
    }
    HHOOK hhook = library.SetCBTHook(listener.Window());
    if (!hhook) {
        std::printf("SetCBTHook failed\n");
        return false;
    }
    if (hostHook == HOSTHOOK::RemovedOncePartnerHooked) {
        Sleep(500);
        UnhookWindowsHookEx(hhook);
    }
    std::vector<double> latencies;
    size_t cMissed = 0;
    {
        CDriverSession driver;
        if (!driver.Start(wszDriver, {}, &szError)) {
            std::printf("cannot start the driver: %s\n", szError.c_str());
            library.ClearCBTHook();
            return false;
        }
        driver.Step("wait:300");
        for (int i = 0; i < cActivations; ++i) {
            const int iWindow = (i + 1) % 2;
            DRIVERSTEP step = driver.Step("key:" + std::to_string(iWindow));
            size_t ich = step.szLine.find(" at=");
            if (!step.fOk || ich == std::string::npos) {
                ++cMissed;
                continue;
            }
            LONGLONG llActivated = std::strtoll(step.szLine.c_str() + ich + 4, nullptr, 10);
            LONGLONG llNoticed = listener.ArrivalAfter(driver.Windows()[iWindow], llActivated, 1000);
            if (!llNoticed) {
                ++cMissed;
                continue;
            }
            latencies.push_back(Ms(llNoticed - llActivated));
        }
        driver.Quit();
    }
    library.ClearCBTHook();
    if (cMissed)
        std::printf("  (%u activations brought no notice)\n", static_cast<unsigned>(cMissed));
    *pSummary = Summarize(latencies);
    return !latencies.empty();
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    int cCycles = 100, cActivations = 40;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::wstring(argv[i]) == L"--cycles")
            cCycles = std::max(1, _wtoi(argv[i + 1]));
        else if (std::wstring(argv[i]) == L"--activations")
            cActivations = std::max(1, _wtoi(argv[i + 1]));
    }
    BOOL fWow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &fWow64) || !fWow64) {
        std::printf("run this in a 64-bit prefix: without 64-bit Windows there is no partner\n");
        return 2;
    }

    std::printf("SetCBTHook and ClearCBTHook, %d cycles each:\n", cCycles);
    SETCOSTS alone, partnered;
    if (!MeasureSetCost(false, cCycles, &alone) || !MeasureSetCost(true, cCycles, &partnered))
        return 1;
    Print("SetCBTHook without the partner", alone.set);
    Print("SetCBTHook with the partner", partnered.set);
    Print("ClearCBTHook without the partner", alone.clear);
    Print("ClearCBTHook with the partner (waits for it)", partnered.clear);
    std::printf("  SetCBTHook with the partner costs %+.3f ms (median) and %+.3f ms (worst) more\n",
                partnered.set.dMedian - alone.set.dMedian, partnered.set.dWorst - alone.set.dWorst);

    std::printf("\nActivation to notice, %d activations by key each:\n", cActivations);
    SUMMARY latency32, latency64;
    if (!MeasureLatency(false, WindowDriverPath(), cActivations, &latency32))
        return 1;
    Print("32-bit window, without the partner", latency32);
    if (!MeasureLatency(true, WindowDriver64Path(), cActivations, &latency64))
        return 1;
    Print("64-bit window, through the partner", latency64);
    std::printf("  ratio of the medians (64-bit through the partner / 32-bit alone): %.2f x\n",
                latency32.dMedian > 0 ? latency64.dMedian / latency32.dMedian : 0.0);

    // Wine keeps the hooks of both bitnesses in one chain: every message that a 64-bit thread
    // returns passes the partner's hook and then tries to load the host's 32-bit library, which
    // fails. The activation's WM_ACTIVATE returns only after the messages nested in it (focus, IME).
    std::printf("\nWhere the difference goes:\n");
    SUMMARY latencyAlone;
    if (!MeasureLatency(true, WindowDriver64Path(), cActivations, &latencyAlone, HOSTHOOK::RemovedOncePartnerHooked))
        return 1;
    Print("64-bit window, partner, host's hook removed", latencyAlone);
    std::printf("  ratio of the medians (that / 32-bit alone): %.2f x\n",
                latency32.dMedian > 0 ? latencyAlone.dMedian / latency32.dMedian : 0.0);
    return 0;
}
