#include "PartnerCommands.h"

CCommandReader::STATE::~STATE()
{
    if (hEvent)
        CloseHandle(hEvent);
}

bool CCommandReader::Start(HANDLE hPipe)
{
    m_state = std::make_shared<STATE>();
    m_state->hPipe = hPipe;
    m_state->hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_state->hEvent)
        return false;
    auto* pThreadState = new std::shared_ptr<STATE>(m_state);
    HANDLE hThread = CreateThread(nullptr, 0, ReadLoop, pThreadState, 0, nullptr);
    if (!hThread) {
        delete pThreadState;
        return false;
    }
    CloseHandle(hThread);
    return true;
}

bool CCommandReader::Take(std::vector<SENTRIKPARTNERCOMMAND>* pCommands)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    pCommands->assign(m_state->commands.begin(), m_state->commands.end());
    m_state->commands.clear();
    return !m_state->fBroken;
}

DWORD WINAPI CCommandReader::ReadLoop(void* pv)
{
    std::unique_ptr<std::shared_ptr<STATE>> owner(static_cast<std::shared_ptr<STATE>*>(pv));
    STATE* pState = owner->get();
    SENTRIKPARTNERCOMMAND command;
    BYTE* pb = reinterpret_cast<BYTE*>(&command);
    DWORD cbHave = 0;
    for (;;) {
        DWORD cbRead = 0;
        if (!ReadFile(pState->hPipe, pb + cbHave, sizeof(command) - cbHave, &cbRead, nullptr) || cbRead == 0)
            break;
        cbHave += cbRead;
        if (cbHave < sizeof(command))
            continue;
        cbHave = 0;
        {
            std::lock_guard<std::mutex> lock(pState->mutex);
            pState->commands.push_back(command);
        }
        SetEvent(pState->hEvent);
    }
    {
        std::lock_guard<std::mutex> lock(pState->mutex);
        pState->fBroken = true;
    }
    SetEvent(pState->hEvent);
    return 0;
}
