#include "PartnerCommands.h"

CCommandReader::~CCommandReader()
{
    // The thread may still wait in ReadFile; the process ends with it.
    if (m_hThread)
        CloseHandle(m_hThread);
    if (m_hEvent)
        CloseHandle(m_hEvent);
}

bool CCommandReader::Start(HANDLE hPipe)
{
    m_hPipe = hPipe;
    m_hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_hEvent)
        return false;
    m_hThread = CreateThread(nullptr, 0, ReadLoop, this, 0, nullptr);
    return m_hThread != nullptr;
}

bool CCommandReader::Take(std::vector<SENTRIKPARTNERCOMMAND>* pCommands)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    pCommands->assign(m_commands.begin(), m_commands.end());
    m_commands.clear();
    return !m_fBroken;
}

DWORD WINAPI CCommandReader::ReadLoop(void* pv)
{
    CCommandReader* pThis = static_cast<CCommandReader*>(pv);
    SENTRIKPARTNERCOMMAND command;
    BYTE* pb = reinterpret_cast<BYTE*>(&command);
    DWORD cbHave = 0;
    for (;;) {
        DWORD cbRead = 0;
        if (!ReadFile(pThis->m_hPipe, pb + cbHave, sizeof(command) - cbHave, &cbRead, nullptr) || cbRead == 0)
            break;
        cbHave += cbRead;
        if (cbHave < sizeof(command))
            continue;
        cbHave = 0;
        {
            std::lock_guard<std::mutex> lock(pThis->m_mutex);
            pThis->m_commands.push_back(command);
        }
        SetEvent(pThis->m_hEvent);
    }
    {
        std::lock_guard<std::mutex> lock(pThis->m_mutex);
        pThis->m_fBroken = true;
    }
    SetEvent(pThis->m_hEvent);
    return 0;
}
