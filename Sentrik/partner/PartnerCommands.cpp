#include "PartnerCommands.h"

namespace {

const DWORD kConnectTimeoutMs = 5000;

// One whole transfer on the overlapped pipe; false once it broke.
bool Transfer(HANDLE hPipe, bool fWrite, void* pv, DWORD cb)
{
    CHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event)
        return false;
    BYTE* pb = static_cast<BYTE*>(pv);
    while (cb > 0) {
        OVERLAPPED ov = {};
        ov.hEvent = event.Get();
        BOOL fDone = fWrite ? WriteFile(hPipe, pb, cb, nullptr, &ov) : ReadFile(hPipe, pb, cb, nullptr, &ov);
        if (!fDone && GetLastError() != ERROR_IO_PENDING)
            return false;
        DWORD cbDone = 0;
        if (!GetOverlappedResult(hPipe, &ov, &cbDone, TRUE) || cbDone == 0)
            return false;
        pb += cbDone;
        cb -= cbDone;
    }
    return true;
}

} // namespace

bool CCommandReader::Connect(const std::wstring& wszPipe)
{
    m_state = std::make_shared<STATE>();
    const DWORD dwStart = GetTickCount();
    for (;;) {
        m_state->pipe.Reset(CreateFileW(wszPipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (m_state->pipe)
            return true;
        const DWORD dwElapsed = GetTickCount() - dwStart;
        if (GetLastError() != ERROR_PIPE_BUSY || dwElapsed >= kConnectTimeoutMs)
            return false;
        WaitNamedPipeW(wszPipe.c_str(), kConnectTimeoutMs - dwElapsed);
    }
}

bool CCommandReader::Start()
{
    m_state->event.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!m_state->event)
        return false;
    auto* pThreadState = new std::shared_ptr<STATE>(m_state);
    CHandle thread(CreateThread(nullptr, 0, ReadLoop, pThreadState, 0, nullptr));
    if (!thread) {
        delete pThreadState;
        return false;
    }
    return true;
}

bool CCommandReader::Take(std::vector<SENTRIKPARTNERCOMMAND>* pCommands)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    pCommands->assign(m_state->commands.begin(), m_state->commands.end());
    m_state->commands.clear();
    return !m_state->fBroken;
}

bool CCommandReader::Answer(DWORD cObeyed)
{
    SENTRIKPARTNERCOMMAND answer = {SENTRIK_PARTNER_OBEYED, cObeyed};
    return Transfer(m_state->pipe.Get(), true, &answer, sizeof(answer));
}

DWORD WINAPI CCommandReader::ReadLoop(void* pv)
{
    std::unique_ptr<std::shared_ptr<STATE>> owner(static_cast<std::shared_ptr<STATE>*>(pv));
    STATE* pState = owner->get();
    SENTRIKPARTNERCOMMAND command;
    while (Transfer(pState->pipe.Get(), false, &command, sizeof(command))) {
        {
            std::lock_guard<std::mutex> lock(pState->mutex);
            pState->commands.push_back(command);
        }
        SetEvent(pState->event.Get());
    }
    {
        std::lock_guard<std::mutex> lock(pState->mutex);
        pState->fBroken = true;
    }
    SetEvent(pState->event.Get());
    return 0;
}
