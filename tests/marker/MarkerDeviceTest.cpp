#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TempFiles.h"
#include "plugin/MarkerCheck.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kWatchdog = 10s;

// One instance of a named pipe, served by a thread of its own through
// overlapped calls, so that the test can stop it whatever the client does.
// A writing instance sends blocks holding the marker for as long as it is read.
class CPipeInstance
{
public:
    CPipeInstance(const std::wstring& strName, bool fWrite)
        : m_hPipe(CreateNamedPipeW(strName.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                   PIPE_TYPE_BYTE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 64 * 1024, 64 * 1024, 0,
                                   nullptr)),
          m_hIo(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_hStop(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        if (!m_hPipe || !m_hIo || !m_hStop)
            throw std::runtime_error("the pipe could not be made");
        m_thread = std::thread([this, fWrite] { Serve(fWrite); });
    }
    CPipeInstance(const CPipeInstance&) = delete;
    CPipeInstance& operator=(const CPipeInstance&) = delete;
    ~CPipeInstance() { Stop(); }

    void Stop()
    {
        SetEvent(m_hStop.Get());
        if (m_thread.joinable())
            m_thread.join();
        m_hPipe.Reset();
    }

    unsigned long long BytesWritten() const { return m_cbWritten; }

private:
    // Waits for the pending call; false when stopped (the call is cancelled then) or when it failed.
    bool Await(OVERLAPPED& ov)
    {
        const HANDLE rgh[] = {m_hIo.Get(), m_hStop.Get()};
        if (WaitForMultipleObjects(2, rgh, FALSE, INFINITE) != WAIT_OBJECT_0) {
            CancelIo(m_hPipe.Get());
            DWORD cbIgnored = 0;
            GetOverlappedResult(m_hPipe.Get(), &ov, &cbIgnored, TRUE);
            return false;
        }
        DWORD cb = 0;
        if (!GetOverlappedResult(m_hPipe.Get(), &ov, &cb, FALSE))
            return false;
        m_cbWritten += cb;
        return true;
    }

    void Serve(bool fWrite)
    {
        OVERLAPPED ov = {};
        ov.hEvent = m_hIo.Get();
        if (!ConnectNamedPipe(m_hPipe.Get(), &ov)) {
            const DWORD dwError = GetLastError();
            if (dwError == ERROR_IO_PENDING && !Await(ov))
                return;
            if (dwError != ERROR_IO_PENDING && dwError != ERROR_PIPE_CONNECTED)
                return;
        }
        if (!fWrite) {
            WaitForSingleObject(m_hStop.Get(), INFINITE);
            return;
        }
        std::string strBlock;
        while (strBlock.size() < 64 * 1024)
            strBlock += "$dravlin\n";
        for (;;) {
            ov = {};
            ov.hEvent = m_hIo.Get();
            ResetEvent(m_hIo.Get());
            if (!WriteFile(m_hPipe.Get(), strBlock.data(), static_cast<DWORD>(strBlock.size()), nullptr, &ov) && GetLastError() != ERROR_IO_PENDING)
                return;
            if (!Await(ov))
                return;
        }
    }

    CFile m_hPipe;
    CHandle m_hIo;
    CHandle m_hStop;
    std::atomic<unsigned long long> m_cbWritten{0};
    std::thread m_thread;
};

// Several instances: a status query or a failed first try may take one.
class CPipeServer
{
public:
    CPipeServer(const std::wstring& strName, bool fWrite)
    {
        for (int i = 0; i < 4; ++i)
            m_rgInstances.push_back(std::make_unique<CPipeInstance>(strName, fWrite));
    }

    void Stop()
    {
        for (auto& instance : m_rgInstances)
            instance->Stop();
    }

    unsigned long long BytesWritten() const
    {
        unsigned long long cb = 0;
        for (const auto& instance : m_rgInstances)
            cb += instance->BytesWritten();
        return cb;
    }

private:
    std::vector<std::unique_ptr<CPipeInstance>> m_rgInstances;
};

struct PipeCase
{
    const char* pszName;
    bool fWrite;
};

// A pipe or a device can block a reader for good or never end; the check must
// answer at once without reading. The watchdog turns a hang into a failure:
// it stops the server, which ends any read the check is blocked in.
TEST(MarkerDeviceTest, PipesAreUnmarkedAtOnce)
{
    const PipeCase rgCases[] = {
        {"a pipe that is never written to", false},
        {"a pipe written to without end, marker and all", true},
    };
    int iPipe = 0;
    for (const PipeCase& pipeCase : rgCases) {
        const std::wstring strName = L"\\\\.\\pipe\\markertest_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(iPipe++);
        CPipeServer server(strName, pipeCase.fWrite);
        const auto start = std::chrono::steady_clock::now();
        std::packaged_task<bool()> task([&strName] { return CheckMarkedFile(strName.c_str()); });
        std::future<bool> answer = task.get_future();
        std::thread checker(std::move(task));
        if (answer.wait_for(kWatchdog) != std::future_status::ready) {
            ADD_FAILURE() << pipeCase.pszName << ": the check was still reading after "
                          << std::chrono::duration_cast<std::chrono::seconds>(kWatchdog).count() << " s ("
                          << server.BytesWritten() << " bytes written to it)";
            server.Stop();
            if (answer.wait_for(kWatchdog) != std::future_status::ready) {
                checker.detach(); // nothing more can be done for it
                FAIL() << pipeCase.pszName << ": the check did not return even once the pipe was closed";
            }
        }
        checker.join();
        const auto msTaken =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(answer.get()) << pipeCase.pszName << ": seen marked after " << msTaken << " ms";
    }
}

} // namespace
