#pragma once
// The host's commands as they come through the partner's standard input, read on a thread of
// their own so that the partner's loop waits for them, for its host and for its messages at once.
#include "PartnerProtocol.h"

#include <deque>
#include <mutex>
#include <vector>

class CCommandReader
{
public:
    CCommandReader() = default;
    CCommandReader(const CCommandReader&) = delete;
    CCommandReader& operator=(const CCommandReader&) = delete;
    ~CCommandReader();

    // Starts reading the pipe; false when the thread could not start.
    bool Start(HANDLE hPipe);
    // Signalled whenever a command arrived or the pipe broke.
    HANDLE Event() const { return m_hEvent; }
    // The commands read so far, in order; false once the pipe broke and nothing more will come.
    bool Take(std::vector<SENTRIKPARTNERCOMMAND>* pCommands);

private:
    static DWORD WINAPI ReadLoop(void* pv);

    HANDLE m_hPipe = nullptr;
    HANDLE m_hEvent = nullptr;
    HANDLE m_hThread = nullptr;
    std::mutex m_mutex;
    std::deque<SENTRIKPARTNERCOMMAND> m_commands;
    bool m_fBroken = false;
};
